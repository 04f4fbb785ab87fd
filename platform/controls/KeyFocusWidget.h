#pragma once
// The widget of a text control: hands its keys to the control's KeyDown first (a key the
// program keeps is not typed) and tells the control when it gains or loses the focus
// inside its window.

#include "platform/controls/DesktopControl.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace platform::detail {

template <class Base, class Control>
class KeyFocusWidget : public Base, public ControlLink<Control> {
public:
  using Base::Base;

protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (auto* c = this->control(); c && HandKey(e, c->KeyDown)) return;
    if (ownKey(e)) return;
    Base::keyPressEvent(e);
  }
  // A key the widget acts on in its own way, after the program's KeyDown.
  virtual bool ownKey(QKeyEvent*) { return false; }
  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    if (auto* c = this->control(); c && c->FocusReceived && !stillInWindow(e)) c->FocusReceived();
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    if (auto* c = this->control(); c && c->FocusLost && !stillInWindow(e)) c->FocusLost();
  }

private:
  // Another window in front, or a menu open over the control: the control stays its
  // window's focused one, so it neither loses nor gains the focus for the program.
  static bool stillInWindow(const QFocusEvent* e) {
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  }
};

}  // namespace platform::detail
