/*
 * Runs a window's life from opening to deletion and passes Qt's events on to the overridable
 * Event_ methods. A close, whether from the close box or from Close(), goes through requestClose,
 * which may be refused, and then finishClose, which empties the instance slot, hides the widget
 * and schedules deletion. The flags opened_, closing_ and closed_ decide which events are passed
 * on and stop a close from running twice. Size changes lead to relayout, which compares the widget
 * with lastSize_ and has the controls follow.
 */
#include "platform/DesktopWindow.h"

#include "platform/Application.h"
#include "platform/DesktopControl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace platform {

namespace detail {

WindowWidget::WindowWidget(DesktopWindow* owner) : QWidget(nullptr), owner_(owner) {
  // The DesktopWindow deletes this widget in its destructor, so Qt must not delete it on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowWidget::closeEvent(QCloseEvent* e) {
  // During or after a close the event is accepted at once, so the window's handlers are not asked
  // a second time.
  if (owner_->closing_ || owner_->closed_) {
    e->accept();
    return;
  }
  if (owner_->requestClose(false))
    e->accept();
  else
    e->ignore();
}

void WindowWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      if (auto* app = DesktopApplication::current()) app->windowActivated(owner_);
      owner_->Event_Activated();
    } else {
      owner_->Event_Deactivated();
    }
  } else if (e->type() == QEvent::WindowStateChange) {
    // Event_Restored needs the old state to be minimized; going from maximized to normal raises
    // neither event.
    if (isMinimized())
      owner_->Event_Minimized();
    else if (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized)
      owner_->Event_Restored();
  }
}

void WindowWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (owner_->opened_) owner_->Event_Moved();
}

void WindowWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  owner_->relayout();
  if (owner_->opened_) owner_->Event_Resized();
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that give no text, such as Shift alone, skip Event_KeyDown. A true answer ends the
  // handling here.
  if (!e->text().isEmpty() && owner_->Event_KeyDown(e->text())) return;
  QWidget::keyPressEvent(e);
}

void WindowWidget::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // ShowModal waits on this signal, so hiding the window ends its loop.
  emit owner_->hidden();
}

}  // namespace detail

DesktopWindow::DesktopWindow(const QString& name) : name_(name), widget_(new detail::WindowWidget(this)) {
  widget_->setObjectName(name);
  if (auto* app = DesktopApplication::current()) app->registerWindow(this);
}

DesktopWindow::~DesktopWindow() {
  // Controls that outlive the window lose their pointer to it, so their destructors do not call
  // unregisterControl on a dead object.
  for (DesktopControl* c : controls_) c->Detach();
  if (auto* app = DesktopApplication::current()) app->unregisterWindow(this);
  // Still set only if the window is deleted without finishClose; it then empties the instance slot
  // here.
  if (releaser_) releaser_();
  delete widget_;
}

void DesktopWindow::runOpening() {
  if (opened_) return;
  Event_Opening();
  // Set after Event_Opening, so moving or sizing the window there raises no Event_Moved or
  // Event_Resized.
  opened_ = true;
  // Event_Opening may already have closed the window, which must then stay hidden.
  if (defaultVisible_ && !closed_) Show();
}

void DesktopWindow::applyFlags() {
  Qt::WindowFlags f = Qt::Window;
  switch (type_) {
    case Types::Document: break;
    case Types::Floating: f = Qt::Tool; break;
    case Types::GlobalFloating: f = Qt::Tool | Qt::WindowStaysOnTopHint; break;
    case Types::ModalDialog: f = Qt::Dialog; break;
    case Types::Plain: f = Qt::Window | Qt::FramelessWindowHint; break;
  }
  // setWindowFlags hides a visible widget, so the state is read before the call and put back after
  // it.
  const bool wasVisible = widget_->isVisible();
  widget_->setWindowFlags(f);
  if (wasVisible) widget_->show();
}

void DesktopWindow::setType(Types type) {
  type_ = type;
  applyFlags();
}

void DesktopWindow::Show() {
  if (closed_) return;
  widget_->show();
  widget_->raise();
}

void DesktopWindow::ShowModal() {
  if (closed_) return;
  // The window may be deleted while the loop runs; the members are touched afterwards only if this
  // pointer still holds.
  QPointer<DesktopWindow> self(this);
  widget_->setWindowModality(Qt::ApplicationModal);
  ++modalDepth_;
  QEventLoop loop;
  connect(this, &DesktopWindow::hidden, &loop, &QEventLoop::quit);
  connect(this, &DesktopWindow::closed, &loop, &QEventLoop::quit);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
  // A handler may hide the window while it is being shown. The quit signal would then come before
  // the loop starts and be lost, and exec would wait with nothing to end it.
  if (widget_->isVisible()) loop.exec();
  if (self) {
    --modalDepth_;
    widget_->setWindowModality(Qt::NonModal);
  }
}

