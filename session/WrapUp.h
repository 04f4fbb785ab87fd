#pragma once
// Steps the session's files share.

class WinMain;
namespace platform {
class Timer;
}

// Waits for an open dialog to go (answers false: the timer fires again later); otherwise
// hides the spinner, shows the number-match sign of the run and answers true.
bool BeginWrapUp(WinMain& w, platform::Timer* timer);

// Called by the closing of a purged account's session: the records of the deletions
// its QUIT committed go into the history (session/Purge.cpp).
void ValiderSuppressions();
