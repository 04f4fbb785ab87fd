#pragma once
// The one message dialog of the program, the covering of the other windows while it is
// up, and the small window helpers that go with it.

#include <QString>
#include <vector>

namespace platform {
class DesktopWindow;
class DesktopLabel;
}  // namespace platform

namespace Fncts {

// Shows a modal dialog and answers the button pressed: 1 action, 2 cancel, 3 alternate,
// 0 none of them. Icon kinds: 0 note, 1 caution, 2 question, 3 stop, any other none.
// Empty cancel and alternate captions hide those buttons. With block and
// a visible parent, the dialog is attached to the parent and every other visible window
// is covered by its blocking label until it closes; with block and no visible parent it
// is modal to the whole application. DrapDiagBox is true and DrapMenu false while it is
// up; both are put back when it ends, also when it fails.
int MyDialogBox(const QString& message, const QString& explanation, const QString& actionCaption,
                const QString& cancelCaption, const QString& alternateCaption, int iconKind,
                platform::DesktopWindow* parent, bool block);

// Held while a message or file dialog is up: DrapDiagBox true and DrapMenu false, both put
// back when the outermost dialog ends. Every kind of dialog counts in the same depth, so a
// dialog opened during another one leaves DrapDiagBox up for the outer one.
class DialogUp {
public:
  DialogUp();
  ~DialogUp();
  DialogUp(const DialogUp&) = delete;
  DialogUp& operator=(const DialogUp&) = delete;

private:
  bool savedMenu_;
};

// block true: covers every visible window but parent with its "LabBlockUI1" label and
// answers true, or answers false at once when parent is none or hidden. block false:
// hides those labels again and answers false.
bool CtrlDsFenetrDiag(platform::DesktopWindow* parent, bool block);

// True while the Ctrl key (the shortcut key) is held down now.
bool KbAsyncShCutKey();

// Called by every window's close request; nothing to do on this desktop.
void WAcrashWinClose(platform::DesktopWindow* window);

// The blocking labels and the dialog owner. Mode 0 prepares a window's covering label
// (newLabel, element 1) from its element 0 (label); mode 1 remembers window as the owner
// of the dialog now showing (none forgets it); mode 2 is a window's activation: while a
// dialog owner is remembered and another window is activated, it beeps (at most once per
// 12 ticks of calls) and brings the owner back to the front. Answers true when no owner
// is remembered.
bool CmLabBlockUI(int mode, platform::DesktopWindow* window, platform::DesktopLabel* label,
                  platform::DesktopLabel* newLabel);

// Brings every visible window of the program to the front, keeping their order.
void TteFenPplan();

// Developer check: reports in a message box every open window not in expected.
void CtrlFenetrOuv(const std::vector<platform::DesktopWindow*>& expected);

// Puts the window's keyboard focus back in order after a dialog or a segmented-button
// press: a segmented button gives it up to the window, any other control takes it again.
void WrkArrSegButBugF(platform::DesktopWindow* window);

}  // namespace Fncts
