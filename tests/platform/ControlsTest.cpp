// The controls' shared behaviour (places in window coordinates, mouse events, opening
// order, keyboard order, a control going before its window) and each control's own.

#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopMenuItem.h"
#include "platform/controls/DesktopPopupMenu.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "platform/controls/DesktopTabPanel.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "platform/controls/TextView.h"
#include "platform/core/DesktopWindow.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds windows and controls, drives them through their setters, their handlers and Qt events,
// then checks both what the controls report and the state of the Qt widgets beneath them. Each
// test makes its own window and hands it to its controls by pointer; controls on the stack are
// declared after the window and so go before it. Handlers are lambdas that write into counters or
// lists of the test, which then show the order and number of calls. The window type here writes
// its own opening into a list that the controls' handlers share, so that one list holds the whole
// opening order.
struct Opened : DesktopWindow {
  QStringList log;
  Opened() : DesktopWindow("Opened") {}
  void Event_Opening() override { log << "window"; }
};

}  // namespace

TEST(Controls, APlaceInsideAnotherControlIsInWindowCoordinates) {
  DesktopWindow w("Nested");
  w.setBounds(0, 0, 400, 300);
  DesktopButton button(&w, "Button");
  button.setBounds(100, 50, 90, 20);
  // The button's widget is the parent, yet the bounds that follow are still given in window
  // coordinates: 181 - 100 = 81 and 59 - 50 = 9 are the place Qt sees inside the button.
  DesktopLabel arrow(&w, "Arrow", button.widget());
  arrow.setBounds(181, 59, 8, 12);
  EXPECT_EQ(arrow.widget()->pos(), QPoint(81, 9));
  EXPECT_EQ(QPoint(arrow.Left(), arrow.Top()), QPoint(181, 59));
  // Locked to the right and bottom only, a control keeps its size and shifts by the window's
  // growth. The window grows by 50 and 30, so the button goes from 100,50 to 150,80 and the arrow
  // from 181,59 to 231,89, which leaves the arrow at the same place inside the button.
  button.setLocks(false, false, true, true);
  arrow.setLocks(false, false, true, true);
  w.setBounds(0, 0, 450, 330);
  EXPECT_EQ(QPoint(button.Left(), button.Top()), QPoint(150, 80));
  EXPECT_EQ(QPoint(arrow.Left(), arrow.Top()), QPoint(231, 89)) << "it moves with the button";
}

TEST(Controls, AWindowWithAMenuBarKeepsItsContentSizeBelowTheBar) {
  DesktopWindow w("Barred");
  DesktopMenuBar bar;
  auto* menu = new DesktopMenuItem("File");
  menu->setName("File");
  bar.AddMenu(menu);
  w.setMenuBar(&bar);
  // The height given is that of the content: the bar's height comes on top of it in the Qt window,
  // while Height and MinimumHeight go on answering without the bar.
  w.setBounds(0, 0, 400, 300);
  w.setMinimumSize(200, 100);
  DesktopLabel label(&w, "Label");
  label.setBounds(0, 0, 50, 20);
  EXPECT_EQ(w.Height(), 300);
  EXPECT_EQ(w.MinimumHeight(), 100);
  const int barHeight = w.qMenuBar()->sizeHint().height();
  // With a bar of no height the checks below would hold even if the bar were left out of the sums.
  EXPECT_GT(barHeight, 0);
  EXPECT_EQ(w.widget()->height(), 300 + barHeight);
  EXPECT_EQ(label.widget()->mapTo(w.widget(), QPoint(0, 0)), QPoint(0, barHeight)) << "placed under the bar";
  EXPECT_EQ(w.contentWidget()->size(), QSize(400, 300));
}

