// Servers that misbehave, from the scripted server: silence at the start and in the
// middle of a session, a repeated reply, refusals, TLS that does not verify.

#include "platform/core/System.h"
#include "platform/core/Thread.h"
#include "platform/mail/MailErrors.h"
#include "platform/mail/POP3SecureSocket.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/servers/TestCertificates.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

namespace {

using kgtest::ScriptedPop3Server;
using Reply = ScriptedPop3Server::Reply;

bool Has(const QList<QByteArray>& lines, const QByteArray& prefix) {
  for (const QByteArray& l : lines)
    if (l.startsWith(prefix)) return true;
  return false;
}

int Count(const QList<QByteArray>& lines, const QByteArray& prefix) {
  int n = 0;
  for (const QByteArray& l : lines) n += l.startsWith(prefix) ? 1 : 0;
  return n;
}

// What the server was sent after the line that starts with prefix.
QList<QByteArray> After(const QList<QByteArray>& lines, const QByteArray& prefix) {
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (lines[i].startsWith(prefix)) return lines.mid(i + 1);
  return {};
}

// A question left open far past the time-out, the event loop running as under a modal
// dialog, as a user away from the screen would leave it.
void LeaveTheQuestionOpen() {
  for (int i = 0; i < 12; ++i) {
    platform::testing::AdvanceClock(2000);
    kgtest::WaitFor([] { return false; }, 250);
  }
}

// The answer to TOP as a server gives it (the whole message: it is short).
QByteArray TopReply(const QByteArray& message) { return "+OK\r\n" + message + ".\r\n"; }

class Faults : public SessionTest {
protected:
  void serve(ScriptedPop3Server& s, const QString& name, bool include = true, int n = 2) {
    for (int i = 1; i <= n; ++i)
      s.messages << Message("<s" + QByteArray::number(i) + "@kg.test>", name.toUtf8() + " " + QByteArray::number(i));
    ASSERT_TRUE(s.listen());
    addAccount({.name = name, .port = s.port(), .include = include});
  }
  // Runs the clock forward whenever the run waits, while cond holds (by default, until
  // the run has ended).
  bool runClockUntilIdle(int timeoutMs = 30000, std::function<bool()> cond = {}) {
    if (!cond) cond = [this] { return win().BtnReleverMessOn || !Fncts::DrapMenu; };
    QElapsedTimer t;
    t.start();
    while (cond()) {
      if (t.elapsed() > timeoutMs) return false;
      kgtest::WaitFor([] { return false; }, 250);
      if (!cond()) break;
      platform::testing::AdvanceClock(6000);
    }
    return true;
  }
};

TEST_F(Faults, AServerThatAcceptsAndStaysSilentIsTriedThreeTimesThenReported) {
  ScriptedPop3Server s;
  s.greeting.clear();
  serve(s, QStringLiteral("Mute"), false);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.explanation, Localisation::Txt_Code_erreur() + "-23016 : Timeout Error");
  });
  win().BevBtnRelAct(1, false);
  // Each attempt's silence is made to last once the program holds that attempt's
  // connection: a clock set forward before it would end the attempt before the server
  // ever saw it.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(kgtest::WaitFor([&] { return s.connections() == attempt && win().Connecte; }, 30000))
        << s.connections() << " connections";
    platform::testing::AdvanceClock(6000);
    ASSERT_TRUE(kgtest::WaitFor([&] { return s.openConnections() == 0 && !win().Connecte; }, 30000))
        << "the attempt was not dropped";
  }
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(s.connections(), 3);
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(win().NbMessage, QList<int>({-1}));
  EXPECT_FALSE(win().Connecte);
  EXPECT_FALSE(win().ConnectEnCours);
}

TEST_F(Faults, SilenceInTheMiddleOfATopReplyEndsThatAccountAndTheRunGoesOn) {
  ScriptedPop3Server a;
  a.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2")) return Reply::Send("+OK\r\nFrom: <half@kg.test>\r\n");
    return std::nullopt;
  };
  serve(a, QStringLiteral("Stalls"));
  ScriptedPop3Server b;
  serve(b, QStringLiteral("Fine"));
  win().BevBtnRelAct(0, true);  // automatic: reported by a beep, no question
  ASSERT_TRUE(kgtest::WaitFor([&] { return Has(a.lines(), "TOP 2"); }, 10000));
  // Only the first account's silence is made to last.
  ASSERT_TRUE(runClockUntilIdle(30000, [this] { return win().CpteActuel == 0; }));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(win().NbMessage, QList<int>({1, 2}));
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cell(0, 5), "Stalls 1");
  EXPECT_EQ(cell(1, 3), "Fine");
  EXPECT_EQ(cell(1, 5), "Fine 1");
  EXPECT_EQ(cell(2, 5), "Fine 2");
  EXPECT_GE(platform::testing::BeepCount(), 1);
  EXPECT_FALSE(Fncts::ArretUrg);
}

