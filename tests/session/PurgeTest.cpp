// Purges: only the spam rows that are still the listed messages are deleted, highest
// number first, and only deletions the server committed are recorded.

#include "platform/core/Memory.h"
#include "platform/core/System.h"
#include "platform/mail/POP3SecureSocket.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinPrefs.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kgtest::ScriptedPop3Server;
using Reply = ScriptedPop3Server::Reply;

class Purge : public SessionTest {
protected:
  // Fetches the included accounts, then classes the given rows "spam" as the
  // classification would.
  void fetchAndMark(const QList<int>& spamRows, bool automatic = true) {
    ASSERT_TRUE(fetch(0, automatic));
    WinMain& w = win();
    for (int r : spamRows) w.ListBoxMessages()->setCellTextAt(r, 10, QStringLiteral("spam"));
    w.NbSpam = int(spamRows.size());
  }
  bool purge(bool automatic = true, int timeoutMs = 30000) {
    win().BevBtnPurgAct(automatic);
    return kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, timeoutMs);
  }
  static QList<QByteArray> Commands(const ScriptedPop3Server& s, const QByteArray& verb) {
    QList<QByteArray> out;
    for (const QByteArray& l : s.lines())
      if (l.startsWith(verb)) out << l;
    return out;
  }
  void setLists(const QStringList& block, const QStringList& pass) {
    WinMain& w = win();
    w.ListBoxMotsBloquer()->RemoveAllRows();
    w.ListBoxMotsPasser()->RemoveAllRows();
    for (const QString& word : block) w.ListBoxMotsBloquer()->AddRow(word);
    for (const QString& word : pass) w.ListBoxMotsPasser()->AddRow(word);
    w.NbBloquer = int(block.size());
    w.NbPasser = int(pass.size());
  }
  void serve(ScriptedPop3Server& s, int n) {
    for (int i = 1; i <= n; ++i)
      s.messages << Message("<s" + QByteArray::number(i) + "@kg.test>", "Subject " + QByteArray::number(i));
    ASSERT_TRUE(s.listen());
    addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  }
};

TEST_F(Purge, DeletesTheSpamRowsHighestFirstAndRecordsThem) {
  ScriptedPop3Server s;
  serve(s, 4);
  fetchAndMark({1, 3});
  EXPECT_EQ(win().NbTsMessMem, 4);
  const QString stars(89, QLatin1Char('*'));
  const QString expected = Localisation::Txt_Date() + win().Date_ft(win().EmailDate[1], true, true) + "\n" +
                           Localisation::StText_Exped() + "<s2@kg.test>\n" + Localisation::StText_Destinat() +
                           win().EmailDestA[1] + "\n" + Localisation::StText_Objet() + "Subject 2\n" +
                           Localisation::Txt_Taille() + win().EmailTaille[1] + Localisation::Txt_octets() + "\n" +
                           Localisation::Txt_PiecesJointes() + Localisation::Txt_Aucune() + "\n" +
                           win().EmailPText[1] + "\n" + stars + "\n";
  ASSERT_TRUE(purge());
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 4", "DELE 2"}));
  // One listing of unique ids in each session, the fetch's and the purge's.
  EXPECT_EQ(Commands(s, "UIDL").size(), 2);
  EXPECT_EQ(s.committedDeletions(), QList<int>({4, 2}));
  const QString history = app().HistMessSupp;
  EXPECT_EQ(history.count(stars), 2);
  EXPECT_LT(history.indexOf("Subject 2"), history.indexOf("Subject 4"));
  EXPECT_TRUE(history.startsWith(expected)) << history.toStdString();
  EXPECT_FALSE(win().SupprOn);
  EXPECT_EQ(win().NbTsMessMem, 2);
}

TEST_F(Purge, ARefusedDeleLeavesNoRecordForIt) {
  ScriptedPop3Server s;
  serve(s, 4);
  fetchAndMark({1, 3});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "DELE 2") return Reply::Send("-ERR locked\r\n");
    return std::nullopt;
  };
  ASSERT_TRUE(purge());
  EXPECT_EQ(s.committedDeletions(), QList<int>({4}));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 1);
  EXPECT_TRUE(app().HistMessSupp.contains("Subject 4"));
  EXPECT_EQ(win().NbTsMessMem, 3);
}

TEST_F(Purge, AQuitWithoutOkRecordsNothing) {
  ScriptedPop3Server s;
  serve(s, 2);
  fetchAndMark({0});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "QUIT") return Reply::SendAndClose("-ERR cannot commit\r\n");
    return std::nullopt;
  };
  ASSERT_TRUE(purge());
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 1"}));
  EXPECT_TRUE(app().HistMessSupp.isEmpty()) << app().HistMessSupp.toStdString();
  EXPECT_EQ(win().NbTsMessMem, 2);
}

// Once the list is emptied, by the end of a purge or by a new fetch, nothing of the
// messages it listed stays: their arrays, the texts kept from their showing in both forms,
// the text on screen; what a large one took goes back to the system, once.
struct LetGoCase {
  const char* name;
  bool purge;
};
void PrintTo(const LetGoCase& c, std::ostream* os) { *os << c.name; }

class LetGo : public Purge, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(LetGo, NothingOfTheListedMessagesStays) {
  ScriptedPop3Server s;
  const QByteArray line = QByteArray(100'000, 'w') + "\r\n";
  s.messages << Message("<large@kg.test>", "Large", line.repeated(20)) << Message("<small@kg.test>", "Small");
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  fetchAndMark({0});
  WinMain& w = win();
  ASSERT_EQ(rows(), 2);
  for (int row : {1, 0})
    for (bool source : {false, true}) w.ClicMessage(row, source, false);
  w.ClicMessage(0, false, false);
  const std::weak_ptr<platform::EmailMessage> message = w.EmailNo.value(0);
  const QString body = w.EmailPText.value(0);
  const QString shown = w.TxtAreaSource()->Text();
  ASSERT_GT(shown.size(), 2'000'000);
  // The small one on screen: the large one is only kept.
  w.ClicMessage(1, false, false);
  ASSERT_FALSE(body.isDetached());
  ASSERT_FALSE(shown.isDetached());

  QCoreApplication::processEvents();  // what the showings asked is done
  const int returns = platform::MemoryReturns();
  if (GetParam().purge) {
    ASSERT_TRUE(purge());
    ASSERT_EQ(s.committedDeletions(), QList<int>({1}));
  } else {
    s.messages.clear();
    ASSERT_TRUE(fetch(-3));
  }
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(w.TxtAreaSource()->Text().isEmpty());
  EXPECT_TRUE(w.EmailNo.isEmpty() && w.EmailPText.isEmpty() && w.EmailTHtml.isEmpty() && w.EmailDate.isEmpty());
  EXPECT_TRUE(message.expired());
  EXPECT_TRUE(body.isDetached()) << "the body of a message no longer listed is kept";
  EXPECT_TRUE(shown.isDetached()) << "the text shown of a message no longer listed is kept";
  ASSERT_TRUE(kgtest::WaitFor([&] { return platform::MemoryReturns() > returns; }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(platform::MemoryReturns(), returns + 1);
}

INSTANTIATE_TEST_SUITE_P(Purge, LetGo,
                         ::testing::Values(LetGoCase{"ByThePurge", true}, LetGoCase{"ByANewFetch", false}),
                         [](const auto& info) { return std::string(info.param.name); });

QByteArray WithoutMessageId(QByteArray m) {
  const qsizetype at = m.indexOf("Message-ID:");
  return at < 0 ? m : m.remove(at, m.indexOf("\r\n", at) + 2 - at);
}

// Only a QUIT the server answers +OK commits: a server that takes the DELEs and then
// never answers QUIT leaves nothing recorded, whether the session ends by the time-out
// or by a second stop.
struct UnansweredQuitCase {
  const char* name;
  bool secondStop;
};
void PrintTo(const UnansweredQuitCase& c, std::ostream* os) { *os << c.name; }

class UnansweredQuit : public Purge, public ::testing::WithParamInterface<UnansweredQuitCase> {};

TEST_P(UnansweredQuit, RecordsNothing) {
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({0, 2});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "QUIT") return Reply::Silence();  // the connection stays open
    return std::nullopt;
  };
  win().BevBtnPurgAct(true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Commands(s, "QUIT").size() == 2; }, 20000));  // the fetch's, the purge's
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 3", "DELE 1"}));
  if (GetParam().secondStop) {
    for (int i = 0; i < 2; ++i) {
      platform::testing::AdvanceClock(1200);  // past the interval between two presses
      win().BevBtnPurgAct(true);
    }
    EXPECT_TRUE(win().ArretUrg2 || !win().BtnSupprMessOn);
  }
  // The clock runs only as far as the session's own time-out.
  QElapsedTimer t;
  t.start();
  while (win().BtnSupprMessOn || !Fncts::DrapMenu) {
    ASSERT_LT(t.elapsed(), 30000);
    kgtest::WaitFor([] { return false; }, 250);
    platform::testing::AdvanceClock(6000);
  }
  EXPECT_TRUE(s.committedDeletions().isEmpty());
  EXPECT_TRUE(app().HistMessSupp.isEmpty()) << app().HistMessSupp.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, UnansweredQuit,
                         ::testing::Values(UnansweredQuitCase{"time_out", false},
                                           UnansweredQuitCase{"second_stop", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server rewriting a large mailbox may take long to answer the QUIT that commits the
// deletions: its +OK is awaited up to 60 s and the deletions are recorded. A QUIT never
// answered records nothing and is reported: the deletions may or may not have been made.
struct LateQuitCase {
  const char* name;
  int answerAfterMs;  // -1: never
};
void PrintTo(const LateQuitCase& c, std::ostream* os) { *os << c.name; }

class LateQuit : public Purge, public ::testing::WithParamInterface<LateQuitCase> {};

TEST_P(LateQuit, OnlyItsOkRecordsTheDeletionsAndNoAnswerIsReported) {
  const LateQuitCase& c = GetParam();
  const bool never = c.answerAfterMs < 0;
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({0, 2}, false);
  s.handler = [never](const QByteArray& line) -> std::optional<Reply> {
    if (line != "QUIT") return std::nullopt;
    return never ? Reply::Silence() : Reply::Drip({"", "+OK bye\r\n"}, 600);
  };
  // The server's time passes between the QUIT and its answer, and the session looks at
  // the clock a few times before the answer comes.
  bool waited = false;
  s.dripped = [&] {
    if (!std::exchange(waited, true)) platform::testing::AdvanceClock(c.answerAfterMs);
  };
  kgtest::ScriptedDialogs dialogs;
  if (never)
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.explanation, Localisation::Txt_Code_erreur() + "206 : " + Localisation::Txt_QuitSansReponse());
    });
  win().BevBtnPurgAct(false);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Commands(s, "QUIT").size() == 2; }, 20000));  // the fetch's, the purge's
  QElapsedTimer t;
  t.start();
  while (win().BtnSupprMessOn || !Fncts::DrapMenu) {
    ASSERT_LT(t.elapsed(), 30000);
    kgtest::WaitFor([] { return false; }, 250);
    if (never) platform::testing::AdvanceClock(6000);
  }
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 3", "DELE 1"}));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), never ? 0 : 2);
  EXPECT_EQ(win().NbTsMessMem, never ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, LateQuit,
                         ::testing::Values(LateQuitCase{"after_6_s", 6000}, LateQuitCase{"after_20_s", 20000},
                                           LateQuitCase{"never", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop given while the QUIT is on its way ends the wait for its answer, but not before
// a server that answers at once has had the time to: its deletions are recorded.
TEST_F(Purge, AStopAfterQuitStillRecordsWhatTheServerConfirmsAtOnce) {
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({0, 2});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "QUIT") return Reply::Drip({"+OK bye\r\n"}, 300);
    return std::nullopt;
  };
  win().BevBtnPurgAct(true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Commands(s, "QUIT").size() == 2; }, 20000));
  platform::testing::AdvanceClock(200);  // past the interval between two presses
  win().BevBtnPurgAct(true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 30000));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 2);
}

// A first stop given 1.5 s after the QUIT that commits deletions leaves its answer
// awaited 5 s more: +OK records the deletions; no answer is reported as an unanswered QUIT
// is (in an automatic run on the status line, where it stays until the next run), never
// passed over. A second stop ends the wait at once, with the same report.
struct StopAfterQuitCase {
  const char* name;
  int answerAfterMs;  // after the QUIT, on the session's clock; -1: never
  bool secondStop;
  bool automatic;
};
void PrintTo(const StopAfterQuitCase& c, std::ostream* os) { *os << c.name; }

