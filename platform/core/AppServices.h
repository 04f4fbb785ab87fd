#pragma once
// Desktop services for the application as a whole: the clipboard's text, bringing the
// program in front of other programs, and asking for the user's attention.

#include <QString>

namespace platform {

// Replaces the clipboard's text.
void SetClipboardText(const QString& text);
// Makes the program's front window (the first visible one) the active window.
void ActivateApplication();
// Brings the modal dialog up (the one window that takes input) in front and makes it the
// active window; false when no modal dialog is up.
bool BringModalDialogToFront();
// Asks the desktop for the user's attention (the taskbar entry flashes or the like)
// until the program is activated.
void RequestAttention();

namespace testing {
int AttentionRequests();
}  // namespace testing

}  // namespace platform
