// The message list through its widgets: header clicks sort every column by its own key
// (numbers by value, far beyond 16 bits; dates by the parsed date; ties by list number),
// a running fetch keeps the fetch order, and keys, clicks and double clicks act only
// while the program is idle.

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/messages/MessagesFixture.h"

#include "common/Fncts.h"
#include "platform/core/System.h"
#include "platform/core/Testing.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using platform::DesktopListBox;
namespace pt = platform::testing;

namespace {

struct Row {
  QString id = "1";
  QString account = "acc";
  QString sender = "someone";
  QString subject = "subject";
  QString size = "1";
  QString attachments;
  QString classe = "inco";
  QString dico;  // the word lists' class; empty: the same as classe
  QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000);
};

class MessageListTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Fncts::DrapMenu = true;
    pt::ResetBeepCount();
    list()->view()->resize(756, 215);
  }
  void TearDown() override {
    pt::SetModifiers(std::nullopt);
    MainWindowTest::TearDown();
  }

  DesktopListBox* list() { return window().ListBoxMessages(); }
  QTreeView* view() { return list()->view(); }

  // Rows as the fetch writes them: list number i + 1 in fetch order.
  void fill(const std::vector<Row>& rows) {
    WinMain& w = window();
    std::vector<QStringList> cells;
    for (const Row& r : rows) {
      const int no = int(cells.size()) + 1;
      cells.push_back({"", QString::number(no), r.id, r.account, r.sender, r.subject, r.date.toString("dd/MM/yy HH:mm"),
                       r.size, r.attachments, "", r.classe, r.dico.isEmpty() ? r.classe : r.dico, ""});
      w.EmailDate.append(r.date);
    }
    list()->AddRows(cells);
    w.NbTousMess = list()->RowCount();
    // The accounts' counts add up to the list, as after a fetch.
    w.UserCpte.clear();
    w.NbMessage.clear();
    for (const Row& r : rows) {
      const qsizetype k = w.UserCpte.indexOf(r.account);
      if (k < 0) {
        w.UserCpte.append(r.account);
        w.NbMessage.append(1);
      } else {
        ++w.NbMessage[k];
      }
    }
  }

  // A click on the column's heading, as the user sorts.
  void clickHeader(int column) {
    QHeaderView* h = view()->header();
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  }
  // Sorts by column in the direction asked, through heading clicks.
  void sortBy(int column, bool ascending) {
    clickHeader(column);
    if ((list()->ColumnSortDirectionAt(column) == DesktopListBox::SortDirections::Ascending) != ascending)
      clickHeader(column);
  }

  QStringList column(int c) {
    QStringList out;
    for (int r = 0; r < list()->RowCount(); ++r) out << list()->CellTextAt(r, c);
    return out;
  }
  QStringList numbers() { return column(1); }
  // The list sorts itself after a change: classes and selection are read by list number.
  QStringList classesByNumber() {
    QStringList out(list()->RowCount());
    for (int r = 0; r < list()->RowCount(); ++r) out[list()->CellTextAt(r, 1).toInt() - 1] = list()->CellTextAt(r, 10);
    return out;
  }
  QList<int> selectedNumbers() {
    QList<int> out;
    for (int r = 0; r < list()->RowCount(); ++r)
      if (list()->RowSelectedAt(r)) out << list()->CellTextAt(r, 1).toInt();
    std::sort(out.begin(), out.end());
    return out;
  }
  void selectNumbers(const QList<int>& numbers) {
    list()->setSelectedRowIndex(-1);
    for (int r = 0; r < list()->RowCount(); ++r)
      if (numbers.contains(list()->CellTextAt(r, 1).toInt())) list()->setRowSelectedAt(r, true);
  }

  void key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) {
    pt::SetModifiers(m);
    QTest::keyClick(view(), Qt::Key(qtKey), m);
    pt::SetModifiers(std::nullopt);
  }
  QPoint rowPoint(int row) { return view()->visualRect(list()->view()->model()->index(row, 4)).center(); }

  // The reclassification routines of the message table are reached through the real
  // ones only; until they are part of the program the tests of their effect wait.
};

