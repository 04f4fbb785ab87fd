#pragma once
// A canvas: the program draws it in its Paint event.

#include "platform/controls/DesktopControl.h"

#include <functional>

class QPainter;

namespace platform {

class DesktopCanvas : public DesktopControl {
public:
  DesktopCanvas(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  // Transparent: what lies under the canvas shows where Paint draws nothing.
  bool Transparent() const;
  void setTransparent(bool v);
  // Clicks go through the canvas to the control under it.
  bool PassesClicks() const;
  void setPassesClicks(bool v);

  // Draw with g, in the canvas's own coordinates.
  std::function<void(QPainter& g)> Paint;
  // A key pressed while the canvas has the focus (see KeyText); answer true when handled,
  // false lets the key go on to the window.
  std::function<bool(const QString& key)> KeyDown;
};

}  // namespace platform
