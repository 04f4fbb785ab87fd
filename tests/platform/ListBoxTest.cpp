// The list box: rows and cells, column widths with shares and hidden columns, sorting
// through the comparison hook with the selection kept, keys and presses.

#include "platform/controls/DesktopListBox.h"
#include "platform/core/DesktopWindow.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TestSupport.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>

using platform::DesktopListBox;

namespace {

// GoogleTest builds a new fixture for each test, so the rows, hooks and sorting state of one test
// do not reach the next.
class ListBoxTest : public ::testing::Test {
protected:
  ListBoxTest() : window("Lists"), list(&window, "List") {
    window.setBounds(20, 20, 400, 300);
    list.setBounds(10, 10, 300, 200);
  }
  // Reads the cells by row index, top to bottom, so the result shows the current order after a
  // sort.
  QStringList column(int c) const {
    QStringList out;
    for (int r = 0; r < list.RowCount(); ++r) out << list.CellTextAt(r, c);
    return out;
  }
  // The second cell repeats the first behind an "x", which lets a test recognise a row after
  // sorting has moved it. Rows are appended; existing ones stay.
  void fill(const QStringList& firstColumn) {
    for (const QString& s : firstColumn) list.AddRow(QStringList{s, "x" + s});
  }
  // The window is declared before the list because the list's constructor takes its address.
  // Destruction runs the other way, so the list goes while its window still exists.
  platform::DesktopWindow window;
  DesktopListBox list;
};

}  // namespace

TEST_F(ListBoxTest, RowsCellsTagsAndPictures) {
  list.setColumnCount(3);
  // Before any row is added the index is -1, and removing all rows brings it back to that.
  EXPECT_EQ(list.LastAddedRowIndex(), -1);
  list.AddRow(QStringList{"a", "b"});
  list.AddRow("only");
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.LastAddedRowIndex(), 1);
  EXPECT_EQ(list.CellTextAt(0, 1), "b");
  EXPECT_EQ(list.CellTextAt(0, 2), "") << "a cell never set is empty";
  // Reading outside the rows gives an empty text instead of failing, so callers need no range
  // check first.
  EXPECT_EQ(list.CellTextAt(5, 0), "") << "no row there";
  // The row was added with a single text, yet its third cell can still be filled later.
  list.setCellTextAt(1, 2, "late");
  EXPECT_EQ(list.CellTextAt(1, 2), "late");
  list.setRowTagAt(1, 42);
  EXPECT_EQ(list.RowTagAt(1).toInt(), 42);
  QPixmap dot(10, 10);
  dot.fill(Qt::red);
  list.setRowImageAt(0, dot);
  EXPECT_FALSE(list.RowImageAt(0).isNull());
  EXPECT_TRUE(list.RowImageAt(1).isNull());
  // The former row 1 moves up to index 0. Its tag is found there because it belongs to the row,
  // not to the index.
  list.RemoveRowAt(0);
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.RowTagAt(0).toInt(), 42) << "the tag stays with its row";
  list.RemoveRowAt(7);  // out of range: nothing happens
  list.RemoveAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.LastAddedRowIndex(), -1);
}

TEST_F(ListBoxTest, InitialValueGivesHeadingsThenRows) {
  list.setColumnCount(3);
  list.setHasHeader(true);
  // Tabs part the cells and newlines the rows. The header flag must be set before this call, since
  // it decides whether the first line becomes the headings. The first data row has two cells for
  // three columns, which is allowed.
  list.setInitialValue("One\tTwo\tThree\nr1a\tr1b\nr2a\tr2b\tr2c");
  EXPECT_EQ(list.HeaderAt(1), "Two");
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CellTextAt(1, 2), "r2c");
  list.setHasHeader(false);
  list.setInitialValue("a\tb");
  // The count is 1 and not 3, because a new initial value replaces the rows already there.
  EXPECT_EQ(list.RowCount(), 1) << "without a header every line is a row";
}