std::vector<Row> rowsWith(std::initializer_list<const char*> values, QString Row::*field) {
  std::vector<Row> rows;
  for (const char* v : values) {
    Row r;
    r.*field = QString::fromUtf8(v);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST_F(MessageListTest, NumericColumnsSortByValueBeyondSixteenAndThirtyOneBits) {
  struct Case {
    const char* name;
    int column;
    QString Row::*field;
    std::initializer_list<const char*> cells;
    QStringList ascendingNumbers;  // the list numbers in ascending order
  };
  const Case cases[] = {
      // Server numbers above 32,767 and 2^31 stay in order (no 16-bit wrap).
      {"ID", 2, &Row::id, {"40000", "7", "2147483648", "32768", "32767", "4294967296"}, {"2", "5", "4", "1", "3", "6"}},
      // Sizes: the group blanks and the ">" of a cut message are not part of the number;
      // ">12" and "12" tie and keep the list-number order.
      {"Taille", 7, &Row::size, {"70 000", ">12", "2 147 483 649", "12", "32 768", ">1 000"},
       {"2", "4", "6", "5", "1", "3"}},
      // Attachments: an empty cell counts 0.
      {"PJ", 8, &Row::attachments, {"Ԏ 3", "", "Ԏ 40000", "Ԏ 1", ""}, {"2", "5", "4", "1", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list()->RemoveAllRows();
    window().EmailDate.clear();
    fill(rowsWith(c.cells, c.field));
    sortBy(c.column, true);
    EXPECT_EQ(numbers(), c.ascendingNumbers);
    sortBy(c.column, false);
    QStringList descending = c.ascendingNumbers;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(numbers(), descending);
  }
}

TEST_F(MessageListTest, TextDateAndClassColumnsTieOnTheListNumber) {
  std::vector<Row> rows(5);
  const char* classes[] = {"spam", "connu", "inco", "connu", "spam"};
  const char* senders[] = {"bob", "Alice", "bob", "carol", "alice"};
  const qint64 dates[] = {300, 100, 300, 200, 50};
  for (int i = 0; i < 5; ++i) {
    rows[std::size_t(i)].classe = classes[i];
    rows[std::size_t(i)].sender = senders[i];
    rows[std::size_t(i)].date = QDateTime::fromSecsSinceEpoch(1700000000 + dates[i]);
  }
  fill(rows);

  sortBy(0, true);  // the class picture: connu, inco, spam
  EXPECT_EQ(numbers(), QStringList({"2", "4", "3", "1", "5"}));
  sortBy(4, true);  // letter case ignored, ties by list number
  EXPECT_EQ(numbers(), QStringList({"2", "5", "1", "3", "4"}));
  sortBy(4, false);  // a descending sort reverses the ties too
  EXPECT_EQ(numbers(), QStringList({"4", "3", "1", "5", "2"}));
  sortBy(6, true);  // by the date itself, not its display text
  EXPECT_EQ(numbers(), QStringList({"5", "2", "4", "1", "3"}));
  sortBy(1, false);
  EXPECT_EQ(numbers(), QStringList({"5", "4", "3", "2", "1"}));
}

TEST_F(MessageListTest, WhileARunIsGoingEverySortKeepsTheFetchOrder) {
  fill(rowsWith({"30", "10", "20"}, &Row::id));
  sortBy(2, true);
  ASSERT_EQ(numbers(), QStringList({"2", "3", "1"}));
  Fncts::DrapMenu = false;
  for (int c : {2, 4, 6, 0})
    for (bool ascending : {true, false}) {
      sortBy(c, ascending);
      EXPECT_EQ(numbers(), QStringList({"1", "2", "3"})) << c << ascending;
    }
  // After the run the same column sorts by its key again.
  Fncts::DrapMenu = true;
  sortBy(2, true);
  EXPECT_EQ(numbers(), QStringList({"2", "3", "1"}));
}

TEST_F(MessageListTest, TenThousandRowsSortBySizeAndServerNumber) {
  QRandomGenerator random(4242);
  std::vector<Row> rows(10000);
  std::vector<qint64> sizes;
  for (Row& r : rows) {
    const qint64 size = qint64(random.bounded(0, 1 << 30)) * (random.bounded(3) + 1);
    QString text = QString::number(size);
    for (qsizetype p = text.size() - 3; p > 0; p -= 3) text.insert(p, ' ');
    r.size = (random.bounded(4) == 0 ? ">" : "") + text;
    r.id = QString::number(qint64(random.bounded(1, 1 << 20)) * 4096);
    sizes.push_back(size);
  }
  QElapsedTimer clock;
  clock.start();
  fill(rows);
  sortBy(7, true);
  const qint64 ms = clock.elapsed();
  // The benchmark holds fill and sort under 0.5 s; this only catches a gross slowdown.
  EXPECT_LT(ms, 10000);
  std::printf("fill and sort of 10,000 rows: %lld ms\n", static_cast<long long>(ms));

  auto sizeAt = [&](int r) { return sizes[std::size_t(list()->CellTextAt(r, 1).toInt() - 1)]; };
  for (int r = 1; r < list()->RowCount(); ++r) {
    ASSERT_LE(sizeAt(r - 1), sizeAt(r)) << r;
    if (sizeAt(r - 1) == sizeAt(r)) {
      ASSERT_LT(list()->CellTextAt(r - 1, 1).toInt(), list()->CellTextAt(r, 1).toInt());
    }
  }
  sortBy(2, false);
  for (int r = 1; r < list()->RowCount(); ++r)
    ASSERT_GE(list()->CellTextAt(r - 1, 2).toLongLong(), list()->CellTextAt(r, 2).toLongLong()) << r;
}

TEST_F(MessageListTest, KeysBeepOnlyWhileBusyAndOtherwiseLeaveTheListItsOwnMoves) {
  fill(rowsWith({"1", "2", "3"}, &Row::id));
  view()->setFocus();
  list()->setSelectedRowIndex(0);

  // Busy: every key beeps once, and the arrows move nothing: no message is shown then.
  Fncts::DrapMenu = false;
  for (int k : {Qt::Key_Down, Qt::Key_Space, Qt::Key_V, Qt::Key_A, Qt::Key_Return, Qt::Key_Up}) key(k);
  EXPECT_EQ(pt::BeepCount(), 6);
  EXPECT_EQ(list()->SelectedRowIndex(), 0);
  EXPECT_EQ(view()->currentIndex().row(), 0);
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(view()->currentIndex().row(), 0);

  // Idle: other keys, Command with a reclassifying key and the arrows give no beep; the
  // arrow still moves the selection, and at the last row stays there without a beep.
  Fncts::DrapMenu = true;
  pt::ResetBeepCount();
  for (int k : {Qt::Key_A, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Z}) key(k);
  key(Qt::Key_V, Qt::ControlModifier);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(list()->SelectedRowIndex(), 2);
  key(Qt::Key_Down);
  EXPECT_EQ(list()->SelectedRowIndex(), 2);
  EXPECT_EQ(pt::BeepCount(), 0);
  EXPECT_EQ(column(10), QStringList({"inco", "inco", "inco"}));
}

// Rows of every class, each with a word-list class that tells the commands apart: each key
// leaves its own pattern, so a key mapped to another command fails.
std::vector<Row> rowsOfEveryClass() {
  const std::pair<const char*, const char*> classes[] = {
      {"spam", "connu"}, {"spam", "inco"}, {"inco", "spam"}, {"connu", "inco"}, {"inco", "connu"}};
  std::vector<Row> rows;
  for (const auto& [present, dico] : classes) {
    Row r;
    r.classe = present;
    r.dico = dico;
    rows.push_back(r);
  }
  return rows;
}

TEST_F(MessageListTest, ReclassifyingKeysActOnTheSelectionOrWithShiftOnEveryRow) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList classes;  // by list number, from spam, spam, inco, connu, inco
  };
  // Without Shift the selection is list numbers 2, 3 and 5.
  const Case cases[] = {
      {"→", Qt::Key_Right, Qt::NoModifier, {"spam", "spam", "spam", "connu", "spam"}},
      {"backspace", Qt::Key_Backspace, Qt::NoModifier, {"spam", "spam", "spam", "connu", "spam"}},
      {"delete", Qt::Key_Delete, Qt::NoModifier, {"spam", "spam", "spam", "connu", "spam"}},
      {"←", Qt::Key_Left, Qt::NoModifier, {"spam", "inco", "inco", "connu", "connu"}},
      {"space", Qt::Key_Space, Qt::NoModifier, {"spam", "inco", "spam", "connu", "spam"}},
      {"v", Qt::Key_V, Qt::NoModifier, {"spam", "inco", "spam", "connu", "connu"}},
      {"b", Qt::Key_B, Qt::NoModifier, {"spam", "spam", "spam", "connu", "connu"}},
      {"Shift →", Qt::Key_Right, Qt::ShiftModifier, {"spam", "spam", "spam", "spam", "spam"}},
      {"Shift ←", Qt::Key_Left, Qt::ShiftModifier, {"connu", "inco", "inco", "inco", "connu"}},
      {"Shift space", Qt::Key_Space, Qt::ShiftModifier, {"connu", "inco", "spam", "spam", "spam"}},
      {"Shift V", Qt::Key_V, Qt::ShiftModifier, {"connu", "inco", "spam", "inco", "connu"}},
      {"Shift B", Qt::Key_B, Qt::ShiftModifier, {"connu", "spam", "spam", "spam", "connu"}},
      {"Ctrl →", Qt::Key_Right, Qt::ControlModifier, {"spam", "spam", "inco", "connu", "inco"}},
      {"Ctrl V", Qt::Key_V, Qt::ControlModifier, {"spam", "spam", "inco", "connu", "inco"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list()->RemoveAllRows();
    window().EmailDate.clear();
    fill(rowsOfEveryClass());
    view()->setFocus();
    selectNumbers({2, 3, 5});
    key(c.key, c.modifiers);
    EXPECT_EQ(classesByNumber(), c.classes);
    // The key acts on the selection and leaves it as it was.
    EXPECT_EQ(selectedNumbers(), QList<int>({2, 3, 5}));
  }
}

// Letters move nothing: a sender that starts with the typed letter does not draw the
// selection to it, so the next key still acts on the message shown.
TEST_F(MessageListTest, LettersAndOtherKeysLeaveTheSelectionOnTheShownMessage) {
  fill(rowsWith({"alice", "victor", "bob", "vera", "bernard", "zoe", "ray"}, &Row::sender));
  view()->setFocus();
  // Shown by a click on its sender, as the user does: the sender's column is the one a
  // type-ahead search would look through.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
  ASSERT_EQ(selectedNumbers(), QList<int>({1}));
  ASSERT_EQ(view()->currentIndex().column(), 4);
  const struct {
    const char* name;
    int key;
  } keys[] = {{"v", Qt::Key_V}, {"b", Qt::Key_B}, {"z", Qt::Key_Z}, {"r", Qt::Key_R},   {"←", Qt::Key_Left},
              {"space", Qt::Key_Space}, {"return", Qt::Key_Return}, {"escape", Qt::Key_Escape}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    key(k.key);
    EXPECT_EQ(selectedNumbers(), QList<int>({1}));
  }
  // → marks the message shown, never one the letters would have jumped to.
  key(Qt::Key_Right);
  EXPECT_EQ(classesByNumber(), QStringList({"spam", "inco", "inco", "inco", "inco", "inco", "inco"}));
  EXPECT_EQ(selectedNumbers(), QList<int>({1}));
  // The arrows still move it.
  key(Qt::Key_Down);
  EXPECT_EQ(selectedNumbers(), QList<int>({2}));
  EXPECT_EQ(pt::BeepCount(), 0);
}

// Twelve fetched messages, each with its own subject: the text view tells which one is
// shown. The rule: after a key or a click, the row shown, the selected row and the list's
// current row are one row, so the next key acts on the message the user reads.
class ShownMessageTest : public MessageListTest {
protected:
  static constexpr int kCount = 12;
  void SetUp() override {
    MessageListTest::SetUp();
    PrepareMessageTable(window());
    for (int n = 1; n <= kCount; ++n)
      AddListedMessage(window(), QStringLiteral("From: a%1@example.org\r\nTo: claire@example.org\r\n"
                                                "Subject: Sujet-%2\r\nDate: Mon, 2 Jun 2025 10:00:00 +0200\r\n\r\n"
                                                "Corps %1\r\n")
                                     .arg(n)
                                     .arg(n, 2, 10, QChar('0'))
                                     .toUtf8());
    view()->setFocus();
  }

  // The list number of the message the text view shows, 0 for none.
  int shown() {
    const QString text = window().TxtAreaSource()->Text();
    int found = 0;
    for (int n = 1; n <= kCount; ++n)
      if (text.contains(QStringLiteral("Sujet-%1").arg(n, 2, 10, QChar('0')))) found = found ? -1 : n;
    return found;
  }
  int currentNumber() { return list()->CellTextAt(view()->currentIndex().row(), 1).toInt(); }
  int rowOf(int number) {
    for (int r = 0; r < list()->RowCount(); ++r)
      if (list()->CellTextAt(r, 1).toInt() == number) return r;
    return -1;
  }
  void click(int number, Qt::KeyboardModifiers m = Qt::NoModifier) {
    pt::SetModifiers(m);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, m, rowPoint(rowOf(number)));
    pt::SetModifiers(std::nullopt);
  }
  // Every message back to its class, none selected, nothing shown.
  void reset() {
    window().RevertMessages(-1, QStringLiteral("vrif"));
    list()->setSelectedRowIndex(-1);
    window().TxtAreaSource()->setText(QString());
  }
  // The numbers Space marked: it acts on the selected rows.
  QList<int> toggledBySpace() {
    key(Qt::Key_Space);
    QList<int> marked;
    const QStringList classes = classesByNumber();
    for (int i = 0; i < classes.size(); ++i)
      if (classes[i] == "spam") marked << i + 1;
    return marked;
  }
};

TEST_F(ShownMessageTest, EveryMovementKeyWithEveryModifierLeavesTheShownMessageTheOneActedOn) {
  struct Key {
    const char* name;
    int key;
    int step;  // the message shown next, from message 6
  };
  const Key keys[] = {{"up", Qt::Key_Up, -1},        {"down", Qt::Key_Down, 1}, {"page up", Qt::Key_PageUp, 0},
                      {"page down", Qt::Key_PageDown, 0}, {"home", Qt::Key_Home, 0}, {"end", Qt::Key_End, 0}};
  const std::pair<const char*, Qt::KeyboardModifiers> modifiers[] = {{"", Qt::NoModifier},
                                                                     {"Shift ", Qt::ShiftModifier},
                                                                     {"Ctrl ", Qt::ControlModifier},
                                                                     {"Alt ", Qt::AltModifier},
                                                                     {"Meta ", Qt::MetaModifier}};
  for (const auto& [modifierName, modifier] : modifiers)
    for (const Key& k : keys) {
      SCOPED_TRACE(std::string(modifierName) + k.name);
      reset();
      click(6);
      ASSERT_EQ(shown(), 6);
      key(k.key, modifier);
      // Ctrl with an arrow moves nothing; the other keys only scroll.
      const int expected = modifier == Qt::ControlModifier ? 6 : 6 + k.step;
      EXPECT_EQ(shown(), expected);
      EXPECT_EQ(selectedNumbers(), QList<int>({expected}));
      EXPECT_EQ(currentNumber(), expected);
      EXPECT_EQ(toggledBySpace(), QList<int>({expected}));
    }
  EXPECT_EQ(pt::BeepCount(), 0);
}

TEST_F(ShownMessageTest, AnArrowAfterCtrlArrowsStepsFromTheShownMessage) {
  click(3);
  for (int i = 0; i < 3; ++i) key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(shown(), 3);
  EXPECT_EQ(currentNumber(), 3);
  key(Qt::Key_Down);
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(currentNumber(), 4);
  EXPECT_EQ(toggledBySpace(), QList<int>({4}));
  // Up and down go on from there, through the list's ends without leaving it.
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(shown(), 2);
  key(Qt::Key_Home, Qt::ControlModifier);
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(currentNumber(), 1);
  EXPECT_EQ(selectedNumbers(), QList<int>({1}));
}

TEST_F(ShownMessageTest, FromSeveralSelectedRowsAnArrowShowsAndSelectsTheFirstOrTheLast) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers second;  // the modifier of the click that adds the second row
    int key;
    int expected;
  };
  const Case cases[] = {
      {"Shift range, up", Qt::ShiftModifier, Qt::Key_Up, 9},
      {"Shift range, down", Qt::ShiftModifier, Qt::Key_Down, 11},
      {"Ctrl rows, up", Qt::ControlModifier, Qt::Key_Up, 9},
      {"Ctrl rows, down", Qt::ControlModifier, Qt::Key_Down, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    click(9);
    click(11, c.second);
    ASSERT_EQ(selectedNumbers().size(), c.second == Qt::ShiftModifier ? 3 : 2);
    key(c.key);
    EXPECT_EQ(shown(), c.expected);
    EXPECT_EQ(selectedNumbers(), QList<int>({c.expected}));
    EXPECT_EQ(currentNumber(), c.expected);
    // → marks the message shown.
    key(Qt::Key_Right);
    EXPECT_EQ(classesByNumber().count("spam"), 1);
    EXPECT_EQ(classesByNumber().value(c.expected - 1), "spam");
  }
}

// The same twelve messages from two accounts, each with its own Message-ID; every third
// one is addressed to a mailing list and fails the recipient check. The list is sorted by
// subject from the last to the first: rows and list numbers run opposite ways.
class SelectionClickTest : public ShownMessageTest {
protected:
  void SetUp() override {
    MessageListTest::SetUp();
    WinMain& w = window();
    PrepareMessageTable(w);
    w.UserCpte = {"Home", "Work"};
    w.UserEmail = {"claire@example.org", "c.martin@work.example"};
    w.NbMessage = {-1, -1};
    w.CheckBoxVerifDest()->setValue(true);
    for (int n = 1; n <= kCount; ++n) {
      const int account = n % 2;
      const QString to = n % 3 == 0 ? QStringLiteral("archi-dev@lists.example") : w.UserEmail[account];
      AddListedMessage(w,
                       QStringLiteral("From: a%1@example.org\r\nTo: %3\r\nMessage-ID: <%1.%4@mail.example>\r\n"
                                      "Subject: Sujet-%2\r\nDate: Mon, 2 Jun 2025 10:00:00 +0200\r\n\r\nCorps %1\r\n")
                           .arg(n)
                           .arg(n, 2, 10, QChar('0'))
                           .arg(to, w.UserCpte[account])
                           .toUtf8(),
                       account);
    }
    sortBy(5, false);
    ASSERT_EQ(list()->CellTextAt(0, 1), "12");
    view()->setFocus();
  }

  struct Step {
    int number;  // the row clicked, or 0 for a key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int key = 0;
    Qt::MouseButton button = Qt::LeftButton;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    QList<int> selected;  // after the steps
    int shown;
  };
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (!s.number) {
        key(s.key, s.modifiers);
        continue;
      }
      pt::SetModifiers(s.modifiers);
      QTest::mouseClick(view()->viewport(), s.button, s.modifiers, rowPoint(rowOf(s.number)));
      pt::SetModifiers(std::nullopt);
    }
  }
  // The class dot of a message: red for the list's messages, grey for the others.
  static int dotOf(int number) { return number % 3 == 0 ? 0 : 1; }
  // The address "@" answers: the sender of the one selected message; empty when it
  // answers none (it beeps).
  QString replyTo() {
    pt::ClearOpenedUrls();
    QTest::mouseClick(window().PushButtRepOutApp()->widget(), Qt::LeftButton);
    const QStringList urls = pt::OpenedUrls();
    return urls.size() == 1 ? QUrl(urls.front()).path(QUrl::FullyDecoded) : QString();
  }
  // The list numbers whose class Space changed: it acts on the selected rows.
  QList<int> changedBySpace() {
    const QStringList before = classesByNumber();
    key(Qt::Key_Space);
    const QStringList after = classesByNumber();
    QList<int> changed;
    for (int i = 0; i < after.size(); ++i)
      if (after[i] != before[i]) changed << i + 1;
    return changed;
  }
  // After the steps: the message shown (0: none), the class dot, the current row, the
  // reply and the next key all agree.
  void expectShownIsActedOn(int expectedShown, const QList<int>& expectedSelected) {
    EXPECT_EQ(shown(), expectedShown);
    EXPECT_EQ(selectedNumbers(), expectedSelected);
    EXPECT_EQ(window().PtitRond, expectedShown ? dotOf(expectedShown) : 1);
    if (expectedShown) {
      EXPECT_EQ(currentNumber(), expectedShown);
    }
    const bool one = expectedSelected.size() == 1;
    EXPECT_EQ(replyTo(), one ? QStringLiteral("a%1@example.org").arg(expectedSelected.front()) : QString());
    EXPECT_EQ(changedBySpace(), expectedSelected);
  }
  kgtest::MailDesktop desktop_;
};

