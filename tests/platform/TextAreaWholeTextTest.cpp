// A read-only text area draws from the text itself: whatever the shape of its lines, each
// act the user takes (End, Home, Page Down, the scroll bar, a drag past the edge, Select
// All and Copy by keys and by the Edit menu's slots, resizes, a new text size, colours, a
// click on a link) works on the whole text, a selection is exactly what was selected, and
// no pass of the event loop holds the program for long.

#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/TextView.h"
#include "platform/core/DesktopWindow.h"
#include "tests/support/DrawnText.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextShapes.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

using namespace platform;

namespace {

// The end of every text here, found nowhere else in it.
const QString kEnd = QStringLiteral("#end");

using kgtest::LongLines;
using kgtest::Mixed;
using kgtest::ShortLines;
using kgtest::Words;

struct Shape {
  const char* name;
  QString (*text)();
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

const Shape kShapes[] = {
    {"lf", [] { return QString(1000000, QChar(u'\n')); }},
    {"cr", [] { return QString(1000000, QChar(u'\r')); }},
    {"crlf", [] { return QStringLiteral("\r\n").repeated(500000); }},
    {"line_separators", [] { return QString(1000000, QChar(0x2028)); }},
    {"paragraph_separators", [] { return QString(1000000, QChar(0x2029)); }},
    {"vertical_tabs", [] { return QString(1000000, QChar(0x0B)); }},
    {"form_feeds", [] { return QString(1000000, QChar(0x0C)); }},
    {"next_lines", [] { return QString(1000000, QChar(0x85)); }},
    {"short_lines_10mb", [] { return ShortLines(10 * 1000 * 1000); }},
    {"lines_of_150kb", [] { return LongLines(68, 150 * 1000); }},
    {"one_line_of_20mb", [] { return Words(20 * 1000 * 1000); }},
    {"mixed", [] { return Mixed(2 * 1000 * 1000); }},
};

// Ends the test process when one pass of the event loop, or one act, holds the program
// for a minute: a hang stops the suite with a message instead of its time-out.
class Watchdog {
public:
  Watchdog()
      : thread_([this] {
          while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (QDateTime::currentMSecsSinceEpoch() - beat_ > 60000) {
              std::fprintf(stderr, "the event loop has been held for a minute\n");
              std::_Exit(1);
            }
          }
        }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void beat() { beat_ = QDateTime::currentMSecsSinceEpoch(); }

private:
  std::atomic<qint64> beat_{QDateTime::currentMSecsSinceEpoch()};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Texts whose rows and segments differ, for the scroll bar: a segment of several rows, a
// line cut in many segments, a row a segment, and a text of one segment.
struct NamedText {
  const char* name;
  QString text;
};
std::vector<NamedText> ScrolledShapes() {
  QString paragraphs;
  for (int i = 0; i < 60; ++i) paragraphs += QStringLiteral("P%1 ").arg(i, 2, 10, QChar(u'0')) + Words(496) + u'\n';
  return {{"paragraphs of 500 characters", paragraphs},
          {"lines of 150 kB", LongLines(2, 150 * 1000)},
          {"short lines", ShortLines(20 * 1000)},
          {"one segment", Words(900)}};
}

class Area : public ::testing::Test {
protected:
  void SetUp() override {
    window.setBounds(0, 0, 500, 300);
    area.setBounds(0, 0, 500, 300);
    area.setLocks(true, true, true, true);
    area.setReadOnly(true);
    area.setFontSize(11);
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
  }
  TextView* view() { return area.textView(); }
  QWidget* port() { return view()->viewport(); }
  QScrollBar* bar() { return view()->verticalScrollBar(); }

