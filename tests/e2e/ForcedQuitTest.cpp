// SIGTERM, as the desktop sends at logout, at the moments a user meets: a question up
// that a control's own event asked, a fetch just stopped, sounds still playing. The real
// program runs under an X server of the test's own and is driven with xdotool; it must
// end by itself with exit code 0 and keep what the user committed before.
//
// Every place that shows a modal question, box or window, and why a forced quit there
// ends with exit code 0. Since nothing a forced quit closes is freed before the loops are
// back at the main one, the questions differ only in the event under them.
// Asked inside a control's event whose code goes on after the handler, reached here:
//   - the account check of the Preferences (changed, invalid, or a login of another
//     account), by the account popup and by the arrow keys on its focus;
//   - the refusal of a password holding a tab or a line break, pasted in the POP3, SMTP
//     or launch password field (the same filter serves all three).
// Asked from a button's press (the click outlives its handler), reached here: the
// Preferences' account buttons + and rename (the account name dialog), - (its
// confirmation), order (the order window), SMTP (the outgoing server dialog) and
// keychain (its first-use notice). Reached by unit tests or by the reply window's road in
// EndToEndTest: the Preferences' OK (launch password refused, portable folder
// questions), the launch password window, the history window's save and erase, the
// reply window's send, Stop and attachment reports, the fetch and purge buttons (nothing
// to purge).
// Asked from a check box's change, reached by unit tests: the details window's advice to
// keep "do not delete a message whose number changed" ticked.
// Asked from a timer, a socket event or a menu action, where no control's event is under
// way: the session's refusals and reports (mailbox, server errors, the purge's alert and
// its mail application report), the reply window's time-out, the update check's
// answers, help, About and Preferences from the menu, an address nothing opens.
// Asked during start-up, before a quit saves anything: the unreadable preferences file,
// the word lists' report, the data folder's questions, the first run's About and
// Preferences and its warning, the launch password.
// Reports to the developer (platform::MessageBox with an error text) go to the log with
// a beep after a forced quit and never wait.

#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/storage/SecretServiceSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstring>
#include <iostream>
#include <map>

namespace {

using kgtest::ScriptedPop3Server;
using kgtest::SessionPrefs;
using kgtest::XDisplay;
using Window = XDisplay::Window;

// The program under an X server of the test's own.
class UnderX : public kgtest::ProgramRun {
protected:
  void SetUp() override {
    if (!XDisplay::Available()) GTEST_SKIP() << "driving the windows needs Xvfb and xdotool";
    ProgramRun::SetUp();
    ASSERT_TRUE(display.start()) << "no X server";
    OnDisplay(display.name());
  }
  // Starts the program and finds its main window.
  void StartWithMainWindow() {
    Start();
    if (HasFatalFailure()) return;
    main = display.waitWindow([](const Window& w) { return w.title == "Kestrelgate" && w.height > 300; });
    ASSERT_FALSE(main.id.isEmpty()) << "no main window on the display";
  }
  // Ann's account on this server, fetched automatically, then the program started.
  void StartWithAnnOn(const ScriptedPop3Server& server) {
    kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.port(), false};
    ann.server = "127.0.0.1";
    Write(PrefsPath(), SessionPrefs({ann}, true));
    StartWithMainWindow();
  }
  // SIGTERM: the program ends by itself, with exit code 0.
  void SigtermEndsWithExitZero() {
    ASSERT_TRUE(Running()) << program->readAllStandardError().toStdString();
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << program->readAllStandardError().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  }

  XDisplay display;
  Window main;
};

// The desktop's keyring (gnome-keyring on a bus of the test's own) holding Ann's network
// password in its login collection, locked: a look-up puts up its unlock prompt, and the
// prompter, whose user walked away, keeps it up. The program given env reaches it.
class LockedKeyring {
public:
  explicit LockedKeyring(QProcessEnvironment& env) {
    if (!session.ok()) {
      error = session.error();
      return;
    }
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
    if (!session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "ann-keyring-pw")) {
      error = session.error();
      return;
    }
    if (!session.lockDefaultCollection()) {
      error = QStringLiteral("the login collection did not lock");
      return;
    }
    prompter = std::make_unique<kgtest::KeyringPrompter>();
    if (!prompter->ok()) error = prompter->error();
  }

  kgtest::SecretServiceSession session;
  std::unique_ptr<kgtest::KeyringPrompter> prompter;
  QString error;
};

// ---- A question up that a control's own event asked.

// Places in the Preferences window (560 x 632, no menu bar) and in its outgoing server
// dialog (507 x 309), from their top left corners.
constexpr int kPrefsWidth = 560, kPrefsHeight = 632;
constexpr int kSmtpWidth = 507, kSmtpHeight = 309;
const QPoint kAccountPopup(314, 50), kEmail(344, 90), kUserName(344, 122), kPopPassword(310, 154),
    kSmtpButton(481, 252), kLaunchPassword(430, 397), kAutoUpdate(30, 558), kPrefsOk(500, 602), kFocus(545, 10);
const QPoint kSmtpAuthentication(372, 64), kSmtpPassword(296, 129), kSignature(311, 200), kSmtpClose(437, 279);
// The account buttons of the Preferences.
const QPoint kAddAccount(33, 50), kRemoveAccount(62, 50), kRenameAccount(498, 50), kReorderAccounts(527, 50),
    kKeychain(492, 154);

enum class Road { Popup, ArrowKey, InvalidAddress, PopPassword, SmtpPassword, LaunchPassword, Button };

// What the question is given before the quit, so that its answer, committed, would show.
enum class Answer { None, Name, Signature, Order, LookUp };

