// Editing the two word lists through their buttons, fields and list boxes: one table of
// cases, each run on the pass list and on the block list, checking the rows, the
// selection, the field, the message-text selection, the count, the sound and the beeps.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "platform/system/Sound.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using platform::DesktopButton;
using platform::DesktopListBox;
using platform::DesktopTextField;
namespace pt = platform::testing;

namespace {

// Drives the word lists with simulated clicks and key presses and compares what the window then
// holds with what is expected. Pointers to the window's members let the same steps run on either
// list. A run fills the list and its counter directly, sets the selection, field and message text,
// clears the recorded sounds and beeps, and then presses a button. That order matters: the window
// is shared by all runs of a test, so whatever is not reset reaches the next one.
struct Side {
  const char* name;
  DesktopListBox* (WinMain::*list)() const;
  DesktopTextField* (WinMain::*field)() const;
  DesktopButton* (WinMain::*plus)() const;
  DesktopButton* (WinMain::*minus)() const;
  int WinMain::*count;
};

// The block side must stay second: later tests load kSides[1] and then read the result through the
// Bloquer accessors.
const Side kSides[] = {
    {"pass", &WinMain::ListBoxMotsPasser, &WinMain::EditFieldPasser, &WinMain::PushButtPasserPlus,
     &WinMain::PushButtPasserMoins, &WinMain::NbPasser},
    {"block", &WinMain::ListBoxMotsBloquer, &WinMain::EditFieldBloquer, &WinMain::PushButtBloquerPlus,
     &WinMain::PushButtBloquerMoins, &WinMain::NbBloquer},
};

// SortPlus and PurgeMinus press the same two buttons as Plus and Minus, but with Ctrl+Alt held.
enum class Press { Plus, Minus, SortPlus, PurgeMinus };

struct Case {
  const char* name;
  QStringList rows;
  QList<int> selected;      // rows selected before the press
  QString field;            // the field's text before the press
  QString messageSelection; // text selected in the message view (the view holds it)
  Press press;
  // Also gives the expected counter, which must equal the number of these rows.
  QStringList rowsAfter;
  QList<int> selectedAfter;
  QString fieldAfter;
  QString sound;            // the sound played, empty for none
  int beeps;
};

// Row numbers after the press refer to the changed list. Removing rows 3 and 7 of ten leaves
// eight, and the row that followed the last removed one, "w8", moves from 8 to 6, hence {6}. In
// the first case " Viagra " is stored in lower case with its blanks, and the selection becomes the
// overlapped row 0 plus the new row 2, dropping the earlier selection of row 1.
const Case kCases[] = {
    {"a word with blanks around it overlaps the word it holds", {"viagra", "cialis"}, {1}, " Viagra ", "", Press::Plus,
     {"viagra", "cialis", " viagra "}, {0, 2}, "", "TuutTuut", 0},
    {"a word held by a listed word is added beside it", {"a", "make money", "b"}, {}, "money", "", Press::Plus,
     {"a", "make money", "b", "money"}, {1, 3}, "", "TuutTuut", 0},
    {"a word already present is refused after marking its overlaps", {"our pill", "pill", "x"}, {2}, "pill", "",
     Press::Plus, {"our pill", "pill", "x"}, {0, 1}, "pill", "", 1},
    {"a new word is appended alone", {"alpha", "beta"}, {0}, "gamma", "", Press::Plus, {"alpha", "beta", "gamma"}, {2},
     "", "Bop", 0},
    {"an empty field takes the message selection, first line only", {"alpha"}, {}, "", "Cheap\nPills now", Press::Plus,
     {"alpha", "cheap"}, {1}, "", "Bop", 0},
    {"nothing to add beeps and keeps the selection", {"alpha", "beta"}, {1}, "", "", Press::Plus, {"alpha", "beta"}, {1},
     "", "", 1},
    {"an empty row never overlaps", {"", "spam"}, {}, "offer", "", Press::Plus, {"", "spam", "offer"}, {2}, "", "Bop", 0},
    {"Ctrl+Alt on + sorts and keeps the field", {"pear", "apple", "fig"}, {}, "kiwi", "", Press::SortPlus,
     {"apple", "fig", "pear"}, {}, "kiwi", "", 0},
    {"- removes the selected rows and selects the next one",
     {"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}, {3, 7}, "", "", Press::Minus,
     {"w0", "w1", "w2", "w4", "w5", "w6", "w8", "w9"}, {6}, "", "Whit", 0},
    {"- on the last row selects the new last row", {"a", "b", "c"}, {2}, "", "", Press::Minus, {"a", "b"}, {1}, "",
     "Whit", 0},
    {"- on every row empties the list", {"a", "b"}, {0, 1}, "", "", Press::Minus, {}, {}, "", "Whit", 0},
    {"- with no row selected beeps", {"a", "b"}, {}, "", "", Press::Minus, {"a", "b"}, {}, "", "", 1},
    {"Ctrl+Alt on - keeps the shortest of overlapping words", {"our pill", "little blue pill", "pill"}, {0}, "", "",
     Press::PurgeMinus, {"pill"}, {}, "", "", 0},
    {"Ctrl+Alt on - keeps the first of equal words", {"xxx", "sex", "videos x", "xxx"}, {}, "", "", Press::PurgeMinus,
     {"xxx", "sex", "videos x"}, {}, "", "", 0},
    {"Ctrl+Alt on - removes every word holding a later one", {"sex", "videos x", "x"}, {}, "", "", Press::PurgeMinus,
     {"x"}, {}, "", "", 0},
    {"Ctrl+Alt on - never lets an empty row wipe the list", {"", "a", "ab", ""}, {}, "", "", Press::PurgeMinus,
     {"", "a", ""}, {}, "", "", 0},
};

QStringList rowsOf(DesktopListBox* l) {
  QStringList out;
  for (int r = 0; r < l->RowCount(); ++r) out << l->CellTextAt(r, 0);
  return out;
}

// Rows come out in ascending order, so expected selections have to be written in that order to
// compare equal.
QList<int> selectedOf(DesktopListBox* l) {
  QList<int> out;
  for (int r = 0; r < l->RowCount(); ++r)
    if (l->RowSelectedAt(r)) out << r;
  return out;
}

class WordListTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // While this flag is false an arrow key in a word list is refused with a beep, as the last
    // test checks.
    Fncts::DrapMenu = true;
    window().TabPanelMessFiltr()->setSelectedPanelIndex(1);
  }
  void TearDown() override {
    // The modifiers are set outside the window and would outlast it, so they are cleared here for
    // the next test.
    pt::SetModifiers(std::nullopt);
    MainWindowTest::TearDown();
  }