  // Runs an act, then the event loop until cond holds: the longest the program was held,
  // by the act or by one pass of the loop after it.
  qint64 act(const std::function<void()>& what, const std::function<bool()>& cond = [] { return true; }) {
    dog.beat();
    QElapsedTimer clock;
    clock.start();
    what();
    qint64 longest = clock.elapsed();
    dog.beat();
    const bool held = kgtest::WaitFor(
        [&] {
          QElapsedTimer pass;
          pass.start();
          QCoreApplication::processEvents();
          longest = std::max(longest, pass.elapsed());
          dog.beat();
          return cond();
        },
        60000);
    EXPECT_TRUE(held) << "the condition never came";
    return longest;
  }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, at, port()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, mods);
    QApplication::sendEvent(port(), &e);
  }
  bool endShown() {
    return view()->indexComplete() && view()->shownRange().second == view()->text().size();
  }
  // A click in the scroll bar's trough, below the thumb or above it.
  void troughClick(bool below) { barClick(below ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage); }
  // A click on a part of the scroll bar (an arrow, the trough below or above the thumb).
  void barClick(QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar());
    option.orientation = Qt::Vertical;
    option.minimum = bar()->minimum();
    option.maximum = bar()->maximum();
    option.sliderPosition = bar()->sliderPosition();
    option.sliderValue = bar()->value();
    option.singleStep = bar()->singleStep();
    option.pageStep = bar()->pageStep();
    const QRect rect = bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar());
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  Watchdog dog;
  DesktopWindow window{"Area"};
  DesktopTextArea area{&window, "Area"};
};

class EveryAct : public Area, public ::testing::WithParamInterface<Shape> {};

