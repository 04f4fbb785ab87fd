// Temporary class-dot pictures (10 x 10 discs), until the application resources are merged.

#include "mainwindow/PendingState_i8.h"

#include <QPainter>

namespace {
QPixmap disc(const QColor& colour) {
  QPixmap p(10, 10);
  // A new pixmap's pixels are undefined until filled.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(colour.darker(130));
  g.setBrush(colour);
  // The one-pixel pen reaches half a pixel outside the outline: 0.5 to 9.5 inks 0 to 10,
  // unclipped.
  g.drawEllipse(QRectF(0.5, 0.5, 9, 9));
  return p;
}
}  // namespace

QPixmap PtitPointRouge() {
  // Drawn at the first call, because a QPixmap needs the application object.
  static const QPixmap p = disc(QColor(0xE0, 0x20, 0x20));
  return p;
}
QPixmap PtitPointGris() {
  static const QPixmap p = disc(QColor(0x9A, 0x9A, 0x9A));
  return p;
}
QPixmap PtitPointVert() {
  static const QPixmap p = disc(QColor(0x20, 0xB0, 0x30));
  return p;
}
