#include "platform/controls/DesktopTextArea.h"

#include <QAbstractTextDocumentLayout>

#include "platform/core/DesktopWindow.h"
#include "platform/controls/KeyFocusWidget.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Copy and drag give the text itself: the document holds the line ends added on screen.
class TextEdit : public detail::KeyFocusWidget<QTextEdit, DesktopTextArea> {
public:
  using KeyFocusWidget::KeyFocusWidget;

protected:
  QMimeData* createMimeDataFromSelection() const override {
    const DesktopTextArea* c = control();
    if (!c) return KeyFocusWidget::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(c->SelectedText());
    return data;
  }
  // Read-only, Ctrl+Home and Ctrl+End take the view to the top and to the end, as Home
  // and End do (Qt leaves them unused there).
  bool ownKey(QKeyEvent* e) override {
    if (textInteractionFlags() & (Qt::TextSelectableByKeyboard | Qt::TextEditable)) return false;
    if (e->matches(QKeySequence::MoveToEndOfDocument))
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (e->matches(QKeySequence::MoveToStartOfDocument))
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    else
      return false;
    return true;
  }
};

// A read-only text goes into the document piece by piece, one piece on each pass of the
// event loop, so that laying it out never holds the program for long: a piece is at most
// this many characters, and this many lines (a line costs its layout whatever its length).
constexpr int kPieceChars = 16 * 1024;
constexpr int kPieceLines = 1000;
// A longer line is cut on screen (after a blank near its end when there is one): a line
// is laid out whole, in a time that grows faster than its length.
constexpr int kShownLineChars = 1000;
constexpr int kBlankSearch = 100;
// Laid out as scrolled: the text goes in while less than this many screens of it stand
// below the top of the view.
constexpr int kScreensAhead = 3;
// Qt's layout of a document taller than about 21 million pixels takes seconds for each
// piece added: what would go further stays out of the document (the text stays whole).
constexpr double kMaxShownHeight = 20e6;

// What the document makes a paragraph end of (a CR LF pair makes one).
bool IsLineEnd(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2029:  // paragraph separator
    case 0xFDD0:  // Qt's frame marks
    case 0xFDD1:
      return true;
    default:
      return false;
  }
}

// Adds where each line from `start` on longer than kShownLineChars is cut on screen: the
// text positions before which a line end is added, ascending. Nothing is copied.
void AddLongLineCuts(const QString& text, int start, std::vector<int>& cuts) {
  const QStringView view(text);
  const QChar* chars = text.constData();
  const int n = int(text.size());
  while (start < n) {
    int end = start;
    while (end < n && !IsLineEnd(chars[end])) ++end;
    while (end - start > kShownLineChars) {
      int cut = start + kShownLineChars;
      const qsizetype blank = view.mid(cut - kBlankSearch, kBlankSearch).lastIndexOf(QLatin1Char(' '));
      if (blank >= 0) cut = cut - kBlankSearch + int(blank) + 1;
      if (text.at(cut - 1).isHighSurrogate()) --cut;  // never half a surrogate pair
      cuts.push_back(cut);
      start = cut;
    }
    start = end + 1;
  }
}
}  // namespace

DesktopTextArea::DesktopTextArea(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new TextEdit(Host(window, parent))) {
  static_cast<TextEdit*>(widget())->bind(this, context());
  QTextEdit* e = textEdit();
  e->setAcceptRichText(false);
  e->setTabChangesFocus(true);
  watchMouse(e->viewport());
  QObject::connect(e, &QTextEdit::textChanged, context(), [this] {
    if (TextChanged) TextChanged();
  });
  QObject::connect(e, &QTextEdit::selectionChanged, context(), [this] {
    // A selection to the end of what is in (Select All, from the keys, the menu or the
    // program) brings the rest in; it grows with each piece.
    if (selectionReachesRest() && moreToCome()) startLoader();
    if (SelectionChanged) SelectionChanged();
  });
  // The view taken to its very end (a drag, End, Ctrl+End): the rest goes in, piece by
  // piece, and the view keeps to the end until the user moves it away. Laid out as
  // scrolled, a view near the end of what is in brings the next pieces.
  QScrollBar* bar = e->verticalScrollBar();
  QObject::connect(bar, &QScrollBar::actionTriggered, context(), [this, bar](int) {
    toEnd_ = moreToCome() && bar->sliderPosition() >= bar->maximum();
  });
  QObject::connect(bar, &QScrollBar::valueChanged, context(), [this, bar](int value) {
    if (!moreToCome()) return;
    if (bar->maximum() > 0 && value >= bar->maximum()) toEnd_ = true;
    if (toEnd_ || (asScrolled_ && viewNeedsMore())) startLoader();
  });
  QObject::connect(bar, &QScrollBar::rangeChanged, context(), [this, bar](int, int maximum) {
    if (toEnd_) bar->setValue(maximum);
    else if (asScrolled_ && moreToCome() && viewNeedsMore()) startLoader();
  });
}

