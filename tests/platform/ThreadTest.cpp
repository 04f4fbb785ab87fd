/*
 * Checks cooperative workers that take turns with the main thread: a started body runs from the
 * event loop and gives way when it pauses, sleeps, yields or runs a nested loop. The tests set
 * Run, call Start, then let kgtest::WaitFor turn the loop until the worker reports the state they
 * need. Bodies and tests share plain locals without locks, and the expected logs pin down one
 * exact order of turns. Checks made straight after a call, with no wait between, show what that
 * call does by itself.
 */
#include "platform/core/Thread.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using platform::Thread;
using State = Thread::ThreadStates;

namespace {
// A worker that was not started yet reports the same state, so this means "ended" only after
// Start.
bool ended(const Thread& t) { return t.ThreadState() == State::NotRunning; }
}  // namespace

TEST(Thread, PauseResumeAndSleepInterleaveWithTheMainThread) {
  // Declared before the threads, so it is destroyed after them: the bodies write to it by
  // reference.
  QStringList log;
  Thread a, b;
  a.Run = [&] {
    log << "A1";
    a.Pause();
    log << "A2";
  };
  b.Run = [&] {
    log << "B1";
    b.Sleep(300);
    log << "B2";
  };
  EXPECT_EQ(a.ThreadState(), State::NotRunning);
  a.Start();
  b.Start();
  log << "M1";  // the workers have not run yet: they start from the event loop
  ASSERT_TRUE(kgtest::WaitFor([&] { return a.ThreadState() == State::Paused && b.ThreadState() == State::Sleeping; }));
  EXPECT_EQ(log, QStringList({"M1", "A1", "B1"}));

  a.Resume();
  // The state changes at once, but the body goes on from a later pass of the loop, so the log
  // still has its three entries.
  EXPECT_EQ(a.ThreadState(), State::Running);
  EXPECT_EQ(log.size(), 3) << "Resume must not run the worker inside the caller's stack";

  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(a) && ended(b); }));
  EXPECT_EQ(log, QStringList({"M1", "A1", "B1", "A2", "B2"}));
  // Both Thread objects are still in scope here, so the count is of workers that have not ended,
  // not of objects.
  EXPECT_EQ(Thread::LiveCount(), 0);
}

TEST(Thread, YieldLetsEachReadyWorkerRunOnce) {
  QStringList log;
  Thread a, b;
  a.Run = [&] {
    for (int i = 0; i < 3; ++i) {
      log << QString("A%1").arg(i);
      // Gives the turn to the other ready worker, which is why the entries alternate: A0, B0, A1
      // and so on, rather than A0, A1, A2.
      Thread::YieldToNext();
    }
  };
  b.Run = [&] {
    for (int i = 0; i < 3; ++i) {
      log << QString("B%1").arg(i);
      Thread::YieldToNext();
    }
  };
  a.Start();
  b.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(a) && ended(b); }));
  EXPECT_EQ(log, QStringList({"A0", "B0", "A1", "B1", "A2", "B2"}));
}

TEST(Thread, WorkerResumedFromInsideANestedEventLoop) {
  // As when the main thread shows a modal dialog while a worker waits.
  QStringList log;
  Thread w;
  w.Run = [&] {
    log << "paused";
    w.Pause();
    log << "resumed";
  };
  w.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.ThreadState() == State::Paused; }));

  QEventLoop modal;
  // Fires once modal.exec() turns the loop, so the resume comes from inside the nested loop and
  // not before it.
  QTimer::singleShot(0, [&] { w.Resume(); });
  // A backstop: if the worker never ends, the loop still quits and the check after it fails
  // instead of the test hanging.
  QTimer::singleShot(20000, &modal, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (ended(w)) modal.quit();
  });
  poll.start(1);
  modal.exec();
  EXPECT_TRUE(ended(w));
  EXPECT_EQ(log, QStringList({"paused", "resumed"}));
}

