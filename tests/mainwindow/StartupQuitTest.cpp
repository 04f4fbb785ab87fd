// The program's start-up, quit and menus, run in this process from prepared preferences
// files: the main window's opening, the end of start-up, the two-step quit, the menu and
// button enabling, and the update check against an HTTPS server on loopback.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "about/WinInfos.h"
#include "about/WinPassword.h"
#include "history/WinLog.h"
#include "composer/WinMessage.h"
#include "countwindows/WinCpteMess.h"
#include "mainwindow/CompanionWindows.h"
#include "platform/controls/TextView.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinReordCpte.h"
#include "preferences/WinSMTP.h"
#include "mainwindow/WinMain.h"
#include "preferences/WinPrefs.h"
#include "pop3/WinSocket.h"
#include "pop3/WinDetails.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/core/Testing.h"
#include "storage/Storage.h"
#include "tests/servers/HttpsServer.h"
#include "platform/system/KeychainItem.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/servers/TestCertificates.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/support/TestSupport.h"
#include "texts/Localisation.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using platform::testing::DialogRequest;
using platform::URLConnection;

const QByteArray kAccount = "Nom Compte :@: Ann\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";

class StartupQuitTest : public ::testing::Test {
protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }

  // A fresh run: module flags, application object, clean data folder.
  void Begin() {
    platform::testing::SetProgramStartup(true);
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
    platform::testing::ClearOpenedUrls();
    QDir(Folder()).removeRecursively();
    Startup::InitModules();
    Fncts::DossierPref = {};
    Fncts::TexteVerMaJ.clear();
    app_ = std::make_unique<App>();
    app_->Version = QStringLiteral("3.3.1");
    app_->setMenuBar(&MenuBar1::instance());
  }
  void End() {
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetProgramStartup(false);
    platform::testing::ResetClock();
  }

  static QString Folder() { return kgtest::TempHome() + QStringLiteral("/xdg_data_home/org.kestrelgate.Kestrelgate Datas"); }
  static QString PrefsPath() { return Folder() + QStringLiteral("/Kestrelgate Prefs.txt"); }
  static void WritePrefs(const QByteArray& content) {
    QDir().mkpath(Folder());
    ::chmod(QFile::encodeName(Folder()).constData(), 0700);
    QFile f(PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  static QByteArray Prefs() {
    QFile f(PrefsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  App& app() { return *app_; }
  // The application's opening: it makes the main window, whose opening runs.
  WinMain& Open() {
    app_->Event_Opening();
    return *WinMain::existing();
  }
  static bool Started(WinMain& w) {
    return kgtest::WaitFor([&] { return Fncts::AinitProg || w.ProcessEnding(); });
  }
  static bool Ended(WinMain& w, int ms = 5000) { return kgtest::WaitFor([&] { return w.ProcessEnding(); }, ms); }
  // A started program, idle.
  WinMain& StartIdle(const QByteArray& prefs = kAccount) {
    WritePrefs(prefs);
    WinMain& w = Open();
    EXPECT_TRUE(Started(w));
    EXPECT_TRUE(Fncts::DrapMenu);
    return w;
  }

  std::unique_ptr<App> app_;
};

TEST_F(StartupQuitTest, StartUpShowsNothingUntilItsEndThenLeavesTheWindowAsTheUserLeftIt) {
  struct Case {
    const char* name;
    QByteArray prefs;  // empty: no preferences file
    bool firstRun;
    bool visible;
  };
  const Case cases[] = {
      {"no preferences file", {}, true, true},
      {"an account, window left shown", "Fenetr Main Visibl :@: True\n" + kAccount, false, true},
      {"an account, window left hidden", "Fenetr Main Visibl :@: False\n" + kAccount, false, false},
      {"no account, window left hidden: a first run shows it", "Fenetr Main Visibl :@: False\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End();
    Begin();
    if (!c.prefs.isEmpty()) WritePrefs(c.prefs);
    kgtest::ScriptedDialogs dialogs;
    if (c.firstRun)
      dialogs.answer(1, [](const DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(Localisation::Btn_Purger_HT())) << r.message.toStdString();
        EXPECT_EQ(r.icon, 1);
        EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
      });

    // The first run's about and preferences windows: the user reads them and presses OK.
    QTimer aboutOk;
    QObject::connect(&aboutOk, &QTimer::timeout, [&] {
      if (auto* about = WinInfos::existing(); about && about->Visible())
        QTest::mouseClick(about->BoutonOk()->widget(), Qt::LeftButton);
      else if (auto* prefs = WinPrefs::existing(); prefs && prefs->Visible())
        QTest::mouseClick(prefs->PushButtonOk()->widget(), Qt::LeftButton);
    });
    if (c.firstRun) aboutOk.start(20);

    WinMain& w = Open();
    // The opening has read everything and only posted the end of start-up.
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(Fncts::AinitProg);
    EXPECT_FALSE(Fncts::DrapMenu);
    EXPECT_EQ(w.ThrText, c.firstRun ? "True" : "False");
    EXPECT_EQ(w.ThrNo, 18);
    EXPECT_EQ(w.TimerThr()->Period(), 50);
    EXPECT_EQ(w.TimerThr()->RunMode(), platform::Timer::RunModes::Single);
    EXPECT_EQ(w.MoisNbreT.last(), "12");
    EXPECT_EQ(w.MoisTexte.first(), "Jan");
    EXPECT_EQ(w.DefLargeColListMessages.split(',').size(), 13) << "the list's widths as built";
    EXPECT_EQ(Fncts::DossierPref.NativePath(), Folder());
    EXPECT_EQ(app().NomFenetrFront, "WinMain");

    ASSERT_TRUE(Started(w));
    EXPECT_TRUE(Fncts::DrapMenu);
    EXPECT_TRUE(Fncts::AlertVerAjour) << "no automatic check: a check from the menu reports everything";
    EXPECT_EQ(w.Visible(), c.visible);
    EXPECT_EQ(app().WMvisible, c.visible);
    if (!c.visible) {
      EXPECT_FALSE(w.WinProgMenu()->HasCheckMark());
    }
    EXPECT_EQ(w.TimerThr()->Period(), 1);
    EXPECT_EQ(w.TimerThr()->RunMode(), platform::Timer::RunModes::Off);
    EXPECT_EQ(w.ListBoxMessages()->SortingColumn(), 1);
    EXPECT_TRUE(w.PushButtRelever()->Enabled());
    EXPECT_FALSE(w.PushButtPurger()->Enabled());
    EXPECT_EQ(platform::testing::BeepCount(), c.firstRun ? 1 : 0);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(app().AppPassW.isEmpty()) << "the acceptance mark is gone";
  }
}

TEST_F(StartupQuitTest, WithTheAutomaticFetchOnTheFetchOwnsTheMenusFromTheStart) {
  WritePrefs("Relever Auto :@: True\nDelai Tempo :@: 7\n" + kAccount);
  WinMain& w = Open();
  ASSERT_TRUE(Started(w));
  EXPECT_TRUE(Fncts::AinitProg);
  EXPECT_FALSE(Fncts::DrapMenu) << "released by the fetch's wrap-up, not here";
  EXPECT_EQ(w.TimerRelAuto()->RunMode(), platform::Timer::RunModes::Multiple);
  EXPECT_TRUE(w.Visible());
}

TEST_F(StartupQuitTest, AScreenTooSmallEndsTheProgramWithoutReadingOrWriting) {
  WritePrefs(kAccount);
  platform::testing::SetScreenRect(QRect(0, 0, 559, 900));
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, Fncts::kErreurAuteurs + "\n \nThe screen size is too small.");
    EXPECT_EQ(r.icon, int(platform::MessageDialog::IconTypes::Stop));
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Quit());
  });
  WinMain& w = Open();
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Fncts::DossierPref.isNull());
  EXPECT_FALSE(Fncts::AinitProg);
  EXPECT_EQ(Prefs(), kAccount);
  EXPECT_EQ(w.ThrNo, 0) << "no end of start-up was posted";
}

TEST_F(StartupQuitTest, ARefusedLaunchPasswordEndsTheProgramWithoutSaving) {
  WritePrefs(kAccount);
  WinMain& w = Open();
  // The user presses Quit in the launch-password window; closing the main window only
  // hides it with this option, but not before start-up has finished.
  app().AppPassW = QStringLiteral("secret");
  app().PasQuitQdClose = true;
  QTimer quitPress;
  QObject::connect(&quitPress, &QTimer::timeout, [&] {
    auto* password = WinPassword::existing();
    if (password && password->Visible()) QTest::mouseClick(password->PushButtQuit()->widget(), Qt::LeftButton);
  });
  quitPress.start(20);
  ASSERT_TRUE(Ended(w));
  EXPECT_FALSE(Fncts::AinitProg);
  EXPECT_TRUE(app().DrapOkQuit);
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(Prefs(), kAccount);
}

// The file of a run on 2026-01-05 with the launch password given and one account: the
// launch line is bound to that run's "Date Launch", the passwords scrambled with it.
QByteArray WithLaunchPassword(const QString& launchPassword) {
  const QString line = Fncts::CoDec(QStringLiteral("2026-01-05\t") + launchPassword + QStringLiteral("\t 10:00:00"),
                                    Settings::CoDecLaunchPasswordKey, true, 1);
  const QString passwords = Fncts::CoDec(QStringLiteral("pop-pw"), launchPassword, true, 1) + QStringLiteral("\t") +
                            Fncts::CoDec(QStringLiteral("smtp-pw"), launchPassword, true, 1);
  return "Date Launch :@: 2026-01-05 10:00:00\nLancement Passe v4 :@: " + line.toUtf8() +
         "\nUtiliser Trousseau d'acces :@: False\nTousLesCptes :@: ann\xC2\xA7pop.kg.test\tann\xC2\xA7smtp.kg.test\n"
         "TousLesMdPs :@: " + passwords.toUtf8() +
         "\nNom Compte :@: Ann\nNom Util :@: ann\nNom Serveur :@: pop.kg.test\nNom Smtp Util :@: ann\n"
         "Nom Smtp Serveur :@: smtp.kg.test\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
}

QByteArray LineOf(const QByteArray& prefs, const QByteArray& key) {
  for (const QByteArray& line : prefs.split('\n'))
    if (line.startsWith(key + " :@: ")) return line;
  return {};
}

// One run from prefs on day: the launch password typed at the prompt (each entry ended
// by Return), the messages the end of start-up says then (each answered OK), what the
// user types while the program runs, then the orderly quit. What the run found and the
// file it left.
struct LaunchRun {
  int asked = 0;
  QString passIn, passOut;
  QByteArray after;
};