// Every act on every shape: each works on the whole text, and none holds the program.
TEST_P(EveryAct, OnTheWholeTextWithoutHoldingTheProgram) {
  const QString text = GetParam().text() + kEnd;
  const int n = int(text.size());
  std::vector<std::pair<const char*, qint64>> holds;
  const auto record = [&](const char* name, qint64 held) {
    holds.emplace_back(name, held);
    EXPECT_LT(held, 10000) << name;
  };
  QClipboard* clipboard = QGuiApplication::clipboard();

  record("show", act([&] { area.setText(text); }, [&] { return view()->indexComplete(); }));
  EXPECT_TRUE(area.Text() == text);
  EXPECT_EQ(view()->shownRange().first, 0);

  {
    SCOPED_TRACE("End, Home, Ctrl+End, Page Down");
    record("end", act([&] { QTest::keyClick(view(), Qt::Key_End); }, [&] { return endShown(); }));
    record("home", act([&] { QTest::keyClick(view(), Qt::Key_Home); }));
    EXPECT_EQ(view()->shownRange().first, 0);
    EXPECT_EQ(view()->topLine(), 0);
    record("ctrl_end", act([&] { QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier); }, [&] { return endShown(); }));
    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    const int before = view()->shownRange().second;
    record("page_down", act([&] { QTest::keyClick(view(), Qt::Key_PageDown); }));
    EXPECT_GT(view()->shownRange().first, 0);
    EXPECT_LE(view()->shownRange().first, before) << "the next page starts on the last line of the one before";
  }
  {
    SCOPED_TRACE("the scroll bar dragged");
    record("scroll_bar", act([&] {
             bar()->setSliderDown(true);
             bar()->setSliderPosition(bar()->maximum() / 2);
             bar()->setSliderPosition(bar()->maximum());
             bar()->setSliderDown(false);
           }));
    EXPECT_TRUE(endShown()) << "the bar's bottom is the end of the text";
    bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view()->shownRange().first, 0);
  }
  {
    SCOPED_TRACE("a drag below the view, then back and let go");
    view()->setFocus();
    const QPoint from(30, 20);
    const int start = view()->positionAt(from);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(60, port()->height() + 40), Qt::LeftButton);
    const int top = view()->topLine();
    record("drag", act([] {}, [&] { return view()->topLine() > top + 3 || endShown(); }));
    const QPoint to(40, port()->height() / 2);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(view()->autoScrolling()) << "the view runs on after the release";
    const int end = view()->positionAt(to);
    EXPECT_EQ(area.SelectionStart(), std::min(start, end));
    EXPECT_EQ(area.SelectionLength(), std::abs(end - start));
    clipboard->clear();
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->text() == text.mid(std::min(start, end), std::abs(end - start)));
    if (clipboard->supportsSelection()) {
      EXPECT_TRUE(clipboard->text(QClipboard::Selection) == text.mid(std::min(start, end), std::abs(end - start)));
    }
  }
  {
    SCOPED_TRACE("Select All and Copy");
    for (const bool keys : {true, false}) {
      clipboard->clear();
      record(keys ? "ctrl_a_ctrl_c" : "select_all_copy", act([&] {
               if (keys) {
                 QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
               } else {
                 QMetaObject::invokeMethod(view(), "selectAll");
                 QMetaObject::invokeMethod(view(), "copy");
               }
             }));
      const QString copied = clipboard->text();
      EXPECT_EQ(copied.size(), n);
      EXPECT_TRUE(copied == text);
      EXPECT_EQ(area.SelectionStart(), 0);
      EXPECT_EQ(area.SelectionLength(), n);
    }
  }
  {
    SCOPED_TRACE("resizes and a new text size at the end");
    QTest::keyClick(view(), Qt::Key_End);
    const QSize sizes[] = {{300, 200}, {900, 700}, {120, 80}, {640, 480}, {500, 300}};
    for (const QSize& s : sizes) {
      record("resize", act([&] { window.setBounds(0, 0, s.width(), s.height()); }));
      EXPECT_TRUE(endShown()) << s.width() << "x" << s.height();
    }
    record("text_size", act([&] { area.setFontSize(24); }));
    EXPECT_TRUE(endShown());
    area.setFontSize(11);
  }
  {
    SCOPED_TRACE("colours, and a link at the end");
    const int at = n - int(kEnd.size());
    record("colours", act([&] {
             std::vector<DesktopTextArea::Run> runs;
             for (int p = 0; p + 3 < n; p += 997) runs.push_back({p, 3, QColor(0xFF, 0, 0), true});
             runs.push_back({at, int(kEnd.size()), QColor(0, 0xC8, 0), true});
             area.StyleRuns(runs);
           }));
    EXPECT_EQ(area.StyleAt(at + 1).colour, QColor(0, 0xC8, 0));
    EXPECT_TRUE(area.StyleAt(at + 1).bold);
    EXPECT_NE(area.StyleAt(at - 1).colour, QColor(0, 0xC8, 0));
    QTest::keyClick(view(), Qt::Key_End);
    const QRect r = view()->cursorRect(at + 2);
    ASSERT_TRUE(r.isValid());
    const QPoint inArea = port()->mapTo(area.widget(), r.topLeft() + QPoint(0, r.height() / 2));
    record("link", act([&] { EXPECT_EQ(area.CharacterPosition(inArea.x(), inArea.y()), at + 2); }));
  }
  {
    SCOPED_TRACE("another text and back");
    record("switch", act([&] {
             area.setText(QStringLiteral("another message"));
             area.setText(text);
           }, [&] { return view()->indexComplete(); }));
    EXPECT_EQ(view()->shownRange().first, 0);
    EXPECT_FALSE(view()->hasSelection());
    EXPECT_FALSE(area.StyleAt(n - 2).colour.isValid()) << "the colours went with the other text";
  }
  QString line = QStringLiteral("%1:").arg(GetParam().name);
  for (const auto& [name, held] : holds) line += QStringLiteral(" %1 %2 ms,").arg(name).arg(held);
  std::printf("%s\n", qPrintable(line));
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryAct, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Every character of a text of every shape is where the view draws it: a click on the left
// edge of a character is that character's place, a line cut into segments or not, after
// any line end; a selection of it selects it and nothing else.
TEST_F(Area, EveryPlaceOnScreenIsAPlaceOfTheText) {
  QString text = Mixed(60 * 1000);
  text += Words(5000) + QStringLiteral("\r\n") + QString(3000, QChar(u'x')) + kEnd;
  area.setText(text);
  ASSERT_TRUE(view()->indexComplete());
  int checked = 0;
  for (int p = 0; p < text.size(); p += 7) {
    const QChar c = text.at(p);
    // A place inside what is drawn as one character is none of its own.
    if (c.isLowSurrogate() || c.isMark() || (p > 0 && text.at(p - 1).isHighSurrogate())) continue;
    if (c.unicode() == 0xD800 || c.unicode() == 0 || c.unicode() == 0xFFFD) continue;
    // A blank where a row wraps hangs past its end, where the next place is too.
    if (c == u' ' || c == u'\t') continue;
    if (p > 0 && (text.at(p - 1).isMark() || text.at(p - 1).unicode() == 0xD800 || text.at(p - 1).unicode() == 0))
      continue;
    if (c == u'\n' && p > 0 && text.at(p - 1) == u'\r') continue;  // inside a CR LF pair
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) continue;
    if (p > 0 && (text.at(p - 1).direction() == QChar::DirR || text.at(p - 1).direction() == QChar::DirAL)) continue;
    view()->showPosition(p);
    const QRect r = view()->cursorRect(p);
    ASSERT_TRUE(r.isValid()) << "at " << p;
    ASSERT_EQ(view()->positionAt(r.topLeft() + QPoint(1, 1)), p) << "at " << p << " around " << [&] {
      QString around;
      for (int k = std::max(0, p - 3); k < std::min(int(text.size()), p + 3); ++k)
        around += QString::number(text.at(k).unicode(), 16) + u' ';
      return around.toStdString();
    }() << " rect " << r.x() << "," << r.y();
    ++checked;
  }
  EXPECT_GT(checked, 5000);
  // The text's own line ends are in a selection of the lines around them.
  const int crlf = int(text.indexOf(QStringLiteral("\r\nxxx")));
  area.setSelectionStart(crlf - 3);
  area.setSelectionLength(8);
  EXPECT_EQ(area.SelectedText(), text.mid(crlf - 3, 8));
}

