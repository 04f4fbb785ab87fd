#pragma once
// A progress bar. With a maximum of 0 it is indeterminate: a bar that moves without a value.

#include "platform/controls/DesktopControl.h"

class QProgressBar;

namespace platform {

class DesktopProgressBar : public DesktopControl {
public:
  DesktopProgressBar(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);
  int MaximumValue() const;
  void setMaximumValue(int maximum);
  int Value() const;
  void setValue(int value);
  QProgressBar* progressBar() const;
};

}  // namespace platform