struct QuestionCase {
  const char* name;
  Road road;
  QPoint button = {};  // Road::Button: the button pressed
  Answer answer = Answer::None;
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class QuestionUp : public UnderX, public ::testing::WithParamInterface<QuestionCase> {
protected:
  void click(const Window& w, QPoint at) { display.click(w, at.x(), at.y()); }
  static bool IsPrefs(const Window& w) { return w.width == kPrefsWidth && w.height == kPrefsHeight; }
  // A window on the display may not take clicks yet on a busy machine: the program has
  // finished showing a modal window once it has given it the keyboard.
  bool Shown(const Window& w) {
    return !w.id.isEmpty() &&
           kgtest::WaitFor([&] { return display.xdotool({QStringLiteral("getwindowfocus")}) == w.id; }, 10000);
  }
  Window OpenPrefs() {
    display.keys(main, {QStringLiteral("ctrl+comma")});
    const Window prefs = display.waitWindow(IsPrefs);
    EXPECT_TRUE(Shown(prefs)) << "the Preferences never took the keyboard";
    return prefs;
  }
  static bool IsSmtp(const Window& w) { return w.width == kSmtpWidth && w.height == kSmtpHeight; }
  // Types text at the end of a field.
  void Append(const Window& w, QPoint field, const QString& text) {
    click(w, field);
    display.keys(w, {QStringLiteral("End")});
    display.type(text);
  }
  // Puts a text holding a line break on the clipboard, from the multi-line signature of
  // the outgoing server dialog, which stays open.
  void CopyALineBreak(const Window& smtp) {
    click(smtp, kSignature);
    display.keys(smtp, {QStringLiteral("ctrl+a")});
    display.type(QStringLiteral("a"));
    display.keys(smtp, {QStringLiteral("Return")});
    display.type(QStringLiteral("b"));
    display.keys(smtp, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
  }
  void Paste(const Window& w, QPoint field) {
    click(w, field);
    display.keys(w, {QStringLiteral("ctrl+v")});
  }
  // The program with accounts Ann and Bob (their passwords in the file, the keychain on or
  // off); earlier in the session "Check for updates automatically" ticked, and OK; then
  // the Preferences open again.
  void StartAndReopenPrefs(Window& prefs, bool keychain = false) {
    QByteArray file = SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false},
                                    {"Bob", "bob@kg.test", "bob", "bob-pw", 110, false}},
                                   false);
    if (keychain) file.replace("Utiliser Trousseau d'acces :@: False", "Utiliser Trousseau d'acces :@: True");
    Write(PrefsPath(), file);
    StartWithMainWindow();
    if (HasFatalFailure()) return;
    prefs = OpenPrefs();
    ASSERT_FALSE(prefs.id.isEmpty()) << "the Preferences did not open";
    click(prefs, kAutoUpdate);
    click(prefs, kPrefsOk);
    ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(IsPrefs).id.isEmpty(); })) << "OK did not close the Preferences";
    prefs = OpenPrefs();
    ASSERT_FALSE(prefs.id.isEmpty()) << "the Preferences did not open again";
  }
};

TEST_P(QuestionUp, SigtermEndsWithExitZeroAndKeepsWhatOkCommitted) {
  const QuestionCase& c = GetParam();
  // The keychain notice's Continue would look Ann's password up in the keyring.
  std::unique_ptr<LockedKeyring> keyring;
  if (c.answer == Answer::LookUp) {
    keyring = std::make_unique<LockedKeyring>(env);
    ASSERT_TRUE(keyring->error.isEmpty()) << keyring->error.toStdString();
  }
  Window prefs;
  StartAndReopenPrefs(prefs);
  ASSERT_FALSE(HasFatalFailure());
  QString smtpId;
  switch (c.road) {
    case Road::Popup:
      Append(prefs, kUserName, QStringLiteral("x"));
      click(prefs, kAccountPopup);
      {
        // The popup's list shows before the keys go to it, given the keyboard.
        const Window list = display.waitWindow([](const Window& w) { return w.height < 100 && w.width > 200; });
        ASSERT_FALSE(list.id.isEmpty()) << "the account list did not show";
        display.keys(list, {QStringLiteral("Down"), QStringLiteral("Return")});
      }
      break;
    case Road::ArrowKey:
      Append(prefs, kUserName, QStringLiteral("x"));
      click(prefs, kFocus);
      display.keys(prefs, {QStringLiteral("Down")});
      break;
    case Road::InvalidAddress:
      Append(prefs, kEmail, QStringLiteral("@@"));
      click(prefs, kFocus);
      display.keys(prefs, {QStringLiteral("Down")});
      break;
    case Road::PopPassword:
    case Road::SmtpPassword:
    case Road::LaunchPassword: {
      click(prefs, kSmtpButton);
      const Window smtp = display.waitWindow(IsSmtp);
      ASSERT_TRUE(Shown(smtp)) << "the outgoing server dialog did not open";
      CopyALineBreak(smtp);
      if (c.road == Road::SmtpPassword) {
        smtpId = smtp.id;
        click(smtp, kSmtpAuthentication);  // the password field is off without it
        Paste(smtp, kSmtpPassword);
        break;
      }
      click(smtp, kSmtpClose);
      ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(IsSmtp).id.isEmpty(); }, 10000)) << "the dialog did not close";
      Paste(prefs, c.road == Road::PopPassword ? kPopPassword : kLaunchPassword);
      break;
    }
    case Road::Button:
      click(prefs, c.button);
      break;
  }
  const Window question = display.waitWindow([&](const Window& w) {
    return w.id != main.id && w.id != prefs.id && w.id != smtpId && w.height >= 60;
  });
  ASSERT_FALSE(question.id.isEmpty()) << "no question came up";
  // The answer a commit would take shows in the file: a name typed, a signature typed,
  // the second account dragged to the top (adding or removing one shows by itself).
  if (c.answer == Answer::Name) {
    ASSERT_TRUE(Shown(question));
    display.keys(question, {QStringLiteral("ctrl+a")});
    display.type(QStringLiteral("Zed"));
  } else if (c.answer == Answer::Signature) {
    ASSERT_TRUE(Shown(question));
    click(question, kSignature);
    display.keys(question, {QStringLiteral("ctrl+a")});
    display.type(QStringLiteral("Zed"));
  } else if (c.answer == Answer::Order) {
    ASSERT_TRUE(Shown(question));
    // The rows are 13 pixels high from the list's top (40): Bob's middle, up to Ann's.
    QStringList drag{QStringLiteral("mousemove"), QStringLiteral("--window"), question.id, QStringLiteral("100"),
                     QStringLiteral("54"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int y = 50; y >= 38; y -= 4)
      drag << QStringLiteral("mousemove") << QStringLiteral("--window") << question.id << QStringLiteral("100")
           << QString::number(y) << QStringLiteral("sleep") << QStringLiteral("0.05");
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    display.xdotool(drag);
  }

  SigtermEndsWithExitZero();
  const QByteArray saved = Read(PrefsPath());
  EXPECT_TRUE(saved.contains("\nAuto Check Update :@: True\n")) << "what OK committed was not saved";
  // The question went as its Cancel: nothing of the open window was taken, no account
  // added, removed, renamed or moved.
  EXPECT_TRUE(saved.contains("\nNom Util :@: ann\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\nAdr Email :@: ann@kg.test\n")) << saved.toStdString();
  QList<QByteArray> accounts;
  for (const QByteArray& line : saved.split('\n'))
    if (line.startsWith("Nom Compte :@: ")) accounts << line.mid(15);
  EXPECT_EQ(accounts, (QList<QByteArray>{"Ann", "Bob"})) << saved.toStdString();
  EXPECT_FALSE(saved.contains("Zed")) << saved.toStdString();
  if (keyring) {
    EXPECT_EQ(keyring->prompter->shown(), 0) << "the keyring was asked";
  }
}