TEST_F(Faults, ARepeatedReplyEndsTheSessionWithoutShiftingRows) {
  ScriptedPop3Server s;
  s.messages << Message("<one@kg.test>", "One") << Message("<two@kg.test>", "Two") << Message("<three@kg.test>", "Three");
  const QByteArray first = TopReply(s.messages[0]);
  s.handler = [first](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 1")) return Reply::Send(first + first);
    return std::nullopt;
  };
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Echo"), .port = s.port(), .include = true});
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(cell(0, 5), "One");
  EXPECT_EQ(win().NbMessage, QList<int>({1}));
  EXPECT_FALSE(Has(s.lines(), "TOP 3"));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

TEST_F(Faults, ARefusedLoginAnsweredStopEndsTheRun) {
  ScriptedPop3Server a;
  a.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("PASS")) return Reply::Send("-ERR Mot de passe refus\xc3\xa9\r\n");
    return std::nullopt;
  };
  serve(a, QStringLiteral("Refuses"));
  ScriptedPop3Server b;
  serve(b, QStringLiteral("Later"));
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(2, [](const platform::testing::DialogRequest& r) {
    // The server's UTF-8 text reads as UTF-8.
    EXPECT_EQ(r.explanation, Localisation::Txt_Code_erreur() + "201 : Mot de passe refusé");
  });
  ASSERT_TRUE(fetch(1));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(b.connections(), 0);
  EXPECT_EQ(win().NbMessage, QList<int>({-1, -1}));
  EXPECT_FALSE(Fncts::ArretUrg);  // cleared by the wrap-up
  EXPECT_TRUE(Has(a.lines(), "QUIT"));
}

TEST_F(Faults, ApopWithoutATimestampSendsNoPassword) {
  ScriptedPop3Server s;
  s.greeting = "+OK ready\r\n";
  serve(s, QStringLiteral("NoStamp"));
  win().PassCrypt[0] = true;
  ASSERT_TRUE(fetch(0, true));
  EXPECT_FALSE(Has(s.lines(), "PASS"));
  EXPECT_FALSE(Has(s.lines(), "APOP"));
  EXPECT_FALSE(s.rawReceived().contains("s3cret"));
  EXPECT_EQ(win().NbMessage, QList<int>({-1}));
  EXPECT_EQ(win().Infos()->Text(), Localisation::Txt_Deconnecte());
}

struct TlsCase {
  const char* name;
  const char* host;
  bool trustCa;
};
void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }

