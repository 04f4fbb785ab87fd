// The main road as a user lives it: the real program, started from its preferences file
// and word lists with automatic fetch and purge on, fetches two dovecot mailboxes (plain
// and TLS), classes what it lists, deletes the spam on the server and records it, and
// ends on SIGTERM leaving its preferences as it found them.

#include "app/App.h"
#include "storage/PrefsText.h"
#include "storage/Storage.h"
#include "tests/e2e/HugeMessages.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/servers/Pop3Relay.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/servers/SmtpServer.h"
#include "tests/storage/SecretServiceSession.h"
#include "texts/Localisation.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {

using kgtest::Mail;
using kgtest::ScriptedPop3Server;
using kgtest::WindowManager;
using kgtest::XDisplay;

struct Seeded {
  QByteArray mail;
  QByteArray subject;  // as the list shows it, decoded
  bool spam;
};

QByteArray Base64Lines(const QByteArray& text) {
  QByteArray b = text.toBase64(), out;
  for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
  return out;
}

// Ann's mailbox: one message of each kind the classification meets. Twenty body lines are
// fetched; the block words are "casino", "lottery" and "viagra", the pass entry
// "example.com", and the recipient check wants ann@kg.test.
QList<Seeded> AnnMessages() {
  QByteArray longBody;
  for (int i = 1; i <= 30; ++i) longBody += "Plain line " + QByteArray::number(i) + " of the report.\r\n";
  longBody += "Ask about the casino trip at the end.\r\n";
  const QByteArray ann = "Ann <ann@kg.test>";
  return {
      {Mail("a1", "Friend <friend@example.com>", ann, "Lunch on Friday", "Content-Type: text/plain\r\n",
            "See you at noon.\r\n"),
       "Lunch on Friday", false},
      // Only the decoded subject holds the block word.
      {Mail("a2", "Shop <deals@shop.test>", ann, "=?UTF-8?B?" + QByteArray("Cheap Viagra now").toBase64() + "?=",
            "Content-Type: text/plain\r\n", "Hello.\r\n"),
       "Cheap Viagra now", true},
      // The block word split by a soft line break of a quoted-printable HTML body.
      {Mail("a3", "Club <club@games.test>", ann, "Tonight", "Content-Type: text/html; charset=utf-8\r\n"
                                                              "Content-Transfer-Encoding: quoted-printable\r\n",
            "<html><body><p>Win at the ca=\r\nsino tonight =E2=80=94 free</p></body></html>\r\n"),
       "Tonight", true},
      {Mail("a4", "Luck <luck@games.test>", ann, "Your ticket",
            "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
            Base64Lines("<html><body><p>The best <b>lottery</b> deal.</p></body></html>")),
       "Your ticket", true},
      // The block word stands beyond the twenty fetched lines: never seen, kept.
      {Mail("a5", "Office <office@work.test>", ann, "Quarterly report", "Content-Type: text/plain\r\n", longBody),
       "Quarterly report", false},
      // Not addressed to Ann: the recipient check classes it spam.
      {Mail("a6", "Someone <someone@work.test>", "Other <other@elsewhere.test>", "Minutes",
            "Content-Type: text/plain\r\n", "The minutes.\r\n"),
       "Minutes", true},
      {Mail("a7", "Office <office@work.test>", ann, "=?ISO-8859-1?Q?R=E9union_de_lundi?=",
            "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n",
            "Salle 3, =E0 10 h.\r\n"),
       QByteArray("R\xc3\xa9union de lundi"), false},
  };
}

QList<Seeded> BobMessages() {
  const QByteArray bob = "bob@kg.test";
  return {
      {Mail("b1", "Prize <prize@games.test>", bob, "Lottery winner", "Content-Type: text/plain\r\n", "Claim now.\r\n"),
       "Lottery winner", true},
      {Mail("b2", "Sister <sis@example.com>", bob, "Photos", "Content-Type: text/plain\r\n", "Here they are.\r\n"),
       "Photos", false},
  };
}

QList<QByteArray> Mails(const QList<Seeded>& seeded) {
  QList<QByteArray> out;
  for (const Seeded& s : seeded) out << s.mail;
  return out;
}

QByteArray IdOf(const QByteArray& mail) {
  const QRegularExpression re(QStringLiteral("Message-ID: <([^>]+)>"));
  return re.match(QString::fromLatin1(mail)).captured(1).toLatin1();
}

QList<QByteArray> SortedIds(const QList<QByteArray>& mails) {
  QList<QByteArray> ids;
  for (const QByteArray& m : mails) ids << IdOf(m);
  std::sort(ids.begin(), ids.end());
  return ids;
}

QList<QByteArray> KeptIds(const QList<Seeded>& seeded) {
  QList<QByteArray> ids;
  for (const Seeded& s : seeded)
    if (!s.spam) ids << IdOf(s.mail);
  std::sort(ids.begin(), ids.end());
  return ids;
}

const QString kSeparator = QString(89, QLatin1Char('*'));

// The records of a history text, each without its separator line.
QStringList Records(const QString& history) {
  QStringList out;
  const QString end = QLatin1Char('\n') + kSeparator + QLatin1Char('\n');
  qsizetype start = 0;
  for (qsizetype p = history.indexOf(end); p >= 0; p = history.indexOf(end, start)) {
    out << history.mid(start, p - start);
    start = p + end.size();
  }
  EXPECT_EQ(start, history.size()) << "the history ends with a separator line";
  return out;
}

class EndToEnd : public kgtest::ProgramRun {
protected:
  void SetUp() override {
    ProgramRun::SetUp();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
  }

  // The settings of a user who lets the program fetch and purge by itself.
  static QList<std::pair<QByteArray, QByteArray>> AutoSettings(bool keychain = false) {
    return {{"Relever Auto", "True"},           {"Purger Auto", "True"},
            {"Verifier Destinataires", "True"}, {"Nbre Ligne a Charger", "20"},
            {"Relever apres Purge", "False"},   {"Launch App apres Purge", "False"},
            {"Auto Check Update", "False"},     {"Utiliser Trousseau d'acces", keychain ? "True" : "False"}};
  }

  void WriteWordLists() {
    Write(FilePath(QStringLiteral("Dico Block Word.txt")), "casino\nlottery\nviagra\n");
    Write(FilePath(QStringLiteral("Dico LetPass Word.txt")), "example.com\n");
  }

  // The program started on display over ann@kg.test's mailbox on pop, fetched at start and
  // never purged by itself (with more settings); main is its window once that fetch ended.
  void StartOverOneMailbox(const ScriptedPop3Server& pop, const XDisplay& display,
                           const QList<std::pair<QByteArray, QByteArray>>& more, XDisplay::Window& main) {
    const QByteArray base = Bootstrap();
    ASSERT_FALSE(HasFatalFailure());
    kgtest::ProgramAccount account{"Ann", "ann@kg.test", "ann", "ann-pw", pop.port(), false};
    account.server = "127.0.0.1";
    auto settings = AutoSettings();
    for (auto& [key, value] : settings)
      if (key == "Purger Auto") value = "False";
    settings += more;
    Write(PrefsPath(), kgtest::WithAccounts(base, settings, {account}));
    WriteWordLists();
    OnDisplay(display.name());
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const auto quitSeen = [&] {
      return std::any_of(pop.lines().begin(), pop.lines().end(), [](const QByteArray& l) { return l.startsWith("QUIT"); });
    };
    ASSERT_TRUE(kgtest::WaitFor([&] { return quitSeen() && pop.openConnections() == 0; }, 20000))
        << pop.lines().join("\n").toStdString();
    main = display.window([](const XDisplay::Window& w) { return w.title == "Kestrelgate"; });
    ASSERT_FALSE(main.id.isEmpty()) << "no main window on the display";
  }