// The keychain notice's Continue: Ann's network password looked up in the keyring, whose
// unlock prompt stays up. The windows still repaint, and SIGTERM ends the program at once,
// keeping what OK committed before. The look-up given up by the quit is a refusal for the
// rest of the run: with the keychain on, the quit's save does not ask the keyring again
// (that call would wait behind the prompt still up until the quit's limit), and the
// passwords stay in the file.
class KeyringPromptUp : public QuestionUp {
protected:
  // Preferences reopened, the keychain box ticked and its notice's Continue pressed: the
  // look-up waits on the keyring's unlock prompt, the notice gone and Preferences drawn again.
  template <typename Keyring>
  void LookUpUnderItsPrompt(Keyring& keyring) {
    StartAndReopenPrefs(prefs, true);
    ASSERT_FALSE(HasFatalFailure());
    click(prefs, kKeychain);
    notice = display.waitWindow([&](const Window& w) { return w.id != main.id && w.id != prefs.id && w.height >= 60; });
    ASSERT_TRUE(Shown(notice)) << "no keychain notice";
    display.keys(notice, {QStringLiteral("Return")});
    ASSERT_TRUE(kgtest::WaitFor([&] { return keyring.prompter->up(); })) << "the keyring put up no prompt";
    ASSERT_TRUE(kgtest::WaitFor([&] { return display.window([&](const Window& w) { return w.id == notice.id; }).id.isEmpty(); }))
        << "the notice stayed";
  }
  Window prefs, notice;
};