QTextEdit* DesktopTextArea::textEdit() const { return static_cast<QTextEdit*>(widget()); }

QString DesktopTextArea::Text() const { return long_ ? text_ : textEdit()->toPlainText(); }

void DesktopTextArea::setText(const QString& text) {
  if (loader_) loader_->stop();
  long_ = toEnd_ = full_ = false;
  text_.clear();
  cuts_.clear();
  marks_.clear();
  runs_.clear();
  loadedText_ = 0;
  if (!ReadOnly()) {
    textEdit()->setPlainText(text);
    return;
  }
  long_ = true;
  text_ = text;
  AddLongLineCuts(text_, 0, cuts_);
  textEdit()->setPlainText(QString());
  loadNextPiece();
  // The cursor stood where the first piece went in, and went along with it.
  textEdit()->setTextCursor(QTextCursor(textEdit()->document()));
}

void DesktopTextArea::setLaidOutAsScrolled(bool v) {
  asScrolled_ = v;
  if (!v && moreToCome()) startLoader();
}

bool DesktopTextArea::moreToCome() const { return long_ && !full_ && loadedText_ < text_.size(); }

bool DesktopTextArea::selectionReachesRest() const {
  if (!long_ || loadedText_ >= text_.size()) return false;
  const QTextCursor c = textEdit()->textCursor();
  return c.hasSelection() && c.selectionEnd() >= documentLength();
}

bool DesktopTextArea::viewNeedsMore() const {
  const QTextEdit* e = textEdit();
  const double below = e->document()->documentLayout()->documentSize().height() - e->verticalScrollBar()->value();
  return below < double(kScreensAhead) * std::max(1, e->viewport()->height());
}

void DesktopTextArea::startLoader() {
  if (!loader_) {
    loader_ = new QTimer(context());
    loader_->setSingleShot(true);
    loader_->setInterval(0);
    QObject::connect(loader_, &QTimer::timeout, context(), [this] {
      if (moreToCome()) loadNextPiece();
    });
  }
  loader_->start();
}

void DesktopTextArea::loadNextPiece() {
  const int n = int(text_.size());
  const int from = loadedText_;
  if (!moreToCome()) return;
  const int limit = std::min(n, from + kPieceChars);
  QString piece;
  piece.reserve(limit - from + 64);
  int shift = marks_.empty() ? 0 : marks_.back().shift;
  auto cut = std::lower_bound(cuts_.begin(), cuts_.end(), from);
  // The piece ends after a line when it can (a line split over two pieces is laid out
  // twice), never inside a CR LF pair or a surrogate pair. The last place it may end:
  int end = from;
  qsizetype endLength = 0;
  std::size_t endMarks = marks_.size();
  int lines = 0;
  int i = from;
  bool afterLine = false;
  while (i < limit) {
    const bool atCut = cut != cuts_.end() && *cut == i;
    if (afterLine || atCut) {
      end = i;
      endLength = piece.size();
      endMarks = marks_.size();
      if (lines >= kPieceLines) break;
    }
    if (atCut) {
      piece += QLatin1Char('\n');
      marks_.push_back({i, ++shift});
      ++cut;
      ++lines;
    }
    const QChar ch = text_.at(i++);
    piece += ch;
    afterLine = IsLineEnd(ch);
    if (!afterLine) continue;
    ++lines;
    if (ch == u'\r' && i < n && text_.at(i) == u'\n') {
      // The pair is one paragraph mark in the document.
      piece += QLatin1Char('\n');
      marks_.push_back({++i, --shift});
    }
  }
  const bool atCut = cut != cuts_.end() && *cut == i;
  if (i < n && !afterLine && !atCut) {
    if (end > from) {
      i = end;
      piece.truncate(endLength);
      marks_.resize(endMarks);
    } else if (text_.at(i - 1).isHighSurrogate() && i - 1 > from) {
      --i;
      piece.chop(1);
    }
  }
  QTextDocument* doc = textEdit()->document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor c(doc);
  c.movePosition(QTextCursor::End);
  c.insertText(piece, QTextCharFormat());
  doc->setUndoRedoEnabled(undo);
  loadedText_ = i;
  applyRuns(runs_, from, loadedText_);
  if (doc->documentLayout()->documentSize().height() > kMaxShownHeight) full_ = true;
  if (moreToCome() && (!asScrolled_ || toEnd_ || selectionReachesRest() || viewNeedsMore())) startLoader();
}

