// Stand-ins for the windows not built yet (see the header).
#include "storage/HeldWindowState.h"

#include "app/App.h"
#include "mainwindow/WinMain.h"

void HeldSeparFenetres(int newTop) { WinMain::instance().SeparFenetres(newTop); }
void HeldWindowPlace::RePosFenetr(bool, bool initial) {
  auto& m = WinMain::instance();
  if (initial) {
    left = m.Left();
    top = m.Top() + m.Height() + 26;
  }
  if (left < 0) left = 0;
  if (top < 68) top = 60;
}
HeldWindowPlace& HeldWinDetails() {
  static HeldWindowPlace w;
  return w;
}
HeldWindowPlace& HeldWinSocket() {
  static HeldWindowPlace w;
  return w;
}
