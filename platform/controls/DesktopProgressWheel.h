#pragma once
// A progress wheel: spins while it is shown.

#include "platform/controls/DesktopControl.h"

namespace platform {

class DesktopProgressWheel : public DesktopControl {
public:
  DesktopProgressWheel(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);
};

}  // namespace platform
