#pragma once
// What the screen shows of a widget, as the user sees it: the pixels the window system
// holds (offscreen, the window's backing store; on an X server, the window's own
// pixels), never a fresh rendering of the widget, which would hide a stale paint.

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kgtest {

// Handles every pending event, paints and their flushes included, until a pass finds
// nothing more to do.
inline void DrainEvents() {
  for (int pass = 0; pass < 1000; ++pass) {
    QCoreApplication::sendPostedEvents();
    if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) return;
  }
}

// The colour shown at a point of a widget.
inline QColor ScreenColourAt(const QWidget* widget, QPoint at) {
  const QWidget* top = widget->window();
  const QPoint p = widget->mapTo(top, at);
  return top->screen()->grabWindow(top->winId(), p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A colour as one of the three dots reads: 'r' red, 'g' grey, 'v' green, '?' none of them
// (the row's background: no dot drawn).
inline char DotColour(const QColor& c) {
  const int hi = std::max({c.red(), c.green(), c.blue()});
  const int lo = std::min({c.red(), c.green(), c.blue()});
  if (hi - lo < 30) return hi < 230 ? 'g' : '?';
  if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) return 'r';
  if (c.green() > c.red() + 60 && c.green() > c.blue() + 30) return 'v';
  return '?';
}

}  // namespace kgtest