// A double click selects a word, a third click its whole line with its line end, however
// many segments the line is cut in; Shift and a click extends a selection; a press in the
// selection then a release without a move leaves the caret there.
TEST_F(Area, ClicksSelectWordsLinesAndRanges) {
  const QString first = QStringLiteral("first line\n");
  const QString line = Words(5500);
  const QString text = first + line + QStringLiteral("\r\nlast line");
  area.setText(text);
  const int inWord = int(first.size()) + 12;  // in "word2"
  view()->showPosition(inWord);
  const QPoint at = view()->cursorRect(inWord).center() + QPoint(2, 0);
  QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(area.SelectedText(), "word2");
  QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(area.SelectedText() == line + QStringLiteral("\r\n")) << area.SelectionLength();
  if (QGuiApplication::clipboard()->supportsSelection()) {
    EXPECT_TRUE(QGuiApplication::clipboard()->text(QClipboard::Selection) == area.SelectedText());
  }

  // Shift and a click further on extends from the caret.
  view()->scrollToTop();
  const QPoint start = view()->cursorRect(2).center();
  QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, start);
  const int caret = area.SelectionStart();
  EXPECT_EQ(area.SelectionLength(), 0);
  const int further = int(first.size()) + 40;
  const QPoint there = view()->cursorRect(further).topLeft() + QPoint(1, 1);
  QTest::mouseClick(port(), Qt::LeftButton, Qt::ShiftModifier, there);
  EXPECT_EQ(area.SelectionStart(), caret);
  EXPECT_EQ(area.SelectionStart() + area.SelectionLength(), further);
  // A click in the selection, no move: the caret goes there.
  const QPoint inside = view()->cursorRect(first.size() + 5).topLeft() + QPoint(1, 1);
  QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(area.SelectionLength(), 0);
  EXPECT_EQ(area.SelectionStart(), int(first.size()) + 5);
}

// A drag past the edge runs the view on only while it lasts: let go, or taken over by a
// window that comes up (the release then goes to that window), it stops.
TEST_F(Area, ADragPastTheEdgeStopsWithIt) {
  area.setText(ShortLines(100 * 1000));
  QLineEdit other(window.widget());
  other.show();
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "released" : "taken over");
    view()->scrollToTop();
    view()->setFocus();
    mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(20, port()->height() + 30), Qt::LeftButton);
    ASSERT_TRUE(view()->autoScrolling());
    const int top = view()->topLine();
    ASSERT_TRUE(kgtest::WaitFor([&] { return view()->topLine() > top; }));
    if (released) mouse(QEvent::MouseButtonRelease, QPoint(20, port()->height() + 30), Qt::NoButton);
    else other.setFocus();
    EXPECT_FALSE(view()->autoScrolling());
    const int stopped = view()->topLine();
    const int selected = area.SelectionLength();
    // Later moves of the mouse without the button select nothing more.
    mouse(QEvent::MouseMove, QPoint(40, port()->height() + 60), Qt::NoButton);
    EXPECT_EQ(view()->topLine(), stopped);
    EXPECT_EQ(area.SelectionLength(), selected);
  }
}

