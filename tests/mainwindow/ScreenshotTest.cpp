// Writes the main window, both tabs, in French and in English, at its opening size, at
// its minimum size and back, to PNG files under the build folder, to look at. Each
// picture a user would see must also hold up: no two controls over one another at the
// opening size, every caption whole, and the window back from its minimum as it was.

#include "app/Resources.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/WindowShape.h"
#include "texts/Localisation.h"

#include <QCoreApplication>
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

void fill(WinMain& w) {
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
}

}  // namespace

TEST_F(MainWindowTest, ScreenshotsOfBothTabs) {
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Localisation::SetLanguage(QString::fromLatin1(language));
    delete WinMain::existing();
    WinMain& w = window();
    fill(w);
    const auto opened = shape::Places(w);
    const QStringList cut = shape::TextsThatDoNotFit(w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();

    const struct {
      const char* name;
      QSize size;
      bool whole;  // at the minimum size the window is too small for its full layout
    } steps[] = {{"", {800, 660}, true}, {"-minimum", {500, 300}, false}, {"-back", {800, 660}, true}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      w.setBounds(w.Left(), w.Top(), step.size.width(), step.size.height());
      // The shrink pushed the splitter up, as a drag would; the anchoring is what is checked.
      w.SeparFenetres(opened.at("StaticTextSep").top());
      for (int tab : {0, 1}) {
        w.TabPanelMessFiltr()->setSelectedPanelIndex(tab);
        QCoreApplication::sendPostedEvents();  // the layout the change asked for
        const QImage shot = w.widget()->grab().toImage();
        const QString path = folder + QStringLiteral("/main-window-%1-%2%3.png")
                                          .arg(tab == 0 ? "messages" : "filtres", language, step.name);
        ASSERT_TRUE(shot.save(path));
        const QImage back(path);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.width(), w.Width());
        EXPECT_GT(back.height(), w.Height()) << "the menu bar is above the content";
        EXPECT_GT(colourCount(back), 20) << path.toStdString();
        if (step.whole) {
          const QStringList overlaps = shape::Overlaps(w, shape::kMainWindowOverlaps);
          EXPECT_TRUE(overlaps.isEmpty()) << path.toStdString() << "\n" << overlaps.join('\n').toStdString();
        }
      }
      if (step.whole) {
        for (const auto& [key, place] : shape::Places(w)) {
          EXPECT_EQ(place, opened.at(key)) << key.toStdString();
        }
      }
    }
    w.TabPanelMessFiltr()->setSelectedPanelIndex(0);
  }
  Localisation::SetLanguage(QString());
}