  // Bypasses the buttons, so the window's separate counter is set by hand to match the rows. Old
  // rows go first, or a word left by the previous run could count as present or overlapping.
  void load(const Side& s, const QStringList& rows) {
    WinMain& w = window();
    // The parentheses are needed: a call binds tighter than .* does.
    DesktopListBox* l = (w.*s.list)();
    l->RemoveAllRows();
    for (const QString& r : rows) l->AddRow(r);
    w.*s.count = int(rows.size());
  }
  // The modifiers go both into the testing hook and into the mouse event, so the two agree during
  // the click. The hook is cleared afterwards, or the next plain press could pass for a Ctrl+Alt
  // one.
  void click(DesktopButton* b, Qt::KeyboardModifiers m) {
    pt::SetModifiers(m);
    QTest::mouseClick(b->widget(), Qt::LeftButton, m);
    pt::SetModifiers(std::nullopt);
  }
};

}  // namespace

TEST_F(WordListTest, EditingCases) {
  WinMain& w = window();
  for (const Side& s : kSides) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.name);
      DesktopListBox* l = (w.*s.list)();
      load(s, c.rows);
      // Selected after the load, which replaces the rows.
      for (int r : c.selected) l->setRowSelectedAt(r, true);
      (w.*s.field)()->setText(c.field);
      // The placeholder leaves text in the view with none of it selected, so the case with nothing
      // to add also shows that unselected text is not taken.
      w.TxtAreaSource()->setText(c.messageSelection.isEmpty() ? QStringLiteral("some message") : c.messageSelection);
      if (!c.messageSelection.isEmpty()) w.TxtAreaSource()->SelectAll();
      // Cleared last, so that only the press itself is counted.
      pt::ClearSoundPlays();
      pt::ResetBeepCount();

      switch (c.press) {
        case Press::Plus: click((w.*s.plus)(), Qt::NoModifier); break;
        case Press::Minus: click((w.*s.minus)(), Qt::NoModifier); break;
        case Press::SortPlus: click((w.*s.plus)(), Qt::ControlModifier | Qt::AltModifier); break;
        case Press::PurgeMinus: click((w.*s.minus)(), Qt::ControlModifier | Qt::AltModifier); break;
      }

      EXPECT_EQ(rowsOf(l), c.rowsAfter);
      EXPECT_EQ(w.*s.count, int(c.rowsAfter.size()));
      EXPECT_EQ(selectedOf(l), c.selectedAfter);
      EXPECT_EQ((w.*s.field)()->Text(), c.fieldAfter);
      EXPECT_EQ(pt::BeepCount(), c.beeps);
      const auto plays = pt::SoundPlays();
      if (c.sound.isEmpty()) {
        EXPECT_TRUE(plays.empty());
      } else {
        // Stops before plays[0] could be read from an empty list; a failure here ends the whole
        // test, with the remaining cases not run.
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].name, c.sound);
      }
      // An added word always collapses the message selection.
      if (c.press == Press::Plus && c.sound.size()) {
        EXPECT_EQ(w.TxtAreaSource()->SelectionLength(), 0);
      }
    }
  }
}

