#include "platform/core/WakeTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform::detail {

WakeTimer::WakeTimer(QObject* parent) : QObject(parent) {}

// Made at the first start, when the event loop exists.
void WakeTimer::make() {
  fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      std::uint64_t expirations = 0;
      if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
      due();
    });
  } else {
    fallback_ = new QTimer(this);
    fallback_->setSingleShot(true);
    fallback_->setTimerType(Qt::PreciseTimer);
    connect(fallback_, &QTimer::timeout, this, &WakeTimer::due);
  }
}

WakeTimer::~WakeTimer() {
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void WakeTimer::start(int milliseconds, std::function<void()> fired) {
  fired_ = std::move(fired);
  active_ = true;
  const int ms = std::max(0, milliseconds);
  if (fd_ < 0 && !fallback_) make();
  if (fd_ < 0) {
    fallback_->start(ms);
    return;
  }
  itimerspec when{};
  // A zero time would disarm the descriptor: one nanosecond is due at once.
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = ms % 1000 * 1000000L + (ms == 0 ? 1 : 0);
  if (::timerfd_settime(fd_, 0, &when, nullptr) != 0) QTimer::singleShot(ms, Qt::PreciseTimer, this, &WakeTimer::due);
}

void WakeTimer::stop() {
  active_ = false;
  if (fd_ < 0) {
    if (fallback_) fallback_->stop();
    return;
  }
  const itimerspec off{};
  ::timerfd_settime(fd_, 0, &off, nullptr);
  std::uint64_t expirations = 0;
  [[maybe_unused]] const auto n = ::read(fd_, &expirations, sizeof expirations);  // one already due
}

void WakeTimer::due() {
  if (!active_) return;  // stopped, or replaced by a later start
  active_ = false;
  if (fired_) {
    // The action may start this timer again.
    const std::function<void()> f = fired_;
    f();
  }
}

}  // namespace platform::detail