TEST_F(ListBoxTest, SharesDivideWhatFixedColumnsLeaveAndFollowTheWidth) {
  window.Show();
  list.setColumnCount(4);
  // A plain number is a width in pixels, a star is a share of the rest, and 0 hides the column. If
  // the rest were 270, the two shares would get 90 and 180.
  list.setColumnWidths("20,*,2*,0");
  auto widths = [&] { return std::array{list.ColumnWidthAt(0), list.ColumnWidthAt(1), list.ColumnWidthAt(2), list.ColumnWidthAt(3)}; };
  auto w = widths();
  EXPECT_EQ(w[0], 20);
  EXPECT_EQ(w[3], 0);
  EXPECT_TRUE(list.view()->header()->isSectionHidden(3));
  // One pixel of tolerance covers the rounding when the rest does not divide by three.
  EXPECT_NEAR(w[2], 2 * w[1], 1);
  // The rest is measured rather than worked out from the list's width, since a frame or scroll bar
  // may take part of it.
  const int rest = w[1] + w[2];

  list.setWidth(400);
  w = widths();
  EXPECT_EQ(w[0], 20);
  // The list grew from 300 to 400. The fixed column stays at 20, so all 100 new pixels go to the
  // shares.
  EXPECT_EQ(w[1] + w[2], rest + 100) << "the shares follow the list's width";

  // Once the user drags a column, the widths stay where they are.
  list.view()->header()->resizeSection(1, 60);
  // Going back to 300 would shrink the shares if they were still in force. The dragged width stays
  // at 60, and the widths then read back as plain numbers in place of the stars.
  list.setWidth(300);
  EXPECT_EQ(list.ColumnWidthAt(1), 60);
  EXPECT_EQ(list.ColumnWidths(), QString("20,60,%1,0").arg(list.ColumnWidthAt(2)));

  // The user's widths keep to the limits; a maximum of 0 keeps a column hidden.
  list.setColumnMinimumWidthAt(1, 40);
  // The drag asks for 5 and gets the minimum of 40.
  list.view()->header()->resizeSection(1, 5);
  EXPECT_EQ(list.ColumnWidthAt(1), 40);

  // So do the program's widths (a saved set among them), and the shares take what the
  // minimum leaves; a raised minimum widens the column at once. A hidden column stays so.
  list.setColumnWidths("20,5,*,0");
  EXPECT_EQ(list.ColumnWidthAt(1), 40);
  const int total = list.ColumnWidthAt(0) + list.ColumnWidthAt(1) + list.ColumnWidthAt(2);
  // Raising the minimum from 40 to 70 needs 30 more pixels. Column 2, the only share, gives them
  // up, so the total stays the same.
  list.setColumnMinimumWidthAt(1, 70);
  EXPECT_EQ(list.ColumnWidthAt(1), 70);
  EXPECT_EQ(list.ColumnWidthAt(0) + list.ColumnWidthAt(1) + list.ColumnWidthAt(2), total) << "the share gave the room";
  // A minimum of 30 does not bring back a column whose width is 0: being hidden outranks the
  // minimum.
  list.setColumnMinimumWidthAt(3, 30);
  EXPECT_EQ(list.ColumnWidthAt(3), 0);

  // The limit works at once on a column that is 20 wide, with no new set of widths needed.
  list.setColumnMaximumWidthAt(0, 0);
  EXPECT_EQ(list.ColumnWidthAt(0), 0);
}

