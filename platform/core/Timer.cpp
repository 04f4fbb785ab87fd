#include "platform/core/Timer.h"

#include "platform/core/WakeTimer.h"

#include <algorithm>

namespace platform {

// The waits of a fetch are made of these timers: each wakes when due, not in the next
// whole millisecond.
Timer::Timer(QObject* parent) : QObject(parent), timer_(new detail::WakeTimer(this)) {}

Timer::~Timer() = default;

bool Timer::isCounting() const { return timer_->isActive(); }

void Timer::arm() {
  timer_->start(period_, [this] { fire(); });
}

void Timer::setRunMode(RunModes mode) {
  if (mode == RunModes::Off) {
    timer_->stop();
    mode_ = mode;
    return;
  }
  mode_ = mode;
  if (!timer_->isActive()) arm();
}

void Timer::setPeriod(int milliseconds) {
  period_ = std::max(0, milliseconds);
  if (timer_->isActive()) arm();
}

void Timer::Reset() {
  if (mode_ != RunModes::Off) arm();
}

void Timer::fire() {
  if (mode_ == RunModes::Single) mode_ = RunModes::Off;
  else if (mode_ == RunModes::Multiple) arm();
  if (Action) Action();
}

}  // namespace platform