  // Runs the program once over both mailboxes and checks what it left on the servers and
  // in its history; the preferences it wrote are returned.
  QByteArray RunOverBothMailboxes(const QByteArray& prefs) {
    const QList<Seeded> ann = AnnMessages(), bob = BobMessages();
    EXPECT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), Mails(ann)));
    EXPECT_TRUE(server.addUser(QStringLiteral("bob"), QStringLiteral("bob-pw"), Mails(bob)));
    Write(PrefsPath(), prefs);
    WriteWordLists();
    const QByteArray blockList = Read(FilePath(QStringLiteral("Dico Block Word.txt")));

    Start();
    if (HasFatalFailure()) return {};
    // The purge's history is written as soon as the deletions are committed.
    const bool purged = kgtest::WaitFor(
        [&] {
          return Read(HistoryPath()).count(kSeparator.toLatin1()) >= 5 && server.mailboxSize(QStringLiteral("ann")) == 3 &&
                 server.mailboxSize(QStringLiteral("bob")) == 1;
        },
        40000);
    EXPECT_TRUE(purged) << "ann " << server.mailboxSize(QStringLiteral("ann")) << ", bob "
                        << server.mailboxSize(QStringLiteral("bob")) << "\n"
                        << Read(HistoryPath()).toStdString() << server.log().toStdString();
    EXPECT_TRUE(Running());
    Terminate();

    EXPECT_EQ(SortedIds(server.mailboxMessages(QStringLiteral("ann"))), KeptIds(ann));
    EXPECT_EQ(SortedIds(server.mailboxMessages(QStringLiteral("bob"))), KeptIds(bob));

    // One record per deleted message, each in the record's shape.
    const QString history = QString::fromUtf8(Read(HistoryPath()));
    const QStringList records = Records(history);
    EXPECT_EQ(records.size(), 5) << history.toStdString();
    QList<Seeded> spam;
    for (const Seeded& s : ann + bob)
      if (s.spam) spam << s;
    for (const Seeded& s : spam) {
      const QString subject = QString::fromUtf8(s.subject);
      const QString subjectLine = Localisation::StText_Objet() + subject + QLatin1Char('\n');
      const auto it = std::find_if(records.begin(), records.end(),
                                   [&](const QString& r) { return r.contains(subjectLine); });
      if (it == records.end()) {
        ADD_FAILURE() << "no record for " << s.subject.toStdString() << "\n" << history.toStdString();
        continue;
      }
      const QStringList lines = it->split(QLatin1Char('\n'));
      SCOPED_TRACE(s.subject.toStdString());
      if (lines.size() < 6) {
        ADD_FAILURE() << it->toStdString();
        continue;
      }
      EXPECT_TRUE(lines[0].startsWith(Localisation::Txt_Date()));
      EXPECT_TRUE(lines[1].startsWith(Localisation::StText_Exped()));
      EXPECT_TRUE(lines[2].startsWith(Localisation::StText_Destinat()));
      EXPECT_EQ(lines[3], Localisation::StText_Objet() + subject);
      EXPECT_TRUE(lines[4].startsWith(Localisation::Txt_Taille()) && lines[4].endsWith(Localisation::Txt_octets()));
      EXPECT_EQ(lines[5], Localisation::Txt_PiecesJointes() + Localisation::Txt_Aucune());
    }
    for (const Seeded& s : ann + bob) {
      if (!s.spam) {
        EXPECT_FALSE(history.contains(QString::fromUtf8(s.subject))) << s.subject.toStdString();
      }
    }
    // The HTML bodies are recorded as text, decoded.
    EXPECT_TRUE(history.contains(QString::fromUtf8("Win at the casino tonight \xe2\x80\x94 free"))) << history.toStdString();
    EXPECT_TRUE(history.contains(QStringLiteral("The best lottery deal."))) << history.toStdString();

    EXPECT_EQ(Read(FilePath(QStringLiteral("Dico Block Word.txt"))), blockList);
    return Read(PrefsPath());
  }

  // Ann's account alone on the plain port given, fetched at lines body lines and purged
  // by itself, with the word lists.
  void SetUpAnn(quint16 port, const QByteArray& lines) {
    const QByteArray base = Bootstrap();
    ASSERT_TRUE(base.startsWith("Date Launch :@: ")) << base.toStdString();
    kgtest::ProgramAccount account{"Ann", "ann@kg.test", "ann", "ann-pw", port, false};
    account.server = "127.0.0.1";
    auto settings = AutoSettings();
    for (auto& [key, value] : settings)
      if (key == "Nbre Ligne a Charger") value = lines;
    Write(PrefsPath(), kgtest::WithAccounts(base, settings, {account}));
    WriteWordLists();
  }

  // Once the purge's session has ended (and, when it deletes the spam "Viagra for less",
  // its record is written), ends the program; gives the command lines that start with
  // prefix.
  QList<QByteArray> EndAfterThePurge(const std::function<bool()>& purgeEnded, const QList<QByteArray>& lines,
                                     bool recorded, const QByteArray& prefix) {
    EXPECT_TRUE(kgtest::WaitFor(purgeEnded, 40000)) << lines.join("\n").toStdString();
    if (recorded) {
      EXPECT_TRUE(kgtest::WaitFor([&] { return Read(HistoryPath()).contains("Viagra for less"); }, 10000));
    }
    EXPECT_TRUE(Running());
    Terminate();
    QList<QByteArray> out;
    for (const QByteArray& l : lines)
      if (l.startsWith(prefix)) out << l;
    return out;
  }

  kgtest::DovecotServer server;
};

TEST_F(EndToEnd, AutomaticFetchAndPurgeLeaveExactlyTheGoodMailAndOneRecordPerDeletion) {
  const QByteArray base = Bootstrap();
  ASSERT_TRUE(base.startsWith("Date Launch :@: ")) << base.toStdString();
  const QByteArray prefs = kgtest::WithAccounts(
      base, AutoSettings(),
      {{"Ann", "ann@kg.test", "ann", "ann-pw", server.pop3Port(), false},
       {"Bob", "bob@kg.test", "bob", "bob-pw", server.pop3sPort(), true}});
  const QByteArray after = RunOverBothMailboxes(prefs);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Stable(after), Stable(prefs));
}

// Headers with one huge field, fetched with the default 200 lines: a spam whose 2.5 MB
// field comes before its sender and subject is read alike by the fetch and the purge and
// deleted on the first run; a clean message whose header is longer than what is kept of
// it (a 5 MB field before its sender and recipient) is not spam for the recipient it
// lacks, and stays; one with a 3 MB field is read whole.
TEST_F(EndToEnd, HugeHeaderFieldsNeitherStopThePurgeNorMakeACleanMessageSpam) {
  const QByteArray ann = "Ann <ann@kg.test>";
  auto field = [](qsizetype size) { return "Received: from relay.kg.test\r\nX-Padding: " + QByteArray(size, 'p') + "\r\n"; };
  const QByteArray text = "Content-Type: text/plain\r\n";
  const QList<Seeded> seeded = {
      {Mail("h1", "Friend <friend@example.com>", ann, "Lunch", text, "Noon.\r\n"), "Lunch", false},
      {field(2'500'000) + Mail("h2", "Club <club@games.test>", ann, "Casino night", text, "Tonight.\r\n"), "Casino night", true},
      {Mail("h3", "Prize <prize@games.test>", ann, "Lottery winner", text, "Claim.\r\n"), "Lottery winner", true},
      {Mail("h4", "Office <office@work.test>", ann, "Minutes", text, "The minutes.\r\n"), "Minutes", false},
      {Mail("h5", "Shop <deals@shop.test>", ann, "Viagra for less", text, "Buy.\r\n"), "Viagra for less", true},
      {field(5'000'000) + Mail("h6", "Friend <friend@example.com>", ann, "Cut short", text, "Hi.\r\n"), "Cut short", false},
      {field(3'000'000) + Mail("h7", "Friend <friend@example.com>", ann, "Read whole", text, "Hi.\r\n"), "Read whole", false},
  };
  ASSERT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), Mails(seeded)));
  const QByteArray base = Bootstrap();
  ASSERT_FALSE(HasFatalFailure());
  auto settings = AutoSettings();
  for (auto& [key, value] : settings)
    if (key == "Nbre Ligne a Charger") value = "200";
  Write(PrefsPath(), kgtest::WithAccounts(base, settings, {{"Ann", "ann@kg.test", "ann", "ann-pw", server.pop3Port(), false}}));
  WriteWordLists();
  Start();
  ASSERT_FALSE(HasFatalFailure());
  const bool purged = kgtest::WaitFor(
      [&] { return server.mailboxSize(QStringLiteral("ann")) == 4 && Read(HistoryPath()).count(kSeparator.toLatin1()) >= 3; },
      60000);
  EXPECT_TRUE(purged) << "ann " << server.mailboxSize(QStringLiteral("ann")) << "\n" << server.log().toStdString();
  EXPECT_TRUE(Running());
  Terminate();
  EXPECT_EQ(SortedIds(server.mailboxMessages(QStringLiteral("ann"))), KeptIds(seeded));
  const QStringList records = Records(QString::fromUtf8(Read(HistoryPath())));
  ASSERT_EQ(records.size(), 3);
  for (const Seeded& m : seeded)
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [&](const QString& r) { return r.contains(QString::fromUtf8(m.subject)); }),
              m.spam ? 1 : 0)
        << m.subject.toStdString();
}