void DesktopTextArea::loadAll() {
  loadUpTo(int(text_.size()));
  if (loader_) loader_->stop();
}

void DesktopTextArea::loadUpTo(int position) {
  while (moreToCome() && loadedText_ < position) loadNextPiece();
}

int DesktopTextArea::toShown(int position) const {
  if (!long_) return position;
  // A position at a cut lies after the added line end, with the character it comes before.
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                      [](int p, const Mark& m) { return p < m.text; });
  return after == marks_.begin() ? position : position + (after - 1)->shift;
}

int DesktopTextArea::toText(int shown) const {
  if (!long_) return shown;
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), shown,
                                      [](int s, const Mark& m) { return s < m.text + m.shift; });
  return after == marks_.begin() ? shown : shown - (after - 1)->shift;
}

void DesktopTextArea::AddText(const QString& text) {
  if (!long_) {
    QTextCursor c(textEdit()->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    return;
  }
  // The last line's cuts are made again from its start, as it grows.
  int lineStart = int(text_.size());
  while (lineStart > 0 && !IsLineEnd(text_.at(lineStart - 1))) --lineStart;
  cuts_.erase(std::lower_bound(cuts_.begin(), cuts_.end(), lineStart), cuts_.end());
  const bool allIn = loadedText_ >= text_.size();
  text_ += text;
  AddLongLineCuts(text_, lineStart, cuts_);
  if (allIn) loadNextPiece();
}
bool DesktopTextArea::ReadOnly() const { return textEdit()->isReadOnly(); }
void DesktopTextArea::setReadOnly(bool v) {
  if (!v && long_) {
    // Typing would move the text away from the added line ends: they become its own.
    loadAll();
    long_ = false;
  }
  textEdit()->setReadOnly(v);
}

void DesktopTextArea::setTextColor(const QColor& c) {
  QPalette p = textEdit()->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Text, c);
  textEdit()->setPalette(p);
  applySelectionPalette();
}
void DesktopTextArea::setBackgroundColor(const QColor& c) {
  QPalette p = textEdit()->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(group, QPalette::Base, c);
  textEdit()->setPalette(p);
  applySelectionPalette();
}
QColor DesktopTextArea::TextColor() const { return textEdit()->palette().color(QPalette::Active, QPalette::Text); }
QColor DesktopTextArea::BackgroundColor() const {
  return textEdit()->palette().color(QPalette::Active, QPalette::Base);
}

void DesktopTextArea::setFontSize(int points) {
  DesktopControl::setFontSize(points);
  textEdit()->document()->setDefaultFont(textEdit()->font());
}

