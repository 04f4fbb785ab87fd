// Until the count windows exist, the count button's first segment stands for the shown
// count window (the quit saves it), and their rows have nothing to refresh.

#include "app/App.h"
#include "mainwindow/WinMain.h"

void App::AffCpteMess(bool global, bool, bool show, bool) {
  WinCptMessGlobal = global;
  WinMain::instance().SegButtCpteMess()->SegmentAt(0)->setSelected(show);
}

void App::RefreshCpteMess(int, int, bool) {}
