#pragma once
// The main window's reach to the companion windows that live in other folders: the
// session details (WinDetails) and connection (WinSocket) windows of pop3/ and the
// history window (WinLog) of history/. Each is reached in this one place only.

#include <QString>

namespace platform {
class DesktopTextArea;
}

namespace CompanionWindows {

// Shows (creating it when needed) or hides the session-details window.
void ShowDetails(bool show);
// Shows or hides the POP3 connection window.
void ShowConnection(bool show);
// Shows the history window, or closes it (its closing keeps its frame and encoding).
void ShowLog(bool show);
// The details and connection windows keep their place beside the main window after it
// moved or was resized (their RePosFenetr with follow and not initial).
void FollowMainWindow();
// Opens the program's message window on the reply, modally: account is the sending
// account, body begins with its signature, textSize the size of the whole body.
void ComposeReply(int account, const QString& to, const QString& cc, const QString& subject, const QString& body,
                  int textSize);
// The history window's text area, when the window is open (none otherwise).
platform::DesktopTextArea* LogText();

}  // namespace CompanionWindows