class TlsRefused : public Faults, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(TlsRefused, NoUserNameLeaves) {
  const TlsCase& c = GetParam();
  if (c.trustCa) {
    ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  }
  ScriptedPop3Server s;
  s.messages << Message("<a@kg.test>", "A");
  ASSERT_TRUE(s.listen(ScriptedPop3Server::TlsConfiguration()));
  addAccount({.name = QStringLiteral("Tls"), .port = s.port(), .tls = true, .include = true,
              .host = QString::fromLatin1(c.host)});
  ASSERT_TRUE(fetch(0, true));
  EXPECT_TRUE(s.lines().isEmpty()) << s.lines().join(' ').toStdString();
  EXPECT_EQ(win().NbMessage, QList<int>({-1}));
  EXPECT_EQ(platform::testing::BeepCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsRefused,
                         ::testing::Values(TlsCase{"self_signed", "localhost", false},
                                           TlsCase{"wrong_host_name", "127.0.0.1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Faults, TheTlsAccountIsFetchedWhenTheCertificateVerifies) {
  ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  ScriptedPop3Server s;
  s.messages << Message("<a@kg.test>", "Secret");
  ASSERT_TRUE(s.listen(ScriptedPop3Server::TlsConfiguration()));
  addAccount({.name = QStringLiteral("Tls"), .port = s.port(), .tls = true, .include = true});
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(cell(0, 5), "Secret");
}

TEST_F(Faults, AStopDuringAFetchQuitsAndLeavesLaterAccountsAlone) {
  ScriptedPop3Server a;
  serve(a, QStringLiteral("First"), true, 4);
  ScriptedPop3Server b;
  serve(b, QStringLiteral("Second"));
  win().BevBtnRelAct(1, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Has(a.lines(), "TOP 2"); }, 10000));
  platform::testing::AdvanceClock(200);  // past the press interval
  win().BevBtnRelAct(-1, false);
  // The stop's sound plays to its end, so the run may already have wrapped up (which
  // clears the flag): what it left shows the stop.
  EXPECT_TRUE(Fncts::ArretUrg || !win().BtnReleverMessOn);
  ASSERT_TRUE(waitIdle());
  const int listed = win().NbMessage[0];
  EXPECT_GE(listed, 1);
  EXPECT_LE(listed, 3);
  EXPECT_EQ(rows(), listed);
  EXPECT_EQ(win().NbMessage[1], -1);
  EXPECT_EQ(b.connections(), 0);
  EXPECT_TRUE(Has(a.lines(), "QUIT"));
  EXPECT_EQ(win().Infos()->Text(), Localisation::Txt_Deconnecte());
}

TEST_F(Faults, TheStatusLineFollowsTheSession) {
  struct Step {
    QByteArray stallOn;
    QString status;
  };
  const QString name = QStringLiteral("Steps");
  for (const Step& step :
       {Step{"USER", Localisation::Txt_ConnexAuthentif() + name},
        Step{"STAT", Localisation::Txt_Connexion_etablie_avec() + name},
        Step{"TOP 2", Localisation::Txt_Recept_message() + "2" + Localisation::Txt_TiretEsp() + "2" +
                          Localisation::Txt_Slash() + "2" + Localisation::Txt_de_exped() + name}}) {
    SCOPED_TRACE(step.stallOn.toStdString());
    ScriptedPop3Server s;
    s.handler = [&step](const QByteArray& line) -> std::optional<Reply> {
      if (line.startsWith(step.stallOn)) return Reply::Silence();
      return std::nullopt;
    };
    clearAccounts();
    serve(s, name);
    win().BevBtnRelAct(0, true);
    EXPECT_TRUE(kgtest::WaitFor([&] { return win().Infos()->Text() == step.status; }, 10000))
        << win().Infos()->Text().toStdString();
    ASSERT_TRUE(runClockUntilIdle());
    EXPECT_EQ(win().Infos()->Text(), Localisation::Txt_Deconnecte());
  }
}

}  // namespace

namespace {

struct OpenQuestionCase {
  const char* name;
  QByteArray refused;  // the command the first server refuses
  bool purge;
  int answer;  // 1 go on, 2 stop
};
void PrintTo(const OpenQuestionCase& c, std::ostream* os) { *os << c.name; }

class QuestionLeftOpen : public Faults, public ::testing::WithParamInterface<OpenQuestionCase> {};

// The first account refuses one command; the question about it stays open for 24 s of
// the clock. The session waits where it is: one login, no further command but QUIT, no
// second question; then it goes on with the next account, or stops, as answered.
TEST_P(QuestionLeftOpen, TheSessionWaitsForTheAnswerThenGoesOnAsAnswered) {
  const OpenQuestionCase& c = GetParam();
  ScriptedPop3Server a;
  serve(a, QStringLiteral("Refuses"), true, 3);
  ScriptedPop3Server b;
  serve(b, QStringLiteral("Later"), true, 1);
  if (c.purge) {
    ASSERT_TRUE(fetch(1, true));
    ASSERT_EQ(rows(), 4);
    for (int r : {0, 2, 3}) win().ListBoxMessages()->setCellTextAt(r, 10, QStringLiteral("spam"));
    win().NbSpam = 3;
  }
  const int aBefore = int(a.lines().size());
  const int bBefore = b.connections();
  a.handler = [&c](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith(c.refused)) return Reply::Send("-ERR refused\r\n");
    return std::nullopt;
  };
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(c.answer, [](const platform::testing::DialogRequest& r) {
    EXPECT_TRUE(r.explanation.startsWith(Localisation::Txt_Code_erreur())) << r.explanation.toStdString();
    EXPECT_FALSE(r.explanation.contains("-23016")) << r.explanation.toStdString();
    LeaveTheQuestionOpen();
  });
  if (c.purge)
    win().BevBtnPurgAct(false);
  else
    win().BevBtnRelAct(1, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnReleverMessOn && !win().BtnSupprMessOn && Fncts::DrapMenu; },
                              30000));

  EXPECT_EQ(dialogs.seen().size(), 1u);
  const QList<QByteArray> lines = a.lines().mid(aBefore);
  EXPECT_EQ(Count(lines, "PASS"), 1) << lines.join(' ').toStdString();
  EXPECT_EQ(After(lines, c.refused), QList<QByteArray>({"QUIT"})) << lines.join(' ').toStdString();
  EXPECT_EQ(b.connections() - bBefore, c.answer == 1 ? 1 : 0);
  const bool deletesLater = c.purge && c.answer == 1;
  EXPECT_EQ(b.committedDeletions(), deletesLater ? QList<int>({1}) : QList<int>());
  EXPECT_EQ(app().HistMessSupp.contains("Later 1"), deletesLater);
  EXPECT_TRUE(a.committedDeletions().isEmpty());
  EXPECT_FALSE(app().HistMessSupp.contains("Refuses"));
  EXPECT_FALSE(Fncts::ArretUrg);  // cleared by the wrap-up
}