// A click in the scroll bar's trough moves what Page Down moves, whatever the shape of the
// lines (a line is cut in segments of up to 1,000 characters, a row is a part of one): no
// text is skipped. A text whose end lies in its first segment scrolls by the bar too; the
// wheel over the bar moves as over the text, and the thumb dragged goes with it.
TEST_F(Area, ATroughClickMovesWhatPageDownMoves) {
  window.setBounds(0, 0, 300, 120);
  for (const auto& c : ScrolledShapes()) {
    SCOPED_TRACE(c.name);
    area.setText(c.text);
    ASSERT_TRUE(view()->indexComplete());
    ASSERT_GT(bar()->maximum(), 0) << "the bar scrolls the text";
    QTest::keyClick(view(), Qt::Key_PageDown);
    const auto pageDown = view()->shownRange();
    view()->scrollToTop();
    troughClick(true);
    EXPECT_EQ(view()->shownRange(), pageDown);
    // Up from the middle, where there is trough above the thumb.
    bar()->setValue(bar()->maximum() / 2);
    const auto middle = view()->shownRange();
    QTest::keyClick(view(), Qt::Key_PageUp);
    const auto pageUp = view()->shownRange();
    QTest::keyClick(view(), Qt::Key_PageDown);
    ASSERT_EQ(view()->shownRange(), middle);
    troughClick(false);
    EXPECT_EQ(view()->shownRange(), pageUp);

    // Click by click: each screen begins on the last row of the one before.
    view()->scrollToTop();
    for (int clicks = 0; clicks < 30 && !endShown(); ++clicks) {
      const auto before = view()->shownRange();
      troughClick(true);
      ASSERT_GT(view()->shownRange().first, before.first) << clicks;
      ASSERT_LE(view()->shownRange().first, before.second) << "text skipped at click " << clicks;
    }

    // The wheel over the bar and over the text.
    const auto wheel = [&](QWidget* on) {
      view()->scrollToTop();
      QWheelEvent e(QPointF(5, 5), on->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(on, &e);
      return view()->shownRange();
    };
    const auto overText = wheel(port());
    EXPECT_GT(overText.first, 0);
    EXPECT_EQ(wheel(bar()), overText);

    // The thumb dragged half way shows the middle.
    view()->scrollToTop();
    bar()->setSliderDown(true);
    bar()->setSliderPosition(bar()->maximum() / 2);
    bar()->setSliderDown(false);
    EXPECT_GT(view()->shownRange().first, c.text.size() / 4);
    EXPECT_LT(view()->shownRange().first, c.text.size() * 3 / 4);
  }
}

// The scroll bar's arrows move the text by one row, as the arrow keys do, whatever the
// shape of its lines: a row is a part of a segment of up to 1,000 characters, and the
// bar counts parts of segments.
TEST_F(Area, TheScrollBarsArrowsMoveByARow) {
  window.setBounds(0, 0, 300, 120);
  for (const auto& c : ScrolledShapes()) {
    SCOPED_TRACE(c.name);
    area.setText(c.text);
    ASSERT_TRUE(view()->indexComplete());
    for (const bool down : {true, false}) {
      if (down) view()->scrollToTop();
      else bar()->setValue(bar()->maximum() / 2);
      for (int click = 0; click < 12; ++click) {
        const auto before = view()->shownRange();
        QTest::keyClick(view(), down ? Qt::Key_Down : Qt::Key_Up);
        const auto byKey = view()->shownRange();
        if (byKey == before) {
          // At the end (or the top), where the arrow moves nothing either.
          ASSERT_GT(click, 0);
          barClick(down ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
          EXPECT_EQ(view()->shownRange(), before);
          break;
        }
        QTest::keyClick(view(), down ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(view()->shownRange(), before);
        barClick(down ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
        ASSERT_EQ(view()->shownRange(), byKey) << (down ? "down" : "up") << " arrow, click " << click;
      }
    }
  }
}

// A double click selects the word under the mouse, on either half of any of its letters;
// on the blank between two words, that blank; past the end of a line, its last word.
TEST_F(Area, ADoubleClickSelectsTheWordUnderTheMouse) {
  const QString text = QStringLiteral("one wordtwo three\nfour");
  area.setText(text);
  const auto doubleClick = [&](QPoint at) {
    QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, at);
    return area.SelectedText();
  };
  // The first or the last column of pixels wholly over the character at p.
  const auto onHalf = [&](int p, bool right) {
    const QRect a = view()->cursorRect(p);
    const QRect b = view()->cursorRect(p + 1);
    EXPECT_GE(b.x() - a.x(), 3);
    return QPoint(right ? b.x() - 1 : a.x() + 1, a.center().y());
  };
  for (const QString word : {"one", "wordtwo", "three", "four"}) {
    const int at = int(text.indexOf(word));
    for (int k = 0; k < word.size(); ++k)
      for (const bool right : {false, true})
        EXPECT_EQ(doubleClick(onHalf(at + k, right)), word) << k << (right ? " right" : " left");
  }
  for (const int blank : {3, 11})
    for (const bool right : {false, true}) EXPECT_EQ(doubleClick(onHalf(blank, right)), " ") << blank;
  EXPECT_EQ(doubleClick(view()->cursorRect(int(text.indexOf(u'\n'))).center() + QPoint(30, 0)), "three");
}

// A character drawn as several glyphs (a family joined by ZWJ, a flag, an Indic cluster,
// drawn glyph by glyph where no font has it whole) is taken by a double click on any of
// its glyphs, never the blank after it nor the character beside it; a press on it puts
// the place before or after it, whichever edge is nearer, never at the end of the line.
TEST_F(Area, ADoubleClickOnAnyGlyphOfACharacterTakesThatCharacter) {
  const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString france = QString::fromUtf8("\U0001F1EB\U0001F1F7");
  const QString germany = QString::fromUtf8("\U0001F1E9\U0001F1EA");
  const QString indic = QString::fromUtf8("\u0915\u094D\u0937\u093F");
  const QString text = "ab " + family + " cd " + france + germany + " ef " + indic + " gh";
  area.setText(text);
  const struct {
    QString character;
    int at;
  } cases[] = {{family, int(text.indexOf(family))},
               {france, int(text.indexOf(france))},
               {germany, int(text.indexOf(germany))},
               {indic, int(text.indexOf(indic))}};
  for (const bool twice : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.at) + (twice ? " double click" : " press"));
      const int end = c.at + int(c.character.size());
      const QRect from = view()->cursorRect(c.at);
      const QRect to = view()->cursorRect(end);
      ASSERT_GE(to.x() - from.x(), 6);
      // Every column of pixels wholly over it (by a press, those nearer one edge).
      for (int x = from.x() + 1; x < to.x(); ++x) {
        const QPoint at(x, from.center().y());
        if (twice) {
          QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, at);
          ASSERT_EQ(area.SelectedText().toStdString(), c.character.toStdString())
              << "at column " << x - from.x() << " of " << to.x() - from.x();
        } else if (std::abs(2 * x - from.x() - to.x()) > 4) {
          mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
          mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
          EXPECT_FALSE(view()->hasSelection());
          ASSERT_EQ(view()->selectionStart(), 2 * x < from.x() + to.x() ? c.at : end)
              << "at column " << x - from.x() << " of " << to.x() - from.x();
        }
      }
    }
}

