#pragma once
// Steps the session's files share.

class WinMain;
namespace platform {
class Timer;
}

// Waits for an open dialog to go (answers false: the timer fires again later); otherwise
// hides the spinner, shows the number-match sign of the run and answers true.
bool BeginWrapUp(WinMain& w, platform::Timer* timer);

// Called when the server answers +OK to a purge's QUIT: the records of the deletions it
// committed go into the history and its file at once. Called again by the closing of the
// session, it forgets the records of deletions no QUIT committed (session/Purge.cpp).
void ValiderSuppressions();