INSTANTIATE_TEST_SUITE_P(Refusals, QuestionLeftOpen,
                         ::testing::Values(OpenQuestionCase{"pass_go_on", "PASS", false, 1},
                                           OpenQuestionCase{"pass_stop", "PASS", false, 2},
                                           OpenQuestionCase{"top_go_on", "TOP 2", false, 1},
                                           OpenQuestionCase{"dele_go_on", "DELE 3", true, 1},
                                           OpenQuestionCase{"dele_stop", "DELE 3", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server drops the line while the question about its refusal is open, and the
// session's worker asks for the connection window to be made anew: neither the window
// nor the connection whose handler waits below the question is deleted under it.
TEST_F(Faults, TheWindowAndTheConnectionOutliveTheQuestionAskedFromTheirHandler) {
  ScriptedPop3Server a;
  a.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("PASS")) return Reply::SendAndClose("-ERR refused\r\n");
    return std::nullopt;
  };
  serve(a, QStringLiteral("Drops"));
  platform::Thread poster;
  poster.Run = [this] { win().PostThr(13, QStringLiteral("Close")); };
  QPointer<WinSocket> window;
  QPointer<QTcpSocket> connection;
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [&](const platform::testing::DialogRequest&) {
    window = &WinSocket::instance();
    connection = window->TCPSocketPop3()->findChild<QTcpSocket*>();
    ASSERT_TRUE(connection);
    poster.Start();
    EXPECT_TRUE(kgtest::WaitFor([&] { return a.openConnections() == 0; }));
    kgtest::WaitFor([&] { return !window || !connection; }, 500);
    EXPECT_TRUE(window);
    EXPECT_TRUE(connection);
  });
  win().BevBtnRelAct(1, false);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(dialogs.seen().size(), 1u);
  EXPECT_TRUE(kgtest::WaitFor([&] { return poster.ThreadState() == platform::Thread::ThreadStates::NotRunning; }));
  // Once the question is answered both go.
  EXPECT_TRUE(kgtest::WaitFor([&] { return !window && !connection; }));
  EXPECT_EQ(Count(a.lines(), "PASS"), 1);
}

}  // namespace

namespace {

// The limit of silence is 300 ticks: 240 ticks after the server's last byte the session
// still waits, past 300 it is over.
TEST_F(Faults, TheServerMaySayNothingForThreeHundredTicks) {
  ScriptedPop3Server s;
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 1")) return Reply::Silence();
    return std::nullopt;
  };
  serve(s, QStringLiteral("Mute"));
  win().BevBtnRelAct(0, true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Has(s.lines(), "TOP 1"); }, 10000));
  kgtest::WaitFor([] { return false; }, 100);
  auto silenceTo = [](std::int64_t ticks) {
    const std::int64_t silent = platform::Ticks() - App::instance().DerServeurTicks;
    platform::testing::AdvanceClock((ticks - silent) * 1000 / 60);
  };
  // 240 ticks: the session looks at least once within the next 250 ms, and the real time
  // that passes meanwhile, however slowly this machine runs, stays short of the limit.
  silenceTo(240);
  kgtest::WaitFor([] { return false; }, 250);  // the session looks at least once meanwhile
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(s.openConnections(), 1);
  silenceTo(305);
  EXPECT_TRUE(kgtest::WaitFor([] { return platform::testing::BeepCount() > 0; }, 10000));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(rows(), 0);
}

