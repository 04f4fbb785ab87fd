#pragma once
// What the history, about and launch-password windows build alike: placing a control,
// and the opening of their blocking-label set.

#include "common/LabBlockUI.h"

namespace platform {
class DesktopControl;
class DesktopWindow;
class DesktopLabel;
}  // namespace platform

namespace WindowKit {

// Place and size in the window's content coordinates, the anchors as letters of "LTRB",
// and the keyboard order.
void Place(platform::DesktopControl* c, int left, int top, int width, int height, const char* locks, int tabIndex);

// The opening of an element of the window's "LabBlockUI" set: the first one makes
// element 1 ("LabBlockUI1", with that keyboard order) and answers it for the window to
// keep and hook; later openings answer none (an element 2 is reported).
::LabBlockUI* OuvrirLabBlockUI(platform::DesktopWindow* window, platform::DesktopLabel* opened, int tabIndex);

}  // namespace WindowKit
