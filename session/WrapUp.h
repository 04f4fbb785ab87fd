#pragma once
// Steps the session's files share.

class WinMain;
namespace platform {
class Timer;
}
namespace Fncts {
class AfterWait;
}

// Waits for an open dialog to go (answers false: the timer fires again later); otherwise
// hides the spinner, shows the number-match sign of the run and answers true.
bool BeginWrapUp(WinMain& w, platform::Timer* timer);

// After a wait of the start or the end of a run (a pause, a sound, a report): true when
// it may go on. When a forced quit began meanwhile nothing more is started, shown or
// asked: the run only counts as ended, so that the quit can save.
bool RunGoesOn(WinMain& w, const Fncts::AfterWait& wait);

// The status line when no run is going: disconnected, with the time of the next automatic
// fetch when one is planned. A QUIT left unanswered with deletions pending stays said
// instead, until the next run starts.
void ShowIdleStatus(WinMain& w);

// Called when the server answers +OK to a purge's QUIT: the records of the deletions it
// committed go into the history and its file at once. Called again by the closing of the
// session, it forgets the records of deletions no QUIT committed (session/Purge.cpp).
void ValiderSuppressions();
