#pragma once
// What a read-only text area draws, read from its pixels: the rows that hold ink, and
// where a colour is drawn.

#include "platform/controls/TextView.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <utility>
#include <vector>

namespace kgtest {

inline QImage Drawn(const platform::TextView* view) { return view->viewport()->grab().toImage(); }

// The rows of pixels that hold ink (anything but the paper of the top left corner), as
// bands [top, bottom): one band for each row of text drawn.
inline std::vector<std::pair<int, int>> InkBands(const QImage& image) {
  const QRgb paper = image.pixel(0, 0);
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != paper;
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == y) bands.back().second = y + 1;
    else bands.emplace_back(y, y + 1);
  }
  return bands;
}

// The rightmost column of pixels holding ink in a stretch of rows, -1 when none does.
inline int InkRight(const QImage& image, int top, int bottom) {
  const QRgb paper = image.pixel(0, 0);
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
      if (image.pixel(x, y) != paper) return x;
  return -1;
}

// Pixels of a box that hold ink.
inline int InkIn(const QImage& image, QRect box) {
  const QRgb paper = image.pixel(0, 0);
  int count = 0;
  box &= image.rect();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) count += image.pixel(x, y) != paper;
  return count;
}

// Pixels of a box drawn in a colour, or near it (the edges of letters are blended).
inline int PixelsOf(const QImage& image, QRect box, QColor colour) {
  int count = 0;
  box &= image.rect();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 60)
        ++count;
    }
  return count;
}

// The box of the characters [from, to) of one row shown.
inline QRect CharactersBox(const platform::TextView* view, int from, int to) {
  const QRect a = view->cursorRect(from);
  const QRect b = view->cursorRect(to);
  return QRect(QPoint(a.left(), a.top()), QPoint(b.left() - 1, a.bottom()));
}

}  // namespace kgtest