class StopAfterQuit : public Purge, public ::testing::WithParamInterface<StopAfterQuitCase> {};

TEST_P(StopAfterQuit, OnlyItsOkRecordsTheDeletionsAndNoAnswerIsReported) {
  const StopAfterQuitCase& c = GetParam();
  const bool answered = c.answerAfterMs >= 0;
  constexpr int kStopAfterMs = 1500;
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({0, 2}, c.automatic);
  s.handler = [answered](const QByteArray& line) -> std::optional<Reply> {
    if (line != "QUIT") return std::nullopt;
    return answered ? Reply::Drip({"", "+OK bye\r\n"}, 600) : Reply::Silence();
  };
  bool waited = false;
  s.dripped = [&] {
    if (!std::exchange(waited, true)) platform::testing::AdvanceClock(c.answerAfterMs - kStopAfterMs);
  };
  const QString reported = Localisation::Txt_Erreur() + "206" + Localisation::Txt_sur() + "Box";
  kgtest::ScriptedDialogs dialogs;
  if (!answered && !c.automatic)
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.explanation, Localisation::Txt_Code_erreur() + "206 : " + Localisation::Txt_QuitSansReponseArret());
    });
  // Each text the status line shows, in turn.
  QStringList shown;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    const QString text = win().Infos()->Text();
    if (shown.isEmpty() || shown.last() != text) shown << text;
  });
  look.start(5);
  auto reportedYet = [&] { return shown.contains(reported) || !dialogs.seen().empty(); };

  win().BevBtnPurgAct(c.automatic);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Commands(s, "QUIT").size() == 2; }, 20000));  // the fetch's, the purge's
  platform::testing::AdvanceClock(kStopAfterMs);
  const std::int64_t stopTicks = platform::Ticks();
  win().BevBtnPurgAct(c.automatic);  // Stop (it returns once its sound has played)
  if (c.secondStop) {
    platform::testing::AdvanceClock(1200);  // past the interval between two presses
    win().BevBtnPurgAct(c.automatic);
    // At once: the session's clock stays 3.8 s short of the first stop's limit, which is
    // as much room as a slow machine can be given here.
    EXPECT_TRUE(kgtest::WaitFor(reportedYet, 3000));
  } else if (!answered) {
    platform::testing::AdvanceClock(4000 - (platform::Ticks() - stopTicks) * 1000 / 60);
    kgtest::WaitFor([] { return false; }, 300);  // the session looks meanwhile
    EXPECT_EQ(s.openConnections(), 1) << "the answer is still awaited 4 s after the stop";
    EXPECT_FALSE(reportedYet());
    platform::testing::AdvanceClock(1500);
  }
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 20000));
  look.stop();
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 3", "DELE 1"}));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), answered ? 2 : 0);
  EXPECT_EQ(win().NbTsMessMem, answered ? 1 : 3);
  if (answered || !c.automatic) {
    EXPECT_FALSE(answered && reportedYet());
    return;
  }
  // Nothing replaces the report on the status line, and the next run ends it.
  const qsizetype at = shown.indexOf(reported);
  ASSERT_GE(at, 0) << shown.join(" | ").toStdString();
  EXPECT_EQ(shown.mid(at), QStringList{reported}) << shown.join(" | ").toStdString();
  EXPECT_EQ(win().Infos()->Text(), reported);
  s.handler = {};
  ASSERT_TRUE(fetch(0, true));
  EXPECT_NE(win().Infos()->Text(), reported);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopAfterQuit,
    ::testing::Values(StopAfterQuitCase{"ok_3_s_after_quit", 3000, false, true},
                      StopAfterQuitCase{"no_answer_asked_run", -1, false, false},
                      StopAfterQuitCase{"no_answer_automatic_run", -1, false, true},
                      StopAfterQuitCase{"second_stop", -1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A QUIT that commits nothing (a fetch's, or a purge's whose only DELE was refused) is no
// deletion in doubt: the server may be silent 300 ticks after it, no more, and nothing
// is reported.
struct NothingToCommitCase {
  const char* name;
  bool purge;
};
void PrintTo(const NothingToCommitCase& c, std::ostream* os) { *os << c.name; }

class QuitWithNothingToCommit : public Purge, public ::testing::WithParamInterface<NothingToCommitCase> {};

TEST_P(QuitWithNothingToCommit, EndsAfterThreeHundredTicksOfSilenceWithoutAReport) {
  const bool purge = GetParam().purge;
  ScriptedPop3Server s;
  serve(s, 3);
  if (purge) fetchAndMark({1});
  s.handler = [](const QByteArray& line) -> std::optional<Reply> {
    if (line == "DELE 2") return Reply::Send("-ERR locked\r\n");
    if (line == "QUIT") return Reply::Silence();
    return std::nullopt;
  };
  platform::testing::ResetBeepCount();
  if (purge)
    win().BevBtnPurgAct(true);
  else
    win().BevBtnRelAct(0, true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return Commands(s, "QUIT").size() == (purge ? 2 : 1); }, 20000));
  kgtest::WaitFor([] { return false; }, 100);
  auto silenceTo = [](std::int64_t ticks) {
    const std::int64_t silent = platform::Ticks() - App::instance().DerServeurTicks;
    platform::testing::AdvanceClock((ticks - silent) * 1000 / 60);
  };
  // 240 ticks: the session looks at least once within the next 250 ms, and the real time
  // that passes meanwhile, however slowly this machine runs, stays short of the limit.
  silenceTo(240);
  kgtest::WaitFor([] { return false; }, 250);  // the session looks at least once meanwhile
  EXPECT_EQ(s.openConnections(), 1);
  silenceTo(305);
  EXPECT_TRUE(kgtest::WaitFor([&] { return s.openConnections() == 0; }, 10000));
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnSupprMessOn && !win().BtnReleverMessOn && Fncts::DrapMenu; },
                              20000));
  EXPECT_EQ(platform::testing::BeepCount(), purge ? 1 : 0);  // the refused DELE's only
  EXPECT_NE(win().Infos()->Text(), Localisation::Txt_Erreur() + "206" + Localisation::Txt_sur() + "Box");
  EXPECT_TRUE(s.committedDeletions().isEmpty());
  EXPECT_TRUE(app().HistMessSupp.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sessions, QuitWithNothingToCommit,
                         ::testing::Values(NothingToCommitCase{"fetch", false},
                                           NothingToCommitCase{"purge_whose_dele_was_refused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The records reach the history file as soon as the server has answered +OK to QUIT,
// not after the closing's waits (over 4 s with the longest pause setting).
TEST_F(Purge, TheHistoryFileHoldsTheRecordsAsSoonAsQuitIsConfirmed) {
  const platform::FolderItem before = Fncts::DossierPref;
  const QString folder = kgtest::TempHome() + "/prefs-" + QString::number(QDateTime::currentMSecsSinceEpoch());
  QDir().mkpath(folder);
  Fncts::DossierPref = platform::FolderItem(folder);
  const QString file = folder + "/Historic Removed Mess.txt";
  ScriptedPop3Server s;
  serve(s, 3);
  fetchAndMark({1});
  QElapsedTimer sinceQuit;
  s.handler = [&](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("DELE")) app().ValSlidPause = 138;  // the longest closing
    if (line == "QUIT") sinceQuit.start();
    return std::nullopt;
  };
  // Looked at from a timer, which also runs inside the session's own waits.
  qint64 recordedAfter = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QFile f(file);
    if (recordedAfter < 0 && sinceQuit.isValid() && f.open(QIODevice::ReadOnly) && f.readAll().contains("Subject 2"))
      recordedAfter = sinceQuit.elapsed();
  });
  look.start(5);
  win().BevBtnPurgAct(true);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 30000));
  EXPECT_GE(recordedAfter, 0);
  EXPECT_LT(recordedAfter, 1000);
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 1);
  Fncts::DossierPref = before;
}

struct ChangeCase {
  const char* name;
  QList<int> spamRows;
  // Before the fetch: what the server and its three messages are like.
  std::function<void(ScriptedPop3Server&)> setUp;
  // Between the fetch and the purge: what happened on the server.
  std::function<void(ScriptedPop3Server&)> change;
  // The body lines the fetch asks for (the purge asks at least as many).
  const char* fetchLines = "200";
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class PurgeIdentity : public Purge, public ::testing::WithParamInterface<ChangeCase> {};

// Each case differs from the listed message in one way only, so each comparison has a
// case that only it catches. One doubt cancels every deletion of the account.
TEST_P(PurgeIdentity, AMessageThatChangedOnTheServerCancelsTheAccountsDeletions) {
  const ChangeCase& c = GetParam();
  ScriptedPop3Server s;
  for (int i = 1; i <= 3; ++i) s.messages << Message("<s" + QByteArray::number(i) + "@kg.test>", "Subject " + QByteArray::number(i));
  if (c.setUp) c.setUp(s);
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  win().EditFieldNbLignCharg()->setText(QString::fromLatin1(c.fetchLines));
  fetchAndMark(c.spamRows, false);
  c.change(s);
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Pas_bon_email_a_eff());
    EXPECT_EQ(r.explanation, Localisation::Txt_CpteActuel() + "Box");
  });
  ASSERT_TRUE(purge(false));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(Commands(s, "DELE").isEmpty());
  EXPECT_TRUE(s.committedDeletions().isEmpty());
  EXPECT_TRUE(app().HistMessSupp.isEmpty());
  EXPECT_EQ(win().NbTsMessMem, 3);
}