bool DesktopTextArea::HasBorder() const { return textEdit()->frameShape() != QFrame::NoFrame; }
void DesktopTextArea::setHasBorder(bool v) { textEdit()->setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame); }
bool DesktopTextArea::HasVerticalScrollbar() const {
  return textEdit()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void DesktopTextArea::setHasVerticalScrollbar(bool v) {
  textEdit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
bool DesktopTextArea::HasHorizontalScrollbar() const {
  return textEdit()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void DesktopTextArea::setHasHorizontalScrollbar(bool v) {
  textEdit()->setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  textEdit()->setLineWrapMode(v ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}
bool DesktopTextArea::AllowTabs() const { return !textEdit()->tabChangesFocus(); }
void DesktopTextArea::setAllowTabs(bool v) { textEdit()->setTabChangesFocus(!v); }

void DesktopTextArea::setHideSelectionWhenInactive(bool v) {
  hideInactiveSelection_ = v;
  applySelectionPalette();
}

void DesktopTextArea::applySelectionPalette() {
  QPalette p = textEdit()->palette();
  const QPalette standard = textEdit()->style()->standardPalette();
  if (hideInactiveSelection_) {
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
  } else {
    p.setColor(QPalette::Inactive, QPalette::Highlight, standard.color(QPalette::Inactive, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               standard.color(QPalette::Inactive, QPalette::HighlightedText));
  }
  textEdit()->setPalette(p);
}

int DesktopTextArea::SelectionStart() const { return toText(textEdit()->textCursor().selectionStart()); }
int DesktopTextArea::SelectionLength() const {
  const QTextCursor c = textEdit()->textCursor();
  const int end = selectionReachesRest() ? textLength() : toText(c.selectionEnd());
  return end - toText(c.selectionStart());
}
void DesktopTextArea::setSelectionStart(int start) {
  toEnd_ = false;
  if (asScrolled_) loadUpTo(start);
  QTextCursor c = textEdit()->textCursor();
  c.setPosition(std::clamp(toShown(std::clamp(start, 0, textLength())), 0, documentLength()));
  textEdit()->setTextCursor(c);
}
void DesktopTextArea::setSelectionLength(int length) {
  if (asScrolled_) loadUpTo(toText(textEdit()->textCursor().selectionStart()) + length);
  QTextCursor c = textEdit()->textCursor();
  const int start = c.selectionStart();
  c.setPosition(start);
  const int end = toShown(std::clamp(toText(start) + length, 0, textLength()));
  c.setPosition(std::clamp(end, 0, documentLength()), QTextCursor::KeepAnchor);
  textEdit()->setTextCursor(c);
}
// The length of Text() without building it (the document ends in one paragraph mark).
int DesktopTextArea::textLength() const { return long_ ? int(text_.size()) : documentLength(); }
int DesktopTextArea::documentLength() const {
  return std::max(0, textEdit()->document()->characterCount() - 1);
}

QString DesktopTextArea::SelectedText() const {
  const QTextCursor c = textEdit()->textCursor();
  if (long_) {
    const int start = toText(c.selectionStart());
    return text_.mid(start, SelectionLength());
  }
  // The document's paragraph separators read back as line ends.
  return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
void DesktopTextArea::SelectAll() { textEdit()->selectAll(); }

int DesktopTextArea::CharacterPosition(int x, int y) const {
  QTextEdit* e = textEdit();
  return toText(e->cursorForPosition(e->viewport()->mapFrom(widget(), QPoint(x, y))).position());
}

void DesktopTextArea::setSelectionTextColor(const QColor& c) {
  QTextCharFormat f;
  f.setForeground(c);
  textEdit()->textCursor().mergeCharFormat(f);
}
void DesktopTextArea::setSelectionBold(bool v) {
  QTextCharFormat f;
  f.setFontWeight(v ? QFont::Bold : QFont::Normal);
  textEdit()->textCursor().mergeCharFormat(f);
}

void DesktopTextArea::StyleRuns(const std::vector<Run>& runs) {
  if (!long_) {
    applyRuns(runs, 0, documentLength());
    return;
  }
  // The pieces still to come take theirs as they arrive.
  const int n = textLength();
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, 0, n);
    const int end = std::clamp(r.start + r.length, 0, n);
    if (end > start) runs_.push_back({start, end - start, r.colour, r.bold});
  }
  applyRuns(runs_, 0, loadedText_);
}

void DesktopTextArea::applyRuns(const std::vector<Run>& runs, int from, int to) {
  if (runs.empty() || to <= from) return;
  const int shownEnd = documentLength();
  QTextCursor c(textEdit()->document());
  c.beginEditBlock();
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, from, to);
    const int end = std::clamp(r.start + r.length, from, to);
    if (end <= start) continue;
    c.setPosition(std::min(toShown(start), shownEnd));
    c.setPosition(std::min(toShown(end), shownEnd), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(r.colour);
    if (r.bold) f.setFontWeight(QFont::Bold);
    c.mergeCharFormat(f);
  }
  c.endEditBlock();
}

int DesktopTextArea::VerticalScrollPosition() const { return textEdit()->verticalScrollBar()->value(); }
void DesktopTextArea::setVerticalScrollPosition(int v) {
  // The whole text laid out first (a new font lays it out again lazily), so that the
  // position is not cut to the part laid out so far; the top needs no layout. Laid out as
  // scrolled, the text goes in as far as that position shows.
  QTextEdit* e = textEdit();
  toEnd_ = false;
  if (v > 0 && asScrolled_) {
    while (moreToCome() && e->document()->documentLayout()->documentSize().height() < v + e->viewport()->height())
      loadNextPiece();
  }
  if (v > 0) e->document()->documentLayout()->documentSize();
  e->verticalScrollBar()->setValue(v);
}

}  // namespace platform
