#pragma once
// The window that stands for all the program's windows as a transient parent, so that a
// floating window stays above each of them and above no other program's; and what the
// window manager is told about a floating window's title bar.

class QWindow;

namespace platform::detail {

// On X11, the root window as a transient parent: window managers read a window transient
// for the root as transient for its whole window group (EWMH), which Qt makes of every
// window of the program. Made once, owned by the application object; nullptr on other
// window systems or before the application object exists.
QWindow* ProgramGroupWindow();

// Tells the window manager that the window floats (a utility window) and has no minimise
// or maximise button. Most window managers take the buttons from the Motif hints Qt sets;
// openbox keeps both on a utility window whatever the hints say and leaves them off a
// toolbar only, which it still draws with a title bar, a close box and resize handles:
// under openbox the window is typed as a toolbar (then a utility window, for a manager
// that would read the list differently). Call once the native window exists, before it
// is mapped, and again after its flags change (Qt writes the type anew).
void TypeAsFloating(QWindow* window);

// Asks the window manager again to keep the mapped window above every other window (X11).
void KeepAbove(QWindow* window);

// A window manager runs on the display (EWMH); false on other window systems.
bool WindowManagerRuns();

}  // namespace platform::detail
