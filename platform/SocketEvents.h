#pragma once
// Delivers the events of one socket from the event loop, in order: never inside the
// stack of the call that caused them, never inside a worker fiber, and never one event
// inside the handler of another (a handler that waits with a nested event loop gets the
// next event after it returns).

#include <QObject>
#include <deque>
#include <functional>

namespace platform {

class SocketEvents : public QObject {
public:
  explicit SocketEvents(QObject* parent) : QObject(parent) {}
  void post(std::function<void()> event);
  // Drops the events not yet delivered.
  void clear() { queue_.clear(); }

private:
  void schedule();
  void deliver();
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
  bool delivering_ = false;
};

}  // namespace platform