// Silence is the absence of bytes: a reply that comes a line every half second for 7 s
// is no time-out, and the messages after it are listed.
TEST_F(Faults, ASlowReplyThatKeepsComingIsNoTimeOut) {
  ScriptedPop3Server s;
  serve(s, QStringLiteral("Slow"), true, 3);
  QList<QByteArray> parts = {"+OK\r\n"};
  for (const QByteArray& line : s.messages[1].split('\n'))
    if (!line.isEmpty()) parts << line + "\n";
  while (parts.size() < 13) parts << "More text.\r\n";
  parts << ".\r\n";
  s.handler = [&parts](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2")) return Reply::Drip(parts, 50);
    return std::nullopt;
  };
  s.dripped = [] { platform::testing::AdvanceClock(500); };
  ASSERT_TRUE(fetch(0, true));
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(win().NbMessage, QList<int>({3}));
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cell(1, 5), "Slow 2");
  EXPECT_EQ(cell(2, 5), "Slow 3");
}

// A reply that never ends (here a fast endless stream of lines) ends the session as an
// error once past its bound; the run ends and the next automatic fetch runs.
TEST_F(Faults, AnEndlessReplyEndsTheSessionAndTheAutomaticFetchGoesOn) {
  ScriptedPop3Server s;
  QByteArray lines;
  while (lines.size() < (1 << 20)) lines += QByteArray(998, 'z') + "\r\n";
  s.handler = [&lines](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2")) return Reply::Endless("+OK\r\nSubject: endless\r\n\r\n", lines, 0);
    return std::nullopt;
  };
  serve(s, QStringLiteral("Endless"), true, 3);
  ASSERT_TRUE(fetch(0, true, 60000));
  EXPECT_GE(platform::testing::BeepCount(), 1);
  EXPECT_EQ(win().NbMessage, QList<int>({1}));
  EXPECT_EQ(rows(), 1);
  s.handler = {};
  win().TimerRelAuto_Action(win().TimerRelAuto());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(s.connections(), 2);
  EXPECT_EQ(rows(), 3);
}

