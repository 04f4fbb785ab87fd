// Provisional main-window behaviour until the real handlers replace this file.

#include "app/App.h"
#include "mainwindow/WinMain.h"

// The worker mailbox belongs to the session engine; until it lands it serves the one
// request start-up posts: 18, the end of start-up.
void WinMain::TimerThr_Action(platform::Timer*) {
  if (ThrNo == 18) FinWMopen();
  App::instance().DrapAttThread = false;
}