void NoUidl(ScriptedPop3Server& s) { s.offersUidl = false; }
void NoIds(ScriptedPop3Server& s) {
  NoUidl(s);
  for (QByteArray& m : s.messages) m = WithoutMessageId(m);
}
// Lines first to last of a body, each ended.
QByteArray BodyLines(int first, int last) {
  QByteArray body;
  for (int i = first; i <= last; ++i) body += "Line " + QByteArray::number(i) + "\r\n";
  return body;
}
void SecondBody(ScriptedPop3Server& s, const QByteArray& body) {
  QByteArray& m = s.messages[1];
  m = m.left(m.indexOf("\r\n\r\n") + 4) + body;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PurgeIdentity,
    ::testing::Values(
        ChangeCase{"first_message_deleted_elsewhere", {1}, {}, [](ScriptedPop3Server& s) { s.messages.removeFirst(); }},
        ChangeCase{"other_message_id", {1}, NoUidl,
                   [](ScriptedPop3Server& s) { s.messages[1].replace("Message-ID: <", "Message-ID: <other."); }},
        ChangeCase{"message_id_gone", {1}, NoUidl,
                   [](ScriptedPop3Server& s) { s.messages[1] = WithoutMessageId(s.messages[1]); }},
        ChangeCase{"other_sender", {1}, NoUidl,
                   [](ScriptedPop3Server& s) { s.messages[1].replace("From: <s2@", "From: <x2@"); }},
        ChangeCase{"other_subject", {1}, NoUidl,
                   [](ScriptedPop3Server& s) { s.messages[1].replace("Subject: Subject 2", "Subject: Subject 9"); }},
        ChangeCase{"other_unique_id", {1}, [](ScriptedPop3Server& s) { s.uids = {"u1", "u2", "u3"}; },
                   [](ScriptedPop3Server& s) { s.uids[1] = "u2-new"; }},
        ChangeCase{"unique_ids_no_longer_offered", {1}, {}, NoUidl},
        ChangeCase{"other_date_when_nothing_else_tells", {1}, NoIds,
                   [](ScriptedPop3Server& s) { s.messages[1].replace("Mon, 7 Apr 2025 10:00:00", "Mon, 7 Apr 2025 11:00:00"); }},
        // Same sender, subject and date to the second: only the body lines tell.
        ChangeCase{"other_body_lines_when_nothing_else_tells", {1}, NoIds,
                   [](ScriptedPop3Server& s) { s.messages[1].replace("\r\n\r\nHello.", "\r\n\r\nHello!"); }},
        // A read that got fewer lines than it asked held the whole body: a body that now
        // goes on, or now stops sooner, is another message, whichever read held more.
        ChangeCase{"whole_body_now_goes_on", {1}, NoIds,
                   [](ScriptedPop3Server& s) { SecondBody(s, "Hello.\r\nYour order has shipped.\r\n"); }},
        ChangeCase{"empty_body_now_has_lines", {1},
                   [](ScriptedPop3Server& s) {
                     NoIds(s);
                     SecondBody(s, "");
                   },
                   [](ScriptedPop3Server& s) { SecondBody(s, "Hello.\r\n"); }},
        // The fetch read 20 lines of 30, the purge reads the whole body of 10.
        ChangeCase{"body_read_in_part_now_stops_sooner", {1},
                   [](ScriptedPop3Server& s) {
                     NoIds(s);
                     SecondBody(s, BodyLines(1, 30));
                   },
                   [](ScriptedPop3Server& s) { SecondBody(s, BodyLines(1, 10)); }, "20"},
        // The first row is fine: it is not deleted either.
        ChangeCase{"second_of_two_spam_rows_changed", {0, 2}, NoUidl,
                   [](ScriptedPop3Server& s) { s.messages[2].replace("Message-ID: <", "Message-ID: <other."); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without ids, the purge's read holds at least one line more than a fetch's read that
// held the whole message. At every line count and whatever follows the spam's header
// fields, the spam still in place is deleted; a look-alike that took its number (same
// sender, subject and date) is kept whenever the fetch read the whole spam. When the
// fetch's read was cut, both reads hold the same lines of the two messages: nothing
// tells them apart. A header-only message comes without the empty line, as dovecot
// sends it, and is whole at every count; so is a message without an empty line, all
// header to the server, which sends it whole however many lines were asked.
struct SpamBody {
  const char* name;
  QByteArray afterFields;  // what follows the spam's header fields
  int wholeFrom;  // the fetch reads the whole spam when it asks at least so many lines
  std::optional<QByteArray> lookAlike;  // what follows the look-alike's; none: the spam's and one more line
  bool serverIgnoresCount = false;  // TOP sends the whole message, whatever count it asks
};
void PrintTo(const SpamBody& b, std::ostream* os) { *os << b.name; }

const QByteArray kOneMoreLine = "Your order 1234 has shipped.\r\n";
SpamBody Lines(int n) { return {nullptr, "\r\n" + BodyLines(1, n), n + 1, {}}; }
// Lines that begin with the end mark come stuffed: each counts once.
SpamBody DotLines(int n) {
  QByteArray body;
  for (int i = 1; i <= n; ++i) {
    const QByteArray line = QByteArray::number(i);
    body += (i % 3 == 0 ? QByteArray(".") : i % 3 == 1 ? ".. line " + line : ".line " + line) + "\r\n";
  }
  return {nullptr, "\r\n" + body, n + 1, {}};
}
QByteArray LongLines(int n, qsizetype size) {
  QByteArray body;
  for (int i = 1; i <= n; ++i) body += QByteArray::number(i) + QByteArray(size, 'x') + "\r\n";
  return body;
}
SpamBody Named(const char* name, SpamBody b) {
  b.name = name;
  return b;
}

class PurgeReadsOneLineMore : public Purge, public ::testing::WithParamInterface<std::tuple<int, SpamBody, bool>> {};

std::string LineCountCaseName(const ::testing::TestParamInfo<std::tuple<int, SpamBody, bool>>& info) {
  return std::to_string(std::get<0>(info.param)) + "_lines_asked_" + std::get<1>(info.param).name +
         (std::get<2>(info.param) ? "_look_alike" : "_in_place");
}

TEST_P(PurgeReadsOneLineMore, TheSpamInPlaceGoesAndALookAlikeGoingOnPastItsWholeBodyStays) {
  const auto& [lines, spam, lookAlike] = GetParam();
  ScriptedPop3Server s;
  serve(s, 3);
  NoIds(s);
  s.topIgnoresCount = spam.serverIgnoresCount;
  const QByteArray fields = s.messages[1].left(s.messages[1].indexOf("\r\n\r\n") + 2);
  s.messages[1] = fields + spam.afterFields;
  win().EditFieldNbLignCharg()->setText(QString::number(lines));
  // Long lines take a while to read on a busy machine: the bounds only tell "ends" from
  // "never ends".
  ASSERT_TRUE(fetch(0, true, 180000));
  ASSERT_EQ(rows(), 3);
  win().ListBoxMessages()->setCellTextAt(1, 10, QStringLiteral("spam"));
  win().NbSpam = 1;
  if (lookAlike) s.messages[1] = fields + spam.lookAlike.value_or(spam.afterFields + kOneMoreLine);
  ASSERT_TRUE(purge(true, 180000));
  const QList<QByteArray> reads = Commands(s, "TOP 2 ");
  ASSERT_EQ(reads.size(), 2);
  EXPECT_EQ(reads[0], "TOP 2 " + QByteArray::number(lines));
  EXPECT_GE(reads[1].mid(6).toInt(), lines);
  if (lookAlike && lines >= spam.wholeFrom) {
    EXPECT_TRUE(Commands(s, "DELE").isEmpty());
    EXPECT_TRUE(s.committedDeletions().isEmpty());
    EXPECT_TRUE(app().HistMessSupp.isEmpty());
    EXPECT_EQ(win().TampAlerte.value(0), Localisation::Txt_Pas_bon_email_a_eff());
  } else {
    EXPECT_TRUE(win().TampAlerte.isEmpty());
    EXPECT_EQ(s.committedDeletions(), QList<int>({2}));
    EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LineCounts, PurgeReadsOneLineMore,
    ::testing::Combine(
        ::testing::Values(20, 200, 1000),
        ::testing::Values(Named("empty", Lines(0)), Named("1_line", Lines(1)), Named("19_lines", Lines(19)),
                          Named("20_lines", Lines(20)), Named("21_lines", Lines(21)), Named("30_lines", Lines(30)),
                          Named("199_lines", Lines(199)), Named("200_lines", Lines(200)),
                          Named("250_lines", Lines(250)), Named("30_dot_stuffed_lines", DotLines(30)),
                          // Lines of 150 kB: more than a read of 20 or 200 lines keeps; read
                          // whole with 1000, and the purge's read must keep as much and more.
                          SpamBody{"30_lines_of_150_kB", "\r\n" + LongLines(30, 150'000), 1000, {}},
                          // An empty body; the look-alike is a header only.
                          SpamBody{"empty_look_alike_header_only", "\r\n", 0, QByteArray()},
                          // A header only, without the empty line; the look-alike has one, and a body line.
                          SpamBody{"header_only", "", 0, "\r\n" + kOneMoreLine},
                          SpamBody{"header_only_look_alike_without_empty_line", "", 0, {}},
                          // Lines that are no field straight after the header, no empty line.
                          SpamBody{"3_lines_without_empty_line", BodyLines(1, 3), 4, {}},
                          SpamBody{"30_lines_without_empty_line", BodyLines(1, 30), 0, {}},
                          SpamBody{"3_lines_without_empty_line_look_alike_with_it", BodyLines(1, 3), 0,
                                   "\r\n" + BodyLines(1, 3) + kOneMoreLine}),
        ::testing::Bool()),
    LineCountCaseName);

// A header with a line that is no field (a subject wrapped without a leading blank, a
// field name with 8-bit bytes) and more fields after it: the server counts the body
// lines after the empty line, and so does the purge. A body a few lines shorter than the
// count is read whole, and a look-alike that goes on past it is kept.
std::vector<std::tuple<int, SpamBody, bool>> NonFieldHeaderLines() {
  QByteArray manyFields;
  for (int i = 1; i <= 25; ++i) manyFields += "X-Field-" + QByteArray::number(i) + ": value\r\n";
  std::vector<std::tuple<int, SpamBody, bool>> out;
  for (const int lines : {20, 200, 1000}) {
    const QByteArray body = "\r\n" + BodyLines(1, lines - 4);
    for (const SpamBody& b :
         {SpamBody{"line_that_is_no_field_then_2_fields",
                   "you today only\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n" + body, lines - 3, {}},
          SpamBody{"8_bit_field_name_then_25_fields", "X-Caf\xe9: oui\r\n" + manyFields + body, lines - 3, {}}})
      for (const bool lookAlike : {false, true}) out.emplace_back(lines, b, lookAlike);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(NonFieldHeaderLines, PurgeReadsOneLineMore, ::testing::ValuesIn(NonFieldHeaderLines()),
                         LineCountCaseName);

// More body lines than were asked came in a reply that ended: the server did not stop at
// the count, so the read holds the whole message and a look-alike going on past it is
// kept. A blank line where the empty line would be (no empty line: all of it is header to
// the server), a header only with a line that is no field and more fields than the count,
// and a server that ignores the count.
std::vector<std::tuple<int, SpamBody, bool>> MoreLinesThanAsked() {
  std::vector<std::tuple<int, SpamBody, bool>> out;
  for (const int lines : {20, 200, 1000}) {
    const int more = lines + std::max(5, lines / 5);
    QByteArray fields;
    for (int i = 1; i <= lines + 5; ++i) fields += "X-Field-" + QByteArray::number(i) + ": value\r\n";
    for (const SpamBody& b : {SpamBody{"blank_line_for_the_empty_line", " \r\n" + BodyLines(1, more), 0, {}},
                              SpamBody{"header_only_line_that_is_no_field_then_more_fields", "you today only\r\n" + fields,
                                       0, {}},
                              SpamBody{"server_ignoring_the_count", "\r\n" + BodyLines(1, more), 0, {}, true}})
      for (const bool lookAlike : {false, true}) out.emplace_back(lines, b, lookAlike);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(MoreLinesThanAsked, PurgeReadsOneLineMore, ::testing::ValuesIn(MoreLinesThanAsked()),
                         LineCountCaseName);

// The purge reads again only what its proof needs: 20 lines where the unique id or the
// Message-ID proves the message; where only the body can, as many as the fetch asked, and
// one more than it held when the body went on past them. Each spam row is read with its
// own proof, the last row's included.
TEST_F(Purge, TheReadAgainAsksWhatItsProofNeeds) {
  struct Case {
    const char* name;
    bool uidl;
    bool messageId;
    QList<QByteArray> reads;
  };
  qsizetype bytesWithIds = 0;
  for (const Case& c : {Case{"unique ids", true, true, {"TOP 1 20", "TOP 2 20", "TOP 3 20"}},
                        Case{"Message-ID only", false, true, {"TOP 1 20", "TOP 2 20", "TOP 3 20"}},
                        Case{"unique ids only", true, false, {"TOP 1 20", "TOP 2 20", "TOP 3 20"}},
                        Case{"neither", false, false, {"TOP 1 200", "TOP 2 201", "TOP 3 201"}}}) {
    SCOPED_TRACE(c.name);
    clearAccounts();
    ScriptedPop3Server s;
    s.offersUidl = c.uidl;
    // Bodies of 30, 300 and 250 lines: the fetch of 200 lines holds the first whole.
    for (const int n : {30, 300, 250}) {
      const QByteArray m = Message("<s" + QByteArray::number(n) + "@kg.test>", "Subject " + QByteArray::number(n),
                                   BodyLines(1, n));
      s.messages << (c.messageId ? m : WithoutMessageId(m));
    }
    ASSERT_TRUE(s.listen());
    addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
    win().EditFieldNbLignCharg()->setText(QStringLiteral("200"));
    fetchAndMark({0, 1, 2});
    const qsizetype fetchLines = s.lines().size();
    ASSERT_TRUE(purge());
    EXPECT_EQ(s.committedDeletions(), QList<int>({3, 2, 1}));
    QList<QByteArray> reads;
    qsizetype bytes = 0;
    for (qsizetype i = fetchLines; i < s.lines().size(); ++i) {
      if (!s.lines()[i].startsWith("TOP ")) continue;
      reads << s.lines()[i];
      bytes += s.replySizes().value(i);
    }
    EXPECT_EQ(reads, c.reads);
    QString key = QString::fromLatin1(c.name);
    RecordProperty("bytes_per_spam_" + key.replace(u' ', u'_').replace(u'-', u'_').toLower().toStdString(),
                   std::to_string(bytes / 3));
    if (c.uidl || c.messageId) {
      bytesWithIds = std::max(bytesWithIds, bytes);
    } else {
      EXPECT_GT(bytes, 3 * bytesWithIds);
    }
  }
}

// Against a server that sends far more lines than asked, the purge's read keeps no more
// than the fetch's read of the same message did, though it asks more lines than that
// read held.
class OverSending : public Purge, public ::testing::WithParamInterface<int> {};

TEST_P(OverSending, ThePurgesReadKeepsNoMoreThanTheFetchs) {
  const int lines = GetParam();
  ScriptedPop3Server s;
  serve(s, 3);
  NoIds(s);
  // 30 MB of short lines for message 2, whatever the count.
  const QByteArray& m = s.messages[1];
  const QByteArray reply = "+OK\r\n" + m.left(m.indexOf("\r\n\r\n") + 4) + QByteArray(98, 'x').append("\r\n").repeated(300'000) + ".\r\n";
  s.handler = [&](const QByteArray& line) -> std::optional<Reply> {
    if (line.startsWith("TOP 2 ")) return Reply::Send(reply);
    return std::nullopt;
  };
  // What each read of message 2 kept, seen on the socket the session uses.
  QList<qsizetype> kept;
  const auto watch = [&kept] {
    platform::POP3SecureSocket* socket = WinSocket::instance().TCPSocketPop3();
    socket->TopLinesRetrieved = [&kept, socket, deliver = socket->TopLinesRetrieved](
                                    std::int64_t number, const platform::EmailMessage& message) {
      const auto then = deliver;
      if (number == 2) {
        kept << message.RawSource().size();
        socket->TopLinesRetrieved = then;  // this watch ends here
      }
      then(number, message);
    };
  };
  win().EditFieldNbLignCharg()->setText(QString::number(lines));
  watch();
  ASSERT_TRUE(fetch(0, true, 120000));
  win().ListBoxMessages()->setCellTextAt(1, 10, QStringLiteral("spam"));
  win().NbSpam = 1;
  watch();
  ASSERT_TRUE(purge(true, 120000));
  const QList<QByteArray> reads = Commands(s, "TOP 2 ");
  ASSERT_EQ(reads.size(), 2);
  // The read again asks one line more than the fetch's read held.
  EXPECT_GT(reads[1].mid(6).toInt(), 20'000);
  ASSERT_EQ(kept.size(), 2);
  // The header and the body's room for the fetch's count: far less than was sent.
  EXPECT_LT(kept[0], 2 * 1024 * 1024 + lines * 8 * 1024 + 1024);
  EXPECT_LE(kept[1], kept[0]);
  // Both reads hold the same lines of it: the spam is deleted.
  EXPECT_EQ(s.committedDeletions(), QList<int>({2}));
}

INSTANTIATE_TEST_SUITE_P(LineCounts, OverSending, ::testing::Values(200, 1000),
                         [](const auto& info) { return std::to_string(info.param) + "_lines"; });

// Where no proof is missing, the spam is deleted whatever the server offers.
TEST_F(Purge, TheListedMessageIsDeletedWithWhateverProofTheServerAllows) {
  for (const bool uidl : {true, false}) {
    for (const bool messageId : {true, false}) {
      SCOPED_TRACE(std::string(uidl ? "uidl" : "no uidl") + (messageId ? ", Message-ID" : ", no Message-ID"));
      clearAccounts();
      ScriptedPop3Server s;
      s.offersUidl = uidl;
      serve(s, 2);
      // More body lines than the purge reads again: only those both reads hold count.
      const QByteArray body = BodyLines(1, 30);
      for (QByteArray& m : s.messages) {
        m.replace("\r\n\r\nHello.\r\n", "\r\n\r\n" + body);
        if (!messageId) m = WithoutMessageId(m);
      }
      fetchAndMark({1});
      ASSERT_TRUE(purge());
      EXPECT_EQ(s.committedDeletions(), QList<int>({2}));
    }
  }
}

// Without ids, the body lines decide: whatever lengths the two reads held of a body, the
// same body (empty, shorter than each read, as long as the purge's read, longer than
// either) is one message.
TEST_F(Purge, WithoutIdsTheSameBodyIsTheSameMessageWhateverItsLength) {
  struct Case {
    const char* fetchLines;
    QByteArray body;
  };
  for (const Case& c : {Case{"200", ""}, Case{"200", "Hello.\r\n"}, Case{"200", BodyLines(1, 20)},
                        Case{"200", BodyLines(1, 30)}, Case{"200", BodyLines(1, 300)}, Case{"20", BodyLines(1, 19)},
                        Case{"20", BodyLines(1, 20)}, Case{"20", BodyLines(1, 21)}}) {
    SCOPED_TRACE(std::string("fetch of ") + c.fetchLines + " lines, body of " +
                 std::to_string(c.body.count('\n')) + " lines");
    clearAccounts();
    ScriptedPop3Server s;
    serve(s, 2);
    NoIds(s);
    SecondBody(s, c.body);
    win().EditFieldNbLignCharg()->setText(QString::fromLatin1(c.fetchLines));
    fetchAndMark({1});
    ASSERT_TRUE(purge());
    EXPECT_EQ(s.committedDeletions(), QList<int>({2}));
  }
}

// A UIDL listing out of RFC 1939's form proves nothing and counts as not offered, as a
// refusal would: every message is listed and both spam are deleted, proved by their
// Message-ID.
struct ListingCase {
  const char* name;
  QByteArray from;  // the third line of the listing "3 id3" becomes this
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class MalformedListing : public Purge, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(MalformedListing, EveryMessageIsListedAndTheSpamDeleted) {
  ScriptedPop3Server s;
  serve(s, 4);
  s.handler = [&s, third = GetParam().from](const QByteArray& line) -> std::optional<Reply> {
    if (line != "UIDL") return std::nullopt;
    QByteArray listing = "+OK\r\n";
    for (int n = 1; n <= s.messages.size(); ++n)
      listing += (n == 3 ? third : QByteArray::number(n) + " id" + QByteArray::number(n)) + "\r\n";
    return Reply::Send(listing + ".\r\n");
  };
  fetchAndMark({1, 3});
  ASSERT_EQ(rows(), 4);
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  ASSERT_TRUE(purge());
  EXPECT_EQ(s.committedDeletions(), QList<int>({4, 2}));
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedListing,
    ::testing::Values(ListingCase{"id_of_71_characters", "3 " + QByteArray(71, 'a')}, ListingCase{"tab", "3\tid3"},
                      ListingCase{"second_blank", "3  id3"}, ListingCase{"trailing_blank", "3 id3 "},
                      ListingCase{"number_listed_twice", "2 id3"}, ListingCase{"line_of_64_kb", "3 " + QByteArray(64 << 10, 'x')},
                      ListingCase{"byte_outside_0x21_0x7e", "3 id\xe9"}, ListingCase{"id_of_another_number", "3 id1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The row re-read must stand where the fetch put it: the account's n-th row with the
// list number it was given.
struct PositionCase {
  const char* name;
  int column;
  const char* text;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class PurgePosition : public Purge, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PurgePosition, ARowOutOfPlaceCancelsTheDeletions) {
  ScriptedPop3Server s;
  serve(s, 3);
  // Message 3 is a second delivery of message 2, so only the position tells them apart.
  s.messages[2] = s.messages[1];
  fetchAndMark({1});
  win().ListBoxMessages()->setCellTextAt(1, GetParam().column, QString::fromLatin1(GetParam().text));
  ASSERT_TRUE(purge());
  EXPECT_TRUE(Commands(s, "DELE").isEmpty());
  EXPECT_TRUE(app().HistMessSupp.isEmpty());
  EXPECT_EQ(win().TampAlerte.value(0), Localisation::Txt_Pas_bon_email_a_eff());
}

INSTANTIATE_TEST_SUITE_P(Cells, PurgePosition,
                         ::testing::Values(PositionCase{"server_number_of_another_row", 2, "3"},
                                           // Stays in place: the sort keeps rows of equal numbers in order.
                                           PositionCase{"list_number_of_another_row", 1, "3"},
                                           // A row of another account inside this account's range.
                                           PositionCase{"row_of_another_account", 3, "Other"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another client deleted message 1 before the purge: the clean message now at the spam's
// number has the same sender, subject and date, no Message-ID, and only its unique id
// (and the Message-ID, when the spam has one) tells it from the spam.
TEST_F(Purge, DovecotKeepsTheCleanMessageNowAtTheSpamsNumber) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  for (const bool spamHasId : {true, false}) {
    SCOPED_TRACE(spamHasId ? "spam with Message-ID" : "spam without Message-ID");
    clearAccounts();
    const QString user = spamHasId ? QStringLiteral("withid") : QStringLiteral("withoutid");
    const QByteArray spam = Message("<offers@kg.test>", "Offer", "Buy now.\r\n");
    const QByteArray clean = WithoutMessageId(Message("<offers@kg.test>", "Offer", "Your order has shipped.\r\n"));
    ASSERT_TRUE(server.addUser(user, QStringLiteral("s3cret"),
                               {Message("<a@kg.test>", "First"), spamHasId ? spam : WithoutMessageId(spam), clean}));
    addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = user, .include = true});
    fetchAndMark({1});
    ASSERT_EQ(cell(1, 5), "Offer");

    platform::POP3SecureSocket other;
    bool quit = false;
    other.Disconnected = [&] { quit = true; };
    other.setAddress(QStringLiteral("localhost"));
    other.setPort(server.pop3Port());
    other.setUsername(user);
    other.setPassword(QStringLiteral("s3cret"));
    other.Connect();
    other.RemoveMessageAt(1);
    other.DisconnectFromServer();
    ASSERT_TRUE(kgtest::WaitFor([&] { return quit; }, 10000));
    ASSERT_EQ(server.mailboxSize(user), 2);

    ASSERT_TRUE(purge());
    EXPECT_EQ(server.mailboxSize(user), 2);
    EXPECT_TRUE(app().HistMessSupp.isEmpty());
    EXPECT_EQ(win().TampAlerte.value(0), Localisation::Txt_Pas_bon_email_a_eff());
  }
}

// The same, on a server without UIDL or whose listing gives one id to every message (it
// proves nothing): the spam has no Message-ID, so the date tells.
TEST_F(Purge, WithoutUsableUniqueIdsOrMessageIdTheDateKeepsTheCleanMessage) {
  for (const bool oneIdForAll : {false, true}) {
    SCOPED_TRACE(oneIdForAll ? "one id for all" : "no UIDL");
    clearAccounts();
    ScriptedPop3Server s;
    s.offersUidl = oneIdForAll;
    s.uids = {"same", "same", "same"};
    const QByteArray spam = WithoutMessageId(Message("<offers@kg.test>", "Offer", "Buy now.\r\n"));
    QByteArray clean = WithoutMessageId(Message("<offers@kg.test>", "Offer", "Your order has shipped.\r\n"));
    clean.replace("10:00:00", "10:05:00");
    s.messages = {Message("<a@kg.test>", "First"), spam, clean};
    ASSERT_TRUE(s.listen());
    addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
    fetchAndMark({1});
    s.messages.removeFirst();
    ASSERT_TRUE(purge());
    EXPECT_TRUE(Commands(s, "DELE").isEmpty());
    EXPECT_TRUE(app().HistMessSupp.isEmpty());
  }
}

TEST_F(Purge, DovecotLosesExactlyTheSpamMessages) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  QList<QByteArray> messages;
  for (int i = 1; i <= 3; ++i) messages << Message("<d" + QByteArray::number(i) + "@kg.test>", "Dove " + QByteArray::number(i));
  ASSERT_TRUE(server.addUser(QStringLiteral("dove"), QStringLiteral("s3cret"), messages));
  addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = QStringLiteral("dove"), .include = true});
  fetchAndMark({0, 2});
  ASSERT_TRUE(purge());
  EXPECT_EQ(server.mailboxSize(QStringLiteral("dove")), 1);
  ASSERT_TRUE(fetch(1, true));
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(cell(0, 5), "Dove 2");
}

// With the default 200 lines the fetch reads a header field of 2.5 MB whole; the purge
// must read the same header, or the spam could never be proven and every deletion of the
// run would be cancelled.
TEST_F(Purge, ASpamWithAHugeHeaderFieldIsDeletedOnTheFirstRun) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QByteArray huge = "X-Tracking: " + QByteArray(2'500'000, 't') + "\r\n";
  const QList<QByteArray> mails = {Message("<friend@kg.test>", "Lunch"), huge + Message("<win@games.test>", "Casino night"),
                                   Message("<deals@shop.test>", "Casino bonus"), Message("<office@kg.test>", "Minutes"),
                                   Message("<luck@games.test>", "Casino royale")};
  ASSERT_TRUE(server.addUser(QStringLiteral("huge"), QStringLiteral("s3cret"), mails));
  addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = QStringLiteral("huge"), .include = true});
  setLists({QStringLiteral("casino")}, {});
  ASSERT_EQ(win().EditFieldNbLignCharg()->Text(), "200");
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 5);
  EXPECT_EQ(cell(1, 5), "Casino night");
  EXPECT_EQ(win().NbSpam, 3);
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty());
  EXPECT_EQ(app().HistMessSupp.count(QString(89, QLatin1Char('*'))), 3);
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(cell(0, 5), "Lunch");
  EXPECT_EQ(cell(1, 5), "Minutes");
}

// A clean message whose header is longer than the room kept for it: the fetch keeps only
// the lines before the huge field, without its sender and recipients. With the recipient
// check on it is "inco", not spam, and the purge leaves it; a field the room holds is read
// whole and checked as any other.
TEST_F(Purge, AMessageWhoseHeaderWasCutIsNotSpamForTheFieldsItLacks) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  auto withField = [](qsizetype size, const QByteArray& mail) {
    return "Received: from relay.kg.test\r\nX-Padding: " + QByteArray(size, 'p') + "\r\n" + mail;
  };
  const QList<QByteArray> mails = {withField(5'000'000, Message("<friend@example.com>", "Cut")),
                                   withField(3'000'000, Message("<friend@example.com>", "Whole")),
                                   withField(10, Message("<deals@shop.test>", "Offer").replace("To: me@", "To: other@"))};
  ASSERT_TRUE(server.addUser(QStringLiteral("cut"), QStringLiteral("s3cret"), mails));
  addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = QStringLiteral("cut"), .include = true});
  win().UserEmail[0] = QStringLiteral("me@kg.test");
  win().CheckBoxVerifDest()->setValue(true);
  setLists({}, {QStringLiteral("example.com")});
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cell(0, 4), "");
  EXPECT_EQ(cell(0, 10), "inco");
  EXPECT_EQ(cell(1, 10), "connu");
  EXPECT_EQ(cell(2, 10), "spam");
  win().NbSpam = 1;
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty());
  EXPECT_EQ(server.mailboxSize(QStringLiteral("cut")), 2);
  EXPECT_FALSE(app().HistMessSupp.contains("Cut"));
}

// A clean message with a line that is no field above its own sender, recipient, subject
// and date, as relays and mail stores leave them: the fields after it are read, so it is
// listed with them, the recipient check finds the account's address in it, and the
// automatic purge keeps it. The spam beside it, its subject wrapped without a blank, keeps
// the date that follows, in the list and in its record, and the subject's second line in
// its record, and is deleted.
struct OddLine {
  const char* name;
  QByteArray line;
};
void PrintTo(const OddLine& l, std::ostream* os) { *os << l.name; }

class OddLineAboveTheFields : public Purge, public ::testing::WithParamInterface<OddLine> {};

TEST_P(OddLineAboveTheFields, TheCleanMessageIsListedWithItsFieldsAndKeptAndTheSpamGoes) {
  ScriptedPop3Server s;
  s.messages = {GetParam().line +
                    "From: Friend <friend@example.com>\r\nTo: Me <me@kg.test>\r\nSubject: Lunch on Friday\r\n"
                    "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMessage-ID: <lunch@example.com>\r\n\r\nSee you at noon.\r\n",
                "From: Shop <deals@shop.test>\r\nTo: other@kg.test\r\nSubject: Viagra offer for\r\nyou today only\r\n"
                "Date: Wed, 9 Apr 2025 08:15:00 +0000\r\nMessage-ID: <offer@shop.test>\r\n\r\nBuy now.\r\n"};
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  win().UserEmail[0] = QStringLiteral("me@kg.test");
  win().CheckBoxVerifDest()->setValue(true);
  setLists({}, {});
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(cell(0, 4), "Friend <friend@example.com>");
  EXPECT_EQ(cell(0, 5), "Lunch on Friday");
  EXPECT_EQ(win().EmailDate.value(0), QDateTime(QDate(2025, 4, 8), QTime(12, 30), Qt::UTC));
  EXPECT_EQ(cell(0, 6), win().Date_ft(win().EmailDate.value(0), false, true));
  EXPECT_EQ(cell(0, 10), "inco");
  EXPECT_EQ(cell(1, 10), "spam");
  const QDateTime offer = win().EmailDate.value(1);
  EXPECT_EQ(offer, QDateTime(QDate(2025, 4, 9), QTime(8, 15), Qt::UTC));
  win().NbSpam = 1;
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty());
  EXPECT_EQ(s.committedDeletions(), QList<int>({2}));
  const QString history = app().HistMessSupp;
  EXPECT_EQ(history.count(QString(89, QLatin1Char('*'))), 1);
  EXPECT_TRUE(history.contains(Localisation::StText_Objet() + "Viagra offer for\n")) << history.toStdString();
  EXPECT_TRUE(history.contains("you today only\n\nBuy now.\n")) << "the subject's second line stands before the body";
  EXPECT_TRUE(history.contains(Localisation::Txt_Date() + win().Date_ft(offer, true, true) + "\n"))
      << history.toStdString();
  EXPECT_FALSE(history.contains("Lunch"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OddLineAboveTheFields,
    ::testing::Values(
        OddLine{"received_field_wrapped_without_a_blank",
                "Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
                "by mx.kg.test with ESMTP id 4AbC12; Tue, 8 Apr 2025 12:30:05 +0000\r\n"},
        OddLine{"mbox_from_line", "From friend@example.com Tue Apr  8 12:30:05 2025\r\n"},
        OddLine{"quoted_mbox_from_line", ">From friend@example.com Tue Apr  8 12:30:05 2025\r\n"},
        OddLine{"stray_word", "hello\r\n"},
        OddLine{"8_bit_field_name", "X-Caf\xe9: oui\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line the server sent is read for the words, shown and recorded, the header's
// lines that are no field included: a field wrapped without a blank, a line of one blank
// where the empty line would be, fields with no empty line after them, an indented line
// that continues no field. Where no empty line came, the text is decoded as a body is
// (charset, transfer encoding, HTML); a header's line that is no field takes the charset.
// Under the automatic purge at 20 lines, the recipient check on, the clean message that
// such a line lets through is kept, the same shape with a word to block in that line is
// deleted and its record holds the line, and a line that is no field above the sender,
// the recipient, the subject, the date or the Message-ID hides none of them. On the
// scripted server and on dovecot alike.
struct Shape {
  std::string name;
  QByteArray mail;
  QString line;  // the line that is no field, or the text it begins, decoded
  bool spam;
  bool known = true;  // a clean message has a word of the pass list
};

// "Привет, " and a word, in KOI8-R.
QByteArray Koi8(QStringView word) {
  return "\xf0\xd2\xc9\xd7\xc5\xd4, " + platform::TextEncoding(QStringLiteral("KOI8-R")).fromUnicode(word) + '!';
}

// Every byte as a quoted-printable code: only a decoded text holds the word.
QByteArray AllCoded(const QString& text) {
  QByteArray out;
  for (const char c : text.toUtf8()) out += '=' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
  return out;
}

// Base64 on lines of that many columns.
QByteArray Base64Lines(const QByteArray& bytes, int columns) {
  const QByteArray all = bytes.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < all.size(); i += columns) out += all.mid(i, columns) + "\r\n";
  return out;
}

// Where the text begins, as a reader sees it: right after the last field, a line of
// blanks, a tab or nothing standing for the empty line, across its own empty lines, or at
// the multipart boundary the message declares; the fields below a line that is no field
// are fields, a part's are the part's; a field folds over a line of blanks; a line that is
// no field reads as UTF-8 where it is, else in the message's charset. Ordinary mail beside.
void TextShapes(std::vector<Shape>& out, bool spam, const QByteArray& date) {
  const QByteArray kind = spam ? "spam_" : "clean_";
  const QString word = spam ? QStringLiteral("casino") : QStringLiteral("kestrel-ok");
  const QString french = spam ? QStringLiteral("gagné") : QStringLiteral("amitié");
  const QString cyrillic = spam ? QStringLiteral("казино") : QStringLiteral("дружба");
  const QByteArray subject = "Subject: " + QByteArray(spam ? "Weekly note" : "Lottery night at the club") + "\r\n";
  const QByteArray to = "To: me@kg.test\r\n";
  auto fields = [&](const std::string& id) {
    return "From: Club <club@club.test>\r\n" + to + subject + date + "Message-ID: <" + kind + id.c_str() + "@club.test>\r\n";
  };
  auto add = [&](const std::string& id, const QByteArray& header, const QByteArray& rest, const QString& line) {
    out.push_back({kind.toStdString() + id, header + rest, line, spam});
  };
  const QByteArray mime = "MIME-Version: 1.0\r\n";
  const QByteArray utf8 = "Content-Type: text/plain; charset=utf-8\r\n";
  const QByteArray qp = utf8 + "Content-Transfer-Encoding: quoted-printable\r\n";
  const QByteArray base64 = utf8 + "Content-Transfer-Encoding: base64\r\n";
  const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
  const QString dash = QStringLiteral(" \u2014 see you.\n\nBye.");
  const struct {
    const char* name;
    QByteArray blank;
  } empties[] = {{"a_blank", " \r\n"}, {"a_tab", "\t\r\n"}, {"nothing", ""}};
  for (const auto& e : empties) {
    const std::string id = "qp1_" + std::string(e.name);
    add(id, fields(id) + qp + e.blank, "Hi " + QByteArray(id.c_str()) + ", " + AllCoded(word) + " =E2=80=94 see you.\r\n\r\nBye.\r\n",
        "Hi " + QString::fromStdString(id) + ", " + word + dash);
    const std::string hid = "html1_" + std::string(e.name);
    add(hid, fields(hid) + html + e.blank,
        "<p>Hi " + QByteArray(hid.c_str()) + ", " + QByteArray(spam ? "cas<b></b>ino" : "kestrel&#45;ok") +
            ".</p>\r\n\r\n<p>Bye.</p>\r\n",
        "Hi " + QString::fromStdString(hid) + ", " + word + ".");
  }
  add("qp2_soft_break", fields("qp2") + qp + " \r\n",
      "Hi qp2, " + AllCoded(word.left(4)) + "=\r\n" + AllCoded(word.mid(4)) + " =E2=80=94 see you.\r\n\r\nBye.\r\n",
      "Hi qp2, " + word + dash);
  add("qp3_french", fields("qp3") + qp + " \r\n", "Hi qp3, " + AllCoded(french) + ".\r\n\r\nBye.\r\n",
      "Hi qp3, " + french + ".\n\nBye.");
  add("qp4_cyrillic", fields("qp4") + qp + " \r\n", "Hi qp4, " + AllCoded(cyrillic) + ".\r\n\r\nBye.\r\n",
      "Hi qp4, " + cyrillic + ".\n\nBye.");
  // A multipart: the text part second, behind a file; the boundary right after a line of
  // blanks, or after a preamble.
  auto parts = [&](const QByteArray& id) {
    return "--b3\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--b3\r\n" + qp + "\r\nHi " + id + ", " + AllCoded(word) +
           ".\r\n--b3--\r\n";
  };
  const QByteArray mixed = mime + "Content-Type: multipart/mixed; boundary=\"b3\"\r\n";
  add("mp1_blank_then_boundary", fields("mp1") + mixed + " \r\n", parts("mp1"), "Hi mp1, " + word + ".");
  add("mp2_preamble", fields("mp2") + mixed + "This is a multi-part message in MIME format.\r\n", parts("mp2"),
      "Hi mp2, " + word + ".");
  // Base64 text under a Subject wrapped without a blank, a Received field wrapped without a
  // blank, or a line that is no field among the MIME fields.
  for (const auto& e : {empties[0], empties[2]}) {
    const std::string id = "b64_1_" + std::string(e.name);
    QByteArray header = fields(id);
    header.insert(header.indexOf(date), "for the members\r\n");
    add(id, header + mime + base64 + e.blank, Base64Lines("Hi " + QByteArray(id.c_str()) + ", " + word.toUtf8() + ".\r\n", 76),
        "Hi " + QString::fromStdString(id) + ", " + word + ".");
  }
  {
    QByteArray header = fields("b64_2");
    header.insert(header.indexOf(to), "Received: from relay.example.net\r\nby mx.kg.test; Tue, 8 Apr 2025 12:30:05 +0000\r\n");
    add("b64_2_received_wrapped", header + mime + base64, Base64Lines("Hi b64_2, " + word.toUtf8() + ".\r\n", 76),
        "Hi b64_2, " + word + ".");
  }
  const QByteArray longer = ", " + word.toUtf8() + ". The club meets on Friday at eight; bring a friend and a smile.\r\n";
  const struct {
    const char* id;
    QByteArray charset;
    int columns;
    QByteArray text;
  } among[] = {{"b64_3", "utf-8", 76, "Hi b64_3" + longer},
               {"b64_4", "utf-8", 8, "Hi b64_4" + longer},
               {"b64_5", "utf-16", 76, platform::TextEncoding(QStringLiteral("UTF-16")).fromUnicode(QString::fromUtf8("Hi b64_5" + longer))}};
  for (const auto& c : among) {
    const QByteArray header = "From club@club.test Tue Apr  8 12:30:05 2025\r\n" + fields(c.id) + mime + "line " + c.id +
                              " is no field\r\nContent-Type: text/plain; charset=" + c.charset +
                              "\r\nContent-Transfer-Encoding: base64\r\n";
    add(std::string(c.id) + "_line_among_the_mime_fields_" + c.charset.toStdString() + "_" + std::to_string(c.columns), header,
        Base64Lines(c.text, c.columns), QString::fromLatin1(c.id) + ", " + word + ". The club meets");
  }
  // A field folded over a line of blanks or of a tab (obs-FWS): the own address below it.
  {
    QByteArray header = fields("fold1");
    header.replace(to, "To: Club <club@club.test>,\r\n \r\n Ann <me@kg.test>\r\n");
    add("fold1_to_over_a_blank", header, "\r\nHi fold1, " + word.toUtf8() + ".\r\n", "Hi fold1, " + word + ".");
    header = fields("fold2");
    header.replace(to, "To: Club <club@club.test>\r\nCc: Club <x@club.test>,\r\n\t\r\n Ann <me@kg.test>\r\n");
    add("fold2_cc_over_a_tab", header, "\r\nHi fold2, " + word.toUtf8() + ".\r\n", "Hi fold2, " + word + ".");
    header = fields("fold3");
    header.replace(to, "");
    add("fold3_to_over_a_blank_last", header + "To: Club <club@club.test>,\r\n \r\n Ann <me@kg.test>\r\n",
        "\r\nHi fold3, " + word.toUtf8() + ".\r\n", "Hi fold3, " + word + ".");
    add("fold4_content_type_over_a_blank",
        fields("fold4") + "Content-Type: text/plain;\r\n \r\n charset=koi8-r\r\nContent-Transfer-Encoding: 8bit\r\n",
        "\r\n" + Koi8(cyrillic + " fold4") + "\r\n", QStringLiteral("Привет, ") + cyrillic + " fold4!");
    add("fold5_content_type_over_a_tab_last",
        fields("fold5") + "Content-Transfer-Encoding: 8bit\r\nContent-Type: text/plain;\r\n\t\r\n charset=koi8-r\r\n",
        "\r\n" + Koi8(cyrillic + " fold5") + "\r\n", QStringLiteral("Привет, ") + cyrillic + " fold5!");
  }
  // A line that is no field between fields: UTF-8 where it is, else the charset named.
  {
    QByteArray header = fields("cs1");
    header.insert(header.indexOf(date), "for the " + french.toUtf8() + " members\r\n");
    add("cs1_utf8_line_latin1_text", header + "Content-Type: text/plain; charset=iso-8859-1\r\n", "\r\nSee you, caf\xe9.\r\n",
        "for the " + french + " members");
    header = fields("cs2");
    header.insert(header.indexOf(date), Koi8(cyrillic + " cs2") + "\r\n");
    add("cs2_koi8_line_koi8_multipart", header + mime + "Content-Type: multipart/alternative; boundary=\"k8\"\r\n",
        "\r\n--k8\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n" + Koi8(u"пока") + "\r\n--k8--\r\n",
        QStringLiteral("Привет, ") + cyrillic + " cs2!");
    header = fields("cs3");
    header.insert(header.indexOf(date), "for the " + word.toUtf8() + " cs3 members\r\n");
    add("cs3_ascii_line_utf16_text", header + "Content-Type: text/plain; charset=utf-16\r\nContent-Transfer-Encoding: base64\r\n",
        "\r\n" + Base64Lines(platform::TextEncoding(QStringLiteral("UTF-16")).fromUnicode(u"See you."), 76),
        "for the " + word + " cs3 members");
  }
  // Read as header only: the fields below a line that is no field stay fields, whatever
  // word a trace field holds; the spam's subject is on the block list.
  {
    QByteArray header = fields("ho1");
    header.replace(subject, spam ? "Subject: Lottery night at the club\r\n" : "Subject: Weekly note\r\n");
    header.insert(header.indexOf(to), "line ho1 is no field\r\n");
    out.push_back({kind.toStdString() + "ho1_header_only",
                   header + "Received: from " + (spam ? "example.com" : "casino.test") + "\r\n\r\n",
                   QStringLiteral("line ho1 is no field"), spam, false});
  }
  // Ordinary mail: an empty line, a multipart with the text first, base64 text cut by the read.
  add("od1_empty_line", fields("od1"), "\r\nHi od1, " + word.toUtf8() + ".\r\n\r\nBye.\r\n",
      "Hi od1, " + word + ".\n\nBye.");
  add("od2_multipart_text_first", fields("od2") + mime + "Content-Type: multipart/mixed; boundary=\"o2\"\r\n",
      "\r\n--o2\r\n" + qp + "\r\nHi od2, " + AllCoded(word) + ".\r\n--o2\r\nContent-Type: application/pdf\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--o2--\r\n",
      "Hi od2, " + word + ".");
  QByteArray story = "Hi od3, " + word.toUtf8() + ".\r\n";
  while (story.size() < 30 * 57) story += "The club meets on Friday at eight, " + word.toUtf8() + " or not.\r\n";
  add("od3_base64_cut_by_the_read", fields("od3") + base64, "\r\n" + Base64Lines(story, 76), "Hi od3, " + word + ".");
}

// Beside the rule of what is shown, where the header admits several readings: the last
// header line no field above base64 text, a "Word: value" line under the word's line with
// no empty line, an indented paragraph after a line of blanks, the own address after a fold
// over blanks of a last To with no text. Classed on every reading; shown on one.
void BesideTheRule(std::vector<Shape>& out, bool spam, const QByteArray& date) {
  const QByteArray kind = spam ? "spam_" : "clean_";
  const QByteArray word = spam ? "casino" : "kestrel-ok";
  const QByteArray subject = "Subject: " + QByteArray(spam ? "Weekly note" : "Lottery night at the club") + "\r\n";
  auto fields = [&](const std::string& id, const QByteArray& subjectField) {
    return "From: Club <club@club.test>\r\nTo: me@kg.test\r\n" + date + "Message-ID: <" + kind + id.c_str() +
           "@club.test>\r\nMIME-Version: 1.0\r\n" + subjectField;
  };
  const QByteArray base64 = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n";
  const struct {
    const char* name;
    QByteArray last;
  } lasts[] = {{"subject_wrapped", subject.chopped(2) + "\r\nat the club\r\n"},
               {"from_line", subject + ">From club@club.test Tue Apr  8 12:30:05 2025\r\n"}};
  for (const auto& l : lasts)
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
      const std::string id = std::string("bs1_") + l.name + (end == "\r\n" ? "_empty_line" : end.isEmpty() ? "_nothing" : "_a_blank");
      const QByteArray hi = "Hi " + QByteArray(id.c_str()) + ", " + word + ".";
      out.push_back({kind.toStdString() + id, fields(id, base64) + l.last + end + Base64Lines(hi + "\r\n", 76),
                     QString::fromLatin1(hi), spam});
    }
  const QByteArray qp = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
  const QByteArray coded = spam ? "cas=69no" : "kestrel=2Dok";
  // The lines above the "Word: value" line are shown as they came, codes and all: the spam
  // twin's word is not in its view, and it is kept.
  for (const char* line : {"Tel: 555 1234", "PS: bring the keys"}) {
    const std::string id = std::string("bs2_") + (line[0] == 'T' ? "tel" : "ps");
    out.push_back({kind.toStdString() + id,
                   fields(id, subject) + qp + "Hi Ann,\r\nthe " + coded + " club.\r\n" + line + "\r\nSee you " + id.c_str() + ".\r\n",
                   QString::fromStdString("See you " + id + "."), false, !spam});
  }
  out.push_back({kind.toStdString() + "bs3_indented_paragraph",
                 fields("bs3", subject) + " \r\n  Hi Ann, " + word + ".\r\n\r\nBye bs3.\r\n", QStringLiteral("Bye bs3."), spam});
  // No text: the recipient check decides.
  for (const QByteArray& end : {QByteArray("\r\n"), QByteArray()}) {
    const std::string id = std::string("bs4_to_over_a_blank_last") + (end.isEmpty() ? "_nothing" : "_empty_line");
    QByteArray header = fields(id, "Subject: Weekly note\r\n");
    header.replace("To: me@kg.test\r\n", "");
    const QByteArray address = spam ? "ann-" + QByteArray(id.c_str()).replace('_', '-') + "@club.test" : "me@kg.test";
    out.push_back({kind.toStdString() + id, header + "To: Club <club@club.test>,\r\n \r\n Ann <" + address + ">\r\n" + end,
                   QString::fromLatin1(address), spam, false});
  }
}

// The readings not shown can only keep: a clean message with no list word in what is
// shown and a block word in a field no reader reads as text (below a malformation that
// makes another reading take the header's lines for text), or in the HTML beside a plain
// text, is kept; its spam twin, the word in the text shown, is deleted. And base64 text
// as RFC 2045 reads it, a parameter on its own line.
void OnlyKeep(std::vector<Shape>& out, bool spam, const QByteArray& date) {
  const QByteArray kind = spam ? "spam_" : "clean_";
  auto fields = [&](const char* id) {
    return "From: Club <club@club.test>\r\n" + date + "Message-ID: <" + kind + id + "@club.test>\r\nMIME-Version: 1.0\r\n";
  };
  const QByteArray plain = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
  const QByteArray to = "To: Me <me@kg.test>\r\nSubject: Club night\r\n";
  QByteArray blob;
  for (int i = 0; i < 4; ++i) blob += "\r\n " + QByteArray("QUJDcasinoREVG").repeated(5);
  const struct {
    const char* id;
    QByteArray header;
  } quiet[] = {
      {"ok1_to_over_a_blank", "Subject: Club night\r\n" + plain + "To: Ann <ann@club.test>,\r\n \r\n Me <me@kg.test>\r\n"
                              "Organization: Casino Royale Club\r\n"},
      {"ok2_blanks_in_folds", to + "Content-Type: text/plain;\r\n  \r\n charset=utf-8\r\nX-Note: a\r\n\t\r\n b\r\n"
                              "List-Id: Casino night volunteers <casino.club.test>\r\nReferences: <b2@casino-club.test>\r\n"},
      {"ok3_wrapped_x_mailer", to + plain + "X-Mailer: Club Mailer\r\nversion 2.1\r\nX-Campaign: lottery-2026\r\n"
                               "X-Spam-Status: No, tests=VIAGRA_SUBJECT\r\nReply-To: Lottery Club <lottery@club.test>\r\n"
                               "List-Unsubscribe: <https://news.casino-royale.example/u>\r\n"},
      {"ok4_relay_blob", to + plain + "X-Mailer: Club Mailer\r\nversion 2.1\r\nX-MS-Exchange-AntiSpam-MessageData-0:" + blob +
                         "\r\n"},
      {"ok5_mbox_line", "From club@club.test Tue Apr  8 12:30:05 2025\r\n" + to + "Organization: Casino Royale Club\r\n"},
      {"ok6_trace_fields", to + plain + "version 2.1\r\nArc-Seal: i=1; d=casino.test\r\nRESENT-FROM: lottery@club.test\r\n"
                           "Received: from casino.test\r\n \r\n by mx.kg.test\r\n"},
  };
  for (const auto& q : quiet)
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n")}) {
      const std::string id = std::string(q.id) + (end == "\r\n" ? "_empty_line" : "_a_blank");
      const QByteArray hi = "Hi me, the " + QByteArray(spam ? "casino " : "") + "club meets, " + id.c_str() + ".";
      const QByteArray header = QByteArray(q.header).startsWith("From ") ? q.header.left(q.header.indexOf('\n') + 1) +
                                                                            fields(id.c_str()) + q.header.mid(q.header.indexOf('\n') + 1)
                                                                      : fields(id.c_str()) + q.header;
      out.push_back({kind.toStdString() + id, header + end + hi + "\r\n", QString::fromLatin1(hi), spam, false});
    }
  // The HTML beside a plain text holds a block word in its footer only; the spam twin has
  // its word in the plain text only, which is what the view shows and the record keeps.
  const QByteArray hi = "Hi me, the " + QByteArray(spam ? "casino " : "") + "club meets, ok7.";
  out.push_back({kind.toStdString() + "ok7_html_footer",
                 fields("ok7") + to + "Content-Type: multipart/alternative; boundary=\"alt\"\r\nX-Mailer: Club Mailer\r\n"
                                      "version 2.1\r\n\r\n--alt\r\n" + plain + "\r\n" + hi + "\r\n--alt\r\n"
                                      "Content-Type: text/html; charset=utf-8\r\n\r\n<p>Hi me, the club meets, ok7.</p>"
                                      "<p>Lottery news</p>\r\n--alt--\r\n",
                 QString::fromLatin1(hi), spam, false});
  // Base64 with a blank at each line's end, under a wrapped word; a parameter on its own
  // line: the text decoded, a pass word keeps, a block word deletes.
  const QByteArray word = spam ? "casino" : "kestrel-ok";
  const QByteArray base64 = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n";
  for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
    const std::string id = std::string("ok8_base64_blanks_tonight") + (end == "\r\n" ? "_empty_line" : end.isEmpty() ? "_nothing" : "_a_blank");
    const QByteArray text = "Hi " + QByteArray(id.c_str()) + ", the " + word + " club meets tonight at eight.";
    QByteArray lines;
    for (const QByteArray& l : Base64Lines(text + "\r\n", 40).split('\n'))
      if (!l.isEmpty()) lines += l.chopped(1) + " \r\n";
    out.push_back({kind.toStdString() + id, fields(id.c_str()) + to + base64 + "X-Note: see you\r\ntonight\r\n" + end + lines,
                   QString::fromLatin1(text), spam});
  }
  const std::string id = "ok9_boundary_on_its_own_line";
  const QByteArray text = "Hi ok9, the " + word + " club.";
  out.push_back({kind.toStdString() + id,
                 fields("ok9") + to + "Content-Type: multipart/mixed;\r\nboundary=\"b1\"\r\n\r\n--b1\r\n" + plain + "\r\n" + text +
                     "\r\n--b1--\r\n",
                 QString::fromLatin1(text), spam});
  // An invoice: a base64 text part and a file whose letters hold a block word ("casino"),
  // under a malformation that makes another reading, or with its boundary on the line
  // under its Content-Type: the clean kept (its text decoded and shown), the spam twin,
  // the word in its text part, deleted.
  const QByteArray pdf = QByteArray::fromBase64("casinoAAJVBERi0xLjQK") + QByteArray("%%EOF 0123456789 ").repeated(8);
  const struct {
    const char* id;
    QByteArray content, end;  // the Content fields with what stands under them, the header's end
  } invoices[] = {
      {"ok10_letters_under_a_wrapped_x_mailer",
       "Content-Type: multipart/mixed; boundary=\"mx1\"\r\nX-Mailer: Club Mailer\r\nversion 2.1\r\n", "\r\n"},
      {"ok11_letters_under_a_line_of_one_blank", "Content-Type: multipart/mixed; boundary=\"mx1\"\r\n", " \r\n"},
      {"ok12_letters_boundary_on_its_own_line", "Content-Type: multipart/mixed;\r\nboundary=\"mx1\"\r\n", "\r\n"},
  };
  for (const auto& inv : invoices) {
    const QByteArray hi = "Hi me, the " + QByteArray(spam ? "casino " : "") + "invoice " + inv.id + " is paid.";
    out.push_back({kind.toStdString() + inv.id,
                   fields(inv.id) + to + inv.content + inv.end + "--mx1\r\n" + base64 + "\r\n" + Base64Lines(hi + "\r\n", 76) +
                       "--mx1\r\nContent-Type: application/pdf; name=\"invoice.pdf\"\r\nContent-Disposition: attachment; "
                       "filename=\"invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(pdf, 76) +
                       "--mx1--\r\n",
                   QString::fromLatin1(hi), spam, false});
  }
  // A boundary the body does not use: the stray line above its text is shown (the spam
  // twin's holds the word), the text's lines are not, a block word in them deletes nothing.
  const QByteArray stray = "version 2.1" + QByteArray(spam ? " casino" : "") + " ok13";
  out.push_back({kind.toStdString() + "ok13_boundary_the_body_does_not_use",
                 fields("ok13") + to + "Content-Type: multipart/mixed; boundary=\"zz9\"\r\nX-Mailer: Club Mailer\r\n" + stray +
                     "\r\n\r\n--mx1\r\n" + plain + "\r\nHi me, the casino invoice.\r\n--mx1--\r\n",
                 QString::fromLatin1(stray), spam, false});
}

std::vector<Shape> Shapes() {
  std::vector<Shape> out;
  const QByteArray date = "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\n";
  for (const bool spam : {false, true}) {
    const QByteArray word = spam ? "casino" : "kestrel-ok";
    const QByteArray kind = spam ? "spam_" : "clean_";
    const QByteArray subject = "Subject: " + QByteArray(spam ? "Weekly note" : "Lottery night at the club") + "\r\n";
    auto fields = [&](const char* id) {
      return "From: Club <club@club.test>\r\nTo: me@kg.test\r\n" + subject + date + "Message-ID: <" + kind + id +
             "@club.test>\r\n";
    };
    const QByteArray hi = "Hi Ann, " + word + ".\r\n";
    out.push_back({kind.toStdString() + "no_empty_line", fields("a") + hi + "See you.\r\n",
                   QString::fromLatin1(hi.chopped(2) + "\nSee you."), spam});
    QByteArray wrapped = fields("b");
    wrapped.insert(wrapped.indexOf(date), "for " + word + " members\r\n");
    out.push_back({kind.toStdString() + "subject_wrapped_without_a_blank", wrapped + "\r\nSee you.\r\n",
                   QString::fromLatin1("for " + word + " members"), spam});
    out.push_back({kind.toStdString() + "blank_line_for_the_empty_line", fields("c") + " \r\n" + hi + "See you soon.\r\n",
                   QString::fromLatin1(hi.chopped(2) + "\nSee you soon."), spam});
    const QByteArray address = spam ? "<friend@casino.test>" : "<friend@example.com>";
    QByteArray sender = fields("d");
    sender.replace("From: Club <club@club.test>", "From: Friend\r\n" + address);
    out.push_back({kind.toStdString() + "sender_wrapped_without_a_blank", sender + "\r\nSee you.\r\n",
                   QString::fromLatin1(address), spam});
    // The text after a line of blanks, or with no empty line at all, in the message's
    // charset and transfer encoding; the word is encoded so that only a decoded text has it.
    const QString w = QString::fromLatin1(word);
    const QByteArray utf8 = "Content-Type: text/plain; charset=utf-8\r\n";
    const struct {
      const char* name;
      QByteArray content;  // the Content fields
      QByteArray blank;    // the line for the empty line
      QByteArray text;     // as sent
      QString decoded;
    } coded[] = {
        {"quoted_printable", utf8 + "Content-Transfer-Encoding: quoted-printable\r\n", " \r\n",
         "Hi Ann, " + QByteArray(spam ? "cas=69no" : "kestrel=2Dok") + " =E2=80=94 see you.\r\n",
         "Hi Ann, " + w + QString::fromUtf16(u" \u2014 see you.")},
        {"base64", utf8 + "Content-Transfer-Encoding: base64\r\n", " \r\n",
         ("Hi Bob, " + word + ".\r\n").toBase64() + "\r\n", "Hi Bob, " + w + "."},
        {"html", "Content-Type: text/html; charset=utf-8\r\n", " \r\n",
         "<p>Hi Cy, " + QByteArray(spam ? "cas<b></b>ino" : "kestrel&#45;ok") + ".</p>\r\n", "Hi Cy, " + w + "."},
        {"koi8_r_8bit_no_empty_line", "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit\r\n",
         "", Koi8(spam ? u"казино" : u"дружба") + "\r\n",
         QString::fromUtf16(spam ? u"Привет, казино!" : u"Привет, дружба!")},
        // Before an empty line: a header's line that is no field, in the charset named.
        {"koi8_r_line_above_the_empty_line", "Content-Type: text/plain; charset=koi8-r\r\n", "",
         Koi8(spam ? u"казино клуб" : u"дружба клуб") + "\r\n\r\nSee you.\r\n",
         QString::fromUtf16(spam ? u"Привет, казино клуб!" : u"Привет, дружба клуб!")},
        // An indented line continues no field: the first line, or one after a line of blanks.
        {"indented_line_after_a_line_of_blanks", utf8, " \r\n", "  Hi Dan, " + word + ".\r\n", "Hi Dan, " + w + "."},
        {"indented_line_after_a_line_of_a_tab", utf8, "\t\r\n", "\tHi Eve, " + word + ".\r\n", "Hi Eve, " + w + "."},
        // A server that takes it all for a header adds the empty line.
        {"quoted_printable_empty_line_added", utf8 + "Content-Transfer-Encoding: quoted-printable\r\n", "",
         "Hi Fay, " + QByteArray(spam ? "cas=69no" : "kestrel=2Dok") + ".\r\n\r\n", "Hi Fay, " + w + "."},
    };
    for (const auto& c : coded) {
      const QByteArray id = QByteArray("coded-") + c.name;
      out.push_back({kind.toStdString() + c.name, fields(id.constData()) + c.content + c.blank + c.text,
                     c.decoded, spam});
    }
    out.push_back({kind.toStdString() + "first_line_indented",
                   "  Note: " + word + " members only\r\n" + fields("e") + "\r\nSee you.\r\n",
                   "  Note: " + w + " members only", spam});
    TextShapes(out, spam, date);
    BesideTheRule(out, spam, date);
    OnlyKeep(out, spam, date);
  }
  // Clean, its sender on the pass list: a hidden recipient would make it spam.
  const QByteArray lunch = "From: Friend <friend@example.com>\r\nTo: Me <me@kg.test>\r\nSubject: Lunch on Friday\r\n" +
                           date + "Message-ID: <lunch@example.com>\r\n";
  const struct {
    QByteArray field, line;  // the line stands above the field
  } above[] = {{"From:", "From friend@example.com Tue Apr  8 12:30:05 2025"},
               {"To:", "X-Caf\xe9: oui"},
               {"Subject:", "by mx.kg.test with ESMTP id 4AbC12; Tue, 8 Apr 2025 12:30:05 +0000"},
               {"Date:", "hello"},
               {"Message-ID:", ">From friend@example.com Tue Apr  8 12:30:05 2025"}};
  for (const auto& [field, line] : above) {
    QByteArray mail = lunch;
    mail.replace("<lunch@", "<lunch-" + QByteArray(field).chopped(1) + "@");
    mail.insert(mail.indexOf(field), line + "\r\n");
    if (field == "Subject:") mail.insert(mail.indexOf(line), "Received: from relay.example.net\r\n");
    out.push_back({"line_that_is_no_field_above_" + QByteArray(field).chopped(1).replace('-', '_').toStdString(),
                   mail + "\r\nSee you at noon.\r\n", QString::fromLatin1(line), false});
  }
  return out;
}

// The servers: ours, ours adding an empty line to a message that has none, dovecot.
enum class Pop3Kind { Scripted, AddsEmptyLine, Dovecot };

class EveryLineIsRead : public Purge, public ::testing::WithParamInterface<Pop3Kind> {
protected:
  void SetUp() override {
    Purge::SetUp();
    app().CreerTabCodes();  // the entities of HTML text, as at the program's start
  }
  // The text shown once the row is clicked, as the user reads it.
  QString shownAfterAClickOn(int row) {
    QTreeView* view = win().ListBoxMessages()->view();
    const QModelIndex index = view->model()->index(row, 4);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return win().TxtAreaSource()->Text();
  }
};

TEST_P(EveryLineIsRead, TheCleanShapesAreKeptAndTheSpamShapesDeleted) {
  const bool dovecot = GetParam() == Pop3Kind::Dovecot;
  std::vector<Shape> shapes = Shapes();
  // The server that adds an empty line changes only the messages that have none.
  if (GetParam() == Pop3Kind::AddsEmptyLine)
    std::erase_if(shapes, [](const Shape& s) { return s.mail.contains("\r\n\r\n"); });
  QList<QByteArray> mails, clean;
  for (const Shape& s : shapes) {
    mails << s.mail;
    if (!s.spam) clean << s.mail;
  }
  ScriptedPop3Server scripted;
  kgtest::DovecotServer server;
  if (dovecot) {
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(server.addUser(QStringLiteral("ann"), QStringLiteral("s3cret"), mails));
    addAccount({.name = QStringLiteral("Dove"), .port = server.pop3Port(), .user = QStringLiteral("ann"), .include = true});
  } else {
    scripted.messages = mails;
    scripted.addsEmptyLine = GetParam() == Pop3Kind::AddsEmptyLine;
    ASSERT_TRUE(scripted.listen());
    addAccount({.name = QStringLiteral("Box"), .port = scripted.port(), .include = true});
  }
  win().UserEmail[0] = QStringLiteral("me@kg.test");
  win().CheckBoxVerifDest()->setValue(true);
  setLists({QStringLiteral("casino"), QStringLiteral("lottery"), QStringLiteral("viagra"), QStringLiteral("казино"),
            QStringLiteral("gagné")},
           {QStringLiteral("example.com"), QStringLiteral("kestrel-ok"), QStringLiteral("дружба"), QStringLiteral("amitié")});
  win().EditFieldNbLignCharg()->setText(QStringLiteral("20"));
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), int(shapes.size()));
  QList<int> spamNumbers;
  for (int r = 0; r < rows(); ++r) {
    const Shape& s = shapes[size_t(r)];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(cell(r, 10), QString(s.spam ? "spam" : s.known ? "connu" : "inco"));
    const QString shown = shownAfterAClickOn(r);
    EXPECT_TRUE(shown.contains(s.line)) << shown.toStdString();
    if (s.spam) spamNumbers.prepend(r + 1);
  }
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty());
  if (dovecot) {
    QList<QByteArray> left = server.mailboxMessages(QStringLiteral("ann"));
    std::sort(left.begin(), left.end());
    std::sort(clean.begin(), clean.end());
    EXPECT_EQ(left, clean);
  } else {
    EXPECT_EQ(scripted.committedDeletions(), spamNumbers);
  }
  const QStringList records = app().HistMessSupp.split(QString(89, QLatin1Char('*')) + "\n", Qt::SkipEmptyParts);
  ASSERT_EQ(records.size(), spamNumbers.size()) << app().HistMessSupp.toStdString();
  for (const Shape& s : shapes) {
    if (!s.spam) continue;
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [&](const QString& r) { return r.contains(s.line); }), 1)
        << s.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, EveryLineIsRead,
                         ::testing::Values(Pop3Kind::Scripted, Pop3Kind::AddsEmptyLine, Pop3Kind::Dovecot),
                         [](const auto& info) {
                           return std::string(info.param == Pop3Kind::Dovecot         ? "dovecot"
                                              : info.param == Pop3Kind::AddsEmptyLine ? "adding_an_empty_line"
                                                                                      : "scripted");
                         });

