/*
 * Redraws the dock tile, with a red badge over the program icon when there is text to show, and
 * keeps the volume of the sound effects. The badge is painted on an image of its own, then laid
 * over the tile; the launcher's count is derived from the same text.
 */
#include "app/App.h"
#include "app/Resources.h"
#include "platform/system/DockItem.h"
#include "platform/system/Sound.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>

namespace {
// Nearest integer, a half rounding up.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }
}  // namespace

void App::DessBadgeIcDock(const QString& TexteBadge) {
  platform::DockItem* dock = platform::DockItem::instance();
  if (!dock) return;
  QImage& tile = dock->Graphics();
  const int W = std::int16_t(tile.width());
  const int H = std::int16_t(tile.height());

  QPainter g(&tile);
  // Source mode overwrites the pixels with transparency. Blending a transparent colour over them
  // would leave the previous badge in place.
  g.setCompositionMode(QPainter::CompositionMode_Source);
  g.fillRect(0, 0, W, H, Qt::transparent);
  g.setCompositionMode(QPainter::CompositionMode_SourceOver);
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap icon = IconApp_1024();
  if (!icon.isNull()) g.drawPixmap(QRect(0, 0, W, H), icon, icon.rect());

  if (!TexteBadge.isEmpty()) {
    QString T = TexteBadge;
    T.remove(QLatin1Char('\r'));
    T.remove(QLatin1Char('\n'));

    QImage P(1024, 420, QImage::Format_ARGB32_Premultiplied);
    P.fill(Qt::transparent);
    QPainter p(&P);
    QFont font = p.font();
    font.setPixelSize(240);
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QFontMetrics fm = p.fontMetrics();
    const int Tw = fm.horizontalAdvance(T);
    const int Ch = roundHalfUp(fm.height() * 0.65);
    const int Hi = Ch + 60;
    const int Ho = Ch + 100;
    int Pad = roundHalfUp(Hi * 0.6 / 2.0);
    int Wo = Tw + 2 * Pad + 40;
    if (Wo < Ho) {
      // Narrow text: a round badge with the text centred.
      Wo = Ho;
      // With Ch 182, Hi is 242, Ho 282 and Pad 73. A text 80 wide gives Wo 266, below 282, so Wo
      // becomes 282 and Pad (282 - 120) / 2 = 81: the text runs from 111 to 191, centred on 151
      // like the red disc.
      Pad = (Ho - (Tw + 40)) / 2;
    }

    p.setPen(Qt::NoPen);
    // Fifty nearly clear layers make a shadow that fades over the 50 pixels below.
    p.setBrush(QColor(0, 0, 0, 255 - 252));
    for (int n = 50; n >= 1; --n) p.drawRoundedRect(QRectF(10, 10 + n, Wo, Ho), Ho / 2.0, Ho / 2.0);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(10, 10, Wo, Ho), Ho / 2.0, Ho / 2.0);
    p.setBrush(QColor(255, 0, 0));
    p.drawRoundedRect(QRectF(30, 30, Wo - 40, Hi), Hi / 2.0, Hi / 2.0);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QPointF(Pad + 30, Hi - roundHalfUp(Ch / 20.0)), T);
    p.end();

    // The badge starts 10 inside its image, so its white rim ends 10 short of the tile's right
    // edge whatever its width.
    g.drawImage(W - Wo - 20, 20, P);
  }
  // The painter has to let go of the tile's image before the dock uses it.
  g.end();
  dock->UpdateNow();

  // The desktop's launcher shows the same count on the program's entry.
  bool isNumber = false;
  const qint64 count = TexteBadge.trimmed().toLongLong(&isNumber);
  // Empty text, zero, a negative number or anything not a number clears the launcher's count.
  dock->setLauncherCount(isNumber && count > 0 ? std::optional<qint64>(count) : std::nullopt);
}

int App::DefVolSon(int VolSonDem, bool MajVol) {
  // The sound-effects volume, 0 to 100, for the whole run.
  static int VolSon = 0;
  if (!MajVol) return VolSon;
  // A volume out of range becomes 80: both -1 and 150 do. When MajVol is false, VolSonDem is
  // ignored and the current value returned, 0 until the first update.
  VolSon = (VolSonDem >= 0 && VolSonDem <= 100) ? VolSonDem : 80;
  for (platform::Sound* s : {Bip(), Bop(), Msg(), Glass_t(), TuutTuut(), Whit(), Zoum(), Mail_Sent_t(), ErreurDG()})
    if (s) s->setVolume(VolSon);
  return VolSon;
}