// A long line is cut on screen where it may break near the bound (after a blank, after a
// hyphen, ...), not in a word or a number while such a place is near; a line without any
// is cut at the bound. The text stays whole.
TEST_F(Area, ALongLineIsCutWhereItMayBreak) {
  // No blank anywhere, and a length that 1,000 is no multiple of: a cut at the bound lands
  // in a number, a word or an address.
  QString cells;
  for (int i = 0; cells.size() < 13000; ++i)
    cells += QStringLiteral("%1-%2;").arg(100000 + i).arg(QChar(i % 2 ? 0xE9 : 0xE0));
  QString rows;
  for (int i = 0; rows.size() < 13000; ++i)
    rows += QStringLiteral("%1;%2;https://example.org/archive/%3/item-%4.html;")
                .arg(QChar(i % 2 ? 0xE9 : 0xE0))
                .arg(31415926535897932LL + qint64(i) * 7919)
                .arg(2000 + i % 30)
                .arg(i);
  QString url = QStringLiteral("https://example.org/");
  for (int i = 0; url.size() < 13000; ++i) url += QStringLiteral("folder%1/").arg(i, 5, 10, QChar(u'0'));
  const struct {
    const char* name;
    QString line;
    bool breaks;
  } cases[] = {
      {"cells of an export", cells, true},
      {"rows with long numbers and addresses", rows, true},
      {"one address", url, true},
      {"words", Words(5000), true},
      {"one number", QString(3500, QChar(u'7')), false},
  };
  // Lines after it, so that every segment of the long line can be shown first.
  const QString after = u'\n' + ShortLines(4000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = c.line + after;
    area.setText(text);
    ASSERT_TRUE(area.Text() == text);
    int previous = 0;
    for (int seg = 1; previous + 1000 < c.line.size(); ++seg) {
      view()->setTopLine(seg);
      const int cut = view()->shownRange().first;
      ASSERT_LE(cut - previous, 1000);
      if (c.breaks) {
        EXPECT_GE(cut - previous, 900) << "near the bound";
        EXPECT_FALSE(text.at(cut - 1).isLetterOrNumber() && text.at(cut).isLetterOrNumber())
            << "cut in " << text.mid(cut - 5, 10).toStdString();
      } else {
        EXPECT_EQ(cut - previous, 1000);
      }
      previous = cut;
    }
  }
}

