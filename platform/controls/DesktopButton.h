#pragma once
// A push button.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QPushButton;
class QShortcut;

namespace platform {

class DesktopButton : public DesktopControl {
public:
  DesktopButton(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  QString Caption() const;
  void setCaption(const QString& caption);
  // The window's default button (Return presses it) and cancel button (Escape).
  bool Default() const;
  void setDefault(bool v);
  bool Cancel() const { return cancel_; }
  void setCancel(bool v);
  // The desktop's look for the button; 0 is the ordinary push button.
  int MacButtonStyle = 0;

  // Presses the button as a click would.
  void Press();

  std::function<void()> Pressed;

  QPushButton* button() const;

private:
  bool cancel_ = false;
  QShortcut* escape_ = nullptr;
};

}  // namespace platform