// Two accounts of the purge, each with a spam row.
class TwoAccounts : public Purge {
protected:
  void SetUp() override {
    Purge::SetUp();
    for (ScriptedPop3Server* s : {&first, &second}) {
      for (int i = 1; i <= 3; ++i)
        s->messages << Message("<s" + QByteArray::number(i) + "@" + (s == &first ? "one" : "two") + ".test>",
                               "Subject " + QByteArray::number(i));
      ASSERT_TRUE(s->listen());
    }
    addAccount({.name = QStringLiteral("One"), .port = first.port(), .include = true});
    addAccount({.name = QStringLiteral("Two"), .port = second.port(), .include = true});
  }
  ScriptedPop3Server first, second;
};

// The alert of one account stops the whole purge: the later account keeps its spam, and
// no fetch follows even when the user asked for one after each purge.
TEST_F(TwoAccounts, AnAlertStopsThePurgeOfEveryLaterAccount) {
  win().CheckBoxRelApPurge()->setValue(true);
  fetchAndMark({1, 4});
  first.messages[1].replace("Subject: Subject 2", "Subject: Subject 9");
  ASSERT_TRUE(purge());
  EXPECT_EQ(win().TampAlerte.value(1), Localisation::Txt_CpteActuel() + "One");
  for (ScriptedPop3Server* s : {&first, &second}) {
    EXPECT_TRUE(Commands(*s, "DELE").isEmpty());
    EXPECT_EQ(Commands(*s, "STAT").size(), 1) << "no fetch after the purge";
  }
  EXPECT_EQ(rows(), 0);
}

