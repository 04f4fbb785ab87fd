// Writes the main window, both tabs, to PNG files under the build folder, to look at.

#include "app/Resources.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QDir>
#include <QImage>
#include <QSet>

namespace {

// Distinct colours in a sample of the picture: a blank window has one or two.
int colourCount(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  return int(colours.size());
}

}  // namespace

TEST_F(MainWindowTest, ScreenshotsOfBothTabs) {
  WinMain& w = window();
  // A few rows so that the list's look shows too.
  platform::DesktopListBox* list = w.ListBoxMessages();
  const QStringList rows[] = {
      {"", "1", "1", "Home", "Alice <alice@example.org>", "Lunch on Friday?", "12/09/25 10:02", "2 Ko", "0", "0", "connu", "connu", ""},
      {"", "2", "2", "Home", "Offers <promo@example.com>", "You have WON!!!", "12/09/25 10:15", "14 Ko", "1", "0", "spam", "spam", ""},
      {"", "3", "1", "Work", "Bob <bob@example.net>", "Minutes of the meeting", "12/09/25 11:40", "5 Ko", "2", "1", "inco", "inco", ""},
  };
  const QPixmap pictures[] = {PtitPointVert(), PtitPointRouge(), PtitPointGris()};
  for (int i = 0; i < 3; ++i) {
    list->AddRow(rows[i]);
    list->setRowImageAt(i, pictures[i]);
  }
  list->setSelectedRowIndex(1);
  w.PtitRond = 0;
  w.RefreshPtitRond();
  w.TxtAreaSource()->setText("From: Offers <promo@example.com>\nSubject: You have WON!!!\n\nClick here to claim your prize.");
  kgtest::WaitFor([] { return false; }, 50);

  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (int tab : {0, 1}) {
    w.TabPanelMessFiltr()->setSelectedPanelIndex(tab);
    kgtest::WaitFor([] { return false; }, 30);
    const QImage shot = w.widget()->grab().toImage();
    const QString path = folder + (tab == 0 ? "/main-window-messages.png" : "/main-window-filtres.png");
    ASSERT_TRUE(shot.save(path));
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.width(), w.Width());
    EXPECT_GT(back.height(), w.Height()) << "the menu bar is above the content";
    EXPECT_GT(colourCount(back), 20) << path.toStdString();
  }
}