TEST_F(KeyringPromptUp, SigtermEndsTheLookUpWithExitZero) {
  LockedKeyring keyring(env);
  ASSERT_TRUE(keyring.error.isEmpty()) << keyring.error.toStdString();
  LookUpUnderItsPrompt(keyring);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(keyring.prompter->begun(), 1);
  kgtest::KeyringCalls calls;
  ASSERT_TRUE(calls.ok()) << "no dbus-monitor";

  QElapsedTimer quit;
  quit.start();
  SigtermEndsWithExitZero();
  // A figure to follow (under 0.5 s on an idle machine), not a bound: the bound tells an
  // end from a wait on the prompt.
  std::cout << "[ figure ] SIGTERM under the look-up's prompt ended the program in " << quit.elapsed() << " ms\n";
  EXPECT_LT(quit.elapsed(), 10000) << "the quit waited on the prompt";
  EXPECT_EQ(calls.count(QStringLiteral("Unlock")), 0) << "the quit asked the keyring again";
  const QByteArray saved = Read(PrefsPath());
  EXPECT_TRUE(saved.contains("\nAuto Check Update :@: True\n")) << "what OK committed was not saved";
  EXPECT_TRUE(saved.contains("\nTousLesMdPs :@: ")) << "the passwords left the file";
  // The look-up was left to the keyring, never cancelled (gnome-keyring aborts on a
  // dismissed prompt): the keyring lives on, its prompt still up for the user.
  EXPECT_EQ(keyring.prompter->dismissed(), 0);
  EXPECT_TRUE(keyring.session.keyringRunning()) << "the keyring died";
  keyring.prompter->answerNow(kgtest::KeyringPrompter::Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
  EXPECT_TRUE(kgtest::WaitFor([&] { return !keyring.prompter->busy(); })) << "the prompt did not end";
  EXPECT_TRUE(keyring.session.keyringRunning()) << "the keyring died";
}

// The keyring's daemon crashes under the look-up's prompt: the look-up is given up at once
// (not at the two-minute limit) and a box says the keyring does not answer; once it is
// taken, the program goes on and SIGTERM ends it.
TEST_F(KeyringPromptUp, AKeyringThatCrashesUnderTheLookUpIsSaidAtOnce) {
  LockedKeyring keyring(env);
  ASSERT_TRUE(keyring.error.isEmpty()) << keyring.error.toStdString();
  LookUpUnderItsPrompt(keyring);
  ASSERT_FALSE(HasFatalFailure());

  QElapsedTimer said;
  said.start();
  ASSERT_TRUE(keyring.session.killKeyring());
  // The program's limit is the default two minutes: a box within the wait below came from
  // the keyring's departure.
  const Window box = display.waitWindow(
      [&](const Window& w) { return w.id != main.id && w.id != prefs.id && w.id != notice.id && w.height >= 60; }, 60000);
  ASSERT_TRUE(Shown(box)) << "nothing was said";
  std::cout << "[ figure ] the keyring's crash under the look-up was said in " << said.elapsed() << " ms\n";
  display.keys(box, {QStringLiteral("Return")});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.window([&](const Window& w) { return w.id == box.id; }).id.isEmpty(); }))
      << "the box stayed";
  SigtermEndsWithExitZero();
  EXPECT_TRUE(Read(PrefsPath()).contains("\nTousLesMdPs :@: ")) << "the passwords left the file";
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionUp,
                         ::testing::Values(QuestionCase{"account_switch_by_popup", Road::Popup},
                                           QuestionCase{"account_switch_by_arrow_key", Road::ArrowKey},
                                           QuestionCase{"invalid_address_on_switch", Road::InvalidAddress},
                                           QuestionCase{"pop3_password_paste", Road::PopPassword},
                                           QuestionCase{"smtp_password_paste", Road::SmtpPassword},
                                           QuestionCase{"launch_password_paste", Road::LaunchPassword},
                                           QuestionCase{"add_account_name", Road::Button, kAddAccount, Answer::Name},
                                           QuestionCase{"remove_account", Road::Button, kRemoveAccount},
                                           QuestionCase{"rename_account", Road::Button, kRenameAccount, Answer::Name},
                                           QuestionCase{"reorder_accounts", Road::Button, kReorderAccounts, Answer::Order},
                                           QuestionCase{"outgoing_server_dialog", Road::Button, kSmtpButton, Answer::Signature},
                                           QuestionCase{"keychain_notice", Road::Button, kKeychain, Answer::LookUp}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The launch password not given.

// Three wrong launch passwords hold the stored passwords back; Ann's POP3 password, changed
// at her provider, is typed in the Preferences (OK, then the quit by SIGTERM). It is kept at
// its own place, in the file or in the keyring (a gnome-keyring of the test's own) where
// the held ones are: the next start with the right launch password logs in with it, and
// Bob with his held one; the launch line is written back as it was.
class LaunchPasswordNotGiven : public QuestionUp {
protected:
  static bool IsLaunchWindow(const Window& w) { return w.width == 320 && w.height == 116; }
  // Starts the program and gives these launch passwords in turn, each followed by the box
  // that says it is wrong but the third; then waits for the end of start-up.
  void StartGiving(const QStringList& passwords) {
    QFile::remove(ready);
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    ASSERT_TRUE(program->waitForStarted(10000));
    for (qsizetype i = 0; i < passwords.size(); ++i) {
      const Window asked = display.waitWindow(IsLaunchWindow);
      ASSERT_TRUE(Shown(asked)) << "no launch password window";
      display.type(passwords[i]);
      display.keys(asked, {QStringLiteral("Return")});
      if (i == 2 || i + 1 == passwords.size()) break;
      const Window wrong = display.waitWindow([&](const Window& w) { return !IsLaunchWindow(w) && w.height >= 60 && w.height < 300; });
      ASSERT_TRUE(Shown(wrong)) << "no box for a wrong launch password";
      display.keys(wrong, {QStringLiteral("Return")});
    }
    ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || !Running(); }, 20000));
    ASSERT_TRUE(QFile::exists(ready)) << "start-up did not finish: " << program->readAllStandardError().toStdString();
    main = display.waitWindow([](const Window& w) { return w.title == "Kestrelgate" && w.height > 300; });
    ASSERT_FALSE(main.id.isEmpty()) << "no main window on the display";
  }
};

TEST_F(LaunchPasswordNotGiven, APasswordTypedMeanwhileIsKeptAndUsedAtTheNextStart) {
  for (const bool keychain : {false, true}) {
    SCOPED_TRACE(keychain ? "keychain on" : "keychain off");
    std::unique_ptr<kgtest::SecretServiceSession> keyring;
    if (keychain) {
      keyring = std::make_unique<kgtest::SecretServiceSession>();
      ASSERT_TRUE(keyring->ok()) << keyring->error().toStdString();
      env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
    }
    ScriptedPop3Server server;
    ASSERT_TRUE(server.listen());
    const QString launch = QStringLiteral("cle9");
    kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.port(), false};
    kgtest::ProgramAccount bob{"Bob", "bob@kg.test", "bob", "bob-pw", server.port(), false};
    ann.server = bob.server = "127.0.0.1";
    // The file a run under that launch password wrote: every password scrambled with it.
    auto scrambled = [&](const QStringList& passwords) {
      QStringList out;
      for (const QString& p : passwords) out << Fncts::CoDec(p, launch, true, 1);
      return out.join(QLatin1Char('\t')).toUtf8();
    };
    QByteArray launchLine =
        Fncts::CoDec("2025-01-01\t" + launch + "\t 10:00:00", Settings::CoDecLaunchPasswordKey, true, 1).toUtf8();
    QByteArray file = "Lancement Passe v4 :@: " + launchLine + "\n";
    for (const QByteArray& line : SessionPrefs({ann, bob}, false).split('\n')) {
      if (line.startsWith("TousLesMdPs :@: "))
        file += "TousLesMdPs :@: " + scrambled({"ann-pw", "smtp-pw", "bob-pw", "smtp-pw"}) + "\n";
      else if (keychain && line.startsWith("Utiliser Trousseau d'acces :@: "))
        file += "Utiliser Trousseau d'acces :@: True\n";
      else if (!line.isEmpty())
        file += line + "\n";
    }
    Write(PrefsPath(), file);
    if (keychain) {
      // A run with the right launch password moves them to the keyring.
      StartGiving({launch});
      ASSERT_FALSE(HasFatalFailure());
      SigtermEndsWithExitZero();
      ASSERT_FALSE(Read(PrefsPath()).contains("TousLesMdPs")) << "in the keyring only";
      for (const QByteArray& line : Read(PrefsPath()).split('\n'))
        if (line.startsWith("Lancement Passe v4 :@: ")) launchLine = line.mid(23);
    }

    StartGiving({QStringLiteral("wrong1"), QStringLiteral("wrong2"), QStringLiteral("wrong3")});
    ASSERT_FALSE(HasFatalFailure());
    const Window prefs = OpenPrefs();
    ASSERT_FALSE(prefs.id.isEmpty()) << "the Preferences did not open";
    click(prefs, kPopPassword);
    display.type(QStringLiteral("ann-new"));
    click(prefs, kPrefsOk);
    // "Save the changes of Ann?": its first button.
    const Window question = display.waitWindow([&](const Window& w) { return w.id != main.id && w.id != prefs.id && w.height >= 60; });
    ASSERT_TRUE(Shown(question)) << "no question about the changed account";
    display.keys(question, {QStringLiteral("Return")});
    ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(IsPrefs).id.isEmpty(); })) << "OK did not close the Preferences";
    SigtermEndsWithExitZero();

    QByteArray saved = Read(PrefsPath());
    EXPECT_TRUE(saved.contains("\nLancement Passe v4 :@: " + launchLine + "\n")) << "the held launch line";
    if (keychain) {
      EXPECT_FALSE(saved.contains("TousLesMdPs")) << "in the keyring only";
    } else {
      EXPECT_TRUE(saved.contains("\nTousLesMdPs :@: " + scrambled({"ann-new", "smtp-pw", "bob-pw", "smtp-pw"}) + "\n"))
          << saved.toStdString();
    }

    // The next start, with the right launch password, fetching at once.
    saved.replace("\nRelever Auto :@: False\n", "\nRelever Auto :@: True\n");
    Write(PrefsPath(), saved);
    StartGiving({launch});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("PASS ann-new") && server.lines().contains("PASS bob-pw"); }, 20000))
        << server.lines().join(' ').toStdString();
    EXPECT_FALSE(server.lines().contains("PASS ann-pw"));
    SigtermEndsWithExitZero();
  }
}