// Messages that are long to lay out (a 2 MB line, 2 MB of short lines, all of them
// fetched) are shown as the fetch lists them: a SIGTERM sent meanwhile still ends the
// program, as the desktop expects at logout. How soon is bench_program_fetch's figure.
TEST_F(EndToEnd, SigtermDuringAFetchOfHugeMessagesEndsTheProgram) {
  kgtest::ScriptedPop3Server pop;
  pop.messages = kgtest::HugeMessages();
  ASSERT_TRUE(pop.listen());
  const QByteArray base = Bootstrap();
  ASSERT_FALSE(HasFatalFailure());
  kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", pop.port(), false};
  ann.server = "127.0.0.1";
  Write(PrefsPath(), kgtest::WithAccounts(base,
                                          {{"Relever Auto", "True"},
                                           {"Purger Auto", "False"},
                                           {"Verifier Destinataires", "False"},
                                           {"Nbre Ligne a Charger", "100000"},
                                           {"Auto Check Update", "False"},
                                           {"Utiliser Trousseau d'acces", "False"}},
                                          {ann}));
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // The third message asked: the first two (one of each kind) are in and being listed.
  const auto asked = [&](const QByteArray& command) {
    return std::any_of(pop.lines().begin(), pop.lines().end(), [&](const QByteArray& l) { return l.startsWith(command); });
  };
  ASSERT_TRUE(kgtest::WaitFor([&] { return asked("TOP 3 "); }, 60000)) << pop.lines().join(' ').toStdString();
  ASSERT_FALSE(asked("QUIT")) << "the fetch ended before the signal";
  ASSERT_TRUE(Running());
  QElapsedTimer sent;
  sent.start();
  ::kill(pid_t(program->processId()), SIGTERM);
  const bool ended = kgtest::WaitFor([&] { return !Running(); }, 20000);
  EXPECT_TRUE(ended) << "still running " << sent.elapsed() << " ms after SIGTERM";
  if (!ended) return;  // the fixture kills it
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
}

// With a window manager on the display, the count and details windows shown at the start
// leave the keyboard to the main window; once the user activates one of them, the menu
// keys act from it as from the main window: Ctrl+N fetches, Ctrl+Q quits and saves.
TEST_F(EndToEnd, FloatingWindowsLeaveTheKeyboardAndTheMenuKeysActFromThem) {
  if (!XDisplay::Available() || !WindowManager::Available())
    GTEST_SKIP() << "needs Xvfb, xdotool and a window manager (openbox)";
  ASSERT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"),
                             {Mail("k1", "Friend <friend@example.com>", "Ann <ann@kg.test>", "Lunch",
                                   "Content-Type: text/plain\r\n", "See you at noon.\r\n")}));
  const QByteArray base = Bootstrap();
  ASSERT_FALSE(HasFatalFailure());
  const kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.pop3Port(), false};
  Write(PrefsPath(), kgtest::WithAccounts(base,
                                          {{"Relever Auto", "False"},
                                           {"Purger Auto", "False"},
                                           {"Auto Check Update", "False"},
                                           {"Utiliser Trousseau d'acces", "False"},
                                           {"Aff CpteMess", "True"},
                                           {"Aff Details", "True"}},
                                          {ann}));
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  WindowManager wm;
  ASSERT_TRUE(wm.start(display)) << "the window manager did not start";
  OnDisplay(display.name());
  Start();
  ASSERT_FALSE(HasFatalFailure());

  XDisplay::Window main, counts, details;
  ASSERT_TRUE(kgtest::WaitFor(
      [&] {
        main = display.window([](const XDisplay::Window& w) { return w.title == "Kestrelgate" && w.width >= 700; });
        counts = display.window([](const XDisplay::Window& w) { return w.width == 210 && w.height == 160; });
        details = display.window([](const XDisplay::Window& w) { return w.title == QStringLiteral("✓"); });
        return !main.id.isEmpty() && !counts.id.isEmpty() && !details.id.isEmpty();
      },
      10000))
      << "main " << main.id.toStdString() << ", count " << counts.id.toStdString() << ", details "
      << details.id.toStdString();
  // What the window manager does at the map (the focus it gives) is over once it has
  // handled the requests that come after.
  ASSERT_TRUE(display.syncWithWindowManager()) << "the window manager does not answer";
  const QString active = display.xdotool({QStringLiteral("getactivewindow")});
  EXPECT_EQ(active, main.id) << "the active window is " << display.xdotool({QStringLiteral("getwindowname"), active}).toStdString();

  const auto sessions = [&] { return server.log().count(QStringLiteral("Logged out")); };
  for (const auto& [name, w] : {std::pair{"count", counts}, std::pair{"details", details}}) {
    SCOPED_TRACE(name);
    const int before = sessions();
    display.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), w.id});
    EXPECT_EQ(display.xdotool({QStringLiteral("getactivewindow")}), w.id);
    // While the last fetch still winds up, Fetch is off and the key does nothing: it is
    // pressed again.
    bool fetched = false;
    for (int attempt = 0; attempt < 5 && !fetched; ++attempt) {
      display.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")});
      fetched = kgtest::WaitFor([&] { return sessions() > before; }, 4000);
    }
    EXPECT_TRUE(fetched) << "Ctrl+N fetched nothing";
  }

  // A quit asked while the last fetch winds up is refused with a beep: asked again.
  display.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), counts.id});
  for (int attempt = 0; attempt < 5 && Running(); ++attempt) {
    display.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")});
    kgtest::WaitFor([&] { return !Running(); }, 4000);
  }
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 10000)) << "Ctrl+Q did not quit";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  const QByteArray saved = Read(PrefsPath());
  EXPECT_TRUE(saved.contains("\nAff CpteMess :@: True\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("\nAff Details :@: True\n"));
}

// SIGTERM 0.1 s after a reply written in the program's own message window reached the
// server: the window's handler is then waiting for its success sound, and the quit closes
// the window under it. The program ends by itself with exit code 0.
TEST_F(EndToEnd, SigtermRightAfterAReplyIsDeliveredEndsWithExitZero) {
  if (!XDisplay::Available()) GTEST_SKIP() << "driving the windows needs Xvfb and xdotool";
  kgtest::SmtpServer smtp;
  ASSERT_TRUE(smtp.start({})) << smtp.error().toStdString();
  ASSERT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"),
                             {Mail("r1", "Friend <friend@example.com>", "Ann <ann@kg.test>", "Lunch",
                                   "Content-Type: text/plain\r\n", "See you at noon.\r\n")}));
  const QByteArray base = Bootstrap();
  ASSERT_FALSE(HasFatalFailure());
  kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", server.pop3Port(), false};
  ann.smtpServer = "localhost";
  ann.smtpPort = smtp.port();
  Write(PrefsPath(), kgtest::WithAccounts(base,
                                          {{"Relever Auto", "True"},
                                           {"Purger Auto", "False"},
                                           {"Verifier Destinataires", "False"},
                                           {"Auto Check Update", "False"},
                                           {"Utiliser Trousseau d'acces", "False"}},
                                          {ann}));
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  OnDisplay(display.name());
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // The fetch lists the message and leaves it selected.
  ASSERT_TRUE(kgtest::WaitFor([&] { return server.log().contains(QStringLiteral("Logged out")); }, 20000))
      << server.log().toStdString();

  // The reply button of the main window (it answers once the fetch has ended), then Send
  // in the message window (590 x 500).
  const XDisplay::Window main = display.window([](const XDisplay::Window& w) { return w.title == "Kestrelgate"; });
  ASSERT_FALSE(main.id.isEmpty()) << "no main window on the display";
  XDisplay::Window composer;
  for (int attempt = 0; attempt < 10 && composer.id.isEmpty(); ++attempt) {
    display.clickFromBottomRight(main, 800 - 765, 660 - 607);
    kgtest::WaitFor(
        [&] {
          composer = display.window([](const XDisplay::Window& w) { return w.width == 590 && w.height == 500; });
          return !composer.id.isEmpty();
        },
        2000);
  }
  ASSERT_FALSE(composer.id.isEmpty()) << "the message window did not open";
  // Send; a window just shown may not take a click yet on a busy machine: again while
  // nothing is delivered and the window is still there (Send is off once a send runs).
  const auto composerUp = [&] { return !display.window([&](const XDisplay::Window& w) { return w.id == composer.id; }).id.isEmpty(); };
  for (int attempt = 0; attempt < 3 && smtp.received().isEmpty() && composerUp(); ++attempt) {
    display.clickFromBottomRight(composer, 590 - 525, 500 - 470);
    kgtest::WaitFor([&] { return !smtp.received().isEmpty() || !composerUp(); }, 10000);
  }
  ASSERT_TRUE(kgtest::WaitFor([&] { return !smtp.received().isEmpty(); }, 20000)) << "nothing was delivered";
  EXPECT_EQ(smtp.received().first().recipients, QStringList{QStringLiteral("friend@example.com")});

  kgtest::WaitFor([] { return false; }, 100);
  ASSERT_TRUE(Running()) << program->readAllStandardError().toStdString();
  ::kill(pid_t(program->processId()), SIGTERM);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Running(); }, 20000)) << "the program did not end on SIGTERM";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << program->readAllStandardError().toStdString();
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
}

// The same road with the passwords in the desktop's keychain (a private gnome-keyring)
// instead of the file: the program reads them there and puts them back there.
class EndToEndKeychain : public EndToEnd {
protected:
  // Made before the fixture reads the environment: it points the session bus at its own.
  struct Bus {
    Bus() : session(std::make_unique<kgtest::SecretServiceSession>()) {}
    std::unique_ptr<kgtest::SecretServiceSession> session;
  };
  static Bus& bus() {
    static Bus b;
    return b;
  }
  void SetUp() override {
    ASSERT_TRUE(bus().session->ok()) << bus().session->error().toStdString();
    EndToEnd::SetUp();
  }
  App app;

