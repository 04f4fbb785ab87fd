// The class dot follows PtitRond: red, grey or green on the Messages tab, nothing drawn
// while the Filtres tab is shown.

#include "app/Resources.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QImage>
#include <QPainter>

using platform::Timer;

namespace {

// The colour at the middle of the dot as the window shows it.
QColor dotColour(WinMain& w) {
  const QRect dot = w.CanvPtitRond()->widget()->geometry();
  return w.contentWidget()->grab(dot).toImage().pixelColor(dot.width() / 2, dot.height() / 2);
}

QColor middleOf(const QPixmap& picture) { return picture.toImage().pixelColor(5, 5); }

// Sets the dot, repaints it, and waits until the second repaint has run.
void show(WinMain& w, int value) {
  w.PtitRond = std::int16_t(value);
  w.RefreshPtitRond();
  EXPECT_EQ(w.TimerPtitRond()->RunMode(), Timer::RunModes::Single);
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.TimerPtitRond()->RunMode() == Timer::RunModes::Off; }));
}

}  // namespace

TEST_F(MainWindowTest, TheDotFollowsTheClass) {
  WinMain& w = window();
  const std::pair<int, QColor> cases[] = {
      {0, middleOf(PtitPointRouge())}, {1, middleOf(PtitPointGris())}, {2, middleOf(PtitPointVert())}};
  for (auto [value, colour] : cases) {
    show(w, value);
    EXPECT_EQ(dotColour(w), colour) << value;
  }
  // Several changes in a row: the last one shows.
  w.PtitRond = 0;
  w.RefreshPtitRond();
  show(w, 2);
  EXPECT_EQ(dotColour(w), middleOf(PtitPointVert()));
  EXPECT_EQ(w.TimerPtitRond()->Period(), 1);
}

TEST_F(MainWindowTest, TheDotIsNotDrawnOnTheFiltresTab) {
  WinMain& w = window();
  show(w, 0);
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  show(w, 0);
  EXPECT_NE(dotColour(w), middleOf(PtitPointRouge()));
  // Only paints on the Messages tab, even if asked to paint elsewhere.
  QPixmap canvas(10, 10);
  canvas.fill(Qt::white);
  {
    QPainter g(&canvas);
    w.CanvPtitRond_Paint(w.CanvPtitRond(), g);
  }
  EXPECT_EQ(canvas.toImage().pixelColor(5, 5), QColor(Qt::white));

  w.PtitRond = 2;
  w.TabPanelMessFiltr()->setSelectedPanelIndex(0);
  ASSERT_TRUE(kgtest::WaitFor([&] { return dotColour(w) == middleOf(PtitPointVert()); }));
}