// A heading's need is its text in the list's font plus the room of the sort indicator and
// the margins: a longer heading and a larger font need more, and the need is what the
// header leaves the text beside the indicator.
TEST_F(ListBoxTest, AHeadingNeedsItsTextAndTheSortIndicatorsRoom) {
  window.Show();
  list.setColumnCount(2);
  list.setHasHeader(true);
  list.setInitialValue("No.\tNumber of the message");
  list.setFontSize(11);
  // Both widths are taken at the same font size, so the difference between them comes from the
  // text alone.
  const int small = list.HeadingWidthAt(0);
  const int longer = list.HeadingWidthAt(1);
  // The 8 pixels are a lower limit, so the check does not hang on the exact margins of the current
  // style.
  EXPECT_GT(small, QFontMetrics(list.widget()->font()).horizontalAdvance("No.") + 8) << "the indicator takes room";
  EXPECT_GT(longer, small);
  list.setFontSize(16);
  EXPECT_GT(list.HeadingWidthAt(0), small);

  // Sorted by that column at that width, the header draws the whole text.
  list.setColumnWidths(QString("%1,*").arg(list.HeadingWidthAt(0)));
  list.setSortingColumn(0);
  QHeaderView* h = list.view()->header();
  QStyleOptionHeader opt;
  // initFrom fills in the font metrics, the palette and the whole header's rectangle, but knows
  // nothing of a section. The orientation, the indicator and the section's own rectangle are
  // therefore set by hand. Without the indicator the style would not reserve its room, and the
  // check would pass too easily.
  opt.initFrom(h);
  opt.state |= QStyle::State_Horizontal;
  opt.sortIndicator = QStyleOptionHeader::SortDown;
  opt.rect = QRect(0, 0, h->sectionSize(0), h->height());
  // The style itself says how much of the section is left for the label, so the heading width is
  // checked against the style's layout and not against a second copy of the same sum.
  EXPECT_GE(h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h).width(), opt.fontMetrics.horizontalAdvance("No."));
}

