// A read-only text area shows a long text piece by piece; whatever the user does (Select
// All and Copy by the keys, End, Ctrl+End, a drag to the bottom) acts on the whole text,
// no piece holds the program for long whatever the shape of the lines, and what the
// document holds is the text, character for character, at every piece's edge.

#include "platform/controls/DesktopTextArea.h"
#include "platform/core/DesktopWindow.h"
#include "tests/support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

constexpr QChar kParagraph = QChar::ParagraphSeparator;
// The end of every text here, found nowhere else in it.
const QString kEnd = QStringLiteral("#end");

bool IsLineEnd(QChar c) {
  return c == u'\n' || c == u'\r' || c == kParagraph || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Lines of ordinary words, `bytes` characters in all.
QString ShortLines(int bytes) {
  QString t;
  for (int i = 0; t.size() < bytes; ++i) t += QStringLiteral("line %1 of some ordinary words of mail\n").arg(i);
  return t;
}

// One line of words, `bytes` characters long.
QString OneLine(int bytes) {
  QString t;
  for (int i = 0; t.size() < bytes; ++i) t += QStringLiteral("word%1 ").arg(i % 1000);
  return t;
}

// Lines of every length (empty, short, around the on-screen cut, far longer) with every
// line end (LF, CR LF, CR, the paragraph separator), with and without blanks, surrogate
// pairs here and there: piece edges fall on each shape.
QString MixedLines(int bytes) {
  QString t;
  quint32 seed = 12345;
  const auto next = [&seed](quint32 below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  const QString ends[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"), QString(kParagraph)};
  const int lengths[] = {0, 1, 40, 999, 1000, 1001, 1999, 2000, 2001, 5000};
  while (t.size() < bytes) {
    const int length = next(4) == 0 ? int(next(3000)) : lengths[next(10)];
    const bool blanks = next(2) == 0;
    for (int i = 0; i < length; ++i) {
      if (next(500) == 0) t += QString::fromUtf8("\xF0\x9F\x98\x80");
      else t += blanks && next(7) == 0 ? QChar(u' ') : QChar(u'a' + char16_t(next(26)));
    }
    t += ends[next(4)];
  }
  return t;
}

// Lines of 511 characters and a line end: one falls on each edge of a 16 K piece.
QString LinesOnPieceEdges(int bytes) {
  QString t;
  for (int i = 0; t.size() < bytes; ++i) t += QString(511, QChar(u'a' + char16_t(i % 26))) + u'\n';
  return t;
}

// CR LF pairs in the text itself (as character entities decode to), one per line.
QString CrLfLines(int count) {
  QString t;
  for (int i = 0; i < count; ++i) t += QStringLiteral("line %1\r\n").arg(i);
  return t;
}

class Area : public ::testing::Test {
protected:
  void SetUp() override {
    window.setBounds(0, 0, 500, 300);
    area.setBounds(0, 0, 500, 300);
    area.setReadOnly(true);
    window.Show();
  }
  QTextEdit* edit() { return area.textEdit(); }
  QTextDocument* doc() { return edit()->document(); }
  // All of the text is in the document: its last line, which each text ends with.
  bool allIn() { return doc()->lastBlock().text().endsWith(kEnd); }

  DesktopWindow window{"Area"};
  DesktopTextArea area{&window, "Area"};
};

// ---- Select All then Copy.

struct CopyCase {
  const char* name;
  QString (*text)();
  bool asScrolled;
  bool waitWhole = true;  // and wait for the rest to go in
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class SelectAllThenCopy : public Area, public ::testing::WithParamInterface<CopyCase> {};

// Ctrl+A then Ctrl+C on the widget, or its own Select All and Copy (which the Edit menu
// calls), at once after the text is set: the clipboard holds the whole text, however
// little of it is laid out yet, and the selection counts all of it.
TEST_P(SelectAllThenCopy, GivesTheWholeText) {
  const CopyCase& c = GetParam();
  const QString text = c.text() + kEnd;
  area.setLaidOutAsScrolled(c.asScrolled);
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys" : "the widget's slots");
    area.setText(text);
    ASSERT_LT(doc()->characterCount(), text.size() / 2) << "many pieces long";
    QGuiApplication::clipboard()->clear();
    if (keys) {
      QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit(), Qt::Key_C, Qt::ControlModifier);
    } else {
      QMetaObject::invokeMethod(edit(), "selectAll");
      QMetaObject::invokeMethod(edit(), "copy");
    }
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), text.size());
    EXPECT_TRUE(copied == text);
    EXPECT_EQ(area.SelectionStart(), 0);
    EXPECT_EQ(area.SelectionLength(), text.size());
    if (!c.waitWhole) continue;
    // The rest goes in, and the selection with it.
    ASSERT_TRUE(kgtest::WaitFor([&] { return allIn(); }, 60000));
    EXPECT_EQ(edit()->textCursor().selectionEnd(), doc()->characterCount() - 1);
    EXPECT_TRUE(area.SelectedText() == text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SelectAllThenCopy,
    ::testing::Values(CopyCase{"short_lines_as_scrolled", [] { return ShortLines(400 * 1024); }, true},
                      CopyCase{"short_lines", [] { return ShortLines(400 * 1024); }, false},
                      CopyCase{"one_line_as_scrolled", [] { return OneLine(300 * 1024); }, true},
                      CopyCase{"crlf_lines_as_scrolled", [] { return CrLfLines(20000); }, true},
                      CopyCase{"ten_megabytes_as_scrolled", [] { return OneLine(10 * 1000 * 1000); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The end of the text in one move.

enum class ToEnd { CtrlEnd, End, Drag };

class OneMoveToTheEnd : public Area, public ::testing::WithParamInterface<ToEnd> {};

// Laid out as scrolled, a long text is in only a few screens ahead of the view: Ctrl+End,
// End or a drag of the scroll bar to its bottom, once, bring the rest in and the view
// stays at the end as it grows, its last line shown.
TEST_P(OneMoveToTheEnd, ShowsTheLastLine) {
  const QString text = ShortLines(600 * 1024) + QStringLiteral("the very last line") + kEnd;
  area.setLaidOutAsScrolled(true);
  area.setText(text);
  ASSERT_FALSE(allIn());
  QScrollBar* bar = edit()->verticalScrollBar();
  switch (GetParam()) {
    case ToEnd::CtrlEnd:
      QTest::keyClick(edit(), Qt::Key_End, Qt::ControlModifier);
      break;
    case ToEnd::End:
      QTest::keyClick(edit(), Qt::Key_End);
      break;
    case ToEnd::Drag:
      bar->setSliderDown(true);
      bar->setSliderPosition(bar->maximum());
      bar->setSliderDown(false);
      break;
  }
  const auto lastLineShown = [&] {
    if (!allIn() || bar->value() != bar->maximum()) return false;
    const QTextCursor bottom = edit()->cursorForPosition(QPoint(5, edit()->viewport()->height() - 5));
    return bottom.block() == doc()->lastBlock();
  };
  EXPECT_TRUE(kgtest::WaitFor(lastLineShown, 60000))
      << doc()->characterCount() << " of " << text.size() << ", view at " << bar->value() << " of " << bar->maximum();
  // Moved away by the user, the view stays where it was put.
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(bar->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, OneMoveToTheEnd, ::testing::Values(ToEnd::CtrlEnd, ToEnd::End, ToEnd::Drag),
                         [](const auto& info) {
                           switch (info.param) {
                             case ToEnd::CtrlEnd: return "ctrl_end";
                             case ToEnd::End: return "end";
                             case ToEnd::Drag: return "drag";
                           }
                           return "";
                         });

// ---- Many short lines.

// A text of 200,000 empty lines in a large font (as tall as a million lines at the usual
// size), taken to its end: no pass of the event loop holds the program for long while it
// goes in. A pass that never ends stops the test with a message.
TEST_F(Area, ManyEmptyLinesTakenToTheEndNeverHoldTheProgram) {
  area.setFontSize(40);
  area.setLaidOutAsScrolled(true);
  const QString text = QString(200000, u'\n') + kEnd;
  area.setText(text);
  std::atomic<qint64> beat{QDateTime::currentMSecsSinceEpoch()};
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (QDateTime::currentMSecsSinceEpoch() - beat > 60000) {
        std::fprintf(stderr, "one pass of the event loop has held the program for a minute\n");
        std::_Exit(1);
      }
    }
  });
  QTest::keyClick(edit(), Qt::Key_End);
  qint64 longest = 0;
  QElapsedTimer pass;
  const bool whole = kgtest::WaitFor(
      [&] {
        pass.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, pass.elapsed());
        beat = QDateTime::currentMSecsSinceEpoch();
        return allIn();
      },
      120000);
  done = true;
  watchdog.join();
  EXPECT_TRUE(whole) << doc()->blockCount() << " lines in";
  EXPECT_LT(longest, 10000);
  std::printf("longest pass of the event loop: %lld ms\n", longest);
}

// ---- The document is the text.

struct ShapeCase {
  const char* name;
  QString (*text)();
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class DocumentIsTheText : public Area, public ::testing::WithParamInterface<ShapeCase> {};

// Laid out whole, piece by piece, the document holds the text: each character once, each
// line end (a CR LF pair included) as one paragraph mark, and besides these only the line
// ends added inside lines too long to lay out in one go. A position of the text (a
// selection, a coloured run, a click) is the same character in the document.
TEST_P(DocumentIsTheText, CharacterForCharacter) {
  const QString text = GetParam().text() + kEnd;
  area.setText(text);
  ASSERT_TRUE(kgtest::WaitFor([&] { return allIn(); }, 60000));
  ASSERT_TRUE(area.Text() == text);

  // Both walked side by side.
  const QString shown = doc()->toRawText().left(doc()->characterCount() - 1);  // less the mark that ends it
  qsizetype i = 0, s = 0, added = 0;
  const qsizetype n = text.size(), m = shown.size();
  while (i < n && s < m) {
    const QChar c = text.at(i);
    if (IsLineEnd(c)) {
      ASSERT_EQ(shown.at(s), kParagraph) << "a line end at " << i;
      i += c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n' ? 2 : 1;
      ++s;
    } else if (shown.at(s) == kParagraph) {
      // A line end added on screen: inside a line, never beside another line end.
      ASSERT_GT(i, 0);
      ASSERT_FALSE(IsLineEnd(text.at(i - 1))) << "a line end added after a line end, at " << i;
      ASSERT_NE(shown.at(s - 1), kParagraph) << "two line ends added, at " << i;
      ++s;
      ++added;
    } else {
      ASSERT_EQ(shown.at(s), c) << "at " << i;
      ++i;
      ++s;
    }
  }
  EXPECT_EQ(i, n);
  EXPECT_EQ(s, m);
  EXPECT_LE(added, n / 900);

  // Positions: every line end and its neighbours, and a sample between.
  std::vector<int> positions;
  for (int p = 0; p < n; ++p)
    if (IsLineEnd(text.at(p)) || p % 97 == 0)
      for (int q = std::max(0, p - 1); q <= std::min(int(n) - 1, p + 1); ++q) positions.push_back(q);
  for (int p : positions) {
    area.setSelectionStart(p);
    area.setSelectionLength(1);
    QString selected = edit()->textCursor().selectedText();
    const QChar c = text.at(p);
    // A character before a line end added on screen: the selection ends after that.
    if (!IsLineEnd(c) && selected.size() == 2 && selected.endsWith(kParagraph)) selected.chop(1);
    const bool pairedLf = c == u'\n' && p > 0 && text.at(p - 1) == u'\r';
    if (pairedLf) {
      // Between the CR and the LF is no place of the document: it is after the pair.
      ASSERT_EQ(area.SelectionStart(), p + 1);
      continue;
    }
    ASSERT_EQ(selected, IsLineEnd(c) ? QString(kParagraph) : QString(c)) << "at " << p;
    ASSERT_EQ(area.SelectionStart(), p);
    ASSERT_EQ(area.SelectionLength(), c == u'\r' && p + 1 < n && text.at(p + 1) == u'\n' ? 2 : 1) << "at " << p;
  }
  // A run coloured in the last line shows there and not before.
  const int at = int(n) - 2;
  area.StyleRuns({{at, 1, QColor(0xFF, 0, 0), false}});
  area.setSelectionStart(at);
  QTextCursor c = edit()->textCursor();
  c.setPosition(c.position() + 1);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
  c.setPosition(c.position() - 1);
  EXPECT_NE(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DocumentIsTheText,
    ::testing::Values(ShapeCase{"one_line_of_words", [] { return OneLine(100 * 1024); }},
                      ShapeCase{"one_line_without_blanks", [] { return QString(70000, u'x'); }},
                      ShapeCase{"a_line_end_on_each_piece_edge", [] { return LinesOnPieceEdges(100 * 1024); }},
                      ShapeCase{"crlf_lines", [] { return CrLfLines(3000); }},
                      ShapeCase{"mixed_lines", [] { return MixedLines(200 * 1024); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