// A word taken from the message stops at the first line end the message view draws,
// whichever of them it is.
TEST_F(WordListTest, AWordFromTheMessageStopsAtTheFirstLineEndDrawn) {
  WinMain& w = window();
  const QString ends[] = {"\n", "\r", "\r\n", QString(QChar(0x0B)), QString(QChar(0x0C)),
                          QString(QChar(0x85)), QString(QChar(0x2028)), QString(QChar(0x2029))};
  for (const QString& end : ends) {
    // Names the last character in hexadecimal, so "\n" and "\r\n" both show as "a".
    SCOPED_TRACE(QString::number(end.back().unicode(), 16).toStdString());
    // The list is emptied each time, or "start vt" from the previous round would be refused as
    // already present. The word comes from the message because the field is empty, as it is again
    // after each added word.
    load(kSides[1], {});
    w.TxtAreaSource()->setText("Start VT" + end.repeated(3) + "More");
    w.TxtAreaSource()->SelectAll();
    click(w.PushButtBloquerPlus(), Qt::NoModifier);
    EXPECT_EQ(rowsOf(w.ListBoxMotsBloquer()), QStringList{"start vt"});
  }
}

TEST_F(WordListTest, ALongListScrollsToTheNewWordOrToTheHighestOverlap) {
  WinMain& w = window();
  QStringList rows;
  // Numbers are padded to three digits, giving word000 to word199.
  for (int i = 0; i < 200; ++i) rows << QString("word%1").arg(i, 3, 10, QChar('0'));
  rows[60] = "make money";
  rows[120] = "money maker";
  load(kSides[1], rows);
  DesktopListBox* l = w.ListBoxMotsBloquer();

  // Overlaps: the highest overlapping row comes to the top.
  w.EditFieldBloquer()->setText("money");
  click(w.PushButtBloquerPlus(), Qt::NoModifier);
  // Highest means the greatest row number: of the overlapping rows 60 and 120, the second comes to
  // the top. The new word follows rows 0 to 199 as row 200.
  EXPECT_EQ(l->ScrollPosition(), 120);
  EXPECT_EQ(selectedOf(l), QList<int>({60, 120, 200}));

  // No overlap: the list scrolls to its end, where the new word is.
  l->setScrollPosition(0);
  w.EditFieldBloquer()->setText("zzz");
  click(w.PushButtBloquerPlus(), Qt::NoModifier);
  const QTreeView* v = l->view();
  // Row 201 is the second word added. Its rectangle is in viewport coordinates, so an intersection
  // means at least part of the row is in view.
  EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->model()->index(201, 0))));
  EXPECT_EQ(selectedOf(l), QList<int>({201}));

  // Present: refused, scrolled to the highest matching row.
  w.EditFieldBloquer()->setText("WORD010");
  click(w.PushButtBloquerPlus(), Qt::NoModifier);
  // The comparison ignores case: "WORD010" matches "word010" in row 10, while the refused text
  // stays in the field as typed.
  EXPECT_EQ(l->ScrollPosition(), 10);
  EXPECT_EQ(selectedOf(l), QList<int>({10}));
  EXPECT_EQ(w.EditFieldBloquer()->Text(), "WORD010");
  // 200 loaded rows plus "money" and "zzz"; the refused word adds nothing.
  EXPECT_EQ(w.NbBloquer, 202);
}

