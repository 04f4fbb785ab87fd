#pragma once
// A check box.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QCheckBox;

namespace platform {

class DesktopCheckBox : public DesktopControl {
public:
  DesktopCheckBox(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  QString Caption() const;
  void setCaption(const QString& caption);
  bool Value() const;
  // A change of value, by the user or by the program, runs ValueChanged.
  void setValue(bool v);

  std::function<void()> ValueChanged;

  QCheckBox* checkBox() const;
};

}  // namespace platform
