#include "platform/core/Timer.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using platform::Timer;

TEST(Timer, SingleFiresOnceAndTurnsOff) {
  Timer t;
  int fired = 0;
  Timer::RunModes modeInAction = Timer::RunModes::Single;
  t.Action = [&] {
    ++fired;
    modeInAction = t.RunMode();
  };
  t.setPeriod(5);
  t.setRunMode(Timer::RunModes::Single);
  ASSERT_TRUE(kgtest::WaitFor([&] { return fired == 1; }));
  kgtest::WaitFor([] { return false; }, 50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(modeInAction, Timer::RunModes::Off);
}

TEST(Timer, MultipleRepeatsUntilSwitchedOff) {
  Timer t;
  int fired = 0;
  t.Action = [&] {
    if (++fired == 3) t.setRunMode(Timer::RunModes::Off);
  };
  t.setPeriod(2);
  t.setRunMode(Timer::RunModes::Multiple);
  ASSERT_TRUE(kgtest::WaitFor([&] { return fired >= 3; }));
  kgtest::WaitFor([] { return false; }, 30);
  EXPECT_EQ(fired, 3);
}

TEST(Timer, ASingleRequestWhileCountingDoesNotPushItBack) {
  // A request before the timer fires replaces the first; it does not delay it. Requests
  // that keep coming, one each pass of the loop: a timer each of them pushed back would
  // never fire.
  Timer t;
  int fired = 0;
  t.Action = [&] { ++fired; };
  t.setPeriod(100);
  t.setRunMode(Timer::RunModes::Single);
  EXPECT_TRUE(kgtest::WaitFor(
      [&] {
        if (fired == 0) t.setRunMode(Timer::RunModes::Single);
        return fired == 1;
      },
      10000));
}

// The pace of a fetch is made of these waits: each runs its whole period (a period of 0
// at the next pass of the loop), and again after a new start that replaces it.
TEST(Timer, AWaitRunsItsWholePeriod) {
  for (int period : {0, 1, 7, 60}) {
    SCOPED_TRACE(period);
    Timer t;
    QElapsedTimer clock;
    qint64 waited = -1;
    t.Action = [&] { waited = clock.nsecsElapsed(); };
    t.setPeriod(period);
    clock.start();
    t.setRunMode(Timer::RunModes::Single);
    ASSERT_TRUE(kgtest::WaitFor([&] { return waited >= 0; }, 10000));
    EXPECT_GE(waited, qint64(period) * 1000000);
    waited = -1;
    t.setRunMode(Timer::RunModes::Single);
    clock.start();
    t.Reset();
    ASSERT_TRUE(kgtest::WaitFor([&] { return waited >= 0; }, 10000));
    EXPECT_GE(waited, qint64(period) * 1000000);
  }
}
