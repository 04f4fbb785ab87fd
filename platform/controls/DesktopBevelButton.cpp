/*
 * Builds push, toggle and sticky buttons from one QToolButton, using its checked state as the
 * value and passing clicks on to Pressed.
 */
#include "platform/controls/DesktopBevelButton.h"

#include "platform/core/DesktopWindow.h"

#include <QToolButton>

namespace platform {

DesktopBevelButton::DesktopBevelButton(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QToolButton(Host(window, parent))) {
  button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button()->setAutoRaise(true);
  QObject::connect(button(), &QToolButton::clicked, context(), [this] {
    // Qt has already flipped the state by now, so a second click would release a sticky button. It
    // is checked again before Pressed runs, and the handler reads Value() as true.
    if (type_ == ButtonTypes::Sticky) button()->setChecked(true);
    if (Pressed) Pressed();
  });
}

QToolButton* DesktopBevelButton::button() const { return static_cast<QToolButton*>(widget()); }
QString DesktopBevelButton::Caption() const { return button()->text(); }
void DesktopBevelButton::setCaption(const QString& caption) { button()->setText(caption); }

void DesktopBevelButton::setButtonType(ButtonTypes t) {
  type_ = t;
  button()->setCheckable(t != ButtonTypes::Push);
}

bool DesktopBevelButton::Value() const { return button()->isChecked(); }
void DesktopBevelButton::setValue(bool v) {
  // Ignored for push buttons, the initial type, so set the type before the value.
  if (type_ != ButtonTypes::Push) button()->setChecked(v);
}

void DesktopBevelButton::setHasBackgroundColor(bool v) {
  hasBackground_ = v;
  button()->setAutoRaise(!v);
}

}  // namespace platform
