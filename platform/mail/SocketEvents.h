#pragma once
// Delivers the events of one socket from the event loop, in order: never inside the
// stack of the call that caused them, never inside a worker fiber, and never one event
// inside the handler of another (a handler that waits with a nested event loop gets the
// next event after it returns).
//
// Events raised while the socket handles a signal of its connection (a batch) are
// delivered when that handling is over, straight from there: the event loop called it,
// so no caller's stack is below, and a reply is answered without another pass of the
// loop. Everything else waits for the next pass.

#include <QObject>
#include <deque>
#include <functional>

namespace platform {

class SocketEvents : public QObject {
public:
  explicit SocketEvents(QObject* parent) : QObject(parent) {}
  void post(std::function<void()> event);
  void beginBatch() { batching_ = true; }
  // Delivers what the batch raised. The socket may be gone when it returns: touch nothing.
  void endBatch();
  // Drops the events not yet delivered.
  void clear() { queue_.clear(); }

private:
  void schedule();
  void deliver();
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
  bool delivering_ = false;
  bool batching_ = false;
};

}  // namespace platform
