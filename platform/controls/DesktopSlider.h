#pragma once
// A horizontal slider over a range of whole numbers.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QSlider;

namespace platform {

class DesktopSlider : public DesktopControl {
public:
  DesktopSlider(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  int MinimumValue() const;
  int MaximumValue() const;
  void setMinimumValue(int v);
  void setMaximumValue(int v);
  int Value() const;
  // A change of value, by the user or by the program, runs ValueChanged.
  void setValue(int v);
  // Steps of the arrow keys and of a click in the track.
  int LineStep() const;
  int PageStep() const;
  void setLineStep(int v);
  void setPageStep(int v);
  // With live scrolling each position of a dragged thumb is reported; without, only the
  // position where it is dropped.
  bool LiveScroll() const;
  void setLiveScroll(bool v);
  bool HasTickMarks() const;
  void setHasTickMarks(bool v);

  std::function<void()> ValueChanged;

  QSlider* slider() const;
};

}  // namespace platform
