// The main window keeps its shape: every caption fits its control in French and in
// English, no two controls lie over one another, and any sequence of resizes that ends
// at a size gives the layout of a window opened at that size.

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/WindowShape.h"

#include "texts/Localisation.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

namespace {

void resize(WinMain& w, QSize s) { w.setBounds(w.Left(), w.Top(), s.width(), s.height()); }

QStringList overlapsOnBothPages(WinMain& w) {
  QStringList out;
  for (int page : {0, 1}) {
    w.TabPanelMessFiltr()->setSelectedPanelIndex(page);
    for (const QString& o : shape::Overlaps(w, shape::kMainWindowOverlaps)) out << QStringLiteral("page %1: ").arg(page) + o;
  }
  w.TabPanelMessFiltr()->setSelectedPanelIndex(0);
  return out;
}

}  // namespace

TEST_F(MainWindowTest, EveryCaptionFitsItsControlInFrenchAndEnglish) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Localisation::SetLanguage(QString::fromLatin1(language));
    ASSERT_EQ(Localisation::CurrentLanguage(), language);
    WinMain w;
    const QStringList cut = shape::TextsThatDoNotFit(w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();

    // A date and a size as the message list shows them fit their columns.
    platform::DesktopListBox* list = w.ListBoxMessages();
    const QFontMetrics fm(list->widget()->font());
    const int margins = 2 * (list->widget()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("12/09/25 10:02")) + margins, list->ColumnWidthAt(6));
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("9999 Ko")) + margins, list->ColumnWidthAt(7));
    // The lists' text is no larger than the buttons'.
    EXPECT_LE(fm.height(), QFontMetrics(w.PushButtRelever()->widget()->font()).height());
  }
  Localisation::SetLanguage(QString());
}

// The message list's headings stay whole beside the sort indicator, whichever column the
// list is sorted by: at every text size of the lists, with the narrower widths an earlier
// run saved, and when the user drags a column narrower.
TEST_F(MainWindowTest, ListHeadingsStayWholeAtEverySizeAndWidth) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Localisation::SetLanguage(QString::fromLatin1(language));
    delete WinMain::existing();
    WinMain& w = window();
    platform::DesktopListBox* list = w.ListBoxMessages();
    platform::DesktopPopupMenu* sizes = w.PopupTailleTextListes();
    ASSERT_GT(sizes->RowCount(), 1);
    for (int row = 0; row < sizes->RowCount(); ++row) {
      sizes->setSelectedRowIndex(row);
      SCOPED_TRACE(sizes->SelectedRowText().toStdString());
      ASSERT_EQ(list->FontSize(), sizes->SelectedRowText().toInt());
      QStringList cut = shape::HeadingsThatDoNotFit(list, list->view());
      list->setColumnWidths(QStringLiteral("20,30,30,*,2*,2*,120,70,40,0,0,0,0"));
      cut << shape::HeadingsThatDoNotFit(list, list->view());
      for (int c = 0; c < 9; ++c) list->view()->header()->resizeSection(c, 1);
      cut << shape::HeadingsThatDoNotFit(list, list->view());
      EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    }
  }
  Localisation::SetLanguage(QString());
}

TEST_F(MainWindowTest, AnySequenceOfResizesGivesTheLayoutOfItsLastSize) {
  WinMain& w = window();
  const auto opened = shape::Places(w);
  ASSERT_EQ(opened.at("TxtAreaSource"), QRect(22, 266, 756, 326));
  const struct {
    const char* name;
    std::vector<QSize> sizes;
  } cases[] = {
      {"as opened", {}},
      {"to the minimum and back", {{500, 300}, {800, 660}}},
      {"narrow, low, wide, back", {{500, 660}, {500, 300}, {800, 300}, {800, 660}}},
      {"larger", {{1200, 900}}},
      {"to the minimum, then larger", {{500, 300}, {1200, 900}}},
      {"larger, then the minimum, then between", {{1400, 1000}, {500, 300}, {950, 700}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (QSize s : c.sizes) resize(w, s);
    // A shrink pushes the splitter up and growing leaves it there, as a drag would: put it
    // back, since only the anchoring is compared here.
    w.SeparFenetres(opened.at("StaticTextSep").top());
    const QSize last = c.sizes.empty() ? QSize(800, 660) : c.sizes.back();
    ASSERT_EQ(QSize(w.Width(), w.Height()), last);
    // The same as one resize straight to that size.
    WinMain once;
    resize(once, last);
    const auto expected = shape::Places(once);
    for (const auto& [key, place] : shape::Places(w)) {
      if (expected.count(key)) {
        EXPECT_EQ(place, expected.at(key)) << key.toStdString();
      }
    }
    if (last == QSize(800, 660)) {
      for (const auto& [key, place] : shape::Places(w)) {
        EXPECT_EQ(place, opened.at(key)) << key.toStdString();
      }
    }
    const QStringList overlaps = overlapsOnBothPages(w);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join('\n').toStdString();
    resize(w, {800, 660});
  }
}
