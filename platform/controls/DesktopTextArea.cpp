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
};

// A read-only text longer than this goes into the document piece by piece, one piece on
// each pass of the event loop, so that laying it out never holds the program for long.
constexpr int kPieceChars = 16 * 1024;
// A longer line is cut on screen (after a blank near its end when there is one): a line
// is laid out whole, in a time that grows faster than its length.
constexpr int kShownLineChars = 1000;
constexpr int kBlankSearch = 100;
// Laid out as scrolled: the text goes in while less than this many screens of it stand
// below the top of the view.
constexpr int kScreensAhead = 3;

// Where each line longer than kShownLineChars is cut on screen: the text positions before
// which a line end is added, ascending. Nothing of the text is copied.
std::vector<int> LongLineCuts(const QString& text) {
  std::vector<int> cuts;
  const QStringView view(text);
  const int n = int(text.size());
  for (int start = 0; start < n;) {
    qsizetype end = view.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = n;
    while (end - start > kShownLineChars) {
      int cut = start + kShownLineChars;
      const qsizetype blank = view.mid(cut - kBlankSearch, kBlankSearch).lastIndexOf(QLatin1Char(' '));
      if (blank >= 0) cut = cut - kBlankSearch + int(blank) + 1;
      if (text.at(cut - 1).isHighSurrogate()) --cut;  // never half a surrogate pair
      cuts.push_back(cut);
      start = cut;
    }
    start = int(end) + 1;
  }
  return cuts;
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
    if (SelectionChanged) SelectionChanged();
  });
}

QTextEdit* DesktopTextArea::textEdit() const { return static_cast<QTextEdit*>(widget()); }

QString DesktopTextArea::Text() const { return long_ ? text_ : textEdit()->toPlainText(); }

void DesktopTextArea::setText(const QString& text) {
  if (loader_) loader_->stop();
  long_ = toEnd_ = false;
  text_.clear();
  cuts_.clear();
  runs_.clear();
  loaded_ = loadedText_ = 0;
  if (!ReadOnly()) {
    textEdit()->setPlainText(text);
    return;
  }
  std::vector<int> cuts = LongLineCuts(text);
  if (cuts.empty() && text.size() <= kPieceChars) {
    textEdit()->setPlainText(text);
    return;
  }
  long_ = true;
  text_ = text;
  cuts_ = std::move(cuts);
  textEdit()->setPlainText(QString());
  loadNextPiece();
}

void DesktopTextArea::setLaidOutAsScrolled(bool v) {
  asScrolled_ = v;
  if (!v || watchingScroll_) return;
  watchingScroll_ = true;
  // Scrolled near the end of what is in, or a taller view: the next pieces go in. Scrolled
  // to its very end, the rest goes in too, piece by piece: the scroll bar would otherwise
  // move the end away at each drag, and the end of a long text would be out of reach.
  QScrollBar* bar = textEdit()->verticalScrollBar();
  const auto more = [this, bar] {
    if (!long_ || !asScrolled_ || loadedText_ >= text_.size()) return;
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) toEnd_ = true;
    if (toEnd_ || viewNeedsMore()) startLoader();
  };
  QObject::connect(bar, &QScrollBar::valueChanged, context(), more);
  QObject::connect(bar, &QScrollBar::rangeChanged, context(), more);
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
      if (long_ && loadedText_ < text_.size()) loadNextPiece();
    });
  }
  loader_->start();
}

