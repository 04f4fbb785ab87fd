#include "platform/core/Thread.h"

#include "platform/core/Application.h"
#include "platform/core/WakeTimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <deque>
#include <exception>

// AddressSanitizer keeps a picture of the current stack: every switch between stacks is
// announced to it, or it takes a fiber's frames for stray memory.
#if defined(__SANITIZE_ADDRESS__)
#define KG_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KG_ASAN 1
#endif
#endif
#ifdef KG_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace platform {

struct Thread::Impl {
  ctx::fiber fiber;   // the fiber's own continuation while it is suspended
  ctx::fiber caller;  // where to go back when it suspends
  // Where the stacks lie, for the sanitizer's notes of each switch.
  const void* stackBottom = nullptr;
  std::size_t stackSize = 0;
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  void* fiberFakeStack = nullptr;
  // The end of a sleep, on time to the microsecond: a fetch is paced by these sleeps.
  std::unique_ptr<detail::WakeTimer> wake;
};

namespace {
Thread* g_current = nullptr;
int g_live = 0;

// Before a switch: the stack about to run (a null save means this stack ends for good).
inline void StartSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                        [[maybe_unused]] std::size_t size) {
#ifdef KG_ASAN
  __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}
// After a switch, on the stack that runs now: where the previous one lies.
inline void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                         [[maybe_unused]] std::size_t* oldSize) {
#ifdef KG_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

// The fiber's stack, its place noted when it is made.
struct NotedStack {
  ctx::protected_fixedsize_stack inner;
  const void** bottom;
  std::size_t* size;
  ctx::stack_context allocate() {
    ctx::stack_context sc = inner.allocate();
    *bottom = static_cast<const char*>(sc.sp) - sc.size;
    *size = sc.size;
    return sc;
  }
  void deallocate(ctx::stack_context& sc) noexcept { inner.deallocate(sc); }
};
}  // namespace

// Runs the ready fibers from the event loop. One pass runs each fiber that was ready when
// the pass began exactly once; fibers made ready during a pass wait for the next one.
class FiberScheduler : public QObject {
public:
  static FiberScheduler& get() {
    static FiberScheduler* s = new FiberScheduler(QCoreApplication::instance());
    return *s;
  }

  void enqueue(Thread* t) {
    if (t->queued_) return;
    t->queued_ = true;
    ready_.push_back(t);
    post();
  }
  void remove(Thread* t) {
    if (!t->queued_) return;
    t->queued_ = false;
    ready_.erase(std::remove(ready_.begin(), ready_.end(), t), ready_.end());
  }

private:
  explicit FiberScheduler(QObject* parent) : QObject(parent) {}

  void post() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(this, [this] { pass(); }, Qt::QueuedConnection);
  }

  void pass() {
    posted_ = false;
    // Take entries from the shared queue one at a time: a fiber may run a nested event
    // loop, inside which later passes must still find the others.
    std::size_t n = ready_.size();
    while (n-- > 0 && !ready_.empty()) {
      Thread* t = ready_.front();
      ready_.pop_front();
      t->queued_ = false;
      // A fiber can be below us on the stack (it runs a nested event loop): it waits
      // for a pass after it has switched out.
      if (t->onStack_) {
        t->queued_ = true;
        ready_.push_back(t);
        continue;
      }
      if (t->state_ != Thread::ThreadStates::Running) continue;
      if (t->holds_ > 0) {
        t->readyWhenReleased_ = true;
        continue;
      }
      // Should this fiber run a nested loop, the rest still get their turn inside it.
      if (!ready_.empty()) post();
      t->runSlice();
    }
    if (std::any_of(ready_.begin(), ready_.end(), [](Thread* t) { return !t->onStack_; })) post();
  }

public:
  // A fiber switched out: anything left waiting for it can run now.
  void fiberLeft() {
    if (!ready_.empty()) post();
  }

private:
  std::deque<Thread*> ready_;
  bool posted_ = false;
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

Thread::~Thread() {
  FiberScheduler::get().remove(this);
  ++sleepToken_;
  if (onStack_) {
    qCritical("platform::Thread destroyed while its fiber is executing");
    std::terminate();
  }
  // Destroying a suspended fiber unwinds its stack.
  if (impl_->fiber) {
    stopRequested_ = true;
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, impl_->stackBottom, impl_->stackSize);
    impl_->fiber = {};
    FinishSwitch(fakeStack, nullptr, nullptr);
    --g_live;
  }
}

Thread* Thread::Current() { return g_current; }
int Thread::LiveCount() { return g_live; }

void Thread::makeReady() {
  state_ = ThreadStates::Running;
  FiberScheduler::get().enqueue(this);
}

