#pragma once
// A horizontal slider over a range of whole values.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QSlider;

namespace platform {

class DesktopSlider : public DesktopControl {
public:
  DesktopSlider(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  int MinimumValue() const;
  int MaximumValue() const;
  void setRange(int minimum, int maximum);
  int Value() const;
  // A change, by the user or by the program, runs ValueChanged.
  void setValue(int v);
  int LineStep() const;
  void setLineStep(int step);
  int PageStep() const;
  void setPageStep(int step);
  // On: ValueChanged comes while the thumb is dragged, not only when it is released.
  bool AllowLiveScrolling() const;
  void setAllowLiveScrolling(bool v);

  std::function<void()> ValueChanged;

  QSlider* slider() const;
};

}  // namespace platform