  // Ann's and Bob's accounts, their passwords in the keychain item only; fetched and
  // purged by the program itself unless told.
  QByteArray KeychainPrefs(bool automatic = true) {
    const QByteArray base = Bootstrap();
    EXPECT_TRUE(base.startsWith("Date Launch :@: ")) << base.toStdString();
    auto settings = AutoSettings(true);
    for (auto& [key, value] : settings)
      if (!automatic && (key == "Relever Auto" || key == "Purger Auto")) value = "False";
    const QByteArray prefs = kgtest::WithAccounts(
        base, settings,
        {{"Ann", "ann@kg.test", "ann", "ann-pw", server.pop3Port(), false},
         {"Bob", "bob@kg.test", "bob", "bob-pw", server.pop3sPort(), true}},
        false);
    EXPECT_FALSE(app.CreerAppKey(Storage::kKeychainService, kLogins, kPasswords, true).startsWith(QLatin1Char('#')));
    return prefs;
  }
  // The user types into the prompt left up, and into any the keyring puts up again for the
  // test's own read, which a busy machine cannot leave waiting on a prompt either: the item
  // is as it was, and the keyring lives.
  void UnlockAndExpectTheItemAsItWas(kgtest::KeyringPrompter& prompter) {
    const kgtest::KeychainPromptLimit limit(30);
    prompter.answerWith(kgtest::KeyringPrompter::Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    prompter.answerNow(kgtest::KeyringPrompter::Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); }, 30000)) << "the prompt did not end";
    EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), QLatin1Char('=') + kLogins + QLatin1Char('\n') + kPasswords);
    EXPECT_TRUE(bus().session->keyringRunning()) << "the keyring died";
  }
  // The keyring as the desktop holds it after a login that did not unlock it: its daemon
  // read its files, locked.
  void LockTheKeyring() {
    bus().session->stopKeyring();
    ASSERT_TRUE(bus().session->startKeyring(false)) << bus().session->error().toStdString();
  }
  void ExpectThePasswordsStayInTheKeychain(const QByteArray& prefs, const QByteArray& after) {
    EXPECT_EQ(Stable(after), Stable(prefs));
    EXPECT_FALSE(after.contains("TousLesMdPs")) << "no password in the file";
    EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), QLatin1Char('=') + kLogins + QLatin1Char('\n') + kPasswords);
  }

  const QString kLogins = QString::fromUtf8("ann§localhost\tann§smtp.kg.test\tbob§localhost\tbob§smtp.kg.test");
  const QString kPasswords = QStringLiteral("ann-pw\tsmtp-pw\tbob-pw\tsmtp-pw");
};

TEST_F(EndToEndKeychain, PasswordsComeFromTheKeychainAndStayThere) {
  const QByteArray prefs = KeychainPrefs();
  ASSERT_FALSE(HasFailure());
  const QByteArray after = RunOverBothMailboxes(prefs);
  if (HasFatalFailure()) return;
  ExpectThePasswordsStayInTheKeychain(prefs, after);
}

// A file whose own values pass what the read takes (a signature made longer by hand, the
// other settings taken out): each quit of the real program leaves the file and the
// keychain item as they were, and one copy of what it held beside the file.
TEST_F(EndToEndKeychain, AFileThatCannotBeRewrittenLeavesTheItemAndOneCopy) {
  const QByteArray written = KeychainPrefs(false);
  ASSERT_FALSE(HasFailure());
  QByteArray prefs;
  for (const QByteArray& line : written.split('\n'))
    if (line.startsWith("Auto Check Update :@: ") || line.startsWith("Relever Auto :@: ") ||
        line.startsWith("Purger Auto :@: "))
      prefs += line + '\n';
  prefs += written.mid(written.indexOf("Nom Compte :@: "));
  const QByteArray signature = "Signature Email :@: ";
  const qsizetype at = prefs.indexOf('\n', prefs.lastIndexOf(signature));
  ASSERT_GT(at, prefs.indexOf("Nom Util :@: bob\n"));
  prefs.insert(at, QByteArray(PrefsText::kMaxFileBytes - prefs.size(), 's'));
  ASSERT_EQ(prefs.size(), PrefsText::kMaxFileBytes);
  Write(PrefsPath(), prefs);
  QByteArray launched;  // the launch date of the copy before
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    // A run of another second, so that its copy differs from the one before.
    ASSERT_TRUE(kgtest::WaitFor(
        [&] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() != launched; },
        10000));
    Start();
    if (HasFatalFailure()) return;
    Terminate();
    EXPECT_TRUE(Read(PrefsPath()) == prefs) << "the file stays as it was";
    EXPECT_EQ(app.LireAppKey(Storage::kKeychainService), QLatin1Char('=') + kLogins + QLatin1Char('\n') + kPasswords);
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("Kestrelgate Prefs.txt.*")}),
              QStringList{QStringLiteral("Kestrelgate Prefs.txt.rest")});
    const QByteArray copy = Read(PrefsPath() + ".rest");
    ASSERT_TRUE(copy.startsWith("Date Launch :@: "));
    EXPECT_NE(copy.mid(16, 19), launched) << "this run's";
    launched = copy.mid(16, 19);
  }
}

// The item written while login was the default keyring, and the desktop's default since
// set to another one (a keyring manager's "set as default"): the start finds the item in
// login, and the fetch and the purge log in with its passwords; the item stays where it is.
TEST_F(EndToEndKeychain, TheItemInAKeyringOtherThanTheDefaultGivesThePasswordsToTheFetch) {
  kgtest::SecretServiceSession& session = *bus().session;
  // The other keyring: login's password, none of our items.
  app.EffAppKey(Storage::kKeychainService);
  ASSERT_TRUE(session.addLockedCopyOfTheKeyring(QStringLiteral("other"))) << session.error().toStdString();
  const QByteArray prefs = KeychainPrefs();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(session.setDefaultKeyring(QStringLiteral("other"), true)) << session.error().toStdString();
  ASSERT_EQ(session.keyringsOfService(Storage::kKeychainService), QStringList{QStringLiteral("login")});
  const QByteArray after = RunOverBothMailboxes(prefs);
  if (!HasFatalFailure()) ExpectThePasswordsStayInTheKeychain(prefs, after);
  EXPECT_EQ(session.keyringsOfService(Storage::kKeychainService), QStringList{QStringLiteral("login")});
  EXPECT_TRUE(session.removeKeyring(QStringLiteral("other"))) << session.error().toStdString();
}

