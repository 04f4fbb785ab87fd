/*
 * Wraps a QPushButton so that mouse clicks, Press() and, for a cancel button, the Escape key all
 * arrive at the Pressed callback through Qt's clicked signal.
 */
#include "platform/controls/DesktopButton.h"

#include "platform/core/DesktopWindow.h"

#include <QPushButton>
#include <QShortcut>

namespace platform {

DesktopButton::DesktopButton(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QPushButton(Host(window, parent))) {
  // In a dialog Qt would otherwise let buttons become the default by themselves.
  button()->setAutoDefault(false);
  QObject::connect(button(), &QPushButton::clicked, context(), [this] {
    if (Pressed) Pressed();
  });
}

QPushButton* DesktopButton::button() const { return static_cast<QPushButton*>(widget()); }
QString DesktopButton::Caption() const { return button()->text(); }
void DesktopButton::setCaption(const QString& caption) { button()->setText(caption); }
bool DesktopButton::Default() const { return button()->isDefault(); }
void DesktopButton::setDefault(bool v) { button()->setDefault(v); }

void DesktopButton::setCancel(bool v) {
  cancel_ = v;
  // The shortcut is made once and kept. setCancel(false) only clears cancel_, which the shortcut's
  // handler checks each time.
  if (v && !escape_) {
    // Escape in the button's window presses it.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), button()->window());
    QObject::connect(escape_, &QShortcut::activated, context(), [this] {
      if (cancel_ && button()->isEnabled() && button()->isVisible()) Press();
    });
  }
}

// click() does nothing on a disabled button, so Pressed is not called then.
void DesktopButton::Press() { button()->click(); }

}  // namespace platform
