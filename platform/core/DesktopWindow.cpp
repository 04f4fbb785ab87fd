#include "platform/core/DesktopWindow.h"

#include "platform/core/Application.h"
#include "platform/core/System.h"
#include "platform/core/WindowGroup.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopControl.h"
#include "platform/controls/DesktopMenuItem.h"
#include "platform/controls/DesktopTabPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace detail {

WindowWidget::WindowWidget(DesktopWindow* owner) : QWidget(nullptr), owner_(owner) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowWidget::closeEvent(QCloseEvent* e) {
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
  owner_->layoutContent();
  owner_->relayout();
  if (owner_->opened_) owner_->Event_Resized();
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
  if (HandKey(e, [this](const QString& key) { return owner_->Event_KeyDown(key); })) return;
  // Return and Enter that no control took press the window's default button.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && owner_->PressDefaultButton()) return;
  QWidget::keyPressEvent(e);
}

void WindowWidget::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Minimised by the window manager, the window is still shown to the program: a modal
  // one still holds the others and its show goes on.
  if (!e->spontaneous()) emit owner_->hidden();
}

}  // namespace detail

namespace {

// The application's menu bar serves every window of the program: its shortcuts act while
// a window that shows no bar is the active one too. A modal window never takes them, and
// while one is up Qt matches none of the others'. Each item keeps one action, so a key
// stays one shortcut whatever the windows that hold it.
void serveMenuShortcuts(DesktopWindow* window, bool serve) {
  auto* app = DesktopApplication::current();
  DesktopMenuBar* bar = app ? app->MenuBar() : nullptr;
  if (!bar) return;
  serve = serve && window->Type() != DesktopWindow::Types::ModalDialog && !window->IsModalShowing();
  std::vector<DesktopMenuItem*> pending{bar};
  while (!pending.empty()) {
    DesktopMenuItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->Count(); ++i) {
      DesktopMenuItem* c = item->MenuAt(i);
      pending.push_back(c);
      if (c->KeySequence().isEmpty()) continue;
      if (serve)
        window->widget()->addAction(c->action());
      else
        window->widget()->removeAction(c->action());
    }
  }
}

// Without a window manager the X server stacks the windows in the order they were raised:
// after the program brings up an ordinary window, the floating windows go back above it
// (the global one last), and a modal window up goes above them all. A window manager
// keeps them up itself, and some take a floating window's raise as a wish for the keyboard.
void raiseFloatingWindows() {
  auto* app = DesktopApplication::current();
  if (!app || !QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) return;
  if (detail::WindowManagerRuns()) {
    // xfwm4 drops the global window's "above" state once another window of the program maps.
    for (int i = 0; i < app->WindowCount(); ++i)
      if (DesktopWindow* w = app->Window(i); w && w->Type() == DesktopWindow::Types::GlobalFloating && w->Visible())
        detail::KeepAbove(w->widget()->windowHandle());
    return;
  }
  for (auto type : {DesktopWindow::Types::Floating, DesktopWindow::Types::GlobalFloating})
    for (int i = app->WindowCount() - 1; i >= 0; --i)
      if (DesktopWindow* w = app->Window(i); w && w->Type() == type && w->Visible() && !w->Minimized())
        w->widget()->raise();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
}

}  // namespace

KeyboardReturn::KeyboardReturn() : origin_(QApplication::activeWindow()) {}

KeyboardReturn::~KeyboardReturn() {
  if (!origin_ || !origin_->isVisible() || origin_->isMinimized() || DesktopApplication::InForcedQuit()) return;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != origin_) return;
  origin_->activateWindow();
}

DesktopWindow::DesktopWindow(const QString& name) : name_(name), widget_(new detail::WindowWidget(this)) {
  widget_->setObjectName(name);
  if (auto* app = DesktopApplication::current()) app->registerWindow(this);
}

DesktopWindow::~DesktopWindow() {
  for (DesktopControl* c : controls_) c->Detach();
  if (auto* app = DesktopApplication::current()) app->unregisterWindow(this);
  if (releaser_) releaser_();
  delete widget_;
}

void DesktopWindow::runOpening() {
  if (opened_) return;
  applyTabOrder();
  // The controls open first, in creation order; one may add controls while it opens.
  const int count = ControlCount();
  for (int i = 0; i < count && i < ControlCount(); ++i)
    if (DesktopControl* c = ControlAt(i); c->Opening) c->Opening();
  Event_Opening();
  opened_ = true;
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
  const bool wasVisible = widget_->isVisible();
  // A floating window comes up without taking the keyboard from the window in use; a
  // click still makes it the active one.
  widget_->setAttribute(Qt::WA_ShowWithoutActivating, type_ == Types::Floating || type_ == Types::GlobalFloating);
  widget_->setWindowFlags(f);
  if (wasVisible) widget_->show();
}

void DesktopWindow::setType(Types type) {
  type_ = type;
  applyFlags();
}