class LaunchPasswordTest : public StartupQuitTest {
protected:
  LaunchRun LaunchAndQuit(const QByteArray& prefs, QDate day, const QStringList& typed, const QStringList& said = {},
                          const std::function<void(WinMain&)>& meanwhile = {}) {
    LaunchRun run;
    End();
    Begin();
    WritePrefs(prefs);
    platform::testing::SetNow(QDateTime(day, QTime(9, 30, 0)));
    kgtest::ScriptedDialogs dialogs;
    for (qsizetype i = 1; i < typed.size(); ++i) dialogs.answer(1);  // "not the right password"
    for (const QString& text : said)
      dialogs.answer(1, [text](const DialogRequest& r) { EXPECT_EQ(r.message.toStdString(), text.toStdString()); });
    QTimer prompt;
    QObject::connect(&prompt, &QTimer::timeout, [&] {
      auto* password = WinPassword::existing();
      if (!password || !password->Visible()) return;
      prompt.stop();
      ++run.asked;
      for (const QString& entry : typed) {
        QTest::keyClicks(password->EditFieldAppPassW()->lineEdit(), entry);
        QTest::keyClick(password->EditFieldAppPassW()->lineEdit(), Qt::Key_Return);
      }
    });
    prompt.start(20);
    WinMain& w = Open();
    EXPECT_TRUE(Started(w));
    EXPECT_EQ(dialogs.pending(), 0);
    run.passIn = w.UserPassIn.value(0);
    run.passOut = w.UserPassOut.value(0);
    if (meanwhile) meanwhile(w);
    app().RequestQuit();
    EXPECT_TRUE(Ended(w));
    // The quit left Qt's loops stopped: one pass of the application's loop, as between
    // two runs.
    if (platform::testing::TakeQuit()) {
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    run.after = Prefs();
    return run;
  }
};

// The "Date Launch" line a run on day writes.
bool WrittenOn(const QByteArray& prefs, QDate day) {
  return LineOf(prefs, "Date Launch").startsWith("Date Launch :@: " + day.toString(Qt::ISODate).toUtf8() + " ");
}

// Three wrong launch passwords leave the stored ones as they were; every later start, on
// another day, asks the launch password again, and the right one brings them all back.
// "Date Launch" is each run's own, so the daily update check runs once a day.
TEST_F(LaunchPasswordTest, AfterThreeWrongLaunchPasswordsTheNextStartAsksAgainAndTheRightOneBringsAllBack) {
  const struct {
    QDate day;
    QStringList typed;  // at the launch-password prompt
    bool accepted;
  } launches[] = {
      {QDate(2026, 2, 10), {"one", "two", "three"}, false},
      {QDate(2026, 2, 11), {"four", "five", "six"}, false},
      {QDate(2026, 3, 15), {"Sesame"}, true},
      {QDate(2026, 4, 20), {"Sesame"}, true},
  };
  QByteArray prefs = WithLaunchPassword(QStringLiteral("Sesame"));
  for (const auto& launch : launches) {
    SCOPED_TRACE(launch.day.toString(Qt::ISODate).toStdString());
    const LaunchRun run = LaunchAndQuit(prefs, launch.day, launch.typed);
    EXPECT_EQ(run.asked, 1) << "the launch password is asked";
    EXPECT_EQ(run.passIn, launch.accepted ? "pop-pw" : "");
    EXPECT_EQ(run.passOut, launch.accepted ? "smtp-pw" : "");
    EXPECT_TRUE(WrittenOn(run.after, launch.day)) << LineOf(run.after, "Date Launch").toStdString();
    // Not accepted: the stored lines written back as read.
    if (!launch.accepted) {
      for (const QByteArray key : {"Lancement Passe v4", "TousLesCptes", "TousLesMdPs"}) {
        EXPECT_EQ(LineOf(run.after, key), LineOf(prefs, key)) << key.constData();
      }
    }
    prefs = run.after;
  }
}

// A launch line that "Date Launch" does not confirm (the file edited by hand or damaged)
// is asked as at any start; the right password brings every password back, and the line
// is bound to this launch again.
TEST_F(LaunchPasswordTest, ALaunchLineDateLaunchDoesNotConfirmIsAskedAndTheRightOneBringsAllBack) {
  const QByteArray stored = WithLaunchPassword(QStringLiteral("Sesame"));
  const struct {
    const char* what;
    QByteArray prefs;
  } files[] = {
      {"Date Launch deleted", QByteArray(stored).replace("Date Launch :@: 2026-01-05 10:00:00\n", "")},
      {"Date Launch changed", QByteArray(stored).replace("2026-01-05 10:00:00", "2026-01-05 10:00:01")},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    ASSERT_NE(file.prefs, stored);
    LaunchRun run = LaunchAndQuit(file.prefs, QDate(2026, 2, 10), {"Sesame"});
    EXPECT_EQ(run.asked, 1);
    EXPECT_EQ(run.passIn, "pop-pw");
    EXPECT_EQ(run.passOut, "smtp-pw");
    EXPECT_TRUE(WrittenOn(run.after, QDate(2026, 2, 10))) << LineOf(run.after, "Date Launch").toStdString();
    run = LaunchAndQuit(run.after, QDate(2026, 2, 11), {"Sesame"});
    EXPECT_EQ(run.asked, 1);
    EXPECT_EQ(run.passIn, "pop-pw");
  }
}

// A launch line cut short names no launch password: every start says so, asks none and
// keeps the stored lines, until the POP3 and the SMTP password have both been typed
// again in one run; the next start finds them, and says nothing.
TEST_F(LaunchPasswordTest, ADamagedLaunchLineIsSaidAtEachStartUntilEveryPasswordIsTypedAgain) {
  QByteArray prefs = WithLaunchPassword(QStringLiteral("Sesame"));
  const QByteArray line = LineOf(prefs, "Lancement Passe v4");
  const QByteArray damaged = line.left(line.size() - 30);
  prefs.replace(line, damaged);
  // The account sends with its login: its SMTP password is waited for too.
  prefs.replace("Nom Smtp Serveur :@: smtp.kg.test\n", "Nom Smtp Serveur :@: smtp.kg.test\nSmtp Authentification :@: True\n");
  const QStringList said{Localisation::Txt_LancementIllisible()};
  const struct {
    const char* what;
    QDate day;
    std::function<void(WinMain&)> typing;
    bool freshLine;  // written by the quit
  } runs[] = {
      {"nothing typed", QDate(2026, 2, 10), {}, false},
      {"the POP3 password typed", QDate(2026, 2, 11), [](WinMain& w) { w.UserPassIn[0] = "pop-new"; }, false},
      {"both typed", QDate(2026, 2, 12),
       [](WinMain& w) {
         w.UserPassIn[0] = "pop-new";
         w.UserPassOut[0] = "smtp-new";
       },
       true},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.what);
    const LaunchRun run = LaunchAndQuit(prefs, r.day, {}, said, r.typing);
    EXPECT_EQ(run.asked, 0);
    EXPECT_TRUE(run.passIn.isEmpty());
    EXPECT_TRUE(run.passOut.isEmpty());
    EXPECT_EQ(LineOf(run.after, "Lancement Passe v4") != damaged, r.freshLine);
    prefs = run.after;
  }
  const LaunchRun run = LaunchAndQuit(prefs, QDate(2026, 2, 13), {});
  EXPECT_EQ(run.asked, 0);
  EXPECT_EQ(run.passIn, "pop-new");
  EXPECT_EQ(run.passOut, "smtp-new");
}

// The keychain chosen, and the keyring answering without its collection (its files moved
// away): the start says once that the stored passwords could not be read. With the
// collection back, nothing is said and they are all there.
class KeyringStartTest : public LaunchPasswordTest {
protected:
  kgtest::SecretServiceSession session;  // made before the fixture's first run

  // One account whose two passwords are in the keyring item.
  const QByteArray prefs =
      "Date Launch :@: 2026-01-05 10:00:00\nNom Compte :@: Ann\nNom Util :@: ann\nNom Serveur :@: pop.kg.test\n"
      "Nom Smtp Util :@: ann\nNom Smtp Serveur :@: smtp.kg.test\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
  // Ann's passwords stored, and the desktop's prompter on the bus; false when either failed.
  bool storedWithAPrompter(const kgtest::KeyringPrompter& prompter) {
    EXPECT_TRUE(session.ok()) << session.error().toStdString();
    if (!session.ok()) return false;
    storeAnnsPasswords();
    EXPECT_TRUE(prompter.ok()) << prompter.error().toStdString();
    return !HasFatalFailure() && prompter.ok();
  }
  void storeAnnsPasswords() {
    ASSERT_EQ(app().CreerAppKey(Storage::kKeychainService, QStringLiteral("ann§pop.kg.test\tann§smtp.kg.test"),
                                QStringLiteral("pop-pw\tsmtp-pw"), true),
              "+");
  }
};

TEST_F(KeyringStartTest, AKeyringWithoutItsCollectionIsSaidOnceAtStart) {
  ASSERT_TRUE(session.ok()) << session.error().toStdString();
  storeAnnsPasswords();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(session.moveCollectionAway()) << session.error().toStdString();
  LaunchRun run = LaunchAndQuit(prefs, QDate(2026, 2, 10), {}, {Localisation::Txt_TrousseauSansElement()});
  EXPECT_TRUE(run.passIn.isEmpty());
  ASSERT_TRUE(session.bringCollectionBack()) << session.error().toStdString();
  run = LaunchAndQuit(run.after, QDate(2026, 2, 11), {});
  EXPECT_EQ(run.passIn, "pop-pw");
  EXPECT_EQ(run.passOut, "smtp-pw");
}

// The collection left locked (its unlock cancelled) at two starts in a row: each says in
// the user's words what follows, no report of the program's own, and the item is left
// alone; unlocked, every password is back.
TEST_F(KeyringStartTest, ALockedKeyringIsSaidInTheUsersWordsAtEachStart) {
  ASSERT_TRUE(session.ok()) << session.error().toStdString();
  storeAnnsPasswords();
  ASSERT_FALSE(HasFatalFailure());
  const QString stored = app().LireAppKey(Storage::kKeychainService);
  ASSERT_TRUE(session.lockDefaultCollection());
  LaunchRun run;
  run.after = prefs;
  for (const QDate day : {QDate(2026, 2, 10), QDate(2026, 2, 11)}) {
    run = LaunchAndQuit(run.after, day, {}, {Localisation::Txt_TrousseauRefuse()});
    EXPECT_TRUE(run.passIn.isEmpty());
    EXPECT_FALSE(run.after.contains("TousLesMdPs"));
  }
  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  EXPECT_EQ(app().LireAppKey(Storage::kKeychainService), stored);
  run = LaunchAndQuit(run.after, QDate(2026, 2, 12), {});
  EXPECT_EQ(run.passIn, "pop-pw");
  EXPECT_EQ(run.passOut, "smtp-pw");
}

