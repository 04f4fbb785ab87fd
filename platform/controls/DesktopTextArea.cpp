#include "platform/controls/DesktopTextArea.h"

#include <QAbstractTextDocumentLayout>

#include "platform/core/DesktopWindow.h"
#include "platform/controls/KeyFocusWidget.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>

namespace platform {

namespace {
using TextEdit = detail::KeyFocusWidget<QTextEdit, DesktopTextArea>;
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

QString DesktopTextArea::Text() const { return textEdit()->toPlainText(); }
void DesktopTextArea::setText(const QString& text) { textEdit()->setPlainText(text); }
void DesktopTextArea::AddText(const QString& text) {
  QTextCursor c(textEdit()->document());
  c.movePosition(QTextCursor::End);
  c.insertText(text);
}
bool DesktopTextArea::ReadOnly() const { return textEdit()->isReadOnly(); }
void DesktopTextArea::setReadOnly(bool v) { textEdit()->setReadOnly(v); }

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

int DesktopTextArea::SelectionStart() const { return textEdit()->textCursor().selectionStart(); }
int DesktopTextArea::SelectionLength() const {
  const QTextCursor c = textEdit()->textCursor();
  return c.selectionEnd() - c.selectionStart();
}
void DesktopTextArea::setSelectionStart(int start) {
  QTextCursor c = textEdit()->textCursor();
  c.setPosition(std::clamp(start, 0, textLength()));
  textEdit()->setTextCursor(c);
}
void DesktopTextArea::setSelectionLength(int length) {
  QTextCursor c = textEdit()->textCursor();
  const int start = c.selectionStart();
  c.setPosition(start);
  c.setPosition(std::clamp(start + length, 0, textLength()), QTextCursor::KeepAnchor);
  textEdit()->setTextCursor(c);
}
// The length of Text() without building it (the document ends in one paragraph mark).
int DesktopTextArea::textLength() const { return std::max(0, textEdit()->document()->characterCount() - 1); }

QString DesktopTextArea::SelectedText() const {
  // The document's paragraph separators read back as line ends.
  return textEdit()->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
void DesktopTextArea::SelectAll() { textEdit()->selectAll(); }

int DesktopTextArea::CharacterPosition(int x, int y) const {
  QTextEdit* e = textEdit();
  return e->cursorForPosition(e->viewport()->mapFrom(widget(), QPoint(x, y))).position();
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
  const int n = textLength();
  QTextCursor c(textEdit()->document());
  c.beginEditBlock();
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, 0, n);
    const int end = std::clamp(r.start + r.length, 0, n);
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
  // position is not cut to the part laid out so far.
  textEdit()->document()->documentLayout()->documentSize();
  textEdit()->verticalScrollBar()->setValue(v);
}

}  // namespace platform