// The answer of MouseDown decides the rest of the press: after false the drag and the release are
// not passed on, after true both are. The same gesture is made once with each answer.
TEST(Controls, MouseEventsFollowTheProgramsAnswerToMouseDown) {
  DesktopWindow w("Mouse");
  w.setBounds(0, 0, 200, 100);
  DesktopLabel label(&w, "Grip");
  label.setBounds(10, 10, 100, 20);
  w.Show();
  QStringList events;
  bool take = false;
  label.MouseDown = [&](int x, int y) {
    events << QString("down %1,%2").arg(x).arg(y);
    return take;
  };
  label.MouseDrag = [&](int x, int y) { events << QString("drag %1,%2").arg(x).arg(y); };
  label.MouseUp = [&](int, int) { events << "up"; };
  QTest::mousePress(label.widget(), Qt::LeftButton, {}, QPoint(5, 6));
  QTest::mouseMove(label.widget(), QPoint(20, 6));
  QTest::mouseRelease(label.widget(), Qt::LeftButton, {}, QPoint(20, 6));
  EXPECT_EQ(events, QStringList({"down 5,6"})) << "no drag or up after a press the program left";
  events.clear();
  take = true;
  QTest::mousePress(label.widget(), Qt::LeftButton, {}, QPoint(5, 6));
  // A move event has no button of its own, so the held left button is given in the state of the
  // buttons. Sent straight to the label, it is handled before sendEvent returns.
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 7), label.widget()->mapToGlobal(QPointF(30, 7)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label.widget(), &move);
  QTest::mouseRelease(label.widget(), Qt::LeftButton, {}, QPoint(30, 7));
  EXPECT_EQ(events, QStringList({"down 5,6", "drag 30,7", "up"}));
}

TEST(Controls, ControlsOpenBeforeTheirWindowInCreationOrder) {
  Opened w;
  w.setDefaultVisible(false);
  DesktopLabel first(&w, "First"), second(&w, "Second");
  std::unique_ptr<DesktopLabel> late;
  first.Opening = [&] {
    w.log << "first";
    // Made in the middle of the opening, this control joins the window while its controls are
    // being opened. The pointer lives outside the handler so that the control is still there when
    // the opening goes on; its own handler would add "late" to the list.
    late = std::make_unique<DesktopLabel>(&w, "Late");
    late->Opening = [&] { w.log << "late"; };
  };
  second.Opening = [&] { w.log << "second"; };
  w.runOpening();
  EXPECT_EQ(w.log, QStringList({"first", "second", "window"})) << "a control made while opening is not opened";
}

// The indexes run against the order of creation, so creation order cannot pass for tab order: b
// (0), tabs (1), a (2), c (3). The index 0 of inner counts inside its page and does not compete
// with that of b.
TEST(Controls, KeyboardOrderFollowsTabIndexWithTheTabPanelsPagesInIt) {
  DesktopWindow w("Order");
  w.setBounds(0, 0, 400, 300);
  DesktopTabPanel tabs(&w, "Tabs");
  tabs.setPanels("One\rTwo");
  tabs.TabIndex = 1;
  DesktopTextField a(&w, "A"), b(&w, "B"), c(&w, "C"), inner(&w, "Inner");
  a.TabIndex = 2;
  b.TabIndex = 0;
  c.TabIndex = 3;
  tabs.Append(&inner, 0);
  inner.TabIndex = 0;
  // Called once all indexes are set and inner is on its page, since the focus chain is read right
  // after.
  w.applyTabOrder();
  QWidget* after = b.widget()->nextInFocusChain();
  EXPECT_EQ(after, tabs.widget());
  // The panel's own page controls follow it, then the window's next controls.
  QWidget* x = tabs.widget();
  while (x != inner.widget() && x != a.widget()) x = x->nextInFocusChain();
  // The walk passes over whatever other widgets the panel puts in the chain and stops at the first
  // of the two it meets. Meeting a first would mean that the page's control comes too late.
  EXPECT_EQ(x, inner.widget());
  EXPECT_EQ(a.widget()->nextInFocusChain(), c.widget());
}

TEST(Controls, AControlGoneBeforeItsWindowIsNotCalledAgain) {
  DesktopWindow w("Gone");
  w.setBounds(0, 0, 200, 100);
  int lost = 0;
  // Made on the heap so that it can be deleted while its window still stands.
  auto* field = new DesktopTextField(&w, "Field");
  field->FocusLost = [&] { ++lost; };
  w.Show();
  w.BringToFront();
  // Only a field that has the focus can lose it: without an active window and the focus check
  // below, a count of zero would prove nothing about the deletion.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  field->SetFocus();
  ASSERT_TRUE(field->HasFocus());
  QPointer<QWidget> widget = field->widget();
  delete field;
  EXPECT_TRUE(widget.isNull()) << "the control takes its widget with it";
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(w.ControlCount(), 0);
}