// A floating window stands above each ordinary window of the program (whichever the user
// clicked or brought to the front last) and goes with the program: its transient parent
// stands for them all. Qt would make it transient for a hidden window of its own, which
// window managers stack as one more ordinary window. Its title bar has no minimise or
// maximise button, told to the window manager before the window is mapped.
void DesktopWindow::attachToProgram() {
  if (!floating()) return;
  widget_->winId();
  QWindow* w = widget_->windowHandle();
  if (!w) return;
  if (!widget_->isVisible()) detail::TypeAsFloating(w);
  if (type_ != Types::Floating) return;
  if (QWindow* group = detail::ProgramGroupWindow(); group && w->transientParent() != group) w->setTransientParent(group);
}

// A window asked to show comes back from the minimised state too, as the user asked to
// see it; show() alone would leave it iconified.
void DesktopWindow::restoreIfMinimised() {
  if (widget_->isMinimized()) widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
}

void DesktopWindow::Show() {
  if (closed_) return;
  serveMenuShortcuts(this, true);
  attachToProgram();
  restoreIfMinimised();
  widget_->show();
  widget_->raise();
  if (!floating()) raiseFloatingWindows();
}

void DesktopWindow::ShowModal(DesktopWindow* parent) {
  if (closed_) return;
  if (parent && parent != this && parent->Visible()) placeOver(parent);
  QPointer<DesktopWindow> self(this);
  const KeyboardReturn keyboardReturn;
  // While it holds the program, no menu shortcut acts, in it or behind it.
  serveMenuShortcuts(this, false);
  widget_->setWindowModality(Qt::ApplicationModal);
  ++modalDepth_;
  QEventLoop loop;
  connect(this, &DesktopWindow::hidden, &loop, &QEventLoop::quit);
  connect(this, &DesktopWindow::closed, &loop, &QEventLoop::quit);
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
  if (widget_->isVisible()) loop.exec();
  if (self) {
    --modalDepth_;
    widget_->setWindowModality(Qt::NonModal);
  }
}

// A window manager keeps a transient window above its parent and may place it itself;
// the centre over the parent is set here too, for one that does not. The widget keeps no
// Qt parent: each window owns its widget.
void DesktopWindow::placeOver(DesktopWindow* parent) {
  widget_->winId();
  if (QWindow* w = widget_->windowHandle()) {
    parent->widget()->winId();
    w->setTransientParent(parent->widget()->windowHandle());
  }
  const QRect over = parent->widget()->geometry();
  QRect r(QPoint(), widget_->size());
  r.moveCenter(over.center());
  const QRect screen = ScreenRect();
  r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
  r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
  widget_->move(r.topLeft());
}

void DesktopWindow::Hide() { widget_->hide(); }

bool DesktopWindow::Close() {
  if (closed_) return true;
  return requestClose(false);
}

bool DesktopWindow::requestClose(bool appQuitting) {
  if (closed_) return true;
  if (closing_) return false;
  closing_ = true;
  const bool refused = Event_CancelClosing(appQuitting);
  if (refused) {
    closing_ = false;
    if (auto* app = DesktopApplication::current()) app->closeEnded();
    return false;
  }
  Event_Closing();
  finishClose();
  if (auto* app = DesktopApplication::current()) app->closeEnded();
  return true;
}

void DesktopWindow::finishClose() {
  closed_ = true;
  if (releaser_) {
    releaser_();
    releaser_ = nullptr;
  }
  widget_->hide();
  emit closed();
  // A handler of the window may still be on the stack under a loop (a question, a wait):
  // the window goes once the loops are back at the main one.
  if (auto* app = DesktopApplication::current())
    app->DeleteAtBaseLevel(this);
  else
    deleteLater();
}

void DesktopWindow::Minimize() { widget_->showMinimized(); }
void DesktopWindow::Restore() { widget_->showNormal(); }
void DesktopWindow::BringToFront() {
  serveMenuShortcuts(this, true);
  attachToProgram();
  restoreIfMinimised();
  widget_->show();
  widget_->raise();
  if (!floating()) raiseFloatingWindows();
  widget_->activateWindow();
}

bool DesktopWindow::Visible() const { return widget_->isVisible(); }
bool DesktopWindow::Minimized() const { return widget_->isMinimized(); }
void DesktopWindow::setVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

int DesktopWindow::Left() const { return widget_->geometry().left(); }
int DesktopWindow::Top() const { return widget_->geometry().top(); }
int DesktopWindow::Width() const { return widget_->width(); }
int DesktopWindow::Height() const { return widget_->height() - menuBarHeight(); }
// Left and Top are the content area's: move() would place the frame there instead.
void DesktopWindow::setLeft(int v) { widget_->setGeometry(v, Top(), widget_->width(), widget_->height()); }
void DesktopWindow::setTop(int v) { widget_->setGeometry(Left(), v, widget_->width(), widget_->height()); }
void DesktopWindow::setWidth(int v) {
  widget_->resize(v, widget_->height());
  layoutContent();
  relayout();
}
void DesktopWindow::setHeight(int v) {
  widget_->resize(Width(), v + menuBarHeight());
  layoutContent();
  relayout();
}
void DesktopWindow::setBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height + menuBarHeight());
  layoutContent();
  relayout();
}