TEST_F(SelectionClickTest, ACtrlClickThatTakesARowOutShowsTheOneRowLeftOrNothing) {
  const auto C = Qt::ControlModifier;
  const Case cases[] = {
      {"the shown row of two", {{8}, {12, C}, {12, C}}, {8}, 8},
      {"the other row of two", {{8}, {12, C}, {8, C}}, {12}, 12},
      {"one row of three", {{3}, {8, C}, {12, C}, {12, C}}, {3, 8}, 0},
      {"one row of a Shift range", {{4}, {7, Qt::ShiftModifier}, {5, C}}, {4, 6, 7}, 0},
      {"the only row", {{5}, {5, C}}, {}, 0},
      {"taken out and back in", {{8}, {12, C}, {12, C}, {12, C}}, {8, 12}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    play(c.steps);
    expectShownIsActedOn(c.shown, c.selected);
  }
}

// A click with Shift, or with the right button, shows the row clicked and leaves it in the
// selection; a Shift range starts from the message shown before, however it was reached.
TEST_F(SelectionClickTest, ShiftAndRightClicksShowTheClickedRowWithinTheSelection) {
  const auto S = Qt::ShiftModifier;
  const auto C = Qt::ControlModifier;
  const auto CS = Qt::ControlModifier | Qt::ShiftModifier;
  // Row order runs from 12 down to 1: the down arrow goes to the next lower number.
  const Case cases[] = {
      {"Shift after a click", {{9}, {12, S}}, {9, 10, 11, 12}, 12},
      {"Shift after the arrows", {{9}, {0, {}, Qt::Key_Down}, {0, {}, Qt::Key_Down}, {4, S}}, {4, 5, 6, 7}, 4},
      {"Shift after a Ctrl+click that took a row out", {{8}, {12, C}, {12, C}, {6, S}}, {6, 7, 8}, 6},
      {"Ctrl+Shift adds a range", {{9}, {3, C}, {5, CS}}, {3, 4, 5, 9}, 5},
      {"Ctrl+Shift on a selected row", {{9}, {12, S}, {10, CS}}, {9, 10}, 10},
      {"Ctrl+right click on another row", {{9}, {5, C, 0, Qt::RightButton}}, {5}, 5},
      {"Shift+right click on another row", {{9}, {5, S, 0, Qt::RightButton}}, {5}, 5},
      {"right click on one of the selected rows", {{9}, {12, S}, {10, {}, 0, Qt::RightButton}}, {9, 10, 11, 12}, 10},
      // Not a Ctrl+click: the row stays in the selection.
      {"Ctrl+right click on one of the selected rows", {{9}, {12, S}, {10, C, 0, Qt::RightButton}}, {9, 10, 11, 12}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    play(c.steps);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(currentNumber(), c.shown);
    EXPECT_EQ(window().PtitRond, dotOf(c.shown));
    EXPECT_EQ(selectedNumbers(), c.selected);
    EXPECT_EQ(changedBySpace(), c.selected);
  }
}

// A press the program takes whole (a row taken out by Ctrl+click, a click while busy):
// the mouse moving on with the button down selects nothing from an earlier press.
TEST_F(SelectionClickTest, APressTheProgramTookSelectsNothingWhenTheMouseMovesOn) {
  struct Case {
    const char* name;
    bool busy;
  };
  for (const Case c : {Case{"a Ctrl+click that takes a row out", false}, Case{"a click while busy", true}}) {
    SCOPED_TRACE(c.name);
    reset();
    click(8);
    click(12, Qt::ControlModifier);
    const QList<int> before = c.busy ? QList<int>{8, 12} : QList<int>{8};
    if (c.busy) Fncts::DrapMenu = false;
    pt::SetModifiers(Qt::ControlModifier);
    QWidget* viewport = view()->viewport();
    const QPoint from = rowPoint(rowOf(12));
    const QPoint to = rowPoint(rowOf(5));
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(viewport, &press);
    for (const QPoint& p : {QPoint(from.x(), from.y() + 3), to}) {
      QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::ControlModifier);
      QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::ControlModifier);
    QApplication::sendEvent(viewport, &release);
    pt::SetModifiers(std::nullopt);
    Fncts::DrapMenu = true;
    EXPECT_EQ(selectedNumbers(), before);
  }
}

TEST_F(MessageListTest, ADoubleClickNeedsARowAndAnIdleProgram) {
  fill(rowsWith({"1", "2"}, &Row::id));

  // Below the last row: nothing, never "every row".
  const QPoint empty(view()->viewport()->width() / 2, view()->viewport()->height() - 5);
  list()->setSelectedRowIndex(-1);
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
  EXPECT_EQ(column(10), QStringList({"inco", "inco"}));
  EXPECT_EQ(pt::BeepCount(), 0);

  Fncts::DrapMenu = false;
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
  EXPECT_GE(pt::BeepCount(), 1);
  EXPECT_EQ(column(10), QStringList({"inco", "inco"}));

  Fncts::DrapMenu = true;
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
  EXPECT_EQ(column(10), QStringList({"inco", "spam"}));
}

TEST_F(MessageListTest, AClickWhileBusyOrWhileTheLastOneIsStillShownIsDroppedWhole) {
  fill(rowsWith({"1", "2"}, &Row::id));
  Fncts::DrapMenu = false;
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
  EXPECT_EQ(pt::BeepCount(), 1);
  EXPECT_FALSE(app().DrapEventEnCours);

  app().DrapEventEnCours = true;
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
  EXPECT_EQ(pt::BeepCount(), 1);
  EXPECT_TRUE(app().DrapEventEnCours);
  // Neither click showed its message: the list selected neither row.
  EXPECT_EQ(list()->SelectedRowIndex(), -1);
  EXPECT_FALSE(view()->currentIndex().isValid());
}

TEST_F(MessageListTest, HiddenColumnsCannotBeWidened) {
  window().ListBoxMessages_Opening(list());
  for (int c = 9; c <= 12; ++c) {
    view()->header()->resizeSection(c, 80);
    EXPECT_EQ(list()->ColumnWidthAt(c), 0) << c;
  }
  EXPECT_EQ(list()->ColumnAlignmentAt(7), DesktopListBox::Alignments::Right);
  EXPECT_EQ(list()->ColumnAlignmentAt(0), DesktopListBox::Alignments::Center);
}

TEST_F(MessageListTest, ClassButtonsActOnEveryRowAndTouchButtonsOnTheSelection) {
  WinMain& w = window();
  struct Case {
    const char* name;
    platform::DesktopButton* (WinMain::*button)() const;
    int tab;
    Qt::KeyboardModifiers modifiers;
    QList<int> selected;
    QStringList classes;
  };
  const Case cases[] = {
      {"Tout Bloquer without a selection", &WinMain::PushButtTtBloquer, 1, Qt::NoModifier, {}, {"spam", "spam", "spam"}},
      {"Bloquer Inconnus", &WinMain::PushButtBloquerInc, 1, Qt::NoModifier, {}, {"spam", "spam", "spam"}},
      {"→ on two rows", &WinMain::PushButtTouchFd, 0, Qt::NoModifier, {0, 2}, {"spam", "inco", "spam"}},
      {"→ with Shift", &WinMain::PushButtTouchFd, 0, Qt::ShiftModifier, {1}, {"spam", "spam", "spam"}},
      {"B on one row", &WinMain::PushButtTouchB, 0, Qt::NoModifier, {1}, {"inco", "spam", "inco"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list()->RemoveAllRows();
    w.EmailDate.clear();
    fill(rowsWith({"1", "2", "3"}, &Row::id));
    list()->setSelectedRowIndex(-1);
    for (int r : c.selected) list()->setRowSelectedAt(r, true);
    w.TabPanelMessFiltr()->setSelectedPanelIndex(c.tab);
    pt::SetModifiers(c.modifiers);
    QTest::mouseClick((w.*c.button)()->widget(), Qt::LeftButton, c.modifiers);
    pt::SetModifiers(std::nullopt);
    // The list sorts itself after a change: read the classes by list number.
    QStringList byNumber(3);
    for (int r = 0; r < 3; ++r) byNumber[list()->CellTextAt(r, 1).toInt() - 1] = list()->CellTextAt(r, 10);
    EXPECT_EQ(byNumber, c.classes);
  }
}