// An account renamed in the Preferences between the fetch and the purge: its listed rows
// carry the new name (the first account's, or the last one's, whose rows end the list),
// and the purge deletes the spam of every account as it would have.
class RenameBetweenFetchAndPurge : public TwoAccounts, public ::testing::WithParamInterface<int> {};

TEST_P(RenameBetweenFetchAndPurge, ThePurgeDeletesTheSpamOfEveryAccount) {
  const int renamed = GetParam();
  fetchAndMark({1, 4});
  WinPrefs& prefs = WinPrefs::instance();
  prefs.Show();
  prefs.PopupMenuCompte()->setSelectedRowIndex(renamed);
  kgtest::OnModal<WinNomCpte>([](WinNomCpte& d) {
    d.EditFieldUserCpte()->setText(QStringLiteral("Renamed"));
    d.PushButtonOk()->Press();
  });
  prefs.PushButtRenom()->Press();
  prefs.PushButtonOk()->Press();
  ASSERT_TRUE(kgtest::WaitFor([] { return !WinPrefs::existing() || !WinPrefs::existing()->Visible(); }));
  QStringList names{"One", "Two"};
  names[renamed] = QStringLiteral("Renamed");
  ASSERT_EQ(win().UserCpte, names);
  QStringList listed;
  for (int r = 0; r < rows(); ++r) listed << cell(r, 3);
  EXPECT_EQ(listed, QStringList({names[0], names[0], names[0], names[1], names[1], names[1]}));
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty()) << win().TampAlerte.join(' ').toStdString();
  EXPECT_EQ(first.committedDeletions(), QList<int>({2}));
  EXPECT_EQ(second.committedDeletions(), QList<int>({2}));
}