QString DesktopWindow::Title() const { return widget_->windowTitle(); }
void DesktopWindow::setTitle(const QString& title) { widget_->setWindowTitle(title); }
int DesktopWindow::MinimumWidth() const { return widget_->minimumWidth(); }
int DesktopWindow::MinimumHeight() const { return std::max(0, widget_->minimumHeight() - menuBarHeight()); }
void DesktopWindow::setMinimumSize(int width, int height) {
  widget_->setMinimumSize(width, height + menuBarHeight());
}
void DesktopWindow::setMaximumSize(int width, int height) {
  widget_->setMaximumSize(width, std::min(QWIDGETSIZE_MAX, height + menuBarHeight()));
}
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

DesktopControl* DesktopWindow::Control(const QString& name, int index) const {
  for (DesktopControl* c : controls_)
    if (c->Index() == index && c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

void DesktopWindow::registerControl(DesktopControl* c) {
  controls_.push_back(c);
}

void DesktopWindow::relayout() {
  QWidget* content = contentWidget();
  const QSize now = content->size();
  for (DesktopControl* c : controls_)
    if (c->widget()->parentWidget() == content) c->followParent(now.width(), now.height());
}

int DesktopWindow::menuBarHeight() const { return qMenuBar_ ? qMenuBar_->sizeHint().height() : 0; }

void DesktopWindow::layoutContent() {
  if (!content_) return;
  const int h = menuBarHeight();
  qMenuBar_->setGeometry(0, 0, widget_->width(), h);
  content_->setGeometry(0, h, widget_->width(), std::max(0, widget_->height() - h));
}

void DesktopWindow::setMenuBar(DesktopMenuBar* bar) {
  if (bar == menuBar_) return;
  const int contentHeight = Height();
  const QSize minimum(MinimumWidth(), MinimumHeight());
  delete qMenuBar_;
  qMenuBar_ = nullptr;
  menuBar_ = bar;
  if (bar) {
    if (!content_) {
      content_ = new QWidget(widget_);
      content_->setObjectName(QStringLiteral("content"));
      // Controls made before the bar move into the content area.
      for (DesktopControl* c : controls_)
        if (c->widget()->parentWidget() == widget_) {
          const bool shown = !c->widget()->isHidden();
          c->widget()->setParent(content_);
          c->widget()->setVisible(shown);
        }
      content_->show();
    }
    qMenuBar_ = bar->createQMenuBar(widget_);
    qMenuBar_->show();
  }
  // The content area keeps its size: the window grows by the bar's height.
  widget_->resize(widget_->width(), contentHeight + menuBarHeight());
  if (minimum.width() > 0 || minimum.height() > 0) setMinimumSize(minimum.width(), minimum.height());
  layoutContent();
}

void DesktopWindow::applyTabOrder() {
  QWidget* content = contentWidget();
  auto byTabIndex = [](const DesktopControl* a, const DesktopControl* b) { return a->TabIndex < b->TabIndex; };
  std::vector<DesktopControl*> top;
  for (DesktopControl* c : controls_)
    if (!c->PanelParent() && c->widget()->parentWidget() == content) top.push_back(c);
  std::stable_sort(top.begin(), top.end(), byTabIndex);

  std::vector<QWidget*> chain;
  for (DesktopControl* c : top) {
    chain.push_back(c->widget());
    auto* panel = dynamic_cast<DesktopTabPanel*>(c);
    if (!panel) continue;
    std::vector<DesktopControl*> inside;
    for (DesktopControl* d : controls_)
      if (d->PanelParent() == panel) inside.push_back(d);
    std::stable_sort(inside.begin(), inside.end(), [](const DesktopControl* a, const DesktopControl* b) {
      return a->PanelIndex() != b->PanelIndex() ? a->PanelIndex() < b->PanelIndex() : a->TabIndex < b->TabIndex;
    });
    for (DesktopControl* d : inside) chain.push_back(d->widget());
  }
  chain.erase(std::remove_if(chain.begin(), chain.end(),
                             [](QWidget* w) { return !(w->focusPolicy() & Qt::TabFocus); }),
              chain.end());
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool DesktopWindow::PressDefaultButton() {
  for (DesktopControl* c : controls_)
    if (auto* b = dynamic_cast<DesktopButton*>(c); b && b->Default() && b->Enabled() && b->widget()->isVisible()) {
      b->Press();
      return true;
    }
  return false;
}

void DesktopWindow::unregisterControl(DesktopControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

}  // namespace platform