// The keyring locked at the start: its prompt comes up once, the user types the keyring's
// password, and the fetch and the purge log in with the passwords it holds, as from a
// keyring unlocked before.
TEST_F(EndToEndKeychain, AnUnlockAtTheStartsPromptGivesThePasswordsToTheFetch) {
  const QByteArray prefs = KeychainPrefs();
  ASSERT_FALSE(HasFailure());
  LockTheKeyring();
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  prompter.answerWith(kgtest::KeyringPrompter::Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
  const QByteArray after = RunOverBothMailboxes(prefs);
  if (HasFatalFailure()) return;
  EXPECT_EQ(prompter.shown(), 1);
  ExpectThePasswordsStayInTheKeychain(prefs, after);
}

// SIGTERM while the start's unlock prompt is up: the program ends with exit code 0 within
// seconds, saving nothing (its start-up did not finish), and leaves the prompt to the user,
// never dismissed (gnome-keyring aborts on that): the keyring lives on, and typed into
// later, it gives the passwords as they were. The program's own limit on the prompt is
// the default two minutes: a quit that waited on it fails the bound of Terminate.
TEST_F(EndToEndKeychain, SigtermUnderTheStartsUnlockPromptEndsAndTheKeyringLivesOn) {
  const QByteArray prefs = KeychainPrefs();
  ASSERT_FALSE(HasFailure());
  Write(PrefsPath(), prefs);
  LockTheKeyring();
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  program = std::make_unique<QProcess>();
  program->setProcessEnvironment(env);
  program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
  ASSERT_TRUE(program->waitForStarted(10000));
  // As long as a start is given (its start-up and its fetch).
  ASSERT_TRUE(kgtest::WaitFor([&] { return prompter.up() || !Running(); }, 40000)) << "no prompt";
  ASSERT_TRUE(prompter.up()) << program->readAllStandardError().toStdString();
  Terminate();
  ASSERT_FALSE(HasFatalFailure()) << "the quit waited on the prompt";
  EXPECT_EQ(Read(PrefsPath()), prefs);
  EXPECT_EQ(prompter.dismissed(), 0);
  EXPECT_TRUE(bus().session->keyringRunning()) << "the keyring died";
  UnlockAndExpectTheItemAsItWas(prompter);
}

// The keyring locked after the start read it: the quit's save, begun by SIGTERM, starts a
// keychain call whose unlock prompt nobody answers. The forced quit's limit (5 s, not the
// default two minutes) gives it up: the program ends with exit code 0, leaves the prompt
// to the user and the item as it was, the passwords in the file too, and the keyring
// lives on.
TEST_F(EndToEndKeychain, AKeychainCallStartedByAForcedQuitIsGivenUpAtTheQuitsLimit) {
  const QByteArray prefs = KeychainPrefs(false);
  ASSERT_FALSE(HasFailure());
  Write(PrefsPath(), prefs);
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(prompter.shown(), 0) << "the start's read was asked to unlock";
  ASSERT_TRUE(bus().session->lockDefaultCollection());
  Terminate();
  ASSERT_FALSE(HasFatalFailure()) << "the quit waited on the prompt";
  EXPECT_EQ(prompter.shown(), 1) << "the quit's save made no keychain call";
  EXPECT_EQ(prompter.dismissed(), 0);
  EXPECT_TRUE(bus().session->keyringRunning()) << "the keyring died";
  // What the item could not take waits in the file.
  EXPECT_TRUE(Read(PrefsPath()).contains("\nTousLesCptes :@: " + kLogins.toUtf8() + "\n"));

  UnlockAndExpectTheItemAsItWas(prompter);
}

// ---- The same program against a server that fails at the worst moments.

using Reply = ScriptedPop3Server::Reply;

struct FaultCase {
  const char* name;
  // Installs the fault on the server for the first run.
  std::function<void(ScriptedPop3Server&)> fault;
  // True once the first run has done what the fault lets it do.
  std::function<bool(const ScriptedPop3Server&, const QByteArray& history)> done;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

bool SawLine(const ScriptedPop3Server& s, const QByteArray& prefix) {
  return std::any_of(s.lines().begin(), s.lines().end(), [&](const QByteArray& l) { return l.startsWith(prefix); });
}

class ProgramFaults : public EndToEnd, public ::testing::WithParamInterface<FaultCase> {
protected:
  // Moves the deletions the server committed since the last call out of its mailbox, as
  // a real server would, and keeps their subjects.
  void TakeCommitted() {
    QList<int> numbers = server_.committedDeletions().mid(taken_);
    taken_ = int(server_.committedDeletions().size());
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (int n : numbers) {
      deleted_ << subjectOf(server_.messages[n - 1]);
      server_.messages.removeAt(n - 1);
    }
  }
  static QByteArray subjectOf(const QByteArray& mail) {
    const qsizetype at = mail.indexOf("\r\nSubject: ") + 11;
    return mail.mid(at, mail.indexOf("\r\n", at) - at);
  }
  QStringList HistorySubjects() {
    QStringList out;
    for (const QString& r : Records(QString::fromUtf8(Read(HistoryPath())))) {
      const qsizetype at = r.indexOf(Localisation::StText_Objet());
      if (at >= 0) out << r.mid(at + Localisation::StText_Objet().size()).section(QLatin1Char('\n'), 0, 0);
    }
    out.sort();
    return out;
  }
  QStringList Deleted() const {
    QStringList out;
    for (const QByteArray& s : deleted_) out << QString::fromUtf8(s);
    out.sort();
    return out;
  }

  ScriptedPop3Server server_;
  int taken_ = 0;
  QList<QByteArray> deleted_;
};

TEST_P(ProgramFaults, NothingIsRecordedThatTheServerDidNotCommitAndALaterRunWorks) {
  const QByteArray ann = "ann@kg.test";
  server_.messages = {Mail("f1", "Shop <deals@shop.test>", ann, "Viagra for less", "Content-Type: text/plain\r\n", "x\r\n"),
                      Mail("f2", "Office <office@work.test>", ann, "Agenda", "Content-Type: text/plain\r\n", "y\r\n"),
                      Mail("f3", "Club <club@games.test>", ann, "Casino night", "Content-Type: text/plain\r\n", "z\r\n"),
                      Mail("f4", "Office <office@work.test>", ann, "Budget", "Content-Type: text/plain\r\n", "w\r\n")};
  ASSERT_TRUE(server_.listen());
  const QByteArray base = Bootstrap();
  ASSERT_TRUE(base.startsWith("Date Launch :@: ")) << base.toStdString();
  kgtest::ProgramAccount account{"Ann", ann, "ann", "ann-pw", server_.port(), false};
  account.server = "127.0.0.1";
  Write(PrefsPath(), kgtest::WithAccounts(base, AutoSettings(), {account}));
  WriteWordLists();

  GetParam().fault(server_);
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return GetParam().done(server_, Read(HistoryPath())); }, 40000))
      << server_.lines().join("\n").toStdString();
  EXPECT_TRUE(Running()) << "no crash";
  Terminate();
  ASSERT_FALSE(HasFatalFailure());
  TakeCommitted();
  EXPECT_EQ(HistorySubjects(), Deleted()) << "one record for each committed deletion, none for the others";

  // The server behaves again: the next run deletes what is left of the spam.
  server_.handler = nullptr;
  server_.greeting = "+OK ready <1896.697170952@kg.test>\r\n";
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor(
      [&] { return server_.committedDeletions().size() - taken_ + deleted_.size() >= 2 && server_.openConnections() == 0 &&
                   Read(HistoryPath()).count(kSeparator.toLatin1()) >= 2; },
      30000))
      << server_.lines().join("\n").toStdString();
  Terminate();
  TakeCommitted();
  EXPECT_EQ(Deleted(), QStringList({"Casino night", "Viagra for less"}));
  EXPECT_EQ(HistorySubjects(), Deleted());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramFaults,
    ::testing::Values(
        FaultCase{"connection_dropped_before_quit_in_purge",
                  [](ScriptedPop3Server& s) {
                    s.handler = [&s](const QByteArray& line) -> std::optional<Reply> {
                      if (line == "QUIT" && SawLine(s, "DELE")) return Reply::SendAndClose({});
                      return std::nullopt;
                    };
                  },
                  [](const ScriptedPop3Server& s, const QByteArray&) {
                    return SawLine(s, "DELE") && s.openConnections() == 0 && s.lines().last() == "QUIT";
                  }},
        FaultCase{"dele_refused",
                  [](ScriptedPop3Server& s) {
                    s.handler = [](const QByteArray& line) -> std::optional<Reply> {
                      if (line == "DELE 3") return Reply::Send("-ERR locked\r\n");
                      return std::nullopt;
                    };
                  },
                  // The refusal stops the purge: QUIT follows at once.
                  [](const ScriptedPop3Server& s, const QByteArray&) {
                    return SawLine(s, "DELE 3") && s.openConnections() == 0 && s.lines().last() == "QUIT";
                  }},
        FaultCase{"silent_server_during_purge",
                  [](ScriptedPop3Server& s) {
                    s.handler = [&s](const QByteArray& line) -> std::optional<Reply> {
                      if (SawLine(s, "DELE") && line.startsWith("DELE 1")) return Reply::Silence();
                      return std::nullopt;
                    };
                  },
                  [](const ScriptedPop3Server& s, const QByteArray&) {
                    return SawLine(s, "DELE 1") && s.openConnections() == 0;
                  }},
        FaultCase{"connection_dropped_mid_top",
                  [](ScriptedPop3Server& s) {
                    s.handler = [](const QByteArray& line) -> std::optional<Reply> {
                      if (line.startsWith("TOP 3 ")) return Reply::SendAndClose("+OK\r\nMessage-ID: <f3@kg");
                      return std::nullopt;
                    };
                  },
                  [](const ScriptedPop3Server& s, const QByteArray&) {
                    return SawLine(s, "TOP 3 ") && s.openConnections() == 0;
                  }},
        FaultCase{"silent_server",
                  [](ScriptedPop3Server& s) { s.greeting.clear(); },
                  [](const ScriptedPop3Server& s, const QByteArray&) {
                    return s.connections() >= 3 && s.openConnections() == 0;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- A stop while the purge's QUIT awaits its answer, given with Escape in the real
// program's window 1.5 s after the QUIT: the server has committed the deletions as soon as
// QUIT came and answers late. An answer within 5 s of the stop records both; no answer is
// reported (the run was started by the user: in a dialog) and records nothing.
struct LateQuitStopCase {
  const char* name;
  int answerAfterMs;  // after the QUIT; -1: never
};
void PrintTo(const LateQuitStopCase& c, std::ostream* os) { *os << c.name; }

class StopDuringTheQuit : public EndToEnd, public ::testing::WithParamInterface<LateQuitStopCase> {};

TEST_P(StopDuringTheQuit, AnOkWithinFiveSecondsIsRecordedAndNoAnswerIsReported) {
  if (!XDisplay::Available()) GTEST_SKIP() << "driving the windows needs Xvfb and xdotool";
  const int answerAfterMs = GetParam().answerAfterMs;
  const QByteArray ann = "ann@kg.test";
  ScriptedPop3Server pop;
  pop.messages = {Mail("q1", "Shop <deals@shop.test>", ann, "Viagra for less", "Content-Type: text/plain\r\n", "x\r\n"),
                  Mail("q2", "Office <office@work.test>", ann, "Agenda", "Content-Type: text/plain\r\n", "y\r\n"),
                  Mail("q3", "Club <club@games.test>", ann, "Casino night", "Content-Type: text/plain\r\n", "z\r\n")};
  pop.handler = [&pop, answerAfterMs](const QByteArray& line) -> std::optional<Reply> {
    if (line != "QUIT" || !SawLine(pop, "DELE")) return std::nullopt;
    return answerAfterMs < 0 ? Reply::Silence() : Reply::Drip({"+OK bye\r\n"}, answerAfterMs);
  };
  ASSERT_TRUE(pop.listen());
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  // The fetch at start lists both spams; then Purge in the main window.
  XDisplay::Window main;
  StartOverOneMailbox(pop, display, {}, main);
  ASSERT_FALSE(HasFatalFailure());
  auto visible = [&] {
    return display.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                            QStringLiteral("kestrelgate")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  // A click the window did not take yet is made again; a click taken starts the purge
  // (a second one would stop it) within the bound.
  for (int attempt = 0; attempt < 3 && pop.connections() < 2; ++attempt) {
    display.clickFromBottomRight(main, 800 - 580, 660 - 642);
    kgtest::WaitFor([&] { return pop.connections() >= 2; }, 10000);
  }
  ASSERT_EQ(pop.connections(), 2) << "the purge did not start";
  ASSERT_TRUE(kgtest::WaitFor([&] { return pop.lines().count("QUIT") == 2; }, 20000))
      << pop.lines().join("\n").toStdString();
  QElapsedTimer sinceQuit;
  sinceQuit.start();
  EXPECT_EQ(std::count_if(pop.lines().begin(), pop.lines().end(), [](const QByteArray& l) { return l.startsWith("DELE"); }),
            2);
  const QStringList before = visible();
  kgtest::WaitFor([] { return false; }, 1500);
  display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main.id, QStringLiteral("400"),
                   QStringLiteral("300")});
  display.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});

  // A program window that was not there before the stop: the report.
  auto report = [&] {
    for (const QString& id : visible())
      if (!before.contains(id) && display.xdotool({QStringLiteral("getwindowname"), id}) != QStringLiteral("✆"))
        return id;
    return QString();
  };
  if (answerAfterMs >= 0) {
    EXPECT_TRUE(kgtest::WaitFor([&] { return Read(HistoryPath()).count(kSeparator.toLatin1()) == 2; }, 10000))
        << Read(HistoryPath()).toStdString();
    kgtest::WaitFor([] { return false; }, 500);
    EXPECT_TRUE(report().isEmpty()) << "nothing to report";
  } else {
    QString dialog;
    EXPECT_TRUE(kgtest::WaitFor(
        [&] {
          dialog = report();
          return !dialog.isEmpty();
        },
        12000))
        << "no report " << sinceQuit.elapsed() << " ms after the QUIT";
    EXPECT_GT(sinceQuit.elapsed(), 5000) << "the answer is awaited 5 s after the stop";
    EXPECT_EQ(Read(HistoryPath()).count(kSeparator.toLatin1()), 0);
    if (!dialog.isEmpty()) display.xdotool({QStringLiteral("key"), QStringLiteral("--window"), dialog, QStringLiteral("Return")});
  }
  EXPECT_TRUE(Running());
  Terminate();
  const QStringList records = Records(QString::fromUtf8(Read(HistoryPath())));
  EXPECT_EQ(records.size(), answerAfterMs >= 0 ? 2 : 0);
  for (const QString& r : records)
    EXPECT_TRUE(r.contains(QStringLiteral("Viagra for less")) || r.contains(QStringLiteral("Casino night"))) << r.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, StopDuringTheQuit,
                         ::testing::Values(LateQuitStopCase{"ok_4_s_after_quit", 4000},
                                           LateQuitStopCase{"no_answer", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl+K, a menu key that is also a text field's own key on X11 (delete to the end of
// the line).

// The tabs of the main window, in its content (under its menu bar).
constexpr int kMessagesTabX = 50, kFiltersTabX = 120, kTabsY = 15;

// With spam listed, the user types a sender in the block-list field, goes back to its
// start and deletes it with Ctrl+K to type another: the field is edited and nothing is
// deleted on the server. The word then added classes one more message as spam, and
// Ctrl+K from the message list purges the three in one session.
// Alt held down since before the start (as after an Alt+Tab to somewhere else) while the
// automatic fetch lists and the purge follows: a clean message whose only block word stands
// in a field the view does not show (its Organization) is kept; the spam whose subject
// holds the word is deleted, and nothing else.
TEST_F(EndToEnd, AltHeldSinceBeforeTheStartClassesNoMessageOnItsSource) {
  if (!XDisplay::Available() || !WindowManager::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  const QByteArray ann = "ann@kg.test";
  ScriptedPop3Server pop;
  for (int i = 1; i <= 4; ++i)
    pop.messages << Mail("o" + QByteArray::number(i), "Office <office@work.test>", ann, "Agenda " + QByteArray::number(i),
                         "Organization: Casino Road Campus\r\nContent-Type: text/plain\r\n", "Monday.\r\n");
  pop.messages << Mail("o5", "Club <club@games.test>", ann, "Casino night", "Content-Type: text/plain\r\n", "z\r\n");
  ASSERT_TRUE(pop.listen());
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  WindowManager wm;
  ASSERT_TRUE(wm.start(display)) << "the window manager did not start";
  display.xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
  SetUpAnn(pop.port(), "20");
  ASSERT_FALSE(HasFatalFailure());
  OnDisplay(display.name());
  Start();
  const bool purged = kgtest::WaitFor([&] { return !pop.committedDeletions().isEmpty() && pop.openConnections() == 0; }, 40000);
  display.xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
  ASSERT_TRUE(purged) << pop.lines().join("\n").toStdString();
  ASSERT_TRUE(kgtest::WaitFor([&] { return Read(HistoryPath()).contains("Casino night"); }, 10000));
  EXPECT_TRUE(Running());
  Terminate();
  EXPECT_EQ(pop.committedDeletions(), QList<int>({5}));
  EXPECT_FALSE(Read(HistoryPath()).contains("Agenda")) << Read(HistoryPath()).toStdString();
}

// Alt+Tab to another program while the automatic fetch lists, made as a user makes it:
// Alt goes down in the program's window, Tab a moment later, and the window manager's
// switch is held a second. The messages listed meanwhile are classed on the view, as
// without the keys: only the spam whose subject holds the word is deleted.
TEST_F(EndToEnd, AltTabWhileTheFetchListsChangesNoClass) {
  if (!XDisplay::Available() || !WindowManager::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
  const QByteArray ann = "ann@kg.test";
  ScriptedPop3Server pop;
  constexpr int kClean = 30;
  for (int i = 1; i <= kClean; ++i)
    pop.messages << Mail("t" + QByteArray::number(i), "Office <office@work.test>", ann, "Agenda " + QByteArray::number(i),
                         "Organization: Casino Road Campus\r\nContent-Type: text/plain\r\n", "Monday.\r\n");
  pop.messages << Mail("t99", "Club <club@games.test>", ann, "Casino night", "Content-Type: text/plain\r\n", "z\r\n");
  ASSERT_TRUE(pop.listen());
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  WindowManager wm;
  ASSERT_TRUE(wm.start(display)) << "the window manager did not start";
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("DISPLAY"), display.name());
  QProcess other, keys;
  other.setProcessEnvironment(e);
  keys.setProcessEnvironment(e);
  other.start(QStringLiteral("xmessage"), {QStringLiteral("another program")});
  ASSERT_TRUE(other.waitForStarted(10000));
  // From the tenth message on, while the fetch goes on listing.
  int tops = 0;
  pop.handler = [&](const QByteArray& line) -> std::optional<ScriptedPop3Server::Reply> {
    if (line.startsWith("TOP") && ++tops == 10)
      keys.start(QStringLiteral("xdotool"), QStringLiteral("keydown alt sleep 0.3 key Tab sleep 1 keyup alt").split(' '));
    return std::nullopt;
  };
  SetUpAnn(pop.port(), "20");
  ASSERT_FALSE(HasFatalFailure());
  OnDisplay(display.name());
  Start();
  const bool purged = kgtest::WaitFor([&] { return !pop.committedDeletions().isEmpty() && pop.openConnections() == 0; }, 60000);
  keys.waitForFinished(10000);
  ASSERT_TRUE(purged) << pop.lines().join("\n").toStdString();
  ASSERT_TRUE(kgtest::WaitFor([&] { return Read(HistoryPath()).contains("Casino night"); }, 10000));
  EXPECT_TRUE(Running());
  Terminate();
  other.kill();
  other.waitForFinished(5000);
  EXPECT_EQ(pop.committedDeletions(), QList<int>({kClean + 1}));
}

TEST_F(EndToEnd, CtrlKInAWordFieldEditsTheFieldAndFromTheListPurges) {
  if (!XDisplay::Available() || !WindowManager::Available() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
    GTEST_SKIP() << "needs Xvfb, xdotool, xclip and a window manager (openbox)";
  const QByteArray ann = "ann@kg.test";
  ScriptedPop3Server pop;
  pop.messages = {Mail("c1", "Shop <y@spam.tes>", ann, "Viagra for less", "Content-Type: text/plain\r\n", "x\r\n"),
                  Mail("c2", "Office <office@work.test>", ann, "Agenda", "Content-Type: text/plain\r\n", "y\r\n"),
                  Mail("c3", "Club <club@games.test>", ann, "Casino night", "Content-Type: text/plain\r\n", "z\r\n"),
                  Mail("c4", "Prize <prize@draw.test>", ann, "You may have won", "Content-Type: text/plain\r\n", "w\r\n")};
  ASSERT_TRUE(pop.listen());
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  WindowManager wm;
  ASSERT_TRUE(wm.start(display)) << "the window manager did not start";
  // The window as built, 800 x 660 under its menu bar, where the controls are placed; no
  // help tag pops up under the pointer. The fetch at start lists the two spam.
  XDisplay::Window main;
  StartOverOneMailbox(pop, display, {{"Fenetre WinMain", "10,68,800,660"}, {"Afficher HelpTag", "False"}}, main);
  ASSERT_FALSE(HasFatalFailure());
  display.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main.id});
  const int menuBar = main.height - 660;
  // The fetch's wrap-up over (its sound holds the keyboard): the help key, from the
  // message list, answers only then with its dialog, which Escape closes.
  const auto help = [&] {
    return display.window([&](const XDisplay::Window& w) { return w.title == "Kestrelgate" && w.id != main.id; }).id;
  };
  display.click(main, 300, menuBar + 65);
  bool helpShown = false;
  for (int attempt = 0; attempt < 10 && !helpShown; ++attempt) {
    display.keys({QStringLiteral("ctrl+question")});
    helpShown = kgtest::WaitFor([&] { return !help().isEmpty(); }, 3000);
  }
  ASSERT_TRUE(helpShown) << "the program never became idle after the fetch";
  display.keys({QStringLiteral("Escape")});
  ASSERT_TRUE(kgtest::WaitFor([&] { return help().isEmpty(); }, 10000)) << "the help dialog stayed";
  display.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main.id});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.xdotool({QStringLiteral("getactivewindow")}) == main.id; }, 10000));
  // "+" puts only the selected row's dot to what the words say: the prize draw, the last
  // row, is selected now that the fetch is over (the fetch selects each row it lists, so
  // the click above may or may not have had the last word).
  display.click(main, 300, menuBar + 65);
  display.keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});

  // The text of the field that has the keyboard, selected from its end to its start and
  // read back from the primary selection, the cursor left at its end; asked again until it
  // is the one awaited, since the program handles the keys after xdotool has sent them.
  QString lastRead;
  const auto fieldReads = [&](const QString& expected) {
    return kgtest::WaitFor(
        [&] {
          display.keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
          lastRead = display.primarySelection();
          display.keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
          return lastRead == expected;
        },
        15000);
  };
  const auto sessions = [&] { return pop.lines().join("\n").toStdString(); };
  const auto deletions = [&] {
    return std::count_if(pop.lines().begin(), pop.lines().end(), [](const QByteArray& l) { return l.startsWith("DELE"); });
  };

  // The filters tab, then its block-list field: the typed text lands there.
  display.click(main, kFiltersTabX, menuBar + kTabsY);
  display.click(main, 106, menuBar + 601);
  display.type(QStringLiteral("y@spam.tes"));
  ASSERT_TRUE(fieldReads(QStringLiteral("y@spam.tes"))) << "the field holds '" << lastRead.toStdString()
                                                        << "': the click on it was lost";
  // Ctrl+K from its start empties it, and the text typed next is all it holds.
  display.keys({QStringLiteral("Home"), QStringLiteral("ctrl+k")});
  display.type(QStringLiteral("prize"));
  ASSERT_TRUE(fieldReads(QStringLiteral("prize"))) << "the field holds '" << lastRead.toStdString() << "'";
  EXPECT_EQ(pop.connections(), 1) << "the field's Ctrl+K opened a session\n" << sessions();
  EXPECT_EQ(deletions(), 0) << sessions();
  // "+" takes the word and empties the field: a letter typed in it then is all it holds.
  // A click lost on a busy machine is given again, and the letter taken back.
  bool added = false;
  for (int attempt = 0; attempt < 3 && !added; ++attempt) {
    display.click(main, 228, menuBar + 599);  // "+"
    display.click(main, 106, menuBar + 601);
    display.type(QStringLiteral("q"));
    added = fieldReads(QStringLiteral("q"));
    display.keys({QStringLiteral("BackSpace")});
  }
  ASSERT_TRUE(added) << "the field holds '" << lastRead.toStdString() << "': \"+\" did not take the word";
  // Back to the messages, a click on the first row, and Ctrl+K from the list.
  display.click(main, kMessagesTabX, menuBar + kTabsY);
  display.click(main, 300, menuBar + 65);
  EXPECT_EQ(pop.connections(), 1) << "a session after the fetch\n" << sessions();
  display.keys({QStringLiteral("ctrl+k")});

  ASSERT_TRUE(kgtest::WaitFor([&] { return pop.committedDeletions().size() == 3 && pop.openConnections() == 0; }, 20000))
      << sessions();
  EXPECT_EQ(pop.connections(), 2) << "the fetch, then one purge";
  EXPECT_EQ(deletions(), 3) << sessions();
  EXPECT_EQ(pop.committedDeletions(), QList<int>({4, 3, 1}));
  EXPECT_TRUE(Running());
  Terminate();
  EXPECT_EQ(Read(FilePath(QStringLiteral("Dico Block Word.txt"))), "casino\nlottery\nviagra\nprize\n");
  EXPECT_EQ(Read(HistoryPath()).count(kSeparator.toLatin1()), 3);
}