// ---- A fetch just stopped, its sounds real ones (a desktop without audio output still
// makes them, and they claim to play for their length).

// A mailbox of three messages; each TOP reply comes in 40-byte pieces 150 ms apart
// (dripping), or whole after a second (slow).
QList<QByteArray> Mailbox() {
  QList<QByteArray> out;
  for (int i = 1; i <= 3; ++i)
    out << kgtest::Mail("s" + QByteArray::number(i), "Friend <friend@example.com>", "Ann <ann@kg.test>",
                        "Note " + QByteArray::number(i), "Content-Type: text/plain\r\n",
                        QByteArray("A line of the note.\r\n").repeated(30));
  return out;
}

struct StopCase {
  const char* name;
  bool dripping;  // else slow
  int stops;
  int sigtermAfterMs;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SigtermAfterStop : public UnderX, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SigtermAfterStop, EndsWithExitZero) {
  const StopCase& c = GetParam();
  ScriptedPop3Server server;
  server.messages = Mailbox();
  server.handler = [&](const QByteArray& line) -> std::optional<ScriptedPop3Server::Reply> {
    if (!line.startsWith("TOP ")) return std::nullopt;
    const int n = line.mid(4).split(' ').value(0).toInt();
    const QByteArray reply = "+OK\r\n" + server.messages.value(n - 1) + ".\r\n";
    if (!c.dripping) return ScriptedPop3Server::Reply::Drip({reply}, 1000);
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < reply.size(); i += 40) pieces << reply.mid(i, 40);
    return ScriptedPop3Server::Reply::Drip(pieces, 150);
  };
  int dripped = 0;
  server.dripped = [&] { ++dripped; };
  ASSERT_TRUE(server.listen());
  StartWithAnnOn(server);
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("TOP 1 20"); }, 20000))
      << server.lines().join(' ').toStdString();
  // The reply is on its way: part of it has gone out (the slow server's comes whole
  // a second after the command).
  if (c.dripping) {
    ASSERT_TRUE(kgtest::WaitFor([&] { return dripped > 0; }, 10000));
  }
  QStringList stops;
  for (int i = 0; i < c.stops; ++i) stops << QStringLiteral("ctrl+period");
  display.keys(main, stops);
  kgtest::WaitFor([] { return false; }, c.sigtermAfterMs);
  SigtermEndsWithExitZero();
}