TEST(TextArea, SelectionInCharactersAndItsStyle) {
  DesktopWindow w("Text");
  DesktopTextArea area(&w, "Area");
  area.setText("Hello\nbig world");
  // Positions count from 0 and the line end takes one: "Hello" is 0 to 4, the line end 5, "big" 6
  // to 8, the space 9, so "world" starts at 10.
  area.setSelectionStart(10);
  EXPECT_EQ(area.SelectionStart(), 10);
  EXPECT_EQ(area.SelectionLength(), 0);
  area.setSelectionLength(5);
  EXPECT_EQ(area.SelectedText(), "world");
  area.setSelectionTextColor(Qt::red);
  area.setSelectionBold(true);
  auto formatAt = [&](int position) {
    QTextCursor c(area.textEdit()->document());
    c.setPosition(position + 1);  // the format of the character before the cursor
    return c.charFormat();
  };
  EXPECT_EQ(formatAt(10).foreground().color(), QColor(Qt::red));
  EXPECT_EQ(formatAt(10).fontWeight(), QFont::Bold);
  EXPECT_NE(formatAt(6).foreground().color(), QColor(Qt::red)) << "only the selection";
  // From 3, five characters are l, o, the line end, b and i: a selection may run over a line end.
  area.setSelectionStart(3);
  area.setSelectionLength(5);
  EXPECT_EQ(area.SelectedText(), "lo\nbi");
  area.setSelectionStart(500);
  EXPECT_EQ(area.SelectionStart(), area.Text().size()) << "a start past the end goes to the end";
  area.setText("<b>not markup</b>");
  EXPECT_EQ(area.Text(), "<b>not markup</b>");
}

// A read-only area keeps a long text as it is given: the text, the selection, the
// coloured runs and copying count in characters of the text itself, wherever they fall;
// made editable, the area holds the same text, with no line end added.
TEST(TextArea, AReadOnlyAreaCountsInTheCharactersOfItsText) {
  DesktopWindow w("Long");
  w.setBounds(0, 0, 500, 300);
  DesktopTextArea area(&w, "Area");
  area.setBounds(0, 0, 500, 300);
  area.setReadOnly(true);
  w.Show();
  QString oneLine;
  for (int i = 0; oneLine.size() < 2 * 1024 * 1024; ++i) oneLine += QStringLiteral("word%1 ").arg(i % 1000);
  oneLine += QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair at the very end
  QString shortLines;
  while (shortLines.size() < 2 * 1024 * 1024) shortLines += QStringLiteral("some ordinary words on a line of mail\n");
  const QString texts[] = {oneLine, shortLines, QStringLiteral("x").repeated(3000)};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.size());
    area.setText(text);
    area.setSelectionStart(0);
    EXPECT_EQ(area.Text(), text);
    const int at = int(text.size()) - 1500;
    // A run is given as start, length, colour and bold. In the text of 3000 characters it starts
    // at 1500 and covers 1500 to 1519, so 1499 and 1520 must have no colour.
    area.StyleRuns({{at, 20, QColor(0xFF, 0, 0), true}});
    area.setSelectionStart(at);
    area.setSelectionLength(20);
    EXPECT_EQ(area.SelectionStart(), at);
    EXPECT_EQ(area.SelectionLength(), 20);
    EXPECT_EQ(area.SelectedText(), text.mid(at, 20));
    EXPECT_EQ(area.StyleAt(at).colour, QColor(0xFF, 0, 0));
    EXPECT_TRUE(area.StyleAt(at + 19).bold);
    EXPECT_FALSE(area.StyleAt(at + 20).colour.isValid()) << "the run ends where it should";
    EXPECT_FALSE(area.StyleAt(at - 1).colour.isValid());
    // A position inside a surrogate pair is none: the selection keeps the pair whole.
    area.setSelectionStart(int(text.size()) - 1);
    if (text.endsWith(QString::fromUtf8("\xF0\x9F\x98\x80"))) { EXPECT_EQ(area.SelectionStart(), text.size() - 2); }
    area.setSelectionStart(int(text.size()) + 10);
    EXPECT_EQ(area.SelectionStart(), text.size()) << "a start past the end goes to the end";
    area.SelectAll();
    EXPECT_EQ(area.SelectedText(), text);
    // Emptied before each copy, so that what an earlier copy left cannot pass for the result of
    // this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(area.textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == text);
    area.setSelectionStart(900);
    // In the text of 3000 characters only 2100 are left after 900: the selection must stop at the
    // end, as mid does in the comparison.
    area.setSelectionLength(2300);
    QGuiApplication::clipboard()->clear();
    area.textView()->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == text.mid(900, 2300));
  }
  // An area the user types in keeps the text as it is.
  area.setText(QStringLiteral("y").repeated(3000));
  // The switch changes the widget underneath: from here textEdit holds the text and textView
  // answers null, so a view pointer taken earlier must not be kept across it.
  area.setReadOnly(false);
  EXPECT_EQ(area.Text(), QStringLiteral("y").repeated(3000));
  EXPECT_EQ(area.textEdit()->document()->blockCount(), 1);
  EXPECT_EQ(area.textView(), nullptr);
}