// The keyring locked as the desktop holds it after a login that did not unlock it (its
// daemon read its files, locked): each start puts up its prompt once. Cancelled, the
// start says so in the user's words; left up until the time limit, it says the prompt is
// still open and that answering it brings the passwords at the next start; typed into, at the
// start after a cancelled one or into the prompt still up from the last start, every
// password is given as from a keyring unlocked before the start, and nothing else is said.
TEST_F(KeyringStartTest, AnUnlockAtTheStartsPromptGivesEveryPassword) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(storedWithAPrompter(prompter));
  const QByteArray keyringPassword = kgtest::SecretServiceSession::KeyringPassword();
  // The prompt left up reaches the time limit once it is up.
  prompter.whenLeft = [] { platform::KeychainItem::ReachTheTimeLimitNow(); };
  const struct {
    const char* what;
    bool lockedAgain;  // the keyring restarted locked before it
    Answer answer;
    bool given;
    int prompts;  // put up by this start (-1: the last one's may serve)
  } starts[] = {
      {"cancelled", true, Answer::Cancel, false, 1},
      {"typed, the start after a cancelled one", false, Answer::Type, true, 1},
      {"left up", true, Answer::Leave, false, 1},
      {"typed into the prompt still up from the last start", false, Answer::Type, true, -1},
  };
  LaunchRun run;
  run.after = prefs;
  QDate day(2026, 2, 10);
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    if (start.lockedAgain) {
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring(false)) << session.error().toStdString();
    }
    prompter.answerWith(start.answer, keyringPassword);
    prompter.answerNow(start.answer, keyringPassword);
    const int before = prompter.shown();
    const QStringList said = start.given                  ? QStringList()
                             : start.answer == Answer::Leave ? QStringList{Localisation::Txt_TrousseauSansReponse()}
                                                             : QStringList{Localisation::Txt_TrousseauRefuse()};
    run = LaunchAndQuit(run.after, day, {}, said);
    day = day.addDays(1);
    EXPECT_EQ(run.passIn, start.given ? "pop-pw" : "");
    EXPECT_EQ(run.passOut, start.given ? "smtp-pw" : "");
    EXPECT_FALSE(run.after.contains("TousLesMdPs"));
    if (start.prompts >= 0) {
      EXPECT_EQ(prompter.shown() - before, start.prompts);
    }
    EXPECT_EQ(prompter.dismissed(), 0);
    EXPECT_TRUE(session.keyringRunning()) << "the keyring died";
  }
  EXPECT_EQ(app().LireAppKey(Storage::kKeychainService), QStringLiteral("=ann§pop.kg.test\tann§smtp.kg.test\npop-pw\tsmtp-pw"));
}

// The keyring's daemon crashes (leaves the bus) or stops answering under the start's
// prompt: the start says the keyring does not answer, never that a prompt is still open,
// and the item is left alone; with the keyring back, the next start has every password.
TEST_F(KeyringStartTest, AKeyringThatLeavesOrStopsAnsweringUnderTheStartsPromptIsSaidSo) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(storedWithAPrompter(prompter));
  const QByteArray keyringPassword = kgtest::SecretServiceSession::KeyringPassword();
  LaunchRun run;
  run.after = prefs;
  QDate day(2026, 2, 10);
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "stopped");
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring(false)) << session.error().toStdString();
    prompter.answerWith(Answer::Leave);
    prompter.whenLeft = [&] {
      if (killed) {
        session.killKeyring();
      } else {
        session.holdAnswers();
        platform::KeychainItem::ReachTheTimeLimitNow();
      }
    };
    run = LaunchAndQuit(run.after, day, {}, {Localisation::Txt_TrousseauMuetDemarrage()});
    day = day.addDays(1);
    EXPECT_TRUE(run.passIn.isEmpty());
    EXPECT_FALSE(run.after.contains("TousLesMdPs"));
    prompter.whenLeft = nullptr;
    if (killed) {
      prompter.dropPromptsOfCallersGone();
    } else {
      session.releaseAnswers();
      prompter.answerNow(Answer::Type, keyringPassword);
      ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompt did not end";
    }
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring()) << session.error().toStdString();
    run = LaunchAndQuit(run.after, day, {});
    day = day.addDays(1);
    EXPECT_EQ(run.passIn, "pop-pw");
    EXPECT_EQ(run.passOut, "smtp-pw");
  }
  EXPECT_EQ(prompter.dismissed(), 0);
}

// The quit's save waits on the keyring (its answer held back) with the event loop
// running, the menus still on. An automatic fetch falls due meanwhile, again and again:
// once the quit has begun it starts nothing, and no POP3 connection is made.
class QuitWaitingOnTheKeyring : public StartupQuitTest {
protected:
  kgtest::SecretServiceSession session;
};

TEST_F(QuitWaitingOnTheKeyring, NoAutomaticFetchStartsDuringTheQuitsSave) {
  ASSERT_TRUE(session.ok()) << session.error().toStdString();
  kgtest::ScriptedPop3Server server;
  ASSERT_TRUE(server.listen());
  const QByteArray prefs = "Date Launch :@: 2026-01-05 10:00:00\nRelever Auto :@: False\nNom Compte :@: Ann\n"
                           "Nom Util :@: ann\nNom Serveur :@: 127.0.0.1\nPort Email :@: " +
                           QByteArray::number(server.port()) +
                           "\nInclure ds Relever :@: True\nNom Smtp Util :@: ann\nNom Smtp Serveur :@: smtp.kg.test\n"
                           "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";
  ASSERT_EQ(app().CreerAppKey(Storage::kKeychainService, QStringLiteral("ann§127.0.0.1\tann§smtp.kg.test"),
                              QStringLiteral("pop-pw\tsmtp-pw"), true),
            "+");
  WinMain& w = StartIdle(prefs);
  ASSERT_EQ(w.UserPassIn.value(0), QStringLiteral("pop-pw")) << "the passwords came from the keyring";
  // Its ticks counted, and whether one started a fetch.
  platform::Timer* automatic = w.TimerRelAuto();
  int ticks = 0;
  bool fetchStarted = false;
  automatic->Action = [&, action = automatic->Action] {
    ++ticks;
    action();
    fetchStarted = fetchStarted || w.BtnReleverMessOn;
  };

  // Once the saving pass runs (it waits for the keyring's answer), the automatic fetch is
  // due every 20 ms. The answer goes after five ticks that started nothing, or once a
  // fetch that started has connected.
  ASSERT_TRUE(session.holdAnswers());
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!app().DrapOkQuit) return;
    if (automatic->RunMode() != platform::Timer::RunModes::Multiple) {
      automatic->setPeriod(20);
      automatic->setRunMode(platform::Timer::RunModes::Multiple);
    }
    if ((ticks < 5 || fetchStarted) && server.connections() == 0) return;
    watch.stop();
    session.releaseAnswers();
  });
  watch.start(5);
  QTimer::singleShot(15000, &watch, [&] { session.releaseAnswers(); });
  app().RequestQuit();
  ASSERT_TRUE(Ended(w, 30000));
  session.releaseAnswers();
  EXPECT_GE(ticks, 5) << "no automatic fetch fell due during the quit's wait";
  EXPECT_FALSE(fetchStarted) << "a fetch started during the quit";
  EXPECT_EQ(server.connections(), 0) << "a fetch connected during the quit: " << server.lines().join(' ').toStdString();
  EXPECT_NE(Prefs(), prefs) << "the quit did not save";
}

TEST_F(StartupQuitTest, AQuitWhileIdleSavesEverythingOnceAndKeepsTheOneMainWindow) {
  WinMain& w = StartIdle();
  w.SegButtCpteMess()->SegmentAt(0)->setSelected(true);
  app().RequestQuit();
  EXPECT_FALSE(w.ProcessEnding()) << "the saving pass runs from TimerQuit, not inside the quit request";
  ASSERT_TRUE(Ended(w));
  const QByteArray saved = Prefs();
  EXPECT_TRUE(saved.startsWith("Date Launch :@: "));
  EXPECT_TRUE(saved.contains("\nFenetr Main Visibl :@: True\n"));
  EXPECT_TRUE(saved.contains("\nAff CpteMess :@: True\n")) << "the state the user left, though the window closed";
  EXPECT_TRUE(saved.contains("\nNom Compte :@: Ann\n"));
  EXPECT_TRUE(app().DrapOkQuit);
  EXPECT_FALSE(Fncts::DrapMenu);
  EXPECT_FALSE(Fncts::AinitProg);
  EXPECT_FALSE(w.Visible());
  // A late access during the quit finds the same window and opens nothing again.
  const int windows = app().WindowCount();
  EXPECT_EQ(&WinMain::instance(), &w);
  EXPECT_EQ(app().WindowCount(), windows);
  // Nothing is written a second time.
  QFile::remove(PrefsPath());
  app().RequestQuit();
  kgtest::WaitFor([] { return false; }, 50);
  EXPECT_FALSE(QFile::exists(PrefsPath()));
}

// The user clicked the session windows last: the quit asks them before the main window,
// which must still save their places and the details window's option.
class SessionWindowsInFront : public StartupQuitTest {
protected:
  void QuitAndCheck(bool forced) {
    WinMain& w = StartIdle();
    WinDetails& details = WinDetails::instance();
    details.setLeft(300);
    details.setTop(400);
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const DialogRequest&) {});  // the advice to keep it ticked
    details.CheckBoxPasSupp()->setValue(false);
    WinSocket& connection = WinSocket::instance();
    connection.setLeft(520);
    connection.setTop(430);
    app().windowActivated(&connection);
    app().windowActivated(&details);
    ASSERT_EQ(app().Window(0), &details);
    app().RequestQuit(forced);
    ASSERT_TRUE(Ended(w));
    const QByteArray saved = Prefs();
    EXPECT_TRUE(saved.contains("\nFenetre Details :@: 300,400,")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\nFenetre Socket :@: 520,430,"));
    EXPECT_TRUE(saved.contains("\nPas Supp si ID diff :@: False\n"));
  }
};

TEST_F(SessionWindowsInFront, AQuitStillSavesTheirPlacesAndOption) { QuitAndCheck(false); }
TEST_F(SessionWindowsInFront, SigtermStillSavesTheirPlacesAndOption) { QuitAndCheck(true); }

TEST_F(StartupQuitTest, TheCloseBoxHidesWhenAskedAndAQuitStillSaves) {
  WinMain& w = StartIdle();
  app().PasQuitQdClose = true;
  // Activating the program would show the hidden window again (the option's purpose).
  app().AutoActivWin = false;
  w.Close();
  EXPECT_FALSE(w.Visible());
  EXPECT_FALSE(app().WMvisible);
  EXPECT_FALSE(w.WinProgMenu()->HasCheckMark());
  kgtest::WaitFor([] { return false; }, 50);
  EXPECT_FALSE(w.ProcessEnding());
  EXPECT_EQ(Prefs(), kAccount) << "hiding saves nothing";

  app().RequestQuit();
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Prefs().contains("\nFenetr Main Visibl :@: False\n"));
}