INSTANTIATE_TEST_SUITE_P(Accounts, RenameBetweenFetchAndPurge, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "first" : "last"); });

// An earlier account without rows (its fetch failed, or it was left out) takes no place in
// the list: the later account's rows are found where the fetch put them.
class EarlierAccountWithoutRows : public TwoAccounts, public ::testing::WithParamInterface<bool> {};

TEST_P(EarlierAccountWithoutRows, DoesNotShiftTheLaterOnes) {
  const bool failed = GetParam();
  if (failed)
    first.handler = [](const QByteArray& line) -> std::optional<Reply> {
      if (line.startsWith("PASS")) return Reply::Send("-ERR no\r\n");
      return std::nullopt;
    };
  win().Include[0] = failed;
  fetchAndMark({1});
  ASSERT_EQ(rows(), 3);
  ASSERT_EQ(win().NbMessage.value(0), -1);
  ASSERT_EQ(cell(1, 3), "Two");
  ASSERT_TRUE(purge());
  EXPECT_TRUE(win().TampAlerte.isEmpty());
  EXPECT_EQ(second.committedDeletions(), QList<int>({2}));
}

INSTANTIATE_TEST_SUITE_P(FirstAccount, EarlierAccountWithoutRows, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "fetch_failed" : "left_out"); });