void Thread::Start() {
  if (state_ != ThreadStates::NotRunning || impl_->fiber) {
    qWarning("platform::Thread::Start on a thread that is already running");
    return;
  }
  stopRequested_ = false;
  impl_->fiber = ctx::fiber(std::allocator_arg,
                            NotedStack{ctx::protected_fixedsize_stack(stackSize_), &impl_->stackBottom, &impl_->stackSize},
                            [this](ctx::fiber&& caller) {
                              FinishSwitch(nullptr, &impl_->callerBottom, &impl_->callerSize);
                              impl_->caller = std::move(caller);
                              QString failure;
                              try {
                                if (!stopRequested_ && Run) Run();
                              } catch (const ctx::detail::forced_unwind&) {
                                // Destroyed while suspended: this stack is left for good.
                                FinishSwitch(impl_->fiberFakeStack, &impl_->callerBottom, &impl_->callerSize);
                                StartSwitch(nullptr, impl_->callerBottom, impl_->callerSize);
                                throw;
                              } catch (const EndException&) {
                              } catch (const std::exception& e) {
                                failure = QString::fromUtf8(e.what());
                              } catch (...) {
                                failure = QStringLiteral("unknown exception");
                              }
                              state_ = ThreadStates::NotRunning;
                              if (!failure.isEmpty()) {
                                if (UnhandledException) {
                                  auto report = UnhandledException;
                                  QTimer::singleShot(0, [report, failure] { report(failure); });
                                } else {
                                  qWarning() << "Unhandled exception in a worker thread:" << failure;
                                }
                              }
                              StartSwitch(nullptr, impl_->callerBottom, impl_->callerSize);
                              return std::move(impl_->caller);
                            });
  ++g_live;
  makeReady();
}

void Thread::runSlice() {
  Thread* previous = g_current;
  g_current = this;
  onStack_ = true;
  void* fakeStack = nullptr;
  StartSwitch(&fakeStack, impl_->stackBottom, impl_->stackSize);
  impl_->fiber = std::move(impl_->fiber).resume();
  FinishSwitch(fakeStack, nullptr, nullptr);
  onStack_ = false;
  g_current = previous;
  if (!impl_->fiber) --g_live;  // it ended
  FiberScheduler::get().fiberLeft();
}

void Thread::suspend() {
  if (stopRequested_) throw EndException{};
  StartSwitch(&impl_->fiberFakeStack, impl_->callerBottom, impl_->callerSize);
  impl_->caller = std::move(impl_->caller).resume();
  FinishSwitch(impl_->fiberFakeStack, &impl_->callerBottom, &impl_->callerSize);
  if (stopRequested_) throw EndException{};
}

void Thread::Pause() {
  if (state_ == ThreadStates::NotRunning) return;
  ++sleepToken_;
  state_ = ThreadStates::Paused;
  FiberScheduler::get().remove(this);
  if (Current() == this) suspend();
}

void Thread::Resume() {
  if (state_ == ThreadStates::Paused || (state_ == ThreadStates::Sleeping && wakeEarly_)) {
    ++sleepToken_;
    makeReady();
  }
}

void Thread::Sleep(int milliseconds, bool wakeEarly) {
  if (Current() != this) {
    qWarning("platform::Thread::Sleep must be called from the thread itself");
    return;
  }
  state_ = ThreadStates::Sleeping;
  wakeEarly_ = wakeEarly;
  const std::uint64_t token = ++sleepToken_;
  if (!impl_->wake) impl_->wake = std::make_unique<detail::WakeTimer>();
  impl_->wake->start(milliseconds, [this, token] {
    if (sleepToken_ == token && state_ == ThreadStates::Sleeping) makeReady();
  });
  suspend();
  wakeEarly_ = false;
}

void Thread::Stop() {
  if (state_ == ThreadStates::NotRunning) return;
  stopRequested_ = true;
  if (Current() == this) throw EndException{};
  ++sleepToken_;
  makeReady();
}

void Thread::Hold() { ++holds_; }

void Thread::Release() {
  if (holds_ == 0 || --holds_ > 0 || !readyWhenReleased_) return;
  readyWhenReleased_ = false;
  if (state_ == ThreadStates::Running) FiberScheduler::get().enqueue(this);
}

void Thread::YieldToNext() {
  if (Thread* t = Current()) {
    t->makeReady();
    t->suspend();
    return;
  }
  // On the main thread this runs inside the caller's event, which the loop level misses.
  const DesktopApplication::WaitInsideAnEvent inside;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void Thread::SleepCurrent(int milliseconds) {
  if (Thread* t = Current()) {
    t->Sleep(milliseconds);
    return;
  }
  // The timer goes with the wait: after a quit the loop ends at once, and a caller that
  // waits again must not leave one timer behind per call.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(std::max(0, milliseconds));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