TEST_F(StartupQuitTest, TheCloseBoxWithoutTheOptionSavesAndEnds) {
  WinMain& w = StartIdle();
  w.Close();
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

TEST_F(StartupQuitTest, AQuitFromTheMenuDuringAFetchBeepsAndTheProgramRunsOn) {
  WinMain& w = StartIdle();
  w.BtnReleverMessOn = true;
  Fncts::DrapMenu = false;
  app().RequestQuit();
  ASSERT_TRUE(kgtest::WaitFor([] { return platform::testing::BeepCount() == 1; }));
  kgtest::WaitFor([] { return false; }, 50);
  EXPECT_FALSE(w.ProcessEnding());
  EXPECT_FALSE(app().DrapOkQuit);
  EXPECT_EQ(Prefs(), kAccount);

  // The fetch ends: nothing happens by itself; a later quit works normally.
  w.BtnReleverMessOn = false;
  Fncts::DrapMenu = true;
  app().EnableMenuBoutons();
  kgtest::WaitFor([] { return false; }, 50);
  EXPECT_FALSE(w.ProcessEnding());
  app().RequestQuit();
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

TEST_F(StartupQuitTest, SigtermDuringAFetchStopsItAwaitsItsEndThenSavesAndEnds) {
  WinMain& w = StartIdle();
  w.BtnReleverMessOn = true;
  Fncts::DrapMenu = false;
  app().RequestQuit(true);
  kgtest::WaitFor([] { return false; }, 100);
  EXPECT_FALSE(w.ProcessEnding()) << "the stopped fetch's QUIT is awaited";
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(Prefs(), kAccount);

  // The fetch's wrap-up.
  w.BtnReleverMessOn = false;
  Fncts::DrapMenu = true;
  app().EnableMenuBoutons();
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

// An event of the main loop waits (a pause) when a step of SIGTERM's quit comes: the
// signal itself, or the end of the fetch it stopped, which lets the quit go on. The
// closing and saving pass runs only once that event has ended.
class SigtermDuringAnEventsWait : public StartupQuitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SigtermDuringAnEventsWait, SavesOnlyOnceTheEventHasEnded) {
  const bool fetchEndsInTheWait = GetParam();
  WinMain& w = StartIdle();
  if (fetchEndsInTheWait) {
    w.BtnReleverMessOn = true;
    Fncts::DrapMenu = false;
    app().SignalQuit();
    kgtest::WaitFor([] { return false; }, 50);
    ASSERT_FALSE(w.ProcessEnding()) << "the stopped fetch's end is awaited";
  }
  QByteArray prefsAtTheEventsEnd;
  bool eventEnded = false;
  QTimer::singleShot(0, &w, [&] {
    QTimer::singleShot(10, &w, [&] {
      if (!fetchEndsInTheWait) {
        app().SignalQuit();
        return;
      }
      // The fetch's wrap-up.
      w.BtnReleverMessOn = false;
      Fncts::DrapMenu = true;
      app().EnableMenuBoutons();
    });
    Fncts::Pause(20);
    prefsAtTheEventsEnd = Prefs();
    eventEnded = true;
  });
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(eventEnded);
  EXPECT_EQ(prefsAtTheEventsEnd, kAccount) << "saved inside the event's wait";
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

INSTANTIATE_TEST_SUITE_P(Steps, SigtermDuringAnEventsWait, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "fetch_end_in_the_wait" : "signal_in_the_wait");
});

TEST_F(StartupQuitTest, SigtermDuringAFetchThatNeverEndsStillSavesAndEndsInBoundedTime) {
  WinMain& w = StartIdle();
  w.BtnReleverMessOn = true;
  Fncts::DrapMenu = false;
  app().RequestQuit(true);
  ASSERT_TRUE(Ended(w, 12000));
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

TEST_F(StartupQuitTest, SigtermClosesTheModalWindowUpThenSaves) {
  WinMain& w = StartIdle();
  auto* modal = new platform::DesktopWindow(QStringLiteral("AModalWindow"));
  QPointer<platform::DesktopWindow> guard(modal);
  // The window is put away first; the saving pass comes after.
  QByteArray prefsWhenHidden = "not hidden";
  QObject::connect(modal, &platform::DesktopWindow::hidden, modal, [&] { prefsWhenHidden = Prefs(); });
  Fncts::DrapMenu = false;  // as every modal window does while it is open
  QTimer::singleShot(20, &w, [this] { app().RequestQuit(true); });
  modal->ShowModal();  // returns once the quit has put the window away
  Fncts::DrapMenu = true;
  ASSERT_TRUE(Ended(w));
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
  EXPECT_TRUE(!guard || !guard->Visible());
  EXPECT_EQ(prefsWhenHidden, kAccount);
}

TEST_F(StartupQuitTest, SigtermBeforeTheEndOfStartUpSavesNothing) {
  WritePrefs(kAccount);
  WinMain& w = Open();
  app().RequestQuit(true);
  EXPECT_TRUE(w.ProcessEnding());
  kgtest::WaitFor([] { return false; }, 150);
  EXPECT_FALSE(Fncts::AinitProg) << "the end of start-up does not run any more";
  EXPECT_EQ(Prefs(), kAccount);
}

TEST_F(StartupQuitTest, TheReopenRequestShowsOrHidesTheMainWindowOnlyAfterStartUp) {
  WritePrefs(kAccount);
  WinMain& w = Open();
  app().AutoActivWin = true;
  w.Hide();
  EXPECT_FALSE(app().Event_AppleEventReceived("aevt", "rapp"));
  EXPECT_FALSE(w.Visible()) << "before the end of start-up every reopen is ignored";
  ASSERT_TRUE(Started(w));

  struct Case {
    const char* name;
    bool visible, pasQuit, autoHide, autoActiv;
    const char* eventClass;
    bool visibleAfter;
    bool front = true;  // the program is the active one
  };
  const Case cases[] = {
      {"hidden, show on activation", false, false, false, true, "aevt", true},
      {"hidden, no automatic show", false, false, false, false, "aevt", false},
      {"shown, both hide options", true, true, true, true, "aevt", false},
      {"shown, one hide option", true, true, false, true, "aevt", true},
      {"shown behind another program", true, true, true, true, "aevt", true, false},
      {"another event", false, false, false, true, "core", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.visible ? w.Show() : w.Hide();
    // Another program's window over it.
    std::unique_ptr<QWidget> other;
    if (!c.front) {
      other = std::make_unique<QWidget>();
      other->show();
      other->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
    }
    app().AppIsFront = c.front;
    app().WMvisible = c.visible;
    app().PasQuitQdClose = c.pasQuit;
    app().AutoHideWin = c.autoHide;
    app().AutoActivWin = c.autoActiv;
    app().DerAppTicks = platform::Ticks() - 11;
    EXPECT_FALSE(app().Event_AppleEventReceived(c.eventClass, "rapp"));
    EXPECT_EQ(w.Visible(), c.visibleAfter);
    if (c.visible && !c.visibleAfter) {
      EXPECT_FALSE(app().WMvisible);
    }
    if (!c.front) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(w.widget())) << "brought to the front and active";
    }
  }
  // Right after an activation a reopen is ignored: 10 ticks after it still, 11 no more.
  w.Hide();
  app().AutoActivWin = true;
  for (int tries = 0; tries < 20; ++tries) {
    const std::int64_t now = platform::Ticks();
    app().DerAppTicks = now - 10;
    app().Event_AppleEventReceived("aevt", "rapp");
    if (platform::Ticks() == now) break;  // else the clock ticked meanwhile: again
    w.Hide();
  }
  EXPECT_FALSE(w.Visible());
  app().DerAppTicks = platform::Ticks() - 11;
  app().Event_AppleEventReceived("aevt", "rapp");
  EXPECT_TRUE(w.Visible());
  w.Hide();
  // An activation brings the hidden window back when asked.
  app().Event_Activated();
  EXPECT_TRUE(w.Visible());
  EXPECT_TRUE(app().AppIsFront);
}

// A second launch while the About or the Preferences window is up and another program is
// in front: the dialog, the one window that takes input, comes forward and is active,
// not the main window under it.
class ReopenWithADialogUp : public StartupQuitTest {
protected:
  void ReopenBehindAnotherProgram(platform::DesktopWindow& dialog) {
    WinMain& w = WinMain::instance();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
    QWidget other;
    other.setGeometry(0, 0, 300, 200);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    app().AppIsFront = false;
    app().DerAppTicks = platform::Ticks() - 11;
    app().Event_AppleEventReceived("aevt", "rapp");
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
    EXPECT_FALSE(w.widget()->isActiveWindow());
    EXPECT_TRUE(w.Visible());
    reopened = true;
  }
  bool reopened = false;
};

TEST_F(ReopenWithADialogUp, AboutWindow) {
  StartIdle();
  kgtest::OnModal<WinInfos>([this](WinInfos& d) {
    ReopenBehindAnotherProgram(d);
    d.BoutonOk()->Press();
  });
  WinInfos::instance().ShowModal();
  EXPECT_TRUE(reopened);
}

TEST_F(ReopenWithADialogUp, PreferencesWindow) {
  StartIdle();
  kgtest::OnModal<WinPrefs>([this](WinPrefs& d) {
    ReopenBehindAnotherProgram(d);
    d.DrapMovableModal = false;
    d.Close();
  });
  app()._ApplePrefs_Action();
  EXPECT_TRUE(reopened);
}

TEST_F(StartupQuitTest, AnActivationBeforeTheEndOfStartUpLeavesTheHiddenWindowHidden) {
  WritePrefs("Fenetr Main Visibl :@: False\n" + kAccount);
  WinMain& w = Open();
  app().AutoActivWin = true;
  ASSERT_FALSE(Fncts::AinitProg);
  app().Event_Activated();
  EXPECT_FALSE(w.Visible()) << "start-up decides whether the window shows";
  EXPECT_TRUE(app().AppIsFront);
  ASSERT_TRUE(Started(w));
  EXPECT_FALSE(w.Visible());
  app().Event_Activated();
  EXPECT_TRUE(w.Visible()) << "after start-up the option shows it";
}

TEST_F(StartupQuitTest, AReopenThatHidesTheMainWindowClosesTheHistoryWindowToo) {
  WinMain& w = StartIdle();
  app().PasQuitQdClose = true;
  app().AutoHideWin = true;
  struct Case {
    const char* name;
    bool logShown;
  };
  for (const Case c : {Case{"history window shown", true}, Case{"history window not shown", false}}) {
    SCOPED_TRACE(c.name);
    w.Show();
    if (c.logShown) w.ShowLogWindow();
    ASSERT_EQ(w.SegButtAffLog()->SegmentAt(0)->Selected(), c.logShown);
    // The program in front, as the desktop's activation of its window leaves it: that
    // activation comes through the event loop, and not at all to a program object made
    // after another one of the same process was already in front.
    app().AppIsFront = true;
    app().DerAppTicks = platform::Ticks() - 11;
    app().Event_AppleEventReceived("aevt", "rapp");
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(app().WMvisible);
    EXPECT_FALSE(w.SegButtAffLog()->SegmentAt(0)->Selected());
    EXPECT_TRUE(!WinLog::existing() || !WinLog::existing()->Visible()) << "no window of the program stays up alone";
  }
}

TEST_F(StartupQuitTest, TheWindowMenuMarksTheWindowTheUserActivatedLast) {
  WinMain& w = StartIdle();
  struct Case {
    const char* name;
    bool logShown;
    const char* front;
    bool mainVisible;
    bool mainMark, logMark;
  };
  const Case cases[] = {
      {"main window in front", false, "WinMain", true, true, false},
      {"history window in front", true, "WinLog", true, false, true},
      {"history window shown, main window in front", true, "WinMain", true, true, false},
      {"history window closed while named last", false, "WinLog", true, false, false},
      {"main window hidden while named last", false, "WinMain", false, false, false},
      {"another window in front", true, "WinDetails", true, false, false},
      {"names compared without case", true, "winlog", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.mainVisible ? w.Show() : w.Hide();
    c.logShown ? w.ShowLogWindow() : w.CloseLogWindow();
    app().NomFenetrFront = QString::fromLatin1(c.front);
    // Marks left the other way round: each is written afresh.
    WinProgMenu()->setHasCheckMark(!c.mainMark);
    WinLogMenu()->setHasCheckMark(!c.logMark);
    app().Event_MenuBarSelected();
    EXPECT_EQ(WinProgMenu()->HasCheckMark(), c.mainMark);
    EXPECT_EQ(WinLogMenu()->HasCheckMark(), c.logMark);
  }

  // While a dialog is up the marks keep whatever they showed.
  w.Show();
  w.CloseLogWindow();
  app().NomFenetrFront = QStringLiteral("WinMain");
  WinProgMenu()->setHasCheckMark(false);
  WinLogMenu()->setHasCheckMark(true);
  Fncts::DrapDiagBox = true;
  app().Event_MenuBarSelected();
  Fncts::DrapDiagBox = false;
  EXPECT_FALSE(WinProgMenu()->HasCheckMark());
  EXPECT_TRUE(WinLogMenu()->HasCheckMark());
}

TEST_F(StartupQuitTest, TheLaunchAfterPurgeFieldNamesTheDesktopsMailApplication) {
  for (const char* language : {"fr", "en"}) {
    for (const bool withHandler : {true, false}) {
      SCOPED_TRACE(std::string(language) + (withHandler ? ", a mail handler" : ", no mail handler"));
      End();
      Localisation::SetLanguage(QString::fromLatin1(language));
      Begin();
      const kgtest::MailDesktop desktop(withHandler);
      WinMain& w = StartIdle();
      const QString name = QString::fromLatin1(QLatin1String(language) == "fr" ? kgtest::MailDesktop::kFrenchName
                                                                                : kgtest::MailDesktop::kName);
      EXPECT_EQ(w.EditFieldLapp()->Text(), withHandler ? name : Localisation::Txt_AucuneAppliMail());
      EXPECT_EQ(app().MailAppPath, App::kDefaultMailAppPath) << "the default follows the desktop's choice";
      // A purge then starts that application, or says that there is none.
      const platform::FolderItem started = Fncts::GetFitemAbsPath(app().FaireMailAppPath(QString()), false);
      EXPECT_EQ(started.Exists(), withHandler);
      if (withHandler) {
        EXPECT_EQ(started.NativePath(), desktop.entryPath);
      }
    }
  }
  Localisation::SetLanguage(QString());
}

TEST_F(StartupQuitTest, AnUnknownWindowNameIsReported) {
  StartIdle();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, Fncts::kErreurAuteurs + "\nMngFenetr, which Window ? : WinDetails");
  });
  app().MngFenetr("WinDetails", false);
  EXPECT_EQ(dialogs.pending(), 0);
}

