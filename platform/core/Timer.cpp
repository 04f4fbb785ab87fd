#include "platform/core/Timer.h"

#include <QTimer>
#include <algorithm>

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(period_);
  connect(timer_, &QTimer::timeout, this, &Timer::fire);
}

Timer::~Timer() = default;

bool Timer::isCounting() const { return timer_->isActive(); }

void Timer::setRunMode(RunModes mode) {
  if (mode == RunModes::Off) {
    timer_->stop();
    mode_ = mode;
    return;
  }
  timer_->setSingleShot(mode == RunModes::Single);
  mode_ = mode;
  if (!timer_->isActive()) timer_->start(period_);
}

void Timer::setPeriod(int milliseconds) {
  period_ = std::max(0, milliseconds);
  if (timer_->isActive())
    timer_->start(period_);
  else
    timer_->setInterval(period_);
}

void Timer::Reset() {
  if (mode_ != RunModes::Off) timer_->start(period_);
}

void Timer::fire() {
  if (mode_ == RunModes::Single) mode_ = RunModes::Off;
  if (Action) Action();
}

}  // namespace platform