// With the option to fetch after a purge, a purge that ends normally is followed by a
// fetch of the included accounts, automatic as the purge was.
TEST_F(Purge, AFetchFollowsThePurgeWhenAsked) {
  ScriptedPop3Server s;
  serve(s, 3);
  win().CheckBoxRelApPurge()->setValue(true);
  fetchAndMark({0});
  ASSERT_TRUE(purge());
  EXPECT_EQ(Commands(s, "DELE"), QList<QByteArray>({"DELE 1"}));
  EXPECT_EQ(Commands(s, "STAT").size(), 2);
  // The server here keeps deleted messages: the fetch lists all three again.
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(win().NbSpam, 0);
}

// One message fetched with 100,000 lines (a record of 1.8 MB, past the history's limit)
// among nine purged: its record is cut to fit, so the trim by age keeps every record.
TEST_F(Purge, OneLargeMessageLeavesEveryRecordInTheHistory) {
  const platform::FolderItem before = Fncts::DossierPref;
  const QString folder = kgtest::TempHome() + "/prefs-large-" + QString::number(QDateTime::currentMSecsSinceEpoch());
  QDir().mkpath(folder);
  Fncts::DossierPref = platform::FolderItem(folder);
  app().HistMaxTaille = 200;
  QByteArray lines;
  for (int i = 0; i < 100'000; ++i) lines += "line " + QByteArray::number(i) + " of the offer\r\n";
  ScriptedPop3Server s;
  for (int i = 1; i <= 9; ++i)
    s.messages << Message("<s" + QByteArray::number(i) + "@kg.test>", "Subject " + QByteArray::number(i),
                          i == 5 ? lines : QByteArray("Hello.\r\n"));
  ASSERT_TRUE(s.listen());
  addAccount({.name = QStringLiteral("Box"), .port = s.port(), .include = true});
  win().EditFieldNbLignCharg()->setText(QStringLiteral("100000"));
  fetchAndMark({0, 1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_GT(win().EmailPText.value(4).size(), 1'800'000);
  const QString size = win().EmailTaille.value(4);
  ASSERT_TRUE(purge());
  ASSERT_EQ(s.committedDeletions().size(), 9);

  const QString history = app().HistMessSupp;
  const QString end = QString(89, QLatin1Char('*')) + "\n";
  EXPECT_EQ(history.count(end), 9);
  for (int i = 1; i <= 9; ++i)
    EXPECT_TRUE(history.contains(Localisation::StText_Objet() + "Subject " + QString::number(i) + "\n")) << i;
  const qsizetype subject = history.indexOf(Localisation::StText_Objet() + "Subject 5\n");
  const qsizetype start = history.lastIndexOf(end, subject) + end.size();
  const QString large = history.mid(start, history.indexOf(end, subject) + end.size() - start);
  EXPECT_LE(large.toUtf8().size(), 20'000) << "a tenth of the limit";
  EXPECT_TRUE(large.startsWith(Localisation::Txt_Date()));
  EXPECT_TRUE(large.contains(Localisation::Txt_Taille() + size + Localisation::Txt_octets()));
  EXPECT_TRUE(large.contains("line 0 of the offer\n"));
  QFile file(folder + "/Historic Removed Mess.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), history);
  Fncts::DossierPref = before;
}

TEST_F(Purge, TheMailApplicationStartsAfterwardsWhenAsked) {
  ScriptedPop3Server s;
  serve(s, 2);
  const QString mailApp = kgtest::WriteFile(kgtest::TempHome() + "/apps/mailer", "#!/bin/true\n");
  QFile::setPermissions(mailApp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Kept as the colon display path the preferences hold.
  app().MailAppPath = Fncts::AbsPath_f(platform::FolderItem(mailApp), false);
  win().CheckBoxLappApPurge()->setValue(true);
  platform::testing::ClearOpenedUrls();
  fetchAndMark({0});
  ASSERT_TRUE(purge());
  EXPECT_EQ(platform::testing::OpenedUrls(), QStringList({QUrl::fromLocalFile(mailApp).toString()}));
  EXPECT_TRUE(win().CheckBoxLappApPurge()->Value());

  // Gone: said once, and the option is unticked.
  app().MailAppPath = Fncts::AbsPath_f(platform::FolderItem(kgtest::TempHome() + "/apps"), true) + "gone/mailer";
  fetchAndMark({0});
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_ImpoTrouvAppli());
  });
  ASSERT_TRUE(purge());
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_FALSE(win().CheckBoxLappApPurge()->Value());
}

}  // namespace