// ---- Menu and button enabling.

struct EnablingCase {
  const char* state;
  bool idle, fetching, purging, dialog;
  int rows, spam;
  QStringList items;     // enabled menu items
  QStringList controls;  // enabled controls among those the enabling sets
};

QStringList EnabledItems() {
  QStringList on;
  const std::pair<const char*, platform::DesktopMenuItem*> items[] = {
      {"Fich_Relever", Fich_Relever()}, {"Fich_Purger", Fich_Purger()},     {"FichierStop", FichierStop()},
      {"ApplePrefs", ApplePrefs()},     {"WinTteFenPplan", WinTteFenPplan()}, {"WinFermer", WinFermer()},
      {"WinProgMenu", WinProgMenu()},   {"WinLogMenu", WinLogMenu()},       {"AideAide", AideAide()},
      {"AppleAPropos", AppleAPropos()}, {"AppleVMaJ", AppleVMaJ()}};
  for (const auto& [name, item] : items)
    if (item && item->Enabled()) on << name;
  return on;
}

QStringList EnabledControls(WinMain& w) {
  QStringList on;
  const char* names[] = {"PushButtRelever",   "PushButtPurger",     "BevButtTouchEsp",     "PushButtTouchV",
                         "PushButtTouchB",    "PushButtTouchFg",    "PushButtTouchFd",     "PushButtRepOutApp",
                         "PushButtRepInApp",  "PushButtVerifListe", "PushButtBloquerInc",  "PushButtTtBloquer",
                         "PushButtTtPasser",  "PushButtSelLapp",    "TxtAreaSource",       "EditFieldNbLignCharg",
                         "CheckBoxVerifDest", "EditFieldBloquer",   "EditFieldPasser",     "PushButtBloquerMoins",
                         "PushButtBloquerPlus", "PushButtPasserMoins", "PushButtPasserPlus", "CheckBoxLappApPurge",
                         "CheckBoxRelApPurge", "CheckBoxAutoRel",   "EdFieldAutoRelDelai", "CheckBoxAutoPurg"};
  for (const char* name : names)
    if (auto* c = w.Control(QString::fromLatin1(name)); c && c->Enabled()) on << name;
  return on;
}

TEST_F(StartupQuitTest, MenusAndButtonsFollowTheState) {
  WinMain& w = StartIdle();
  const QStringList allItems = {"Fich_Relever", "ApplePrefs", "WinTteFenPplan", "WinFermer", "WinProgMenu",
                                "WinLogMenu",   "AideAide",   "AppleAPropos",   "AppleVMaJ"};
  const QStringList idleControls = {"PushButtRelever",     "PushButtRepInApp",     "PushButtSelLapp",
                                    "TxtAreaSource",       "EditFieldNbLignCharg", "CheckBoxVerifDest",
                                    "EditFieldBloquer",    "EditFieldPasser",      "PushButtBloquerMoins",
                                    "PushButtBloquerPlus", "PushButtPasserMoins",  "PushButtPasserPlus",
                                    "CheckBoxLappApPurge", "CheckBoxRelApPurge",   "CheckBoxAutoRel",
                                    "EdFieldAutoRelDelai"};
  const QStringList rowControls = {"BevButtTouchEsp",    "PushButtTouchV",     "PushButtTouchB",
                                   "PushButtTouchFg",    "PushButtTouchFd",    "PushButtRepOutApp",
                                   "PushButtVerifListe", "PushButtBloquerInc", "PushButtTtBloquer",
                                   "PushButtTtPasser"};
  auto sorted = [](QStringList l) {
    l.sort();
    return l;
  };
  const EnablingCase cases[] = {
      {"idle, no row", true, false, false, false, 0, 0, allItems, idleControls},
      {"idle, rows, none spam", true, false, false, false, 3, 0, allItems, idleControls + rowControls},
      {"idle, rows with spam", true, false, false, false, 3, 1, allItems + QStringList{"Fich_Purger"},
       idleControls + rowControls + QStringList{"PushButtPurger"}},
      {"fetching", false, true, false, false, 3, 1,
       {"FichierStop", "WinTteFenPplan", "WinProgMenu", "WinLogMenu"}, {"PushButtRelever"}},
      {"purging", false, false, true, false, 3, 1,
       {"FichierStop", "WinTteFenPplan", "WinProgMenu", "WinLogMenu"}, {"PushButtPurger"}},
      {"dialog open during a fetch", false, true, false, true, 3, 1, {}, {"PushButtRelever"}},
      {"dialog open, no run", false, false, false, true, 0, 0, {}, {}},
  };
  for (const EnablingCase& c : cases) {
    SCOPED_TRACE(c.state);
    Fncts::DrapMenu = c.idle;
    w.BtnReleverMessOn = c.fetching;
    w.BtnSupprMessOn = c.purging;
    Fncts::DrapDiagBox = c.dialog;
    w.NbTousMess = c.rows;
    w.NbSpam = c.spam;
    app().Event_MenuBarSelected();
    app().EnableMenuBoutons();
    EXPECT_EQ(sorted(EnabledItems()), sorted(c.items));
    EXPECT_EQ(sorted(EnabledControls(w)), sorted(c.controls));
    // Black, faded when not idle (the label lies on the fetch button, which may be disabled).
    const QColor arrow = w.LabPopArwRelever()->widget()->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(arrow.alpha(), c.idle ? 255 : 0x3F);
    EXPECT_EQ(arrow.rgb() & 0xFFFFFF, 0u);
  }
  Fncts::DrapDiagBox = false;

  // The automatic purge needs the automatic fetch.
  Fncts::DrapMenu = true;
  w.BtnReleverMessOn = w.BtnSupprMessOn = false;
  w.CheckBoxAutoRel()->setValue(true);
  app().EnableMenuBoutons();
  EXPECT_TRUE(w.CheckBoxAutoPurg()->Enabled());

  // Fetching with the option to hide the window on close: Window > Close stays usable,
  // except while a dialog is up (a question of the fetch, shown here for real).
  app().PasQuitQdClose = true;
  Fncts::DrapMenu = false;
  w.BtnReleverMessOn = true;
  app().Event_MenuBarSelected();
  EXPECT_TRUE(EnabledItems().contains("WinFermer"));
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [this](const DialogRequest&) {
      app().Event_MenuBarSelected();
      EXPECT_EQ(EnabledItems(), QStringList()) << "nothing, Window > Close included";
    });
    Fncts::MyDialogBox("Continue?", QString(), "OK", QString(), QString(), 0, nullptr, true);
    EXPECT_EQ(dialogs.pending(), 0);
  }
  app().Event_MenuBarSelected();
  EXPECT_TRUE(EnabledItems().contains("WinFermer"));
  // Idle with the main window hidden and no log window: nothing to close.
  Fncts::DrapMenu = true;
  w.BtnReleverMessOn = false;
  w.Hide();
  app().Event_MenuBarSelected();
  EXPECT_FALSE(EnabledItems().contains("WinFermer"));
  EXPECT_TRUE(EnabledItems().contains("WinProgMenu"));
}

TEST_F(StartupQuitTest, MenuActionsDoNothingWhileTheirItemIsDisabled) {
  WinMain& w = StartIdle();
  w.Hide();
  Fncts::DrapMenu = false;
  app().Event_MenuBarSelected();
  // A shortcut that arrives anyway is taken and does nothing.
  EXPECT_TRUE(app()._WinProgMenu_Action());
  EXPECT_TRUE(app()._AideAide_Action());
  EXPECT_TRUE(app()._AppleVMaJ_Action());
  EXPECT_FALSE(w.Visible());
  EXPECT_FALSE(w.URLCnctVerMaJ()->IsWaiting());

  Fncts::DrapMenu = true;
  app().Event_MenuBarSelected();
  EXPECT_TRUE(app()._WinProgMenu_Action());
  EXPECT_TRUE(w.Visible());

  // During a fetch the fetch and purge items are off: their shortcuts neither stop the
  // fetch nor start a purge beside it.
  w.BtnReleverMessOn = true;
  Fncts::DrapMenu = false;
  app().Event_MenuBarSelected();
  platform::testing::ResetBeepCount();
  EXPECT_TRUE(app()._Fich_Relever_Action());
  EXPECT_TRUE(app()._Fich_Purger_Action());
  EXPECT_FALSE(Fncts::ArretUrg) << "the fetch goes on";
  EXPECT_FALSE(w.BtnSupprMessOn) << "no purge started";
  EXPECT_TRUE(w.BtnReleverMessOn);
  // Idle, the stop item is off: nothing to stop, and no report of it.
  w.BtnReleverMessOn = false;
  Fncts::DrapMenu = true;
  app().Event_MenuBarSelected();
  {
    kgtest::ScriptedDialogs dialogs;  // an unexpected report fails the test
    EXPECT_TRUE(app()._FichierStop_Action());
  }
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_FALSE(Fncts::ArretUrg);
}

