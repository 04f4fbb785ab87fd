// The message-count badge on the program's tile and the launcher-entry count.

#include "app/App.h"
#include "app/Resources.h"
#include "platform/system/DockItem.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The box of the badge's red body: the pixels of pure red (the icon has none).
QRect redBox(const QImage& tile) {
  QRect box;
  for (int y = 0; y < tile.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
    for (int x = 0; x < tile.width(); ++x)
      if (qUnpremultiply(line[x]) == qRgba(255, 0, 0, 255)) box |= QRect(x, y, 1, 1);
  }
  return box;
}

QImage drawn(App& app, const QString& text) {
  app.DessBadgeIcDock(text);
  return platform::DockItem::instance()->Graphics().copy();
}

}  // namespace

TEST(DessBadgeIcDock, NoTextLeavesThePlainIcon) {
  App app;
  app.DessBadgeIcDock("12");
  const int updates = platform::testing::DockUpdates();
  const QImage tile = drawn(app, "");
  EXPECT_EQ(platform::testing::DockUpdates(), updates + 1);
  EXPECT_TRUE(redBox(tile).isEmpty());

  QImage icon(tile.size(), QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(icon.rect(), IconApp_1024());
  p.end();
  EXPECT_EQ(tile, icon);
  EXPECT_EQ(platform::testing::LauncherCount(), std::nullopt);
}

TEST(DessBadgeIcDock, TheBadgeIsRoundForShortTextAndGrowsLeftForLongText) {
  App app;
  const int W = platform::DockItem::instance()->Graphics().width();

  // Text narrower than the badge's height gives a red disc: as wide as high, 30 pixels
  // in from the tile's right edge and top.
  const QRect round = redBox(drawn(app, "i"));
  ASSERT_FALSE(round.isEmpty());
  EXPECT_NEAR(round.width(), round.height(), 2);
  EXPECT_NEAR(round.right(), W - 31, 1);
  EXPECT_NEAR(round.top(), 50, 1);

  const QRect two = redBox(drawn(app, "42"));
  EXPECT_EQ(platform::testing::LauncherCount(), 42);
  const QRect five = redBox(drawn(app, "12345"));
  EXPECT_EQ(platform::testing::LauncherCount(), 12345);
  for (const QRect& pill : {two, five}) {
    EXPECT_GT(pill.width(), pill.height());
    EXPECT_NEAR(pill.right(), W - 31, 1) << "the right end stays put";
    EXPECT_NEAR(pill.height(), round.height(), 3);
  }
  EXPECT_LT(five.left(), two.left());

  // A line end in the text is dropped: one line, the same drawing.
  EXPECT_EQ(drawn(app, "12\n34"), drawn(app, "1234"));
}

TEST(DessBadgeIcDock, TextThatIsNoCountShowsButSendsNoLauncherCount) {
  App app;
  EXPECT_FALSE(redBox(drawn(app, "!")).isEmpty());
  EXPECT_EQ(platform::testing::LauncherCount(), std::nullopt);
}