TEST(Thread, OtherWorkersRunWhileOneWaitsInANestedLoop) {
  // A worker that runs a nested event loop (a dialog shown from a worker) must not be
  // re-entered, while the others keep running.
  QStringList log;
  Thread a, b;
  bool bDone = false;
  a.Run = [&] {
    log << "A in";
    QEventLoop inner;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // b sets bDone, so this loop can quit only if b gets its turns while a is still inside
      // inner.exec().
      if (bDone) inner.quit();
    });
    poll.start(1);
    a.Resume();  // must be harmless while it runs
    inner.exec();
    log << "A out";
  };
  b.Run = [&] {
    log << "B1";
    Thread::YieldToNext();
    log << "B2";
    bDone = true;
  };
  a.Start();
  b.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(a) && ended(b); }));
  EXPECT_EQ(log, QStringList({"A in", "B1", "B2", "A out"}));
}

TEST(Thread, StatesThroughALifetime) {
  Thread t;
  std::vector<State> seenInside;
  t.Run = [&] {
    seenInside.push_back(t.ThreadState());
    t.Sleep(60000, true);  // until it has been seen sleeping
    t.Pause();
  };
  EXPECT_EQ(t.ThreadState(), State::NotRunning);
  t.Start();
  // Running is reported from Start on, before the body has had its first turn.
  EXPECT_EQ(t.ThreadState(), State::Running);
  ASSERT_TRUE(kgtest::WaitFor([&] { return t.ThreadState() == State::Sleeping; }));
  t.Resume();
  ASSERT_TRUE(kgtest::WaitFor([&] { return t.ThreadState() == State::Paused; }));
  t.Resume();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(t); }));
  ASSERT_EQ(seenInside.size(), 1u);
  EXPECT_EQ(seenInside[0], State::Running);
  // It can run again once ended.
  t.Run = [] {};
  t.Start();
  EXPECT_TRUE(kgtest::WaitFor([&] { return ended(t); }));
}

TEST(Thread, SleepEndsEarlyOnlyWhenAllowed) {
  Thread early, full;
  // Stays negative if the body never gets past its sleep, which fails the last check.
  qint64 fullSlept = -1;
  early.Run = [&] { early.Sleep(60000, true); };
  full.Run = [&] {
    QElapsedTimer clock;
    clock.start();
    full.Sleep(300, false);
    fullSlept = clock.elapsed();
  };
  early.Start();
  full.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] {
    return early.ThreadState() == State::Sleeping && full.ThreadState() == State::Sleeping;
  }));
  early.Resume();
  full.Resume();  // a full sleep ignores it
  // The limit is far below the 60000 asked for, so ending within it shows that the resume cut the
  // sleep.
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(early); }, 10000)) << "the resume did not end the sleep";
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(full); }, 10000));
  EXPECT_GE(fullSlept, 300) << "the resume cut the full sleep";
}

// A full sleep lasts at least what was asked, however short.
TEST(Thread, AFullSleepIsNeverShorterThanAsked) {
  std::vector<qint64> slept;
  Thread t;
  t.Run = [&] {
    for (int ms : {0, 1, 10, 60}) {
      QElapsedTimer clock;
      clock.start();
      t.Sleep(ms, false);
      // Keeps the excess in nanoseconds: a 10 ms sleep that took 10.2 ms leaves 200000, and one
      // cut short leaves a negative number.
      slept.push_back(clock.nsecsElapsed() - qint64(ms) * 1000000);
    }
  };
  t.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(t); }, 10000));
  // Without this, a body that ended early would leave the loop below with too few values to check.
  ASSERT_EQ(slept.size(), 4u);
  for (qint64 beyond : slept) EXPECT_GE(beyond, 0);
}

