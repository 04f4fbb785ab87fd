// The class dot beside the message text: red "spam", grey "inco" (or no single message
// selected), green "connu", drawn only while the Messages tab is shown.

#include "app/Resources.h"
#include "mainwindow/WinMain.h"

#include <QPainter>

void WinMain::RefreshPtitRond() {
  // Painted on the next drawing pass, and once more after the code that changed the
  // dot has returned to the event loop.
  CanvPtitRond()->Refresh();
  TimerPtitRond()->setRunMode(platform::Timer::RunModes::Single);
}

void WinMain::TimerPtitRond_Action(platform::Timer*) { CanvPtitRond()->Refresh(); }

void WinMain::CanvPtitRond_Paint(platform::DesktopCanvas*, QPainter& g) {
  if (TabPanelMessFiltr()->SelectedPanelIndex() != 0) return;
  switch (PtitRond) {
    case 0: g.drawPixmap(0, 0, PtitPointRouge()); break;
    case 1: g.drawPixmap(0, 0, PtitPointGris()); break;
    case 2: g.drawPixmap(0, 0, PtitPointVert()); break;
    default: break;
  }
}