TEST(TextField, EventsAndMasks) {
  DesktopWindow w("Fields");
  DesktopTextField field(&w, "Field");
  int changes = 0;
  field.TextChanged = [&] { ++changes; };
  field.setText("abc");
  EXPECT_EQ(changes, 1);
  // The mask works on typed keys only: of "1a23" the letter is refused and the 3 finds both places
  // taken, which leaves "12".
  field.setInputMask("99");
  field.setText("");
  QTest::keyClicks(field.lineEdit(), "1a23");
  EXPECT_EQ(field.Text(), "12");
  field.setText("123456");
  EXPECT_EQ(field.Text(), "123456") << "the program's text is not filtered";
  field.setInputMask("");
  field.setText("");
  QTest::keyClicks(field.lineEdit(), "x1");
  EXPECT_EQ(field.Text(), "x1");
  QStringList keys;
  // True keeps the key from the field, false lets it be typed. The handler hears of both keys, but
  // only y is added to "x1".
  field.KeyDown = [&](const QString& k) {
    keys << k;
    return k == "z";
  };
  QTest::keyClicks(field.lineEdit(), "yz");
  EXPECT_EQ(keys, QStringList({"y", "z"}));
  EXPECT_EQ(field.Text(), "x1y") << "a kept key is not typed";
}

TEST(SegmentedButton, SelectionStyles) {
  DesktopWindow w("Segments");
  DesktopSegmentedButton s(&w, "Seg");
  s.setBounds(0, 0, 90, 24);
  s.setSelectionStyle(DesktopSegmentedButton::SelectionStyles::Multiple);
  s.AddSegment("a", 30);
  s.AddSegment("b", 30);
  s.AddSegment("c", 30);
  std::vector<std::pair<int, bool>> pressed;
  // Reads the segment's state inside the handler, so that a handler called before the change would
  // record the old value.
  s.Pressed = [&](int i) { pressed.emplace_back(i, s.SegmentAt(i)->Selected()); };
  auto click = [&](int i) { s.SegmentAt(i)->button()->click(); };
  auto state = [&] {
    QString out;
    for (int i = 0; i < s.SegmentCount(); ++i) out += s.SegmentAt(i)->Selected() ? "1" : "0";
    return out;
  };
  click(0);
  // With Multiple each click turns its own segment over and leaves the others: 100, then 101, then
  // 001 once the first is clicked again.
  click(2);
  EXPECT_EQ(state(), "101");
  click(0);
  EXPECT_EQ(state(), "001");
  EXPECT_EQ(pressed, (std::vector<std::pair<int, bool>>{{0, true}, {2, true}, {0, false}})) << "the handler sees the new state";

  s.setSelectionStyle(DesktopSegmentedButton::SelectionStyles::Single);
  // Segment 2 is still selected from before, so this click must also clear it: 001 becomes 010.
  click(1);
  EXPECT_EQ(state(), "010");
  click(1);
  EXPECT_EQ(state(), "010") << "the selected one stays selected";
  s.setSelectionStyle(DesktopSegmentedButton::SelectionStyles::None);
  // With None a click selects nothing, and the selection left by the earlier style is gone after
  // it.
  click(1);
  EXPECT_EQ(state(), "000");

  DesktopSegmentedButton one(&w, "One");
  one.setBounds(0, 0, 28, 24);
  one.AddSegment("✓", 28);
  // The segment already fills the 28 of its control, so fitting must leave both its width and its
  // button's place as they are.
  one.ResizeSegmentsToFit();
  EXPECT_EQ(one.SegmentAt(0)->Width(), 28);
  EXPECT_EQ(one.SegmentAt(0)->button()->geometry(), QRect(0, 0, 28, 24));
}

