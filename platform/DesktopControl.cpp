/*
 * Ties a named control to a Qt widget and to the window that lists it. Construction registers the
 * control and destruction takes it off the list, unless the window has detached it first. On a
 * resize the window calls followParent, which turns the change in size into a move or a stretch
 * according to the locks.
 */
#include "platform/DesktopControl.h"

#include "platform/DesktopWindow.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTextEdit>

namespace platform {

DesktopControl::DesktopControl(DesktopWindow* window, const QString& name, QWidget* widget, int index)
    : window_(window), name_(name), widget_(widget), index_(index) {
  // Only the Qt object name carries the index: name "Item" with index 3 gives "Item3", while
  // Name() stays "Item".
  widget_->setObjectName(index >= 0 ? name + QString::number(index) : name);
  if (window_) window_->registerControl(this);
}

DesktopControl::~DesktopControl() {
  if (window_) window_->unregisterControl(this);
}

void DesktopControl::setLeft(int v) { widget_->move(v, Top()); }
void DesktopControl::setTop(int v) { widget_->move(Left(), v); }
void DesktopControl::setWidth(int v) { widget_->resize(v, Height()); }
void DesktopControl::setHeight(int v) { widget_->resize(Width(), v); }
void DesktopControl::setBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

void DesktopControl::setLocks(bool left, bool top, bool right, bool bottom) {
  LockLeft = left;
  LockTop = top;
  LockRight = right;
  LockBottom = bottom;
}

// Works from the change in size, not from stored margins. When the width goes from 400 to 500, a
// control at x 10 and 100 wide becomes 200 wide with both side locks, or moves to x 110 with
// LockRight alone. Without LockRight its x and width stay as they are.
void DesktopControl::followParent(int oldWidth, int oldHeight, int newWidth, int newHeight) {
  const int dw = newWidth - oldWidth;
  const int dh = newHeight - oldHeight;
  if (dw == 0 && dh == 0) return;
  int x = Left(), y = Top(), w = Width(), h = Height();
  if (LockRight) {
    if (LockLeft)
      w += dw;  // both edges held: it stretches
    else
      x += dw;  // right edge held: it moves
  }
  if (LockBottom) {
    if (LockTop)
      h += dh;
    else
      y += dh;
  }
  // Shrinking can take more than the control has, so sizes stop at zero.
  widget_->setGeometry(x, y, std::max(0, w), std::max(0, h));
}

DesktopControl::Kinds DesktopControl::Kind() const {
  if (qobject_cast<QLineEdit*>(widget_)) return Kinds::TextField;
  if (qobject_cast<QTextEdit*>(widget_) || qobject_cast<QPlainTextEdit*>(widget_)) return Kinds::TextArea;
  if (qobject_cast<QLabel*>(widget_)) return Kinds::Label;
  if (qobject_cast<QSlider*>(widget_)) return Kinds::Slider;
  if (qobject_cast<QProgressBar*>(widget_)) return Kinds::ProgressBar;
  if (qobject_cast<QAbstractSpinBox*>(widget_)) return Kinds::UpDownArrows;
  return Kinds::Other;
}

DesktopLabel::DesktopLabel(DesktopWindow* window, const QString& name, QWidget* parent, int index)
    : DesktopControl(window, name, new QLabel(parent ? parent : window->widget()), index) {
  // Plain text keeps Qt from guessing at markup: "<b>" shows as typed.
  label()->setTextFormat(Qt::PlainText);
}

QLabel* DesktopLabel::label() const { return static_cast<QLabel*>(widget()); }
QString DesktopLabel::Text() const { return label()->text(); }
void DesktopLabel::setText(const QString& text) { label()->setText(text); }

}  // namespace platform