TEST_F(StartupQuitTest, TheHelpDialogNamesTheProgramTheBuildAndOffersTheFaq) {
  StartIdle();
  app().Event_MenuBarSelected();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(3, [](const DialogRequest& r) {
    EXPECT_TRUE(r.message.contains("Kestrelgate"));
    EXPECT_TRUE(r.message.contains(QString::fromUtf8("2025-09-10\u00A009:10\u00A0CET")));
    EXPECT_TRUE(r.message.contains(Localisation::Menu_AppleApropos()));
    EXPECT_FALSE(r.message.contains(QString::fromUtf8("¿%")));
    EXPECT_EQ(r.actionCaption, Localisation::Btn_LireAbout());
    EXPECT_EQ(r.cancelCaption, Localisation::Btn_Fermer());
    EXPECT_EQ(r.alternateCaption, Localisation::Btn_FAQ());
  });
  dialogs.answer(2);
  EXPECT_TRUE(app()._AideAide_Action());
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList{Fncts::UpdateHelpUrl()});
  EXPECT_TRUE(Fncts::UpdateHelpUrl().startsWith("https://"));
  EXPECT_TRUE(app()._AideAide_Action());
  EXPECT_EQ(platform::testing::OpenedUrls().size(), 1) << "Fermer opens nothing";
}

// With no browser the desktop opens nothing and says nothing: the program says it.
TEST_F(StartupQuitTest, WithNoBrowserTheFaqSaysItCouldNotBeOpened) {
  StartIdle();
  struct NoBrowser {
    NoBrowser() { platform::testing::SetUrlHandler(false); }
    ~NoBrowser() { platform::testing::SetUrlHandler(true); }
  } noBrowser;
  platform::testing::ResetBeepCount();
  app().Event_MenuBarSelected();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(3);
  dialogs.answer(1, [](const DialogRequest& r) {
    const QString message = Localisation::Txt_AdresseNonOuverte();
    EXPECT_EQ(r.message, Fncts::FracTexte(message, 1) + Fncts::UpdateHelpUrl() + Fncts::FracTexte(message, 2));
    EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirNavigateur());
    EXPECT_EQ(r.actionCaption, Localisation::Btn_Ok());
    EXPECT_EQ(r.icon, 1);
  });
  EXPECT_TRUE(app()._AideAide_Action());
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
  EXPECT_TRUE(Fncts::DrapMenu);
}

// Shift+Alt with Preferences shows the preferences folder; on a desktop with no file
// manager nothing would show at all, so the program says it could not be opened.
TEST_F(StartupQuitTest, ThePreferencesFolderThatNothingOpensIsSaidSo) {
  StartIdle();
  const platform::FolderItem folder = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
  ASSERT_TRUE(folder.IsFolder());
  platform::testing::SetModifiers(Qt::ShiftModifier | Qt::AltModifier);
  const struct {
    const char* language;
    bool fileManager;
    const char* said;  // a piece of the explanation as the language says it
  } cases[] = {{"fr", true, ""}, {"fr", false, "gestionnaire de fichiers"}, {"en", false, "file manager"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.fileManager ? " with" : " without") + " a file manager");
    Localisation::SetLanguage(QString::fromLatin1(c.language));
    platform::testing::SetUrlHandler(c.fileManager);
    platform::testing::ClearOpenedUrls();
    platform::testing::ResetBeepCount();
    kgtest::ScriptedDialogs dialogs;
    if (!c.fileManager)
      dialogs.answer(1, [&](const DialogRequest& r) {
        const QString message = Localisation::Txt_DossierNonOuvert();
        EXPECT_EQ(r.message, Fncts::FracTexte(message, 1) + folder.NativePath() + Fncts::FracTexte(message, 2));
        EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirGestFichiers());
        EXPECT_TRUE(r.explanation.contains(QString::fromUtf8(c.said))) << r.explanation.toStdString();
        EXPECT_EQ(r.icon, 1);
      });
    EXPECT_TRUE(app()._ApplePrefs_Action());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.seen().size(), c.fileManager ? 0u : 1u);
    EXPECT_EQ(platform::testing::BeepCount(), c.fileManager ? 0 : 1);
    EXPECT_EQ(platform::testing::OpenedUrls(), c.fileManager ? QStringList{folder.URLPath()} : QStringList{});
    EXPECT_EQ(WinPrefs::existing(), nullptr) << "the folder, not the window";
  }
  platform::testing::SetUrlHandler(true);
  platform::testing::SetModifiers(std::nullopt);
  Localisation::SetLanguage(QString());
}

TEST_F(StartupQuitTest, WindowCloseClosesTheFrontWindowOrReportsNone) {
  WinMain& w = StartIdle();
  // A floating window in front: no window of the program counts as the front one, and
  // Close has nothing to close.
  app().NomFenetrFront.clear();
  app().Event_MenuBarSelected();
  EXPECT_FALSE(WinFermer()->Enabled());
  // Chosen all the same, it reports that it finds none.
  WinFermer()->setEnabled(true);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, Fncts::kErreurAuteurs + "\nFicherFermer, Close which window?");
  });
  EXPECT_TRUE(app()._WinFermer_Action());
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(w.ProcessEnding());

  // The history window in front: it closes, its toggle goes off, the program runs on.
  w.ShowLogWindow();
  ASSERT_TRUE(WinLog::existing());
  ASSERT_TRUE(w.SegButtAffLog()->SegmentAt(0)->Selected());
  WinLog::existing()->Event_Activated();
  ASSERT_EQ(app().NomFenetrFront, "WinLog");
  app().Event_MenuBarSelected();
  EXPECT_TRUE(WinFermer()->Enabled());
  EXPECT_TRUE(app()._WinFermer_Action());
  EXPECT_TRUE(!WinLog::existing() || WinLog::existing()->IsClosed()) << "the history window stayed";
  EXPECT_FALSE(w.SegButtAffLog()->SegmentAt(0)->Selected());
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(w.ProcessEnding());
  EXPECT_TRUE(w.Visible());

  app().NomFenetrFront = QStringLiteral("WinMain");
  EXPECT_TRUE(app()._WinFermer_Action());
  ASSERT_TRUE(Ended(w)) << "closing the main window saves and quits";
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

// ---- The menu bar serves every window of the program, not only those that show it.

// Ctrl+Q in a floating window shown at the start (the count window, the details window)
// quits and saves as from the main window.
struct FloatingCase {
  const char* name;
  QByteArray prefs;
  std::function<platform::DesktopWindow*()> window;
};

class QuitKeyInAFloatingWindow : public StartupQuitTest, public ::testing::WithParamInterface<FloatingCase> {};

TEST_P(QuitKeyInAFloatingWindow, QuitsAndSaves) {
  WinMain& w = StartIdle(GetParam().prefs);
  platform::DesktopWindow* floating = GetParam().window();
  ASSERT_TRUE(floating && floating->Visible());
  floating->BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(floating->widget()));
  QTest::keyClick(floating->widget(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(Ended(w)) << "Ctrl+Q did not quit";
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, QuitKeyInAFloatingWindow,
    ::testing::Values(FloatingCase{"count", "Aff CpteMess :@: True\n" + kAccount, [] { return CurrentCountWindow(); }},
                      FloatingCase{"details", "Aff Details :@: True\n" + kAccount,
                                   []() -> platform::DesktopWindow* { return WinDetails::existing(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// While a modal window holds the program (Preferences, a reply) the menu keys act
// nowhere, in it or behind it, and what is typed in its fields stays typing. Outside a
// modal window, the text fields keep their own keys too.
TEST_F(StartupQuitTest, MenuKeysLeaveModalWindowsAndTextFieldsAlone) {
  WinMain& w = StartIdle("Aff CpteMess :@: True\n" + kAccount);
  const QList<int> menuKeys = {Qt::Key_N, Qt::Key_K, Qt::Key_Comma, Qt::Key_W, Qt::Key_Q};
  // The menu keys, then some typing, in field: nothing starts, quits or opens.
  auto typeIn = [&](QWidget* field) {
    field->setFocus();
    for (int key : menuKeys) QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
    QTest::keyClicks(field, "nkq");
    kgtest::WaitFor([] { return false; }, 50);
    EXPECT_FALSE(w.BtnReleverMessOn);
    EXPECT_FALSE(w.BtnSupprMessOn);
    EXPECT_FALSE(w.ProcessEnding());
    EXPECT_FALSE(app().DrapOkQuit);
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "a quit was asked and refused";
  };
  bool prefsSeen = false;
  kgtest::OnModal<WinPrefs>([&](WinPrefs& p) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.widget()));
    QLineEdit* field = p.EditFieldServerPOP()->lineEdit();
    field->clear();
    typeIn(field);
    EXPECT_EQ(field->text(), "nkq");
    prefsSeen = true;
    p.DrapMovableModal = false;
    p.Close();
  });
  app()._ApplePrefs_Action();
  EXPECT_TRUE(prefsSeen);

  bool replySeen = false;
  kgtest::OnModal<WinMessage>([&](WinMessage& reply) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(reply.widget()));
    QTextEdit* text = reply.TxtAreaMessage()->textEdit();
    text->clear();
    typeIn(text);
    EXPECT_EQ(text->toPlainText(), "nkq");
    replySeen = true;
    reply.PushButtonCancel()->Press();
  });
  CompanionWindows::ComposeReply(0, QStringLiteral("to@example.org"), QString(), QStringLiteral("Re: hi"), QString(), 0);
  EXPECT_TRUE(replySeen);

  // The main window's word field and the history window's text keep their edit keys.
  w.BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  QLineEdit* word = w.EditFieldBloquer()->lineEdit();
  word->setFocus();
  QTest::keyClicks(word, "casino");
  QTest::keyClick(word, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(word->selectedText(), "casino");
  w.ShowLogWindow();
  WinLog* log = WinLog::existing();
  ASSERT_TRUE(log);
  log->BringToFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(log->widget()));
  log->EditFieldLog()->setText(QStringLiteral("a record"));
  platform::TextView* record = log->EditFieldLog()->textView();
  record->setFocus();
  QTest::keyClick(record, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(record->selectedText(), "a record");
  EXPECT_FALSE(w.ProcessEnding());
}

// ---- SIGTERM with a window of the program up: each window closes as its Cancel would
// (the edits it holds are dropped), then everything is saved and the program ends.

class SigtermWithAWindowUp : public StartupQuitTest {
protected:
  // The signal comes once the window of class W shows modally, after edit changed what it
  // holds. Should the quit leave a modal window up, it is hidden after a while so that the
  // test fails instead of waiting for ever.
  template <class W>
  void SignalWhenUp(std::function<void(W&)> edit = {}) {
    kgtest::OnModal<W>([this, edit](W& window) {
      if (edit) edit(window);
      app().SignalQuit();
      QTimer::singleShot(3000, [] {
        while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
      });
    });
  }
  // The main window opened the Preferences window; press acts on it once it shows.
  void FromPrefs(std::function<void(WinPrefs&)> press) {
    kgtest::OnModal<WinPrefs>(press);
    app()._ApplePrefs_Action();
  }
  // The quit went through: saved, no close refused, no window left but the main one.
  void ExpectSavedAndEnded(WinMain& w) {
    ASSERT_TRUE(Ended(w)) << "the quit stopped at a window";
    // The closed windows go.
    const auto othersDown = [&] {
      for (int i = 0; i < app().WindowCount(); ++i)
        if (auto* other = app().Window(i); other != &w && !other->IsClosed() && other->Visible()) return false;
      return true;
    };
    kgtest::WaitFor(othersDown, 10000);
    EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
    EXPECT_EQ(platform::testing::BeepCount(), 0) << "a close was refused";
    for (int i = 0; i < app().WindowCount(); ++i) {
      if (auto* other = app().Window(i); other != &w) {
        EXPECT_TRUE(other->IsClosed() || !other->Visible()) << other->Name().toStdString() << " stayed up";
      }
    }
  }
};

TEST_F(SigtermWithAWindowUp, AboutWindow) {
  WinMain& w = StartIdle();
  SignalWhenUp<WinInfos>();
  WinInfos::instance().ShowModal();
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinInfos::existing(), nullptr);
}

TEST_F(SigtermWithAWindowUp, PreferencesWindowItsEditsDropped) {
  WinMain& w = StartIdle();
  const bool bold = app().MotsGras;
  SignalWhenUp<WinPrefs>([](WinPrefs& p) { p.CheckBoxMotsGras()->setValue(!p.CheckBoxMotsGras()->Value()); });
  app()._ApplePrefs_Action();
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinPrefs::existing(), nullptr);
  EXPECT_EQ(app().MotsGras, bold);
  EXPECT_TRUE(Prefs().contains(QByteArray("\nMots Filtres en Gras :@: ") + (bold ? "True" : "False")));
}