// The first stop closes the connection at once whatever the server is sending: a reply
// dripping one byte a second, or pouring in without a pause.
struct StopCase {
  const char* name;
  QByteArray chunk;
  int intervalMs;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopDuringAReply : public Faults, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringAReply, ClosesTheConnectionAtOnce) {
  const StopCase& c = GetParam();
  ScriptedPop3Server a;
  a.handler = [&c](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2")) return Reply::Endless("+OK\r\nSubject: endless\r\n\r\n", c.chunk, c.intervalMs);
    return std::nullopt;
  };
  serve(a, QStringLiteral("Held"), true, 3);
  ScriptedPop3Server b;
  serve(b, QStringLiteral("Later"));
  win().BevBtnRelAct(1, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Has(a.lines(), "TOP 2"); }, 10000));
  ASSERT_TRUE(kgtest::WaitFor([&] { return a.streamedChunks() >= 2; }, 10000));  // the reply is under way
  platform::testing::AdvanceClock(200);          // past the press interval
  QElapsedTimer sinceStop;
  sinceStop.start();
  win().BevBtnRelAct(-1, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return a.openConnections() == 0; }, 15000));
  // Well short of the 5 s a closing would give the answer to a QUIT it had sent.
  EXPECT_LT(sinceStop.elapsed(), 4000);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(win().NbMessage[0], 1);
  EXPECT_EQ(b.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, StopDuringAReply,
                         ::testing::Values(StopCase{"drip", "y", 1000},
                                           StopCase{"flood", QByteArray(64 * 1024, 'y'), 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop while a reply is still coming: the QUIT waits behind that reply, so the server
// cannot have committed anything, and the closing drops the connection at once instead of
// giving the QUIT the second it gives one already sent.
TEST_F(Faults, AStopBeforeTheQuitWentOutDropsTheConnectionAtOnce) {
  ScriptedPop3Server s;
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2")) return Reply::Endless("+OK\r\nSubject: endless\r\n\r\n", "y", 1000);
    return std::nullopt;
  };
  serve(s, QStringLiteral("Held"), true, 3);
  win().BevBtnRelAct(0, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Has(s.lines(), "TOP 2"); }, 10000));
  ASSERT_TRUE(kgtest::WaitFor([&] { return s.streamedChunks() >= 1; }, 10000));  // the reply is under way
  platform::testing::AdvanceClock(200);          // past the press interval
  // From the start of the closing to the dropped connection, looked at from a timer, which
  // also runs inside the stop's own waits.
  QElapsedTimer clock;
  clock.start();
  qint64 closingAt = -1, closedAt = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (closingAt < 0 && win().DeconnectEnCours) closingAt = clock.elapsed();
    if (closingAt >= 0 && closedAt < 0 && s.openConnections() == 0) closedAt = clock.elapsed();
  });
  look.start(1);
  win().BevBtnRelAct(-1, false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return closedAt >= 0; }, 10000)) << "closing seen at " << closingAt;
  // Short of the second (60 ticks) given to a QUIT already sent, with what room that leaves
  // a slow machine.
  EXPECT_LT(closedAt - closingAt, 900);
  EXPECT_FALSE(Has(s.lines(), "QUIT"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(win().NbMessage[0], 1);
}

// A silence is the server's: the program's own work on a reply (here 6 s on the session's
// clock, past the 300-tick limit) never counts toward it: once a reply's handler is over
// (the fetch goes on to the next message; the purge reads the next spam again and deletes
// them all), or before the login's handler, which then waits in its pauses.
struct OwnWorkCase {
  const char* name;
  bool purge;
  bool atLogin;
};
void PrintTo(const OwnWorkCase& c, std::ostream* os) { *os << c.name; }

class OwnWorkOnAReply : public Faults, public ::testing::WithParamInterface<OwnWorkCase> {};

TEST_P(OwnWorkOnAReply, IsNoSilenceOfTheServer) {
  const OwnWorkCase& c = GetParam();
  ScriptedPop3Server s;
  serve(s, QStringLiteral("Busy"), true, 3);
  if (c.purge) {
    ASSERT_TRUE(fetch(0, true));
    ASSERT_EQ(rows(), 3);
    for (int r = 0; r < 3; ++r) win().ListBoxMessages()->setCellTextAt(r, 10, QStringLiteral("spam"));
    win().NbSpam = 3;
  }
  // On the socket of the session to come.
  platform::POP3SecureSocket* socket = WinSocket::instance().TCPSocketPop3();
  if (c.atLogin) {
    app().ValSlidPause = 30;  // the login's handler pauses twice half a second
    socket->LoginSuccessful = [deliver = socket->LoginSuccessful] {
      platform::testing::AdvanceClock(6000);
      deliver();
    };
  } else {
    socket->TopLinesRetrieved = [deliver = socket->TopLinesRetrieved](std::int64_t number,
                                                                      const platform::EmailMessage& message) {
      deliver(number, message);
      if (number == 2) platform::testing::AdvanceClock(6000);
    };
  }
  platform::testing::ResetBeepCount();
  if (c.purge)
    win().BevBtnPurgAct(true);
  else
    win().BevBtnRelAct(0, true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnReleverMessOn && !win().BtnSupprMessOn && Fncts::DrapMenu; },
                              60000));
  EXPECT_EQ(platform::testing::BeepCount(), 0) << "reported as a time-out";
  EXPECT_EQ(Count(s.lines(), "PASS"), c.purge ? 2 : 1) << "a login given up";
  EXPECT_EQ(Count(s.lines(), "TOP 3 "), c.purge ? 2 : 1);
  if (c.purge) {
    EXPECT_TRUE(win().TampAlerte.isEmpty());
    EXPECT_EQ(s.committedDeletions(), QList<int>({3, 2, 1}));
  } else {
    EXPECT_EQ(win().NbMessage, QList<int>({3}));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(2, 5), "Busy 3");
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, OwnWorkOnAReply,
                         ::testing::Values(OwnWorkCase{"fetch", false, false}, OwnWorkCase{"purge", true, false},
                                           OwnWorkCase{"fetch_login", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A message whose top lines pass what the client keeps is listed from what was kept,
// and the fetch goes on with the next one.
TEST_F(Faults, AMessageTooLargeToKeepIsListedAndTheFetchGoesOn) {
  ScriptedPop3Server s;
  s.messages << Message("<one@kg.test>", "One")
             << "From: <huge@kg.test>\r\nSubject: Huge\r\nX-Filler: " + QByteArray(6 << 20, 'z') +
                    "\r\n\r\nBody.\r\n"
             << Message("<three@kg.test>", "Three");
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Big"), .port = s.port(), .include = true});
  ASSERT_TRUE(fetch(0, true, 60000));
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  EXPECT_EQ(win().NbMessage, QList<int>({3}));
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cell(1, 4), "<huge@kg.test>");
  EXPECT_EQ(cell(1, 5), "Huge");
  EXPECT_EQ(cell(1, 10), "inco");
  EXPECT_EQ(cell(2, 5), "Three");
}

}  // namespace