INSTANTIATE_TEST_SUITE_P(Stops, SigtermAfterStop,
                         ::testing::Values(StopCase{"one_stop_dripping_reply_100ms", true, 1, 100},
                                           StopCase{"one_stop_dripping_reply_300ms", true, 1, 300},
                                           StopCase{"one_stop_dripping_reply_500ms", true, 1, 500},
                                           StopCase{"two_stops_slow_server_100ms", false, 2, 100},
                                           StopCase{"two_stops_slow_server_300ms", false, 2, 300},
                                           StopCase{"two_stops_slow_server_500ms", false, 2, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Spams of line ends by the million: one line to the server, of bare CRs or of line
// separators (which lay out as line ends too).

struct LineEnds {
  const char* name;
  QByteArray line;  // the body's one line, UTF-8
  QChar end;
  int count;
  bool byMenuKey;
};
void PrintTo(const LineEnds& c, std::ostream* os) { *os << c.name; }

class MillionLineEnds : public UnderX, public ::testing::WithParamInterface<LineEnds> {
protected:
  // Clicks in the message text, then keys, until the clipboard holds the whole text (a
  // busy machine may end the fetch after the first try: its end lets the text go).
  bool CopyWhole(const QStringList& keys, QString& copied) {
    QElapsedTimer tried;
    tried.start();
    while (tried.elapsed() < 90000) {
      display.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("/dev/null")});
      // In the text, which keeps its distance to the window's bottom.
      display.click(main, 400, main.height - 68 - 100);
      display.keys(main, keys);
      if (kgtest::WaitFor(
              [&] {
                copied = display.run(QStringLiteral("xclip"),
                                     {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
                return copied.count(GetParam().end) >= GetParam().count;
              },
              5000))
        return true;
    }
    return false;
  }
};

// Its text taken to the end (End), selected and copied at once (the clipboard holds the
// whole text), the window resized five times and the text size changed at the end: the
// program answers all along (the text is copied whole again), and a quit, by the menu's
// key or by SIGTERM, ends it with exit code 0.
TEST_P(MillionLineEnds, TakenToTheEndResizedTheProgramAnswersAndQuits) {
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "needs xclip";
  const LineEnds& c = GetParam();
  ScriptedPop3Server server;
  server.messages = {kgtest::Mail("ends", "Spam <spam@example.com>", "Ann <ann@kg.test>", "Many lines",
                                  "Content-Type: text/plain; charset=utf-8\r\n", c.line + "\r\n")};
  ASSERT_TRUE(server.listen());
  StartWithAnnOn(server);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("QUIT") && server.openConnections() == 0; }, 60000))
      << server.lines().join(' ').toStdString();
  QString copied;
  EXPECT_TRUE(CopyWhole({QStringLiteral("End"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, copied))
      << copied.count(c.end) << " line ends copied";
  // Five resizes of the window, the text whole and shown at its end.
  for (const char* size : {"900 760", "700 600", "1000 800", "640 560", "800 700"}) {
    const QStringList wh = QString::fromLatin1(size).split(u' ');
    display.xdotool({QStringLiteral("windowsize"), main.id, wh[0], wh[1]});
  }
  main = display.waitWindow([&](const Window& w) { return w.id == main.id && w.width == 800; });
  ASSERT_FALSE(main.id.isEmpty());
  EXPECT_TRUE(CopyWhole({QStringLiteral("End"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, copied))
      << "after the resizes: " << copied.count(c.end) << " line ends copied";
  // A larger text size chosen at the end, by the popup under the text.
  display.click(main, 52, main.height - 54);
  display.keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
  EXPECT_TRUE(CopyWhole({QStringLiteral("End"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, copied))
      << "after the text size: " << copied.count(c.end) << " line ends copied";
  QElapsedTimer quitting;
  quitting.start();
  if (!c.byMenuKey) {
    SigtermEndsWithExitZero();
  } else {
    display.keys(main, {QStringLiteral("ctrl+q")});
    ASSERT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000)) << "the program did not end on Ctrl+Q";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
  }
  std::printf("%s: ended %lld ms after the quit was asked\n", c.name, qlonglong(quitting.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(
    Quits, MillionLineEnds,
    ::testing::Values(LineEnds{"cr_sigterm", QByteArray(1000000, '\r'), QChar(u'\n'), 1000000, false},
                      LineEnds{"cr_ctrl_q", QByteArray(1000000, '\r'), QChar(u'\n'), 1000000, true},
                      LineEnds{"line_separators_sigterm", QByteArray("\xE2\x80\xA8").repeated(700000), QChar(0x2028),
                               700000, false},
                      LineEnds{"line_separators_ctrl_q", QByteArray("\xE2\x80\xA8").repeated(700000), QChar(0x2028),
                               700000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A drag over a long message.

class DragOverTheText : public UnderX {};

// Pressed at the top of the text, dragged below it (the view runs down while the button is
// held), back up and let go mid-text: the X selection holds the text from the press to
// the release, a piece of the message as the program shows it, and Copy gives the same.
// A click with Shift at the release point changes nothing: the selection ended there.
TEST_F(DragOverTheText, TheSelectionIsWhatWasDraggedOver) {
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "needs xclip";
  QByteArray body;
  for (int line = 0; line < 18; ++line) {
    for (int word = 0; word < 4000; ++word) body += "l" + QByteArray::number(line) + "w" + QByteArray::number(word) + ' ';
    body += "\r\n";
  }
  ScriptedPop3Server server;
  server.messages = {kgtest::Mail("long", "Friend <friend@example.com>", "Ann <ann@kg.test>", "Long words",
                                  "Content-Type: text/plain; charset=utf-8\r\n", body)};
  ASSERT_TRUE(server.listen());
  StartWithAnnOn(server);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("QUIT") && server.openConnections() == 0; }, 60000));
  const auto move = [&](int x, int y) {
    display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main.id, QString::number(x),
                     QString::number(y)});
  };
  // Places counted from the text area's bottom, which keeps its distance to the window's:
  // the start of a row near its top, one below it, one in its middle.
  const int bottom = main.height - 68;
  const QPoint press(22 + 2, bottom - 200), below(120, bottom + 30), release(300, bottom - 60);
  QString primary;
  QElapsedTimer tried;
  tried.start();
  bool dragged = false;
  while (!dragged && tried.elapsed() < 90000) {
    display.click(main, 400, bottom - 100);
    display.keys(main, {QStringLiteral("Home")});
    move(press.x(), press.y());
    display.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    move(below.x(), below.y());
    // The user holds the button below the text a moment: the view runs down meanwhile.
    QThread::msleep(1000);
    move(release.x(), release.y());
    display.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    dragged = kgtest::WaitFor(
        [&] {
          primary = display.primarySelection();
          return primary.contains(QStringLiteral("l0w0 l0w1 "));
        },
        5000);
  }
  ASSERT_TRUE(dragged) << primary.size();
  EXPECT_LT(primary.size(), body.size() / 4) << "the selection ran on";
  // The release point with Shift held: the selection ended there already.
  display.xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
  display.xdotool({QStringLiteral("click"), QStringLiteral("1")});
  display.xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
  display.keys(main, {QStringLiteral("ctrl+c")});
  QString copied;
  EXPECT_TRUE(kgtest::WaitFor(
      [&] {
        copied = display.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        return copied == primary;
      },
      10000))
      << copied.size() << " copied, " << primary.size() << " selected";
  EXPECT_TRUE(display.primarySelection() == primary);
  // A piece of the text as shown, from the start of a row of its header.
  display.keys(main, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
  QString whole;
  ASSERT_TRUE(kgtest::WaitFor(
      [&] {
        whole = display.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        return whole.size() > primary.size();
      },
      10000));
  EXPECT_TRUE(whole.startsWith(QStringLiteral("Date")));
  const qsizetype at = whole.indexOf(primary);
  EXPECT_GT(at, 0);
  EXPECT_LT(at, whole.indexOf(QStringLiteral("l0w0 ")));
  EXPECT_TRUE(at > 0 && whole.at(at - 1) == u'\n') << "the selection starts where a row starts";
  SigtermEndsWithExitZero();
}

// SIGTERM while the selected text is dragged away (the button held, the drag and drop
// running a loop of its own): the drag is called off and the program ends with exit code
// 0 at once, not when the button comes up.
TEST_F(DragOverTheText, SigtermEndsTheProgramDuringADragAndDrop) {
  ScriptedPop3Server server;
  server.messages = {kgtest::Mail("drag", "Friend <friend@example.com>", "Ann <ann@kg.test>", "Dragged",
                                  "Content-Type: text/plain; charset=utf-8\r\n",
                                  QByteArray("some words to drag away\r\n").repeated(40))};
  ASSERT_TRUE(server.listen());
  // The X drag and drop says when it begins.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.xdnd.debug=true"));
  StartWithAnnOn(server);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.lines().contains("QUIT") && server.openConnections() == 0; }, 60000));
  const int bottom = main.height - 68;
  // Once the fetch's end has let the text take the mouse: all of it selected.
  ASSERT_TRUE(kgtest::WaitFor(
      [&] {
        display.click(main, 400, bottom - 100);
        display.keys(main, {QStringLiteral("ctrl+a")});
        return display.primarySelection().contains(QStringLiteral("to drag away"));
      },
      60000));
  const auto move = [&](int x, int y) {
    display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main.id, QString::number(x),
                     QString::number(y)});
  };
  move(300, bottom - 120);
  display.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
  QString log;
  int step = 0;
  const bool dragging = kgtest::WaitFor(
      [&] {
        // Small moves until the drag has begun.
        move(300 + 4 * (++step % 8), bottom - 90);
        log += QString::fromLocal8Bit(program->readAllStandardError());
        return log.contains(QStringLiteral("starting drag"));
      },
      20000);
  if (!dragging) display.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  ASSERT_TRUE(dragging) << log.toStdString();
  ::kill(pid_t(program->processId()), SIGTERM);
  const bool ended = kgtest::WaitFor([&] { return !Running(); }, 15000);
  display.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  EXPECT_TRUE(ended) << "the program waited for the button to come up";
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000));
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
}

