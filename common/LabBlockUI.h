#pragma once
// The blocking label every window holds: element 0 is placed when the window is built,
// element 1 ("LabBlockUI1") is made when it opens and covers the window while a dialog
// attached to another window is up.

#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"

class LabBlockUI : public platform::DesktopLabel {
public:
  LabBlockUI(platform::DesktopWindow* window, int index, QWidget* parent = nullptr)
      : platform::DesktopLabel(window, QStringLiteral("LabBlockUI"), parent, index) {}

  // The next element of window's set, with the settings of element 0.
  static LabBlockUI* NextElement(platform::DesktopWindow* window) {
    int index = 0;
    while (window->Control(QStringLiteral("LabBlockUI"), index)) ++index;
    auto* element = new LabBlockUI(window, index);
    element->ApplyDesign();
    return element;
  }

  // At rest: hidden, 16 x 16 in the window's top left corner, anchored left and top,
  // red centred "UI" on its own background, directly on the window.
  void ApplyDesign() {
    setTextColor(QColor(255, 0, 0));
    setBounds(0, 0, 16, 16);
    setLocks(true, true, false, false);
    TabIndex = 16;
    setTabStop(true);
    setEnabled(true);
    setVisible(false);
    setText(QStringLiteral("UI"));
    setTextAlignment(TextAlignments::Center);
    setTransparent(false);
    setMultiline(false);
    setSelectable(false);
    setTooltip(QString());
    setFontSize(0);
    setBold(false);
  }
};
