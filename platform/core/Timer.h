#pragma once
// A timer whose Action runs on the main thread: off, once, or repeatedly every Period ms.

#include <QObject>
#include <functional>

namespace platform {

namespace detail {
class WakeTimer;
}

class Timer : public QObject {
  Q_OBJECT
public:
  enum class RunModes { Off = 0, Single = 1, Multiple = 2 };

  explicit Timer(QObject* parent = nullptr);
  ~Timer() override;

  std::function<void()> Action;

  RunModes RunMode() const { return mode_; }
  // Off stops the timer; Single or Multiple starts it when it is not counting already.
  void setRunMode(RunModes mode);
  int Period() const { return period_; }
  // A new period restarts a running timer.
  void setPeriod(int milliseconds);
  // Restart the countdown of a running timer.
  void Reset();
  bool isCounting() const;

private:
  void fire();
  void arm();
  detail::WakeTimer* timer_;
  RunModes mode_ = RunModes::Off;
  int period_ = 1000;
};

}  // namespace platform