TEST(PopupAndCheckBox, ChangesRunTheirEvents) {
  DesktopWindow w("Small");
  DesktopPopupMenu popup(&w, "Popup");
  int selections = 0;
  popup.SelectionChanged = [&] { ++selections; };
  popup.setInitialValue("9\n10\n11");
  EXPECT_EQ(popup.SelectedRowIndex(), -1);
  popup.AddRow("12");
  EXPECT_EQ(popup.SelectedRowIndex(), -1) << "adding rows selects none";
  EXPECT_EQ(selections, 0);
  // Rows count from 0, so 2 is the third one, "11". A selection made by the program runs the event
  // as well.
  popup.setSelectedRowIndex(2);
  EXPECT_EQ(popup.SelectedRowText(), "11");
  EXPECT_EQ(selections, 1);

  DesktopCheckBox box(&w, "Box");
  int changes = 0;
  box.ValueChanged = [&] { ++changes; };
  box.setValue(true);
  // Setting the value it already has is no change, so the count stays at 1.
  box.setValue(true);
  EXPECT_TRUE(box.Value());
  EXPECT_EQ(changes, 1);
}

// A help tag shows one line per line of its text, whatever the line ends it was written
// with; the program reads back the text it gave.
TEST(Controls, HelpTagsBreakAtEveryKindOfLineEnd) {
  DesktopWindow w("Tips");
  w.setBounds(0, 0, 300, 200);
  DesktopButton button(&w, "Button");
  button.setBounds(10, 10, 90, 20);
  w.Show();
  const QString line = QString(60, QLatin1Char('x'));
  for (const QString& end : {QString("\r"), QString("\n"), QString("\r\n"), QString(QChar(0x2028))}) {
    // The trace shows the code of the last character only: 13, 10, 10 and 8232, so a failure with
    // a line feed alone and one with the pair read the same.
    SCOPED_TRACE(QString::number(end.back().unicode()).toStdString());
    const QString tip = line + end + line + end + line;
    button.setTooltip(tip);
    EXPECT_EQ(button.Tooltip(), tip);
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button.widget()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button.widget(), &event);
    QPointer<QWidget> shown;  // the tip deletes itself once hidden
    // The tip's class is private to Qt, so its window is found by class name among the visible
    // top-level widgets.
    ASSERT_TRUE(kgtest::WaitFor([&] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->inherits("QTipLabel") && t->isVisible()) shown = t;
      return shown != nullptr;
    }));
    const QFontMetrics fm(shown->font());
    // Had one break been missed, two lines of 60 characters would stand side by side and the tip
    // would be at least twice as wide as one. The height check asks for room for all three lines.
    EXPECT_LT(shown->width(), fm.horizontalAdvance(line) * 2) << "one line per line of the text";
    EXPECT_GE(shown->height(), fm.lineSpacing() * 3);
    QToolTip::hideText();
    // The next turn looks for any visible tip, so this one must be hidden or deleted first, or it
    // would be measured again in place of the new one.
    kgtest::WaitFor([&] { return !shown || !shown->isVisible(); }, 10000);
  }
}