void DesktopTextArea::loadNextPiece() {
  const int n = int(text_.size());
  const int from = loadedText_;
  int to = std::min(n, from + kPieceChars);
  // The cuts within the piece: a line end goes before each (one at its end included).
  const auto first = std::upper_bound(cuts_.begin(), cuts_.end(), from);
  auto last = std::upper_bound(first, cuts_.end(), to);
  if (to < n) {
    // A piece ends with a line when it can: a line split over two pieces is laid out twice.
    const qsizetype lineEnd = QStringView(text_).mid(from, to - from).lastIndexOf(QLatin1Char('\n'));
    const int afterLine = lineEnd >= 0 ? from + int(lineEnd) + 1 : from;
    const int atCut = last != first ? *(last - 1) : from;
    if (std::max(afterLine, atCut) > from)
      to = std::max(afterLine, atCut);
    else if (text_.at(to - 1).isHighSurrogate())
      --to;
    last = std::upper_bound(first, cuts_.end(), to);
  }
  QString piece;
  piece.reserve(to - from + int(last - first));
  int copied = from;
  for (auto c = first; c != last; ++c) {
    piece += QStringView(text_).mid(copied, *c - copied);
    piece += QLatin1Char('\n');
    copied = *c;
  }
  piece += QStringView(text_).mid(copied, to - copied);
  QTextDocument* doc = textEdit()->document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor c(doc);
  c.movePosition(QTextCursor::End);
  c.insertText(piece, QTextCharFormat());
  doc->setUndoRedoEnabled(undo);
  const int shownFrom = loaded_;
  loaded_ += int(piece.size());
  loadedText_ = to;
  applyRuns(runs_, shownFrom, loaded_);
  if (loadedText_ >= n) return;
  if (!asScrolled_ || toEnd_ || viewNeedsMore()) startLoader();
}

void DesktopTextArea::loadAll() {
  loadUpTo(int(text_.size()));
  if (loader_) loader_->stop();
}

void DesktopTextArea::loadUpTo(int position) {
  while (long_ && loadedText_ < std::min(position, int(text_.size()))) loadNextPiece();
}

int DesktopTextArea::toShown(int position) const {
  if (!long_) return position;
  // A position at a cut lies after the added line end, with the character it comes before.
  return position + int(std::upper_bound(cuts_.begin(), cuts_.end(), position) - cuts_.begin());
}

int DesktopTextArea::toText(int shown) const {
  if (!long_) return shown;
  // The k-th added line end stands at cuts_[k] + k in the document.
  int k = 0;
  for (int step = int(cuts_.size()); step > 0;) {
    const int half = step / 2;
    if (cuts_[std::size_t(k + half)] + k + half < shown) {
      k += half + 1;
      step -= half + 1;
    } else {
      step = half;
    }
  }
  return shown - k;
}

void DesktopTextArea::AddText(const QString& text) {
  QTextCursor c(textEdit()->document());
  if (long_) {
    loadAll();
    text_ += text;
    loaded_ += int(text.size());
    loadedText_ = int(text_.size());
  }
  c.movePosition(QTextCursor::End);
  c.insertText(text);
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
  return toText(c.selectionEnd()) - toText(c.selectionStart());
}
void DesktopTextArea::setSelectionStart(int start) {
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
    return text_.mid(start, toText(c.selectionEnd()) - start);
  }
  // The document's paragraph separators read back as line ends.
  return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
void DesktopTextArea::SelectAll() {
  loadAll();
  textEdit()->selectAll();
}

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
    applyRuns(runs, 0, textLength());
    return;
  }
  // In document positions; the pieces still to come take theirs as they arrive.
  const int n = textLength();
  for (const Run& r : runs) {
    const int start = toShown(std::clamp(r.start, 0, n));
    const int end = toShown(std::clamp(r.start + r.length, 0, n));
    if (end > start) runs_.push_back({start, end - start, r.colour, r.bold});
  }
  applyRuns(runs_, 0, loaded_);
}

void DesktopTextArea::applyRuns(const std::vector<Run>& runs, int from, int to) {
  to = std::min(to, documentLength());
  if (runs.empty() || to <= from) return;
  QTextCursor c(textEdit()->document());
  c.beginEditBlock();
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, from, to);
    const int end = std::clamp(r.start + r.length, from, to);
    if (end <= start) continue;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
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
  if (v > 0 && asScrolled_ && long_) {
    if (loader_) loader_->stop();
    while (loadedText_ < text_.size() &&
           e->document()->documentLayout()->documentSize().height() < v + e->viewport()->height())
      loadNextPiece();
  }
  if (v > 0) e->document()->documentLayout()->documentSize();
  e->verticalScrollBar()->setValue(v);
}

}  // namespace platform