TEST_F(SigtermWithAWindowUp, AccountNameDialogOverThePreferencesAddsNoAccount) {
  WinMain& w = StartIdle();
  SignalWhenUp<WinNomCpte>();
  FromPrefs([](WinPrefs& p) { p.PushButtAdd_Pressed(p.PushButtAdd()); });
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinNomCpte::existing(), nullptr);
  EXPECT_EQ(WinPrefs::existing(), nullptr);
  EXPECT_EQ(Prefs().count("\nNom Compte :@: "), 1) << Prefs().toStdString();
}

TEST_F(SigtermWithAWindowUp, OutgoingServerDialogOverThePreferencesKeepsTheStoredServer) {
  WinMain& w = StartIdle();
  SignalWhenUp<WinSMTP>([](WinSMTP& d) { d.EditFieldSMTPserver()->setText(QStringLiteral("typed.example.org")); });
  FromPrefs([](WinPrefs& p) { p.PushButtWsmtp_Pressed(p.PushButtWsmtp()); });
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinSMTP::existing(), nullptr);
  EXPECT_FALSE(Prefs().contains("typed.example.org"));
}

TEST_F(SigtermWithAWindowUp, AccountOrderDialogOverThePreferencesKeepsTheOrder) {
  WinMain& w = StartIdle(QByteArray(kAccount) + "Nom Compte :@: Bob\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
  SignalWhenUp<WinReordCpte>([](WinReordCpte& d) {
    d.ListBoxUserCpte()->RemoveRowAt(0);
    d.ListBoxUserCpte()->AddRow(QStringLiteral("Ann"));
  });
  FromPrefs([](WinPrefs& p) { p.PushButtReord_Pressed(p.PushButtReord()); });
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinReordCpte::existing(), nullptr);
  const QByteArray saved = Prefs();
  EXPECT_LT(saved.indexOf("\nNom Compte :@: Ann\n"), saved.indexOf("\nNom Compte :@: Bob\n"));
}

TEST_F(SigtermWithAWindowUp, ReplyWindow) {
  WinMain& w = StartIdle();
  SignalWhenUp<WinMessage>();
  CompanionWindows::ComposeReply(0, QStringLiteral("to@example.org"), QString(), QStringLiteral("Re: hi"),
                                 QStringLiteral("> hi"), 0);
  ExpectSavedAndEnded(w);
  EXPECT_EQ(WinMessage::existing(), nullptr);
}

// The signal comes while the Preferences window's own close asks something (portable
// use ticked: move or copy the folder?): the question goes unanswered, so does what the
// close would ask next, the close ends, then the quit.
TEST_F(SigtermWithAWindowUp, QuestionOfThePreferencesOwnClose) {
  WinMain& w = StartIdle();
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0, [this](const DialogRequest&) { app().SignalQuit(); });
  FromPrefs([this](WinPrefs& p) {
    app().windowActivated(&p);  // in front, as on a real display
    p.CheckBoxMobPref()->setValue(true);
    p.PushButtonOk_Pressed(nullptr);
  });
  ASSERT_TRUE(Ended(w)) << "the quit stopped at a window";
  EXPECT_TRUE(Prefs().startsWith("Date Launch :@: "));
  EXPECT_EQ(dialogs.seen().size(), 1u) << "nothing asked after the signal";
  EXPECT_TRUE(QFile::exists(PrefsPath())) << "the folder stayed where it was";
  kgtest::WaitFor([] { return WinPrefs::existing() == nullptr; }, 10000);  // the closed windows go
  EXPECT_EQ(WinPrefs::existing(), nullptr);
}

// The signal comes while the details window advises to keep "do not delete a message
// whose number changed" ticked: the advice goes as its Cancel does, so the option the
// user was unticking stays on, and is saved so.
TEST_F(SigtermWithAWindowUp, AdviceOfTheDetailsWindowKeepsItsOptionOn) {
  WinMain& w = StartIdle();
  WinDetails& details = WinDetails::instance();
  ASSERT_TRUE(details.CheckBoxPasSupp()->Value());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(0, [this](const DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_LaissezCochee());
    app().SignalQuit();
  });
  details.CheckBoxPasSupp()->setValue(false);
  ASSERT_TRUE(Ended(w)) << "the quit stopped at a window";
  EXPECT_TRUE(Prefs().contains("\nPas Supp si ID diff :@: True\n")) << Prefs().toStdString();
}

// A save that fails at the quit (the data folder is gone): reported in a box from the Quit
// menu; after SIGTERM only to the developer log and with a beep, so that nothing holds
// the quit.
namespace {
QStringList g_log;
void KeepLog(QtMsgType, const QMessageLogContext&, const QString& text) { g_log << text; }
}  // namespace

class FailedSaveAtTheQuit : public StartupQuitTest {
protected:
  void QuitAndCheck(bool forced) {
    WinMain& w = StartIdle();
    ASSERT_TRUE(QDir(Folder()).removeRecursively());
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepLog);
    kgtest::ScriptedDialogs dialogs;
    if (!forced) dialogs.answer(1).answer(1).answer(1);
    if (forced)
      app().SignalQuit();
    else
      app().RequestQuit();
    const bool ended = Ended(w);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended);
    const auto reported = [](const QString& text) { return text.contains(QStringLiteral("PrefsSauver")); };
    const bool boxed = std::any_of(dialogs.seen().begin(), dialogs.seen().end(),
                                   [&](const DialogRequest& r) { return reported(r.message); });
    EXPECT_EQ(boxed, !forced);
    EXPECT_EQ(std::any_of(g_log.begin(), g_log.end(), reported), forced) << g_log.join('\n').toStdString();
    EXPECT_GE(platform::testing::BeepCount(), 1);
    EXPECT_FALSE(QFile::exists(PrefsPath()));
  }
};

TEST_F(FailedSaveAtTheQuit, FromTheQuitMenuIsReportedInABox) { QuitAndCheck(false); }
TEST_F(FailedSaveAtTheQuit, AfterSigtermIsOnlyLoggedWithABeep) { QuitAndCheck(true); }

// ---- The update check, against Python's HTTPS server with the test certificate.

class UpdateCheckTest : public StartupQuitTest {
protected:
  void SetUp() override {
    StartupQuitTest::SetUp();
    if (!kgtest::TestCertificates::TrustForTests()) GTEST_SKIP() << kgtest::TestCertificates::get().error.toStdString();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    Fncts::UpdateServer = server.base();
  }
  void TearDown() override {
    Fncts::UpdateServer = QStringLiteral("https://www.kestrelgate.org");
    StartupQuitTest::TearDown();
  }
  QString VersionPath() const { return Fncts::UpdateVersionPath; }

  kgtest::HttpsServer server;
};

