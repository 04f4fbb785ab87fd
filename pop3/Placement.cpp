/*
 * Works out a window's position relative to the main window, keeps it on the screen, then records
 * and applies it as needed. The caller owns the memory, whose offsets and main window size from
 * one call steer the next follow.
 */
#include "pop3/Placement.h"

#include "mainwindow/WinMain.h"
#include "platform/core/System.h"

namespace pop3 {

void RePosBesideMain(platform::DesktopWindow& window, PlacementMemory& m, bool follow, bool initial,
                     bool alignRight) {
  const WinMain& main = WinMain::instance();
  int left = 0;
  int top = 0;
  bool record = false;
  bool apply = false;
  if (follow) {
    apply = true;
    left = main.Left() + m.DecalageL;
    // With the main window at 100, a recorded width of 800 and an offset of 600, a window at 700
    // is past the middle (500). Widening to 1000 moves it to 900, still 200 from the right edge.
    if (window.Left() > main.Left() + m.MemWMw / 2.0) left += main.Width() - m.MemWMw;
    top = main.Top() + m.DecalageT;
    if (window.Top() > main.Top() + m.MemWMh / 2.0) top += main.Height() - m.MemWMh;
  } else if (initial) {
    record = apply = true;
    left = alignRight ? main.Left() + main.Width() - window.Width() : main.Left();
    top = main.Top() + main.Height() + 26;
  } else {
    record = true;
    left = window.Left();
    top = window.Top();
  }

  const QRect screen = platform::ScreenRect();
  const int screenRight = screen.x() + screen.width();
  const int screenBottom = screen.y() + screen.height();
  if (left < 0) {
    left = 0;
    record = apply = true;
  } else if (screenRight < left + window.Width()) {
    left = screenRight - window.Width();
    record = apply = true;
  }
  if (top < 68) {
    top = 60;
    record = apply = true;
  } else if (screenBottom < top + window.Height()) {
    top = screenBottom - window.Height();
    record = apply = true;
  }

  // Recorded after the screen limits, so the offsets describe the corrected place.
  if (record) {
    m.DecalageL = left - main.Left();
    m.DecalageT = top - main.Top();
    m.MemWMw = main.Width();
    m.MemWMh = main.Height();
  }
  if (apply) {
    window.setLeft(left);
    window.setTop(top);
  }
}

}  // namespace pop3
