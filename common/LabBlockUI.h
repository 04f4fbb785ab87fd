#pragma once
// The blocking label every window holds: element 0 is placed when the window is built,
// element 1 ("LabBlockUI1") is made when it opens and covers the window while a dialog
// attached to another window is up.

#include "platform/DesktopControl.h"

class LabBlockUI : public platform::DesktopLabel {
public:
  LabBlockUI(platform::DesktopWindow* window, int index, QWidget* parent = nullptr)
      : platform::DesktopLabel(window, QStringLiteral("LabBlockUI"), parent, index) {}
};
