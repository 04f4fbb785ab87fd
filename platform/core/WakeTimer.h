#pragma once
// A one-shot wake at an exact time, for the waits the program's pace is made of. The
// event loop's own timers are woken in whole milliseconds, each up to one late; a timer
// file descriptor wakes the loop when the time is due.

#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace platform::detail {

class WakeTimer : public QObject {
public:
  explicit WakeTimer(QObject* parent = nullptr);
  ~WakeTimer() override;

  // Runs fired once, milliseconds from now (0: at the next pass of the event loop); a
  // wake already set is replaced.
  void start(int milliseconds, std::function<void()> fired);
  void stop();
  bool isActive() const { return active_; }

private:
  void make();
  void due();
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* fallback_ = nullptr;  // where no timer descriptor can be made
  bool active_ = false;
  std::function<void()> fired_;
};

}  // namespace platform::detail