// The steps build on one another: each key starts from the row the previous step left selected, so
// moving or removing one changes what the later checks expect.
TEST_F(WordListTest, ClicksAndArrowsCopyAWordIntoTheField) {
  WinMain& w = window();
  for (const Side& s : kSides) {
    SCOPED_TRACE(s.name);
    load(s, {"w0", "w1", "w2", "w3", "w4", "w5", "w6"});
    DesktopListBox* l = (w.*s.list)();
    DesktopTextField* f = (w.*s.field)();
    QTreeView* v = l->view();
    f->setText("typing");
    // Sent to the viewport because the row's rectangle is in its coordinates; keys go to the view
    // itself.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(v->model()->index(5, 0)).center());
    EXPECT_EQ(f->Text(), "w5");
    EXPECT_EQ(selectedOf(l), QList<int>({5}));

    auto arrow = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
      pt::SetModifiers(m);
      QTest::keyClick(v, k, m);
      pt::SetModifiers(std::nullopt);
    };
    arrow(Qt::Key_Up);
    EXPECT_EQ(f->Text(), "w4");
    // At either end of the list an arrow has no row to step to, but still copies the end row's
    // word.
    l->setSelectedRowIndex(0);
    arrow(Qt::Key_Up);
    EXPECT_EQ(f->Text(), "w0");
    l->setSelectedRowIndex(6);
    arrow(Qt::Key_Down);
    EXPECT_EQ(f->Text(), "w6");
    l->setSelectedRowIndex(2);
    // With rows 2 and 6 selected, Up steps to neither w1 nor w5: it reduces the selection to row 2
    // and copies that word.
    l->setRowSelectedAt(6, true);
    arrow(Qt::Key_Up);
    EXPECT_EQ(f->Text(), "w2");
    EXPECT_EQ(selectedOf(l), QList<int>({2}));
    f->setText("kept");
    arrow(Qt::Key_Down, Qt::ControlModifier);
    arrow(Qt::Key_Down, Qt::ControlModifier);
    arrow(Qt::Key_A);
    EXPECT_EQ(f->Text(), "kept");
    pt::ResetBeepCount();
    Fncts::DrapMenu = false;
    arrow(Qt::Key_Down);
    EXPECT_EQ(f->Text(), "kept");
    EXPECT_EQ(pt::BeepCount(), 1);
    // Set back for the steps below and for the second side, since SetUp runs once per test and not
    // once per side.
    Fncts::DrapMenu = true;
    // Nothing above moved the list: the next arrow steps from the selected word, and the
    // word in the field is the one selected, which "-" would remove.
    EXPECT_EQ(v->currentIndex().row(), 2);
    // Shift+Down moves from row 2 to row 3 without extending the selection.
    arrow(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f->Text(), "w3");
    EXPECT_EQ(selectedOf(l), QList<int>({3}));
    EXPECT_EQ(v->currentIndex().row(), 3);

    // Giving the field the focus clears the list's selection: a following "-" beeps.
    l->setSelectedRowIndex(3);
    l->setRowSelectedAt(5, true);
    // Sent directly, so the check does not depend on the window being active, which Qt requires
    // before it gives a widget real focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f->widget(), &focusIn);
    EXPECT_TRUE(selectedOf(l).isEmpty());
    pt::ResetBeepCount();
    click((w.*s.minus)(), Qt::NoModifier);
    EXPECT_EQ(pt::BeepCount(), 1);
  }
}
