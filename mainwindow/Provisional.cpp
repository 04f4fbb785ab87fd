// Provisional main-window behaviour until the real handlers replace this file.

#include "app/App.h"
#include "mainwindow/WinMain.h"

void WinMain::InitBevButtRel(bool) {}
void WinMain::JouerSon(const QString&, bool) {}

// The worker mailbox belongs to the session engine; until it lands it serves the one
// request start-up posts: 18, the end of start-up.
void WinMain::TimerThr_Action(platform::Timer*) {
  if (ThrNo == 18) FinWMopen();
  App::instance().DrapAttThread = false;
}

// The history store belongs to the history developer; until it lands the history file is
// neither read nor written (so it is never overwritten).
void App::HistCharger(const platform::FolderItem&, const platform::TextEncoding&) {}
void App::HistSauver(const platform::FolderItem&, const platform::TextEncoding&) {}