TEST_F(ListBoxTest, SortsByTextOrByTheHookAndKeepsTheSelection) {
  list.setColumnCount(2);
  list.setRowSelectionType(DesktopListBox::RowSelectionTypes::Multiple);
  struct Case {
    const char* what;
    QStringList rows;
    DesktopListBox::SortDirections direction;
    bool numericHook;
    QStringList sorted;
  };
  // In the first case "b" and "B" compare as equal and keep the order they were added in, so the
  // sort must be stable. As text, "10" would come before "9", so the numeric cases fail if the
  // hook is not asked.
  const Case cases[] = {
      {"text, letter case ignored", {"b", "A", "c", "B"}, DesktopListBox::SortDirections::Ascending, false, {"A", "b", "B", "c"}},
      {"text, descending", {"b", "A", "c"}, DesktopListBox::SortDirections::Descending, false, {"c", "b", "A"}},
      {"numbers through the hook", {"10", "9", "100", "9"}, DesktopListBox::SortDirections::Ascending, true, {"9", "9", "10", "100"}},
      {"numbers descending", {"10", "9", "100"}, DesktopListBox::SortDirections::Descending, true, {"100", "10", "9"}},
      {"text where the hook declines", {"b", "a"}, DesktopListBox::SortDirections::Ascending, true, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.RemoveAllRows();
    fill(c.rows);
    // The hook of the previous round must be taken off, or a text case would be compared as
    // numbers.
    list.RowComparison = nullptr;
    if (c.numericHook)
      list.RowComparison = [this](int r1, int r2, int column, int& result) {
        bool ok1 = false, ok2 = false;
        // The cells are read by index while the sort is running, so both indices must still lead
        // to the rows being compared at that moment.
        const double a = list.CellTextAt(r1, column).toDouble(&ok1), b = list.CellTextAt(r2, column).toDouble(&ok2);
        // Returning false declines the pair, and the list compares the texts itself. That is how
        // "b" and "a" still end up sorted with the hook set.
        if (!ok1 || !ok2) return false;
        // The hook reports the ascending order only. The descending case uses it unchanged and
        // gets 100, 10, 9, so the list applies the direction itself.
        result = a < b ? -1 : (a > b ? 1 : 0);
        return true;
      };
    list.setColumnSortDirectionAt(0, c.direction);
    list.setSortingColumn(0);
    list.setSelectedRowIndex(0);
    // The row is remembered by its second cell, because its index changes: "10" starts at index 0
    // and ends at index 2 among 9, 9, 10, 100.
    const QString selected = list.CellTextAt(0, 1);
    list.Sort();
    EXPECT_EQ(column(0), c.sorted);
    ASSERT_EQ(list.SelectedRowCount(), 1);
    EXPECT_EQ(list.CellTextAt(list.SelectedRowIndex(), 1), selected) << "the selection follows its row";
  }

  // A sorting column of -1 means none, and Sort then leaves the rows as they were added.
  list.setSortingColumn(-1);
  list.RemoveAllRows();
  fill({"b", "a"});
  list.Sort();
  EXPECT_EQ(column(0), QStringList({"b", "a"})) << "no sorting column: no sort";
}

TEST_F(ListBoxTest, AHeadingClickSortsThenReverses) {
  list.setColumnCount(2);
  fill({"b", "c", "a"});
  // The x position is counted in the header's viewport, which is also the widget the clicks are
  // sent to.
  const int x = list.view()->header()->sectionViewportPosition(0) + 3;
  QTest::mouseClick(list.view()->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(column(0), QStringList({"a", "b", "c"}));
  EXPECT_EQ(list.SortingColumn(), 0);
  // The column is already the sorting column, so the second click turns the direction round
  // instead of sorting upwards again.
  QTest::mouseClick(list.view()->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(column(0), QStringList({"c", "b", "a"}));
  // Returning true keeps the click from the list. Otherwise the third click would turn the order
  // back to a, b, c.
  list.HeaderPressed = [](int) { return true; };
  QTest::mouseClick(list.view()->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(column(0), QStringList({"c", "b", "a"})) << "the handler kept the click";
}

TEST_F(ListBoxTest, KeysAndPressesReachTheProgramFirst) {
  fill({"a", "b", "c"});
  window.Show();
  list.SetFocus();
  list.setSelectedRowIndex(0);
  QStringList keys;
  bool keep = false;
  // The variable is captured by reference, so changing it later switches the same handler from
  // passing keys on to keeping them.
  list.KeyDown = [&](const QString& key) {
    keys << key;
    return keep;
  };
  QTest::keyClick(list.view(), Qt::Key_Down);
  // The arrows arrive as single control characters, 31 for down and 30 for up, and not as Qt key
  // codes.
  EXPECT_EQ(keys.last(), QString(QChar(31)));
  EXPECT_EQ(list.SelectedRowIndex(), 1) << "a key not kept moves the selection";
  keep = true;
  QTest::keyClick(list.view(), Qt::Key_Up);
  EXPECT_EQ(keys.last(), QString(QChar(30)));
  EXPECT_EQ(list.SelectedRowIndex(), 1) << "a kept key does not";
  QTest::keyClick(list.view(), 'V', Qt::ShiftModifier);
  EXPECT_EQ(keys.last(), "V");

  int pressedRow = -1, changes = 0;
  list.SelectionChanged = [&] { ++changes; };
  // The handler sees the row before the selection changes, and returning true stops that change.
  list.CellPressed = [&](int row, int, int, int) {
    pressedRow = row;
    return true;
  };
  // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
  // the view. Index 2 is the third row.
  const QRect third = list.view()->visualRect(list.view()->model()->index(2, 0));
  QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(pressedRow, 2);
  EXPECT_EQ(list.SelectedRowIndex(), 1) << "a kept press does not select";
  // With the handler gone the very same click selects the row, which shows that it was the handler
  // that stopped it before.
  list.CellPressed = nullptr;
  QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(list.SelectedRowIndex(), 2);
  // Only that a change was reported is checked; how many reports one click makes is left open.
  EXPECT_GT(changes, 0);
}

TEST_F(ListBoxTest, PageAndEndKeysScrollWithoutMovingTheSelection) {
  QStringList rows;
  for (int i = 0; i < 100; ++i) rows << QString::number(i);
  fill(rows);
  window.Show();
  list.SetFocus();
  list.setSelectedRowIndex(3);
  // Each key starts from where the one before left the view, so the order matters: page up needs
  // room above, which End provides, and page down needs room below, which Home provides.
  const struct {
    Qt::Key key;
    const char* expect;  // where the top row must go
  } cases[] = {{Qt::Key_End, "last page"}, {Qt::Key_PageUp, "up"}, {Qt::Key_Home, "top"}, {Qt::Key_PageDown, "down"}};
  for (const auto& c : cases) {
    const int before = list.ScrollPosition();
    QTest::keyClick(list.view(), c.key);
    const int after = list.ScrollPosition();
    const std::string what = c.expect;
    if (what == "last page") {
      // With 100 rows the last top row is 100 less the rows on a page. If 15 fit, that is 85; more
      // than 80 means fewer than 20 fit.
      EXPECT_GT(after, 80);
    }
    if (what == "up") {
      EXPECT_LT(after, before);
    }
    if (what == "top") {
      EXPECT_EQ(after, 0);
    }
    if (what == "down") {
      EXPECT_GT(after, before);
    }
    EXPECT_EQ(list.SelectedRowIndex(), 3) << what;
    EXPECT_EQ(list.SelectedRowCount(), 1) << what;
  }
  // The arrows still move it from where it was.
  QTest::keyClick(list.view(), Qt::Key_Down);
  // The arrow counts from row 3, the selected row, and not from the rows that the paging brought
  // into view.
  EXPECT_EQ(list.SelectedRowIndex(), 4);
}

TEST_F(ListBoxTest, MultipleSelection) {
  list.setRowSelectionType(DesktopListBox::RowSelectionTypes::Multiple);
  fill({"a", "b", "c", "d"});
  // The lower row is selected last, so the answer 1 below shows that the first row by position
  // counts, not the first one selected.
  list.setRowSelectedAt(3, true);
  list.setRowSelectedAt(1, true);
  EXPECT_EQ(list.SelectedRowCount(), 2);
  EXPECT_EQ(list.SelectedRowIndex(), 1) << "the first selected row";
  list.setRowSelectedAt(1, false);
  EXPECT_EQ(list.SelectedRowIndex(), 3);
  // An index of -1 clears the selection, and the same value reads back when nothing is selected.
  list.setSelectedRowIndex(-1);
  EXPECT_EQ(list.SelectedRowCount(), 0);
  EXPECT_EQ(list.SelectedRowIndex(), -1);
}

// With RowPicture set, the picture on screen is drawn from the row's cells as they are
// when it is painted: a change of a hidden cell, a sort, rows put above or taken from
// above a scrolled view all leave every shown row with the picture of its own cells.
TEST_F(ListBoxTest, APictureDrawnFromTheCellsFollowsThemOnScreen) {
  window.Show();
  list.setColumnCount(3);
  list.setColumnWidths("20,*,0");  // the cell the picture follows is hidden, as a class is
  QPixmap red(10, 10), grey(10, 10);
  red.fill(QColor(220, 0, 0));
  grey.fill(QColor(128, 128, 128));
  list.RowPicture = [&](int row) { return list.CellTextAt(row, 2) == "r" ? red : grey; };
  // Rows 0, 3, 6 and so on are red, the others grey, so rows shifted by one no longer match their
  // pictures. The two-digit names make text order equal to number order.
  for (int i = 0; i < 40; ++i)
    list.AddRow(QStringList{"", QString("row %1").arg(i, 2, 10, QChar('0')), i % 3 ? "g" : "r"});
  QTreeView* v = list.view();

  // Every row as the screen shows it at each scroll position, against its cell.
  auto expectShownAsCells = [&](const char* step) {
    SCOPED_TRACE(step);
    QScrollBar* bar = v->verticalScrollBar();
    const int kept = bar->value();
    // The first pass looks at the view where the step left it, before the bar moves, so that
    // scrolling cannot repaint a stale picture before it is seen.
    for (int at = bar->minimum();; at = std::min(at + 4, bar->maximum())) {
      // Painting waits in the event queue, so the pixels are current only once it has been
      // emptied.
      kgtest::DrainEvents();
      int shown = 0;
      for (int r = 0; r < list.RowCount(); ++r) {
        const QRect cell = v->visualRect(list.view()->model()->index(r, 0));
        // Rows scrolled out of view, or cut off at the edge, are left out, as the centre of their
        // picture may not be on screen.
        if (!v->viewport()->rect().contains(cell)) continue;
        ++shown;
        EXPECT_EQ(kgtest::DotColour(kgtest::ScreenColourAt(v->viewport(), cell.center())), list.CellTextAt(r, 2).toLatin1().at(0))
            << list.CellTextAt(r, 1).toStdString() << " at scroll " << bar->value();
      }
      // Without this the check would pass when no row was compared at all.
      EXPECT_GT(shown, 4);
      if (at == bar->maximum()) break;
      bar->setValue(at);
    }
    bar->setValue(kept);
    kgtest::DrainEvents();
  };
  expectShownAsCells("added");
  ASSERT_GT(v->verticalScrollBar()->maximum(), 10) << "the list must scroll";

  // The steps run on one list, one after another, so each starts from the rows the step before
  // left behind.
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"hidden cells changed in view",
       [&] {
         // With the view at 15 this flips rows 15 to 19: row 15 goes from red to grey, row 16 from
         // grey to red. The changed column is hidden, so the visible one has to be repainted for
         // it.
         const int top = list.ScrollPosition();
         for (int r = top; r < top + 5; ++r) list.setCellTextAt(r, 2, list.CellTextAt(r, 2) == "r" ? "g" : "r");
       }},
      {"sorted", [&] {
         list.setSortingColumn(1);
         list.setColumnSortDirectionAt(1, DesktopListBox::SortDirections::Descending);
         list.Sort();
       }},
      {"a row put above the scrolled view", [&] {
         // The new row is appended as index 40 and then moved to 0, which shifts the other rows
         // down by one under a view that stays scrolled.
         list.AddRow(QStringList{"", "new", "r"});
         list.MoveRow(list.RowCount() - 1, 0);
       }},
      {"a row taken from above the scrolled view", [&] { list.RemoveRowAt(1); }},
      {"a stored picture is not the one drawn", [&] { list.setRowImageAt(list.ScrollPosition() + 1, red); }},
  };
  for (const auto& step : steps) {
    // The old state is painted at this position first. Only then can a picture left over from
    // before the change show up.
    list.setScrollPosition(15);
    kgtest::DrainEvents();
    step.change();
    expectShownAsCells(step.name);
  }
  // QPixmap has no comparison operator, but copies that share their data have the same cache key.
  EXPECT_EQ(list.RowImageAt(3).cacheKey(), (list.CellTextAt(3, 2) == "r" ? red : grey).cacheKey())
      << "the picture asked of the list is the one drawn";
}

// A cell of megabytes (a word list's entry, a subject) keeps its whole text, and shows no
// more than a column can hold: painting it lays out that much only, never the megabytes.
TEST_F(ListBoxTest, ACellOfMegabytesKeepsItsTextAndShowsWhatAColumnHolds) {
  // The "end" behind the 3,145,728 letters would be lost in any shortened copy, so the comparison
  // below proves that the whole text is kept.
  const QString whole = QString(3 * 1024 * 1024, QLatin1Char('w')) + QStringLiteral("end");
  // The emoji takes two UTF-16 units, at indices 4095 and 4096. A plain cut after 4096 units would
  // keep its first half alone.
  const QString pair = QString(4095, QLatin1Char('p')) + QStringLiteral("\U0001F600") + QString(5000, QLatin1Char('q'));
  list.setColumnCount(2);
  list.AddRow(QStringList{whole, "short"});
  list.AddRow(QStringList{pair, "x"});
  EXPECT_EQ(list.CellTextAt(0, 0), whole);
  QTreeView* view = list.view();
  // The model's display text is what the view paints, and it is the shortened one. CellTextAt
  // gives the full text.
  const QString shown = view->model()->index(0, 0).data(Qt::DisplayRole).toString();
  EXPECT_TRUE(whole.startsWith(shown));
  EXPECT_LE(shown.size(), 4096);
  EXPECT_GE(shown.size(), 1000) << "more than any column shows";
  EXPECT_EQ(view->model()->index(0, 1).data(Qt::DisplayRole).toString(), "short");
  const QString cut = view->model()->index(1, 0).data(Qt::DisplayRole).toString();
  EXPECT_FALSE(cut.back().isHighSurrogate()) << "no half of a pair";
  EXPECT_TRUE(pair.startsWith(cut));
  window.Show();
  // repaint draws at once instead of queueing, so the long cells have really been painted before
  // the text is read again.
  view->repaint();
  EXPECT_EQ(list.CellTextAt(1, 0), pair);
}
