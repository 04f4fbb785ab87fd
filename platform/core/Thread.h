#pragma once
// Cooperative worker threads: each Thread is a fiber with its own stack that runs on the
// main OS thread, only while the others (and the event loop) wait. Nothing is locked.
//
// Resume, the end of a sleep and a yield never switch stacks inside the caller: they
// mark the fiber ready and the event loop runs each ready fiber once on its next pass.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Thread {
public:
  enum class ThreadStates { Running, Waiting, Paused, Sleeping, NotRunning };

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The work of the thread (its Run event). Set before Start.
  std::function<void()> Run;
  // Called on the main thread when an exception escaped Run (developer errors only).
  std::function<void(const QString&)> UnhandledException;

  // Stack size of the fiber, in bytes.
  void setStackSize(std::size_t bytes) { stackSize_ = bytes; }

  void Start();
  // Pause this thread: from inside itself it stops here until Resume; from elsewhere a
  // ready or sleeping thread is held until Resume.
  void Pause();
  // Make a paused thread (or one sleeping with wakeEarly) ready to continue.
  void Resume();
  // Sleep the calling thread, which must be this one. With wakeEarly a Resume ends it.
  void Sleep(int milliseconds, bool wakeEarly = false);
  // Ask the thread to end: it unwinds at its next switch point.
  void Stop();
  // Keep the thread where it is until as many Release calls: what would let it go on
  // meanwhile (a resume, the end of a sleep, a stop) takes effect at the last release.
  void Hold();
  void Release();
  ThreadStates ThreadState() const { return state_; }

  // The thread whose fiber is executing now, or nullptr on the main stack.
  static Thread* Current();
  // Let each other ready fiber run once. On the main stack this runs one pass of the
  // event loop (user input excluded) and blocks until something happens.
  static void YieldToNext();
  // Sleep the calling context: a fiber sleeps, the main thread runs the event loop
  // (user input excluded) for that time so the workers go on.
  static void SleepCurrent(int milliseconds);
  // Number of fibers that have been started and not yet ended (for tests).
  static int LiveCount();

  // Thrown inside a fiber by Stop; caught at the fiber's base.
  struct EndException {};

private:
  friend class FiberScheduler;
  struct Impl;
  void suspend();      // switch back to whoever resumed us
  void runSlice();     // called by the scheduler on the main thread
  void makeReady();

  std::unique_ptr<Impl> impl_;
  ThreadStates state_ = ThreadStates::NotRunning;
  std::size_t stackSize_ = 1024 * 1024;
  bool onStack_ = false;      // its fiber is executing (possibly below a nested loop)
  bool queued_ = false;       // in the ready queue
  bool wakeEarly_ = false;
  bool stopRequested_ = false;
  int holds_ = 0;
  bool readyWhenReleased_ = false;  // became ready while held
  std::uint64_t sleepToken_ = 0;
};

}  // namespace platform