// ---- Without unique ids or Message-IDs, against a server that offers none.

class ProgramWithoutIds : public EndToEnd {
protected:
  // A message of Ann's without a Message-ID: only sender, subject, date and body tell it.
  static QByteArray Bare(const QByteArray& from, const QByteArray& subject, const QByteArray& body) {
    QByteArray m = Mail("x", from, "ann@kg.test", subject, "Content-Type: text/plain\r\n", body);
    return m.remove(0, m.indexOf("\r\n") + 2);
  }
  void StartOn(const QList<QByteArray>& messages, const QByteArray& lines = "20") {
    server_.offersUidl = false;
    server_.messages = messages;
    ASSERT_TRUE(server_.listen());
    SetUpAnn(server_.port(), lines);
  }
  int Count(const QByteArray& line) const {
    return int(std::count(server_.lines().begin(), server_.lines().end(), line));
  }

  ScriptedPop3Server server_;
};

// Between the fetch and the purge, a look-alike (same sender, subject and date) takes the
// spam's number; its body begins with the spam's whole body and goes on. It is another
// message: nothing is deleted, nothing recorded.
TEST_F(ProgramWithoutIds, ALookAlikeWhoseBodyGoesOnPastTheSpamsWholeBodyIsKept) {
  const QByteArray from = "Shop <deals@shop.test>", subject = "Viagra for less";
  StartOn({Bare(from, subject, "Buy now.\r\n"), Bare("Office <office@work.test>", "Agenda", "Monday.\r\n")});
  ASSERT_FALSE(HasFatalFailure());
  server_.handler = [&](const QByteArray& line) -> std::optional<Reply> {
    if (line == "QUIT" && Count("QUIT") == 1)
      server_.messages[0] = Bare(from, subject, "Buy now.\r\nYour order 1234 has shipped.\r\n");
    return std::nullopt;
  };
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // The purge's session: the spam read again, then QUIT.
  ASSERT_TRUE(kgtest::WaitFor([&] { return Count("QUIT") == 2 && server_.openConnections() == 0; }, 40000))
      << server_.lines().join("\n").toStdString();
  EXPECT_TRUE(Running());
  Terminate();
  // Read by the fetch and again by the purge, which then deletes nothing.
  EXPECT_EQ(Count("TOP 1 20"), 2) << server_.lines().join("\n").toStdString();
  EXPECT_FALSE(SawLine(server_, "DELE"));
  EXPECT_TRUE(server_.committedDeletions().isEmpty());
  EXPECT_EQ(Read(HistoryPath()), QByteArray());
}