// Text added at the end leaves the view on a place of the text, whatever its last line
// becomes (cut again after a blank, paired with a CR, cut many times) and wherever the view
// stood in it: the character shown first stays first, and a press on each row shown then
// takes a place of that row.
TEST_F(Area, TextAddedKeepsTheViewOnAPlaceOfTheText) {
  // Narrow and low: the part of the last line after its blank fills more rows than the
  // view shows, so that the view can stand on a row that the line cut again loses.
  window.setBounds(0, 0, 120, 60);
  const QString lastLine = QString(905, QChar(u'a')) + u' ' + QString(94, QChar(u'b'));
  const struct {
    QString text;
    QString added;
  } cases[] = {
      {ShortLines(2000) + lastLine, QStringLiteral("zzzz")},
      {ShortLines(2000) + lastLine, QStringLiteral(" zz\nmore")},
      {ShortLines(2000) + lastLine, Words(3000)},
      {ShortLines(2000) + lastLine + u'\r', QStringLiteral("\nafter")},
      {ShortLines(2000) + Words(600) + u'\r', QStringLiteral("\n")},
  };
  const int spacing = QFontMetrics(view()->font()).lineSpacing();
  for (const auto& c : cases) {
    const int lineStart = int(c.text.lastIndexOf(u'\n')) + 1;
    for (int up = 1;; ++up) {
      SCOPED_TRACE(QStringLiteral("%1 + %2, %3 rows up").arg(c.text.right(3), c.added.left(5)).arg(up).toStdString());
      area.setText(c.text);
      QTest::keyClick(view(), Qt::Key_End);
      for (int k = 0; k < up; ++k) QTest::keyClick(view(), Qt::Key_Up);
      const int first = view()->shownRange().first;
      if (first < lineStart) break;
      area.AddText(c.added);
      ASSERT_TRUE(kgtest::WaitFor([&] { return view()->indexComplete(); }));
      for (int y = spacing / 2; y < port()->height(); y += spacing) {
        mouse(QEvent::MouseButtonPress, QPoint(10, y), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, QPoint(10, y), Qt::NoButton);
        const int at = area.SelectionStart();
        ASSERT_GE(at, 0);
        ASSERT_LE(at, area.Text().size());
        const QRect r = view()->cursorRect(at);
        ASSERT_TRUE(r.isValid()) << "row at " << y;
        EXPECT_TRUE(r.top() <= y && y <= r.bottom()) << "row at " << y << ", place drawn at " << r.top();
      }
      const QRect top = view()->cursorRect(first);
      EXPECT_TRUE(top.isValid() && top.top() < spacing) << "the character shown first stays on the top row";
    }
  }
}

