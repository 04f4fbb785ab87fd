// The designed waits between the commands of a session, read from the times at which
// the scripted server received them. Lower bounds are tight (a wait cut short is the
// fault looked for); upper bounds leave room for a loaded machine. A wait made longer
// shows in every measure of it, while a busy machine delays only some: the shortest of
// the measures of each wait must come close to its design.

#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

using kgtest::ScriptedPop3Server;

constexpr double kTickMs = 1000.0 / 60.0;
// How far past its design the shortest measure of a wait may go: the server's answer and
// the hand-overs between threads.
constexpr double kLeastOverrunMs = 50;

class Pacing : public SessionTest {
protected:
  // Milliseconds from the n-th line starting with `from` to the next line after it that
  // starts with `to`; NaN when there is none.
  static double Gap(const ScriptedPop3Server& s, const QByteArray& from, const QByteArray& to, int n = 0) {
    const QList<QByteArray>& lines = s.lines();
    int seen = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (!lines[i].startsWith(from) || seen++ != n) continue;
      for (qsizetype j = i + 1; j < lines.size(); ++j)
        if (lines[j].startsWith(to)) return s.lineTimes()[j] - s.lineTimes()[i];
    }
    return std::nan("");
  }
  void ExpectWait(double measured, double designed, double floor, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(std::isnan(measured));
    EXPECT_GE(measured, floor) << "designed " << designed << " ms";
    EXPECT_LE(measured, designed * 1.5 + 150) << "designed " << designed << " ms";
    auto [at, added] = leastOverrun_.try_emplace(what, measured - designed);
    if (!added) at->second = std::min(at->second, measured - designed);
  }
  // Of each wait, the measure closest to its design, as an overrun in milliseconds.
  std::map<std::string, double> leastOverrun_;
};

TEST_F(Pacing, EachCommandWaitsItsDesignedTime) {
  for (const int pause : {2, 10}) {
    SCOPED_TRACE(pause);
    clearAccounts();
    app().ValSlidPause = std::int16_t(pause);
    ScriptedPop3Server s;
    for (int i = 1; i <= 3; ++i) s.messages << Message("<p" + QByteArray::number(i) + "@kg.test>", "Paced " + QByteArray::number(i));
    ASSERT_TRUE(s.listen());
    addAccount({.name = QStringLiteral("Paced"), .port = s.port(), .include = true});
    ASSERT_TRUE(fetch(0, true));
    for (int r = 0; r < 3; ++r) win().ListBoxMessages()->setCellTextAt(r, 10, QStringLiteral("spam"));
    win().NbSpam = 3;
    win().BevBtnPurgAct(true);
    ASSERT_TRUE(kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 30000));
    ASSERT_EQ(s.committedDeletions(), QList<int>({3, 2, 1}));

    // The login's two pauses end on tick boundaries: up to one tick less.
    const double login = 2 * pause * kTickMs;
    ExpectWait(Gap(s, "PASS", "STAT"), login, login - kTickMs - 1, "PASS to STAT");
    const double connect = (pause + 30) * 15 + 60;
    ExpectWait(Gap(s, "STAT", "TOP 1"), connect, connect, "STAT to TOP 1");
    const double settle = (pause + 4) * 15;
    ExpectWait(Gap(s, "TOP 1", "TOP 2"), settle, settle, "TOP to TOP");
    ExpectWait(Gap(s, "TOP 2", "TOP 3"), settle, settle, "TOP to TOP");
    // The purge's re-reads: the fetch's TOP commands are the first three.
    ExpectWait(Gap(s, "TOP", "TOP", 3), settle + 60, settle + 60, "re-read to re-read");
    ExpectWait(Gap(s, "TOP", "TOP", 4), settle + 60, settle + 60, "re-read to re-read");
    ExpectWait(Gap(s, "DELE 3", "DELE 2"), 60, 60, "DELE to DELE");
    ExpectWait(Gap(s, "DELE 2", "DELE 1"), 60, 60, "DELE to DELE");
  }
  for (const auto& [what, overrun] : leastOverrun_) {
    SCOPED_TRACE(what);
    EXPECT_LE(overrun, kLeastOverrunMs) << "every measure of this wait is longer than designed";
  }
}

}  // namespace