// The same at the default 200 lines with a spam of 30 body lines, which the fetch reads
// whole: the look-alike's body is those 30 lines and one more, and the purge's read holds
// that line. Nothing is deleted; the spam left in place is deleted.
class ProgramWithoutIdsAtTheDefaultLineCount : public ProgramWithoutIds, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramWithoutIdsAtTheDefaultLineCount, ALookAlikeWithOneLineMoreIsKeptAndTheSpamInPlaceIsNot) {
  const bool lookAlike = GetParam();
  const QByteArray from = "Shop <deals@shop.test>", subject = "Viagra for less";
  QByteArray body;
  for (int i = 1; i <= 30; ++i) body += "Line " + QByteArray::number(i) + " of the offer.\r\n";
  StartOn({Bare(from, subject, body), Bare("Office <office@work.test>", "Agenda", "Monday.\r\n")}, "200");
  ASSERT_FALSE(HasFatalFailure());
  server_.handler = [&](const QByteArray& line) -> std::optional<Reply> {
    if (lookAlike && line == "QUIT" && Count("QUIT") == 1)
      server_.messages[0] = Bare(from, subject, body + "Your order 1234 has shipped.\r\n");
    return std::nullopt;
  };
  Start();
  ASSERT_FALSE(HasFatalFailure());
  const QList<QByteArray> reads = EndAfterThePurge(
      [&] { return Count("QUIT") == 2 && server_.openConnections() == 0; }, server_.lines(), !lookAlike, "TOP 1 ");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(reads.size(), 2) << server_.lines().join("\n").toStdString();
  EXPECT_EQ(reads[0], "TOP 1 200");
  EXPECT_GT(reads[1].mid(6).toInt(), 30) << "the purge's read asks for line 31";
  if (lookAlike) {
    EXPECT_FALSE(SawLine(server_, "DELE")) << server_.lines().join("\n").toStdString();
    EXPECT_TRUE(server_.committedDeletions().isEmpty());
    EXPECT_EQ(Read(HistoryPath()), QByteArray());
  } else {
    EXPECT_EQ(server_.committedDeletions(), QList<int>({1}));
    EXPECT_EQ(Records(QString::fromUtf8(Read(HistoryPath()))).size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Spam, ProgramWithoutIdsAtTheDefaultLineCount, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "look_alike" : "in_place"); });