void DesktopWindow::Hide() { widget_->hide(); }

bool DesktopWindow::Close() {
  if (closed_) return true;
  return requestClose(false);
}

// Returns true once the window is closed and false if it stays open. A call made from inside
// Event_CancelClosing or Event_Closing gets false, because closing_ is already set. A refusal
// clears closing_, so a later request asks again.
bool DesktopWindow::requestClose(bool appQuitting) {
  if (closed_) return true;
  if (closing_) return false;
  closing_ = true;
  const bool refused = Event_CancelClosing(appQuitting);
  if (refused) {
    closing_ = false;
    return false;
  }
  Event_Closing();
  finishClose();
  return true;
}

void DesktopWindow::finishClose() {
  // Set before hiding, so handlers of hidden and closed already see IsClosed() as true.
  closed_ = true;
  if (releaser_) {
    releaser_();
    // Cleared so that the destructor does not run it again.
    releaser_ = nullptr;
  }
  widget_->hide();
  emit closed();
  // Deletion waits for the event loop because callers, such as the widget's own closeEvent, are
  // still on the stack.
  deleteLater();
}

void DesktopWindow::Minimize() { widget_->showMinimized(); }
void DesktopWindow::Restore() { widget_->showNormal(); }
void DesktopWindow::BringToFront() {
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

bool DesktopWindow::Visible() const { return widget_->isVisible(); }
void DesktopWindow::setVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

int DesktopWindow::Left() const { return widget_->geometry().left(); }
int DesktopWindow::Top() const { return widget_->geometry().top(); }
int DesktopWindow::Width() const { return widget_->width(); }
int DesktopWindow::Height() const { return widget_->height(); }
void DesktopWindow::setLeft(int v) { widget_->move(v, Top()); }
void DesktopWindow::setTop(int v) { widget_->move(Left(), v); }
void DesktopWindow::setWidth(int v) { widget_->resize(v, Height());
  // Qt holds back the resize event of a hidden widget, so the controls are moved now. When the
  // event does come, relayout finds the size unchanged and does nothing.
  relayout();
}
void DesktopWindow::setHeight(int v) { widget_->resize(Width(), v);
  relayout();
}
void DesktopWindow::setBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
  relayout();
}

QString DesktopWindow::Title() const { return widget_->windowTitle(); }
void DesktopWindow::setTitle(const QString& title) { widget_->setWindowTitle(title); }
int DesktopWindow::MinimumWidth() const { return widget_->minimumWidth(); }
int DesktopWindow::MinimumHeight() const { return widget_->minimumHeight(); }
void DesktopWindow::setMinimumSize(int width, int height) { widget_->setMinimumSize(width, height); }
void DesktopWindow::setMaximumSize(int width, int height) { widget_->setMaximumSize(width, height); }
void DesktopWindow::setResizeable(bool resizeable) {
  if (resizeable) {
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    widget_->setFixedSize(widget_->size());
  }
}

}  // namespace platform

namespace platform {

DesktopControl* DesktopWindow::ControlAt(int i) const {
  return (i >= 0 && i < int(controls_.size())) ? controls_[std::size_t(i)] : nullptr;
}

// Name, ignoring case, and index must both match, so the default of -1 does not find an element of
// a set. Returns null if there is no match.
DesktopControl* DesktopWindow::Control(const QString& name, int index) const {
  for (DesktopControl* c : controls_)
    if (c->Index() == index && c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

void DesktopWindow::registerControl(DesktopControl* c) {
  // The size at the first registration is the base from which later changes are measured.
  if (!lastSize_.isValid()) lastSize_ = widget_->size();
  controls_.push_back(c);
}

void DesktopWindow::relayout() {
  const QSize now = widget_->size();
  if (!lastSize_.isValid() || lastSize_ == now) {
    lastSize_ = now;
    return;
  }
  // Only direct children of the window widget follow it; a control inside a container is placed
  // relative to that container.
  for (DesktopControl* c : controls_)
    if (c->widget()->parentWidget() == widget_)
      c->followParent(lastSize_.width(), lastSize_.height(), now.width(), now.height());
  lastSize_ = now;
}

void DesktopWindow::unregisterControl(DesktopControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

}  // namespace platform