TEST(Thread, StopAndDestructionUnwindTheWorkersStack) {
  struct Guard {
    int* count;
    // Counts destructor runs, the proof that a worker's stack was unwound and not just dropped.
    ~Guard() { ++*count; }
  };
  int unwound = 0;
  bool after = false;
  {
    Thread t;
    t.Run = [&] {
      Guard g{&unwound};
      t.Pause();
      // Reached only if Pause returns normally; Stop has to leave the body from inside Pause.
      after = true;
    };
    t.Start();
    ASSERT_TRUE(kgtest::WaitFor([&] { return t.ThreadState() == State::Paused; }));
    t.Stop();
    ASSERT_TRUE(kgtest::WaitFor([&] { return ended(t); }));
    EXPECT_EQ(unwound, 1);
    EXPECT_FALSE(after);

    t.Run = [&] {
      Guard g{&unwound};
      t.Pause();
    };
    t.Start();
    ASSERT_TRUE(kgtest::WaitFor([&] { return t.ThreadState() == State::Paused; }));
  }  // destroyed while paused
  // One from Stop and one from the destructor. The counter lives outside the block, so it outlasts
  // the thread that wrote to it.
  EXPECT_EQ(unwound, 2);
  EXPECT_EQ(Thread::LiveCount(), 0);
}

TEST(Thread, MainThreadSleepLetsWorkersRun) {
  int steps = 0;
  Thread t;
  t.Run = [&] {
    for (int i = 0; i < 5; ++i) {
      ++steps;
      t.Sleep(1);
    }
  };
  t.Start();
  // No WaitFor here: the main thread's sleep must itself give the worker its turns. Five steps
  // with 1 ms sleeps fit well within 200 ms.
  Thread::SleepCurrent(200);
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(ended(t));
}

TEST(Thread, AnExceptionEndsOnlyThatWorker) {
  Thread t;
  QString reported;
  t.Run = [] { throw std::runtime_error("boom"); };
  t.UnhandledException = [&](const QString& what) { reported = what; };
  t.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return !reported.isEmpty(); }));
  EXPECT_EQ(reported, "boom");
  // Not waited for: by the time the report is seen, the worker must have ended already.
  EXPECT_TRUE(ended(t));
}

TEST(Thread, AHeldWorkerStaysPutUntilReleasedThenGoesOnAsWokenMeanwhile) {
  QStringList log;
  Thread sleeper, paused;
  constexpr int kSleep = 1000;
  QElapsedTimer sinceSleep;
  sleeper.Run = [&] {
    sinceSleep.start();
    sleeper.Sleep(kSleep);
    log << "slept";
  };
  paused.Run = [&] {
    paused.Pause();
    log << "resumed";
  };
  paused.Start();
  ASSERT_TRUE(kgtest::WaitFor([&] { return paused.ThreadState() == State::Paused; }));
  sleeper.Start();
  // Held as soon as it is seen asleep, long before its sleep can run out.
  ASSERT_TRUE(kgtest::WaitFor([&] { return sleeper.ThreadState() == State::Sleeping; }));
  sleeper.Hold();
  ASSERT_TRUE(log.isEmpty()) << "the sleep ran out before the hold";
  paused.Hold();
  paused.Hold();  // holds nest
  // Not repeated after the releases, so the hold has to remember it for the worker to go on at the
  // end.
  paused.Resume();
  // The sleep runs out and the resume comes while both are held.
  ASSERT_TRUE(kgtest::WaitFor([&] { return sinceSleep.elapsed() > kSleep; }, 10000));
  // The condition is never true, so the loop turns for the full time.
  kgtest::WaitFor([] { return false; }, 50);  // a few passes of the loop: nothing may go on
  EXPECT_TRUE(log.isEmpty());
  sleeper.Release();
  // Takes the two holds down to one, so this worker must still stay put while the sleeper goes on.
  paused.Release();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(sleeper); }));
  kgtest::WaitFor([] { return false; }, 50);  // nor may the one still held once
  EXPECT_EQ(log, QStringList({"slept"}));
  paused.Release();
  ASSERT_TRUE(kgtest::WaitFor([&] { return ended(paused); }));
  EXPECT_EQ(log, QStringList({"slept", "resumed"}));
}
