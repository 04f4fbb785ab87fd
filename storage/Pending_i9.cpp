// TEMPORARY stand-ins, removed when the issues that build them land.
#include "storage/Pending_i9.h"

#include "app/App.h"
#include "mainwindow/WinMain.h"

void PendingSeparFenetres_i9(int newTop) {
  auto& w = WinMain::instance();
  if (newTop > w.Height() - 160) newTop = w.Height() - 160;
  // Runs after the upper limit so that the minimum wins: in a window 240 high, the line above
  // gives 80 and this raises it to 100.
  if (newTop < 100) newTop = 100;
  w.StaticTextSep()->setTop(newTop);
}
void PendingSecondaryWindow_i9::RePosFenetr(bool, bool initial) {
  auto& m = WinMain::instance();
  // Without initial, the place already set stays, subject only to the limits below.
  if (initial) {
    left = m.Left();
    top = m.Top() + m.Height() + 26;
  }
  if (left < 0) left = 0;
  if (top < 68) top = 60;
}
PendingSecondaryWindow_i9& PendingWinDetails_i9() {
  static PendingSecondaryWindow_i9 w;
  return w;
}
PendingSecondaryWindow_i9& PendingWinSocket_i9() {
  static PendingSecondaryWindow_i9 w;
  return w;
}
// Only the first argument has an effect; no window is shown.
void App::AffCpteMess(bool global, bool, bool, bool) { WinCptMessGlobal = global; }
