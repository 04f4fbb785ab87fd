#pragma once
// The main window's reach to the companion windows that live in other folders: the
// session details (WinDetails) and connection (WinSocket) windows of pop3/ and the
// history window (WinLog) of history/. Each is reached in this one place only.

namespace CompanionWindows {

// Shows (creating it when needed) or hides the session-details window.
void ShowDetails(bool show);
// Shows or hides the POP3 connection window.
void ShowConnection(bool show);
// Shows the history window, or closes it (its closing keeps its frame and encoding).
void ShowLog(bool show);

}  // namespace CompanionWindows