// Every line end is drawn as one: lines parted by any of them show as the rows that LF
// parts them into.
TEST_F(Area, EveryLineEndIsDrawnAsOne) {
  const QString line = QStringLiteral("MMMMMMMM");
  area.setText(line + u'\n' + line + u'\n' + line);
  const QImage byLf = kgtest::Drawn(view());
  ASSERT_EQ(kgtest::InkBands(byLf).size(), 3u);
  const struct {
    const char* name;
    QString end;
  } ends[] = {{"CR", "\r"},
              {"CR LF", "\r\n"},
              {"VT", QString(QChar(0x0B))},
              {"FF", QString(QChar(0x0C))},
              {"NEL", QString(QChar(0x85))},
              {"U+2028", QString(QChar(0x2028))},
              {"U+2029", QString(QChar(0x2029))}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    area.setText(line + e.end + line + e.end + line);
    const QImage drawn = kgtest::Drawn(view());
    EXPECT_EQ(kgtest::InkBands(drawn).size(), 3u);
    EXPECT_TRUE(drawn == byLf);
  }
}

// Coloured runs are drawn in their colours, on their characters and nowhere else.
TEST_F(Area, RunsAreDrawnInTheirColours) {
  const QString text = QStringLiteral("plain SPAM plain PASS plain");
  const QColor red(0xFF, 0, 0), green(0, 0xC8, 0);
  area.setText(text);
  area.StyleRuns({{6, 4, red, true}, {17, 4, green, true}});
  const QImage drawn = kgtest::Drawn(view());
  const QRect spam = kgtest::CharactersBox(view(), 6, 10);
  const QRect pass = kgtest::CharactersBox(view(), 17, 21);
  EXPECT_GT(kgtest::PixelsOf(drawn, spam, red), 10);
  EXPECT_GT(kgtest::PixelsOf(drawn, pass, green), 10);
  EXPECT_EQ(kgtest::PixelsOf(drawn, spam, green), 0);
  EXPECT_EQ(kgtest::PixelsOf(drawn, pass, red), 0);
  const QRect plain = kgtest::CharactersBox(view(), 0, 5);
  EXPECT_EQ(kgtest::PixelsOf(drawn, plain, red) + kgtest::PixelsOf(drawn, plain, green), 0);
  EXPECT_GT(kgtest::InkIn(drawn, plain), 10);
}

// Records added to a text shown at its end come on screen; a view the user took up stays
// where it is.
TEST_F(Area, TextAddedAtTheEndShowsWhenTheEndIsShown) {
  area.setText(ShortLines(200 * 1000));
  area.setVerticalScrollPosition(std::numeric_limits<int>::max());
  ASSERT_TRUE(endShown());
  for (int i = 0; i < 3; ++i) {
    area.AddText(QStringLiteral("record %1\n").arg(i) + Words(3000) + u'\n');
    EXPECT_TRUE(endShown()) << i;
  }
  // A CR at the end of one addition and an LF at the start of the next are one line end.
  area.AddText(QStringLiteral("tail\r"));
  area.AddText(QStringLiteral("\nafter"));
  EXPECT_TRUE(endShown());
  const int lines = view()->lineCount();
  area.AddText(QStringLiteral("\r\n"));
  EXPECT_EQ(view()->lineCount(), lines + 1);
  QTest::keyClick(view(), Qt::Key_PageUp);
  const int top = view()->topLine();
  area.AddText(QStringLiteral("more\n"));
  EXPECT_EQ(view()->topLine(), top);
  EXPECT_FALSE(endShown());
}

}  // namespace