// Behind a relay that refuses UIDL, a spam without a Message-ID that dovecot sends whole
// is read whole by the fetch: when a clean look-alike (same sender, subject and date)
// whose body goes on past the spam's takes its number before the purge, it is kept; the
// spam left in place is deleted. Dovecot sends a header-only message as its header lines
// and the end mark, without an empty line, whole at every line count; it counts the body
// lines after the empty line also when a line of the header is no field; a message
// without an empty line is all header to it, sent whole however many lines are asked.
struct DovecotSpam {
  const char* name;
  const char* lines;
  QByteArray afterFields;  // what follows the spam's header fields
  QByteArray lookAlike;    // what follows the look-alike's
};
void PrintTo(const DovecotSpam& c, std::ostream* os) { *os << c.name; }

class DovecotSpamReadWhole : public EndToEnd, public ::testing::WithParamInterface<std::tuple<DovecotSpam, bool>> {};

TEST_P(DovecotSpamReadWhole, ALookAlikeGoingOnIsKeptAndTheSpamInPlaceIsDeleted) {
  const auto& [spam, lookAlike] = GetParam();
  const QByteArray fields = "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nFrom: Shop <deals@shop.test>\r\n"
                            "To: ann@kg.test\r\nSubject: Viagra for less\r\n";
  const QByteArray agenda = Mail("agenda", "Office <office@work.test>", "ann@kg.test", "Agenda", "", "Monday.\r\n");
  ASSERT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), {agenda, fields + spam.afterFields}));
  kgtest::Pop3Relay relay(server.pop3Port());
  ASSERT_TRUE(relay.listen());
  int quits = 0;
  relay.onLine = [&](const QByteArray& line) {
    // After the fetch, another client expunges the first message and a look-alike
    // arrives: the spam is now number 1, the look-alike number 2.
    if (line == "QUIT" && ++quits == 1 && lookAlike) {
      EXPECT_TRUE(server.removeMessages(QStringLiteral("ann"), "Subject: Agenda"));
      EXPECT_TRUE(server.deliver(QStringLiteral("ann"), fields + spam.lookAlike));
    }
  };
  SetUpAnn(relay.port(), spam.lines);
  ASSERT_FALSE(HasFatalFailure());
  Start();
  ASSERT_FALSE(HasFatalFailure());
  const QList<QByteArray> reads = EndAfterThePurge(
      [&] { return quits == 2 && relay.openConnections() == 0; }, relay.lines(), !lookAlike, "TOP 2 ");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(reads.size(), 2) << relay.lines().join("\n").toStdString();
  EXPECT_EQ(reads[0], "TOP 2 " + QByteArray(spam.lines));
  QList<QByteArray> left = server.mailboxMessages(QStringLiteral("ann"));
  for (QByteArray& m : left) m = m.mid(m.indexOf("Subject:"));
  std::sort(left.begin(), left.end());
  if (lookAlike) {
    EXPECT_FALSE(relay.lines().contains("DELE 2")) << relay.lines().join("\n").toStdString();
    QList<QByteArray> both{"Subject: Viagra for less\r\n" + spam.afterFields,
                           "Subject: Viagra for less\r\n" + spam.lookAlike};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(left, both) << server.log().toStdString();
    EXPECT_EQ(Read(HistoryPath()), QByteArray());
  } else {
    EXPECT_EQ(left, QList<QByteArray>({"Subject: Agenda\r\nMIME-Version: 1.0\r\n\r\nMonday.\r\n"}));
    EXPECT_EQ(Records(QString::fromUtf8(Read(HistoryPath()))).size(), 1);
  }
}

QByteArray OfferLines(int n) {
  QByteArray body;
  for (int i = 1; i <= n; ++i) body += "Line " + QByteArray::number(i) + " of the offer.\r\n";
  return body;
}

const QByteArray kShipped = "Your order 1234 has shipped.\r\n";
// A line of the header that is no field, then fields, then the body: 16 lines, read whole
// at 20, and dovecot sends them all.
const QByteArray kWrappedHeader =
    "you today only\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + OfferLines(16);

INSTANTIATE_TEST_SUITE_P(
    Spam, DovecotSpamReadWhole,
    ::testing::Combine(::testing::Values(DovecotSpam{"20_lines_header_only", "20", "", "\r\n" + kShipped},
                                         DovecotSpam{"200_lines_header_only", "200", "", "\r\n" + kShipped},
                                         DovecotSpam{"1000_lines_header_only", "1000", "", "\r\n" + kShipped},
                                         DovecotSpam{"20_lines_line_that_is_no_field_in_the_header", "20",
                                                     kWrappedHeader, kWrappedHeader + kShipped},
                                         // No empty line: all of it is header to dovecot, sent
                                         // whole, 25 lines after the fields at 20 asked.
                                         DovecotSpam{"20_lines_blank_line_for_the_empty_line_then_25_lines", "20",
                                                     " \r\n" + OfferLines(25), " \r\n" + OfferLines(25) + kShipped}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_look_alike" : "_in_place");
    });

// A history file whose last record has no end (damaged, or edited by hand) and is longer
// than the history's limit: the purge's records are not glued to it, so the trim drops
// none of them, nor the whole records before it. Both spam have whole bodies, shorter
// than the lines either read asks: each is proved by its body read alike.
TEST_F(ProgramWithoutIds, AHistoryWhoseLastRecordHasNoEndLosesNoRecordOfThePurge) {
  StartOn({Bare("Shop <deals@shop.test>", "Viagra offer 1", "Buy now.\r\n"),
           Bare("Office <office@work.test>", "Agenda", "Monday.\r\n"),
           Bare("Shop <deals@shop.test>", "Viagra offer 2", "")});
  ASSERT_FALSE(HasFatalFailure());
  QByteArray older;
  for (int i = 1; i <= 3; ++i)
    older += Localisation::StText_Objet().toUtf8() + "old " + QByteArray::number(i) + "\ntext\n" + kSeparator.toLatin1() + '\n';
  const QByteArray tail = "Objet : half a record\n" + QByteArray(300'000, 'q') + "\n";
  Write(HistoryPath(), older + tail);
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(kgtest::WaitFor([&] { return server_.committedDeletions().size() == 2 &&
                                           Read(HistoryPath()).contains("Viagra offer 2"); }, 40000))
      << server_.lines().join("\n").toStdString();
  EXPECT_TRUE(Running());
  Terminate();
  EXPECT_EQ(server_.committedDeletions(), QList<int>({3, 1}));
  const QString history = QString::fromUtf8(Read(HistoryPath()));
  EXPECT_TRUE(history.startsWith(QString::fromUtf8(older))) << "the whole records stay";
  const QStringList records = Records(history);
  ASSERT_EQ(records.size(), 6) << history.left(2000).toStdString();
  EXPECT_TRUE(records[3].startsWith("Objet : half a record\nqqq")) << "the open record closed, cut to fit";
  EXPECT_TRUE(records[4].contains(Localisation::StText_Objet() + "Viagra offer 1\n"));
  EXPECT_TRUE(records[5].contains(Localisation::StText_Objet() + "Viagra offer 2\n"));
}

}  // namespace
