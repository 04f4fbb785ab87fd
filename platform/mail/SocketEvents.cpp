/*
 * Queues callbacks and runs them one at a time: deliver() takes one per pass of the event loop,
 * endBatch() empties the queue on the spot. While delivering_ is set, a nested loop leaves the
 * queue alone and the outer delivery goes on with it afterwards.
 */
#include "platform/mail/SocketEvents.h"

#include "platform/core/Thread.h"

#include <QPointer>

namespace platform {

void SocketEvents::post(std::function<void()> event) {
  queue_.push_back(std::move(event));
  if (!batching_) schedule();
}

void SocketEvents::endBatch() {
  batching_ = false;
  if (delivering_ || Thread::Current()) {
    schedule();
    return;
  }
  QPointer<SocketEvents> alive(this);
  while (!queue_.empty()) {
    // Taken off the queue before it runs, since the handler may post to the queue or clear it.
    std::function<void()> event = std::move(queue_.front());
    queue_.pop_front();
    delivering_ = true;
    event();
    if (!alive) return;
    delivering_ = false;
  }
}

void SocketEvents::schedule() {
  if (scheduled_ || delivering_ || batching_ || queue_.empty()) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
}

void SocketEvents::deliver() {
  scheduled_ = false;
  if (delivering_ || queue_.empty()) return;
  if (Thread::Current()) {  // only the event loop on the main stack delivers
    schedule();
    return;
  }
  std::function<void()> event = std::move(queue_.front());
  queue_.pop_front();
  QPointer<SocketEvents> alive(this);
  delivering_ = true;
  event();
  if (!alive) return;  // the handler deleted the socket
  delivering_ = false;
  schedule();
}

}  // namespace platform
