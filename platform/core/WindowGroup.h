#pragma once
// The window that stands for all the program's windows as a transient parent, so that a
// floating window stays above each of them and above no other program's.

class QWindow;

namespace platform::detail {

// On X11, the root window as a transient parent: window managers read a window transient
// for the root as transient for its whole window group (EWMH), which Qt makes of every
// window of the program. Made once, owned by the application object; nullptr on other
// window systems or before the application object exists.
QWindow* ProgramGroupWindow();

}  // namespace platform::detail
