// Stand-ins for the windows not built yet (see the header).
#include "storage/HeldWindowState.h"

#include "app/App.h"
#include "mainwindow/WinMain.h"

void HeldSeparFenetres(int newTop) {
  auto& w = WinMain::instance();
  if (newTop > w.Height() - 160) newTop = w.Height() - 160;
  if (newTop < 100) newTop = 100;
  w.StaticTextSep()->setTop(newTop);
}
void App::AffCpteMess(bool global, bool, bool, bool) { WinCptMessGlobal = global; }
