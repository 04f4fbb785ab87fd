#pragma once
// A horizontal slider with whole values.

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
  // A change of value, by the user or by the program, runs ValueChanged.
  void setValue(int v);
  void setLineStep(int step);
  void setPageStep(int step);
  // Off: the value is reported when the thumb is released, not while it is dragged.
  void setLiveScroll(bool live);

  std::function<void()> ValueChanged;

  QSlider* slider() const;
};

}  // namespace platform
