#pragma once
// Waiting in the program benchmarks, whose test servers live in the bench's event loop.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace kgbench {

// Turns the event loop until cond holds or timeoutMs runs out, looking again every stepMs.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs, int stepMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!cond()) {
    if (deadline.hasExpired()) return cond();
    QEventLoop loop;
    QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace kgbench