TEST_F(UpdateCheckTest, EachReplyGivesItsDialogWhenAskedAndOnlyANewVersionWhenAutomatic) {
  WinMain& w = StartIdle();
  const QByteArray same = "Release Notes 3.3.1\nhttps://www.kestrelgate.org/download\nv.3.3.1\n -- fixes\n";
  const QByteArray newer =
      "Release Notes\r\nhttps://www.kestrelgate.org/download\r\nNextVers: soon\r\nv.9\r\nV.3.4.0\r\n"
      "-- first -- second\r\n\r\nOlder versions\r\nv.3.2\r\n";
  const QString history = server.base() + "/Vorn/NtVers/Kestrelgate_AffV.html";
  struct Case {
    const char* name;
    QByteArray file;  // empty: no file (404)
    bool wrongHost;   // the certificate names "localhost" only
    bool userAsked;
    // Expected dialog (no message: none shown).
    QString message, explanation;
    int icon, beeps, answer;
    QStringList opened;
  };
  const Case cases[] = {
      {"same version, asked", same, false, true, Localisation::Txt_Ver_a_jour(), "v.3.3.1", 0, 0, 2, {history}},
      {"same version, automatic", same, false, false, {}, {}, 0, 0, 0, {}},
      {"new version, asked", newer, false, true, Localisation::Txt_Ver_Nouv(),
       QString::fromUtf8("V.3.4.0\n• first\n• second"), 0, 0, 1, {"https://www.kestrelgate.org/download"}},
      {"new version, automatic", newer, false, false, Localisation::Txt_Ver_Nouv(),
       QString::fromUtf8("V.3.4.0\n• first\n• second"), 0, 1, 3, {history}},
      {"malformed, asked", "<html>no version here</html>", false, true, Localisation::Txt_Ver_MaJ_impo(), "", 1, 1,
       1, {}},
      {"malformed, automatic", "<html>no version here</html>", false, false, {}, {}, 0, 0, 0, {}},
      {"HTTP error, asked", {}, false, true, Localisation::Txt_Ver_MaJ_impo(), "", 1, 1, 1, {}},
      {"certificate refused, asked", same, true, true, Localisation::Txt_Ver_MaJ_impo(), "Server Error ", 1, 1, 1, {}},
      {"certificate refused, automatic", same, true, false, {}, {}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ResetBeepCount();
    platform::testing::ClearOpenedUrls();
    if (c.file.isEmpty())
      server.removeFile(VersionPath());
    else
      server.setFile(VersionPath(), c.file);
    Fncts::UpdateServer = c.wrongHost ? server.base().replace("localhost", "127.0.0.1") : server.base();
    Fncts::AlertVerAjour = c.userAsked;
    kgtest::ScriptedDialogs dialogs;
    if (!c.message.isEmpty())
      dialogs.answer(c.answer, [&c](const DialogRequest& r) {
        EXPECT_EQ(r.message, c.message);
        if (c.explanation == "Server Error ")
          EXPECT_TRUE(r.explanation.startsWith(c.explanation) && r.explanation.size() > c.explanation.size() &&
                      !r.explanation.contains('\n'))
              << r.explanation.toStdString();
        else
          EXPECT_EQ(r.explanation, c.explanation);
        EXPECT_EQ(r.icon, c.icon);
      });
    if (c.userAsked) {
      app().Event_MenuBarSelected();
      EXPECT_TRUE(app()._AppleVMaJ_Action());
    } else {
      w.SendUpdateCheck();
    }
    ASSERT_TRUE(kgtest::WaitFor([&] { return Fncts::AlertVerAjour && Fncts::TexteVerMaJ.isEmpty() && !w.URLCnctVerMaJ()->IsWaiting() &&
                                             w.TimerVerMaJ()->RunMode() == platform::Timer::RunModes::Off &&
                                             int(dialogs.seen().size()) == (c.message.isEmpty() ? 0 : 1); },
                                10000));
    kgtest::WaitFor([] { return false; }, 20);  // a few passes of the loop: no second message
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(int(dialogs.seen().size()), c.message.isEmpty() ? 0 : 1);
    EXPECT_EQ(platform::testing::BeepCount(), c.beeps);
    EXPECT_EQ(platform::testing::OpenedUrls(), c.opened);
    EXPECT_TRUE(Fncts::DrapMenu);
    EXPECT_EQ(w.TimerVerMaJ()->Period(), 1);
  }
  EXPECT_TRUE(server.requests().contains(VersionPath()));
}

// A reply past 64 KB is malformed and is not read further, compressed or not; the notes of
// a reply within it are shown cut. Neither may hold the program (a 1 MB reply shown whole
// took seconds, a compressed one past the limit waited for the time-out). 200 MB of short
// lines come compressed in under 400 KB: whether Qt's own bound or ours ends it first
// varies, and a cap on Qt's read buffer stalled most such checks until the time-out.
TEST_F(UpdateCheckTest, AnOversizedReplyIsMalformedAndLongNotesAreShownCut) {
  WinMain& w = StartIdle();
  kgtest::HttpsServer compressing;
  ASSERT_TRUE(compressing.start(true)) << compressing.error().toStdString();
  const QByteArray head = "Release Notes\nhttps://www.kestrelgate.org/download\nv.3.4.0\n-- ";
  const QString tooLong = Localisation::Txt_Ver_RepTropLongue();
  const QString tooLongError = QStringLiteral("Server Error 399 ") + Fncts::FracTexte(tooLong, 1) + QStringLiteral("65536") +
                               Fncts::FracTexte(tooLong, 2);
  struct Case {
    const char* name;
    QByteArray file;
    bool gzip;
    QString message;
    QString error;  // the explanation of a failure
    // Compressed beforehand: file, then this line repeated to that size, asked for a few
    // times; Qt's own failure or ours.
    QByteArray repeatedLine = {};
    qint64 repeatedTo = 0;
    bool qtMayFailFirst = false;
  };
  const QString impossible = Localisation::Txt_Ver_MaJ_impo();
  // Letters that compress little: the compressed reply is past the limit too.
  QByteArray varied(300000, 'a');
  QRandomGenerator letters(44);
  for (char& c : varied) c = char('a' + letters.bounded(26));
  const Case cases[] = {
      {"10 MB on one line", head + QByteArray(10 << 20, 'n'), false, impossible, tooLongError},
      {"one byte past 64 KB", head + QByteArray(64 * 1024 + 1 - head.size(), 'n'), false, impossible, tooLongError},
      {"60 KB of notes on one line", head + QByteArray(60000, 'n'), false, Localisation::Txt_Ver_Nouv(), {}},
      {"60 KB of notes in short lines", head + QByteArray("n\n").repeated(30000), false, Localisation::Txt_Ver_Nouv(), {}},
      // Past the 10 MB Qt decompresses at most: Qt's own failure, or ours when the first
      // 64 KB reach us before Qt gives up (the pace of its reads decides).
      {"10 MB compressed", head + QByteArray(10 << 20, 'n'), true, impossible, tooLongError, {}, 0, true},
      {"100 KB compressed", head + QByteArray(100000, 'n'), true, impossible, tooLongError},
      {"one byte past 64 KB compressed", head + QByteArray(64 * 1024 + 1 - head.size(), 'n'), true, impossible,
       tooLongError},
      {"60 KB of notes compressed", head + QByteArray("n\n").repeated(30000), true, Localisation::Txt_Ver_Nouv(), {}},
      {"300 KB of varied letters compressed", head + varied, true, impossible, tooLongError},
      {"200 MB of short lines compressed", head, true, impossible, tooLongError, "- new notes\n", 200000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    compressing.removeFile(VersionPath());
    if (c.repeatedTo > 0) {
      ASSERT_TRUE(compressing.setCompressedRepeats(VersionPath(), c.file, c.repeatedLine, c.repeatedTo))
          << compressing.error().toStdString();
    } else {
      (c.gzip ? compressing : server).setFile(VersionPath(), c.file);
    }
    Fncts::UpdateServer = (c.gzip ? compressing : server).base();
    for (int asked = c.repeatedTo > 0 ? 5 : 1; asked > 0; --asked) {
      Fncts::AlertVerAjour = true;
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(2, [&c](const DialogRequest& r) {
        EXPECT_EQ(r.message, c.message);
        if (!c.error.isEmpty()) {
          EXPECT_TRUE(r.explanation.startsWith(c.error) ||
                      ((c.repeatedTo > 0 || c.qtMayFailFirst) && r.explanation.startsWith(QStringLiteral("Server Error 299 "))))
              << r.explanation.toStdString();
        } else {
          EXPECT_TRUE(r.explanation.startsWith(QString::fromUtf8("v.3.4.0\n• n"))) << r.explanation.left(40).toStdString();
          EXPECT_LE(r.explanation.size(), 2002);
          EXPECT_LE(r.explanation.count('\n'), 41);
          EXPECT_TRUE(r.explanation.endsWith(QString::fromUtf8("\n…")));
        }
      });
      // A check held until its time-out would end in the time-out's error, which the
      // message and its explanation above tell from these outcomes.
      app().Event_MenuBarSelected();
      EXPECT_TRUE(app()._AppleVMaJ_Action());
      ASSERT_TRUE(kgtest::WaitFor([&] { return dialogs.seen().size() == 1 && Fncts::TexteVerMaJ.isEmpty(); }, 30000));
      EXPECT_FALSE(w.URLCnctVerMaJ()->IsWaiting());
      EXPECT_TRUE(Fncts::DrapMenu);
    }
  }
}

// The connection's own failures are told in the interface's language; Qt's words pass as
// they are.
TEST_F(UpdateCheckTest, TheConnectionsOwnFailuresAreToldInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    int number;
    QString given, shown;
  };
  const Case cases[] = {
      {"fr", URLConnection::TimeoutError, "The server did not answer in time.",
       QString::fromUtf8("Le serveur n'a pas répondu à temps.")},
      {"fr", URLConnection::TooLargeError, "The reply is longer than 65536 bytes.",
       QString::fromUtf8("La réponse dépasse 65536 octets.")},
      {"fr", 1, "Connection refused", "Connection refused"},
      {"en", URLConnection::TimeoutError, "The server did not answer in time.", "The server did not answer in time."},
      {"en", URLConnection::TooLargeError, "The reply is longer than 65536 bytes.",
       "The reply is longer than 65536 bytes."},
  };
  WinMain& w = StartIdle();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.given.toStdString());
    Localisation::SetLanguage(QString::fromLatin1(c.language));
    Fncts::AlertVerAjour = true;
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [&c](const DialogRequest& r) {
      EXPECT_EQ(r.explanation, QStringLiteral("Server Error %1 ").arg(c.number) + c.shown);
    });
    w.URLCnctVerMaJ()->Error(c.number, c.given);
    ASSERT_TRUE(kgtest::WaitFor([&] { return dialogs.seen().size() == 1; }, 10000));
  }
  Localisation::SetLanguage(QString());
}

TEST_F(UpdateCheckTest, AReplyWhileBusyIsShownOnceTheProgramIsIdleAgain) {
  WinMain& w = StartIdle();
  server.setFile(VersionPath(), "Release Notes\nhttps://www.kestrelgate.org/download\nv.3.3.1\n");
  Fncts::DrapMenu = false;  // a fetch runs
  Fncts::AlertVerAjour = true;
  w.SendUpdateCheck();
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.TimerVerMaJ()->Period() == 1000; }, 10000));
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1);
  kgtest::WaitFor([] { return false; }, 100);
  EXPECT_TRUE(dialogs.seen().empty());
  Fncts::DrapMenu = true;
  ASSERT_TRUE(kgtest::WaitFor([&] { return dialogs.seen().size() == 1; }, 10000));
  EXPECT_EQ(dialogs.seen().front().message, Localisation::Txt_Ver_a_jour());
  EXPECT_EQ(w.TimerVerMaJ()->Period(), 1);
  EXPECT_EQ(w.TimerVerMaJ()->RunMode(), platform::Timer::RunModes::Off);
}

TEST_F(UpdateCheckTest, TheAutomaticCheckRunsAtTheFirstStartOfAGmtDay) {
  server.setFile(VersionPath(), "Release Notes\nhttps://www.kestrelgate.org/download\nv.3.3.1\n");
  const QDateTime now(QDate(2026, 3, 10), QTime(0, 1), Qt::UTC);
  struct Case {
    const char* name;
    QDateTime lastStart;
    bool option;
    bool checks;
  };
  const Case cases[] = {
      {"23:59 GMT the day before", QDateTime(QDate(2026, 3, 9), QTime(23, 59), Qt::UTC), true, true},
      {"earlier the same GMT day", QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC), true, false},
      {"a later previous start", QDateTime(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC), true, false},
      {"option off", QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End();
    Begin();
    Fncts::UpdateServer = server.base();
    platform::testing::SetNow(now);
    const int before = int(server.requests().size());
    const QByteArray date = c.lastStart.toLocalTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    WinMain& w = StartIdle("Date Launch :@: " + date + "\nAuto Check Update :@: " + (c.option ? "True" : "False") +
                           "\n" + kAccount);
    (void)w;
    if (c.checks) {
      EXPECT_FALSE(Fncts::AlertVerAjour) << "an automatic check reports only a new version";
      // Up to date: judged without a word.
      ASSERT_TRUE(kgtest::WaitFor([&] { return Fncts::AlertVerAjour && int(server.requests().size()) > before; }, 10000));
    } else {
      EXPECT_TRUE(Fncts::AlertVerAjour);
      kgtest::WaitFor([] { return false; }, 200);
    }
    EXPECT_EQ(int(server.requests().size()) - before, c.checks ? 1 : 0);
  }
}

}  // namespace

namespace {

// The window after start-up, in both interface languages, written under the build folder
// to look at.
TEST_F(StartupQuitTest, ScreenshotsAfterStartUpInFrenchAndEnglish) {
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    End();
    Begin();
    Localisation::SetLanguage(QString::fromLatin1(language));
    WinMain& w = StartIdle("Fenetre WinMain :@: 10,68,800,620\n" + kAccount);
    kgtest::WaitFor([&] { return w.Infos()->Text() == Localisation::Txt_Deconnecte(); }, 10000);
    EXPECT_EQ(w.Infos()->Text(), Localisation::Txt_Deconnecte());
    for (int tab : {0, 1}) {
      w.TabPanelMessFiltr()->setSelectedPanelIndex(tab);
      QCoreApplication::sendPostedEvents();  // the layout the change asked for
      const QString path = folder + QStringLiteral("/after-startup-%1-%2.png").arg(language).arg(tab);
      ASSERT_TRUE(w.widget()->grab().toImage().save(path));
    }
  }
  Localisation::SetLanguage(QString());
}

}  // namespace