// Two words added to the block list in quick succession: the second one's sound starts
// while the first still plays, as a copy of it. SIGTERM then: no sound object outlives
// the program's end, and the words are saved.
class SigtermOverPlayingSounds : public UnderX, public ::testing::WithParamInterface<int> {};

TEST_P(SigtermOverPlayingSounds, EndsWithExitZeroAndSavesTheWords) {
  Write(PrefsPath(), SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}}, false));
  StartWithMainWindow();
  ASSERT_FALSE(HasFatalFailure());
  // The "Filtres" tab, then its block word field and its "+" button, counted from the
  // window's bottom left corner.
  display.click(main, 121, 33);
  for (const char* word : {"alpha", "beta"}) {
    display.click(main, 105, main.height - 61);
    display.type(QString::fromLatin1(word));
    display.click(main, 227, main.height - 61);
  }
  kgtest::WaitFor([] { return false; }, GetParam());
  SigtermEndsWithExitZero();
  const QByteArray words = Read(FilePath(QStringLiteral("Dico Block Word.txt")));
  EXPECT_TRUE(words.contains("alpha\n") && words.contains("beta\n")) << words.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, SigtermOverPlayingSounds, ::testing::Values(100, 300),
                         [](const auto& info) { return "sigterm_after_" + std::to_string(info.param) + "ms"; });

// ---- The first instant: a quit signal while the program starts. It ends with exit code
// 0, and writes nothing while its start-up has not finished.

struct EarlySignalCase {
  int signal;
  int afterMs;  // after main began
};
void PrintTo(const EarlySignalCase& c, std::ostream* os) { *os << strsignal(c.signal) << " after " << c.afterMs << " ms"; }

class SignalAtStart : public kgtest::ProgramRun, public ::testing::WithParamInterface<EarlySignalCase> {
protected:
  // Every file of the data folder, with its bytes.
  std::map<QString, QByteArray> DataFiles() const {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(Folder()).entryList(QDir::Files | QDir::Hidden)) out[name] = Read(FilePath(name));
    return out;
  }
};

TEST_P(SignalAtStart, EndsWithExitZeroAndWritesNothingBeforeTheStartUpEnds) {
  const EarlySignalCase& c = GetParam();
  if (c.signal == SIGHUP) {
    struct sigaction inherited {};
    if (sigaction(SIGHUP, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
      GTEST_SKIP() << "the tests run with SIGHUP ignored (nohup), which the program keeps";
  }
  // The files as a whole run leaves them.
  Write(PrefsPath(), SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}}, false));
  Start();
  Terminate();
  ASSERT_FALSE(HasFatalFailure());
  const std::map<QString, QByteArray> before = DataFiles();
  ASSERT_GE(before.size(), 4u) << "preferences, word lists and history";

  // The delay counts from the first instant of main: before it, the loader of a program
  // of many libraries runs, which no program can keep a signal from.
  const QString begun = home.path() + QStringLiteral("/main-begun");
  env.insert(QStringLiteral("KESTRELGATE_MAIN_FILE"), begun);
  QFile::remove(ready);
  program = std::make_unique<QProcess>();
  program->setProcessEnvironment(env);
  program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
  ASSERT_TRUE(program->waitForStarted(10000));
  ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(begun) || program->state() == QProcess::NotRunning; }, 20000));
  ASSERT_TRUE(QFile::exists(begun)) << "main did not begin: " << program->readAllStandardError().toStdString();
  if (c.afterMs > 0) QThread::msleep(c.afterMs);
  ::kill(pid_t(program->processId()), c.signal);
  ASSERT_TRUE(kgtest::WaitFor([&] { return program->state() == QProcess::NotRunning; }, 20000))
      << "the program did not end on the signal";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  // A signal that the program took after its start-up ended runs the saving quit.
  if (!QFile::exists(ready)) {
    EXPECT_EQ(DataFiles(), before) << "a file was written before the start-up ended";
  }
}

