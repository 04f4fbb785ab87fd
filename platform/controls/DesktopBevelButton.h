#pragma once
// A bevel button: a small square button with a caption, pushed, toggled or sticky.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QToolButton;

namespace platform {

class DesktopBevelButton : public DesktopControl {
public:
  DesktopBevelButton(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  enum class ButtonTypes { Push = 0, Toggle = 1, Sticky = 2 };

  QString Caption() const;
  void setCaption(const QString& caption);
  ButtonTypes ButtonType() const { return type_; }
  void setButtonType(ButtonTypes t);
  // Pressed in (toggle and sticky buttons).
  bool Value() const;
  void setValue(bool v);
  bool HasBackgroundColor() const { return hasBackground_; }
  void setHasBackgroundColor(bool v);
  // Look values of the desktop's bevel button, kept as given: they do not change how the
  // button acts.
  int BevelStyle = 0;
  int CaptionAlignment = 3;
  int CaptionPosition = 1;
  bool HasMenu = false;

  std::function<void()> Pressed;

  QToolButton* button() const;

private:
  ButtonTypes type_ = ButtonTypes::Push;
  bool hasBackground_ = false;
};

}  // namespace platform