// The keyring's daemon stopped before the start (on the bus, answering nothing), the
// keychain chosen and the passwords in its item: SIGTERM while the start waits on the
// keyring's first answer ends the program with exit code 0, writing nothing, without
// waiting on the bus's time-outs.
TEST_F(SignalAtStart, ASigtermWhileTheStartWaitsOnAStoppedKeyringEndsItAtOnce) {
  kgtest::SecretServiceSession session;
  ASSERT_TRUE(session.ok()) << session.error().toStdString();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
  QByteArray prefs;
  for (const QByteArray& line : SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}}, false).split('\n'))
    if (!line.startsWith("TousLes") && !line.isEmpty()) prefs += line + '\n';
  prefs.replace("Utiliser Trousseau d'acces :@: False", "Utiliser Trousseau d'acces :@: True");
  Write(PrefsPath(), prefs);
  ASSERT_TRUE(session.holdAnswers());
  kgtest::KeyringCalls calls;
  ASSERT_TRUE(calls.ok()) << "no dbus-monitor";

  program = std::make_unique<QProcess>();
  program->setProcessEnvironment(env);
  program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
  ASSERT_TRUE(program->waitForStarted(10000));
  ASSERT_TRUE(kgtest::WaitFor(
      [&] { return calls.saw(QStringLiteral("Ping")) || program->state() == QProcess::NotRunning; }))
      << "the start did not ask the keyring: " << program->readAllStandardError().toStdString();
  QElapsedTimer quit;
  quit.start();
  ::kill(pid_t(program->processId()), SIGTERM);
  // The bus's time-outs are 25 s a call: the bound tells an end from that wait.
  ASSERT_TRUE(kgtest::WaitFor([&] { return program->state() == QProcess::NotRunning; }, 20000))
      << "the program did not end on SIGTERM";
  std::cout << "[ figure ] SIGTERM while the start waited on the stopped keyring ended the program in "
            << quit.elapsed() << " ms\n";
  EXPECT_LT(quit.elapsed(), 10000) << "the quit waited on the keyring";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  EXPECT_FALSE(QFile::exists(ready));
  EXPECT_EQ(Read(PrefsPath()), prefs) << "the preferences were written before the start-up ended";
  session.releaseAnswers();
}

// A program started with SIGHUP ignored (nohup) keeps it so: closing the terminal it was
// started from does not end it. It still takes SIGTERM.
TEST_F(SignalAtStart, AHangupTheLauncherIgnoredStaysIgnored) {
  Write(PrefsPath(), SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}}, false));
  const auto hangupIn = [&](const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(program->processId()));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith(field)) return (line.mid(qstrlen(field)).trimmed().toULongLong(nullptr, 16) & (1u << (SIGHUP - 1))) != 0;
    return false;
  };
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "launched with SIGHUP ignored" : "launched as usual");
    QFile::remove(ready);
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    if (ignored) program->setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    ASSERT_TRUE(program->waitForStarted(10000));
    ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || program->state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(QFile::exists(ready)) << program->readAllStandardError().toStdString();
    EXPECT_EQ(hangupIn("SigIgn:"), ignored);
    EXPECT_EQ(hangupIn("SigCgt:"), !ignored);
    Terminate();
  }
}

// A launcher that left SIGTERM blocked (inherited through exec) does not keep it from
// the program: SIGTERM still runs the saving quit.
TEST_F(SignalAtStart, ASigtermTheLauncherBlockedIsLetThrough) {
  Write(PrefsPath(), SessionPrefs({{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}}, false));
  const QByteArray before = Read(PrefsPath());
  QFile::remove(ready);
  program = std::make_unique<QProcess>();
  program->setProcessEnvironment(env);
  program->setChildProcessModifier([] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
  });
  program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
  ASSERT_TRUE(program->waitForStarted(10000));
  ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || program->state() == QProcess::NotRunning; }, 20000));
  ASSERT_TRUE(QFile::exists(ready)) << program->readAllStandardError().toStdString();
  Terminate();
  EXPECT_NE(Read(PrefsPath()), before) << "the quit did not save";
}

INSTANTIATE_TEST_SUITE_P(
    Delays, SignalAtStart,
    ::testing::Values(EarlySignalCase{SIGTERM, 0}, EarlySignalCase{SIGTERM, 5}, EarlySignalCase{SIGTERM, 10},
                      EarlySignalCase{SIGTERM, 20}, EarlySignalCase{SIGTERM, 30}, EarlySignalCase{SIGTERM, 40},
                      EarlySignalCase{SIGTERM, 50}, EarlySignalCase{SIGTERM, 60}, EarlySignalCase{SIGTERM, 80},
                      EarlySignalCase{SIGTERM, 100}, EarlySignalCase{SIGTERM, 150}, EarlySignalCase{SIGTERM, 200},
                      EarlySignalCase{SIGTERM, 300}, EarlySignalCase{SIGINT, 20}, EarlySignalCase{SIGHUP, 20},
                      EarlySignalCase{SIGHUP, 100}),
    [](const auto& info) {
      const char* name = info.param.signal == SIGTERM ? "sigterm" : info.param.signal == SIGINT ? "sigint" : "sighup";
      return std::string(name) + "_after_" + std::to_string(info.param.afterMs) + "ms";
    });

}  // namespace
