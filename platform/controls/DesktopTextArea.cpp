/*
 * Provides a multi-line text control that takes one of two forms: a QTextEdit while it can be
 * edited, and a TextView while it is read-only. A host widget stays in place for the control's
 * lifetime, and showForm builds the form inside it again whenever the read-only state changes.
 * Most methods therefore branch on which of view_ and edit_ is set. Colours, border and scroll bar
 * settings are kept as members of the control, so that applyFrame and applyPalette can put them on
 * a new form.
 */
#include "platform/controls/DesktopTextArea.h"

#include "platform/controls/KeyFocusWidget.h"
#include "platform/controls/TextView.h"
#include "platform/core/DesktopWindow.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace platform {

namespace {

using TextEdit = detail::KeyFocusWidget<QTextEdit, DesktopTextArea>;
using ReadOnlyView = detail::KeyFocusWidget<TextView, DesktopTextArea>;

// Holds the one form the area has, over its whole place, and hands it the focus.
class AreaHost : public QWidget {
public:
  using QWidget::QWidget;
  // The form is sized here as well as in resizeEvent, because a host that already has its size
  // gets no resize event for a new child. The focus proxy sends focus given to the host on to the
  // form.
  void setForm(QWidget* form) {
    form_ = form;
    form->setGeometry(rect());
    setFocusProxy(form);
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (form_) form_->setGeometry(rect());
  }

private:
  QWidget* form_ = nullptr;
};

}  // namespace

DesktopTextArea::DesktopTextArea(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new AreaHost(Host(window, parent))) {
  widget()->setFocusPolicy(Qt::StrongFocus);
  showForm();
}

QWidget* DesktopTextArea::shownWidget() const {
  return readOnly_ ? static_cast<QWidget*>(view_) : static_cast<QWidget*>(edit_);
}

void DesktopTextArea::showForm() {
  // The form goes with its text; the settings of the area carry over.
  QWidget* old = shownWidget() ? shownWidget() : nullptr;
  const bool hadFocus = old && old->hasFocus();
  QString text;
  // The text has to be read before the old form is deleted. On the first call, from the
  // constructor, there is neither form nor text.
  if (edit_) text = edit_->toPlainText();
  if (view_) text = view_->text();
  const bool hadText = edit_ || view_;
  auto* host = static_cast<AreaHost*>(widget());
  delete edit_;
  delete view_;
  // Other methods choose their branch by testing these pointers, so at most one may be set.
  edit_ = nullptr;
  view_ = nullptr;

  QWidget* form = nullptr;
  if (readOnly_) {
    auto* v = new ReadOnlyView(host);
    v->bind(this, context());
    view_ = v;
    form = v;
    // In a scroll area the mouse events go to the viewport, not to the area itself, and each new
    // form brings a new viewport.
    watchMouse(v->viewport());
    QObject::connect(v, &TextView::textChanged, context(), [this] {
      if (TextChanged) TextChanged();
    });
    QObject::connect(v, &TextView::selectionChanged, context(), [this] {
      if (SelectionChanged) SelectionChanged();
    });
  } else {
    auto* e = new TextEdit(host);
    e->bind(this, context());
    edit_ = e;
    form = e;
    // Pasted text comes in plain, without the formatting of its source.
    e->setAcceptRichText(false);
    watchMouse(e->viewport());
    // QTextEdit also sends this signal when formatting is applied, so styling text from within a
    // TextChanged handler runs the handler again.
    QObject::connect(e, &QTextEdit::textChanged, context(), [this] {
      if (TextChanged) TextChanged();
    });
    QObject::connect(e, &QTextEdit::selectionChanged, context(), [this] {
      if (SelectionChanged) SelectionChanged();
    });
  }
  // The focus settings are kept on the host, so a new form has to copy them.
  form->setFocusPolicy(widget()->focusPolicy());
  host->setForm(form);
  applyFrame();
  applyPalette();
  // The signals are connected by now, so filling the editable form runs TextChanged.
  if (hadText) setText(text);
  form->show();
  if (hadFocus) form->setFocus();
}

QString DesktopTextArea::Text() const { return view_ ? view_->text() : edit_->toPlainText(); }

void DesktopTextArea::setText(const QString& text) {
  if (view_) view_->setText(text);
  else edit_->setPlainText(text);
}

void DesktopTextArea::AddText(const QString& text) {
  if (view_) {
    view_->appendText(text);
    return;
  }
  // A cursor of its own does the insertion, so the user's selection is not replaced. Unlike
  // setText, this keeps the formats and the undo history of the text already there.
  QTextCursor c(edit_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(text);
}

void DesktopTextArea::setReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  showForm();
}

void DesktopTextArea::setTextColor(const QColor& c) {
  textColour_ = c;
  applyPalette();
}
void DesktopTextArea::setBackgroundColor(const QColor& c) {
  backgroundColour_ = c;
  applyPalette();
}
QColor DesktopTextArea::TextColor() const { return shownWidget()->palette().color(QPalette::Active, QPalette::Text); }
QColor DesktopTextArea::BackgroundColor() const {
  return shownWidget()->palette().color(QPalette::Active, QPalette::Base);
}

void DesktopTextArea::setFontSize(int points) {
  DesktopControl::setFontSize(points);
  // The document lays out its text in a default font of its own, so the editor's font is handed to
  // it.
  if (edit_) edit_->document()->setDefaultFont(edit_->font());
}

bool DesktopTextArea::HasBorder() const { return hasBorder_; }
void DesktopTextArea::setHasBorder(bool v) {
  hasBorder_ = v;
  applyFrame();
}
bool DesktopTextArea::HasVerticalScrollbar() const { return verticalBar_; }
void DesktopTextArea::setHasVerticalScrollbar(bool v) {
  // Both flags change together, so after a call the bar is either always on or always off; the
  // as-needed policy can apply only before the first call.
  verticalBar_ = verticalBarAlways_ = v;
  applyFrame();
}
bool DesktopTextArea::HasHorizontalScrollbar() const { return horizontalBar_; }
// With the bar, lines run on unwrapped; without it they wrap at the width of the area, so no text
// lies beyond the edge. This must not call applyFrame, which calls it in turn and would never end.
void DesktopTextArea::setHasHorizontalScrollbar(bool v) {
  horizontalBar_ = v;
  if (!edit_) return;
  edit_->setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit_->setLineWrapMode(v ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}
bool DesktopTextArea::AllowTabs() const { return allowTabs_; }
void DesktopTextArea::setAllowTabs(bool v) {
  allowTabs_ = v;
  applyFrame();
}

void DesktopTextArea::applyFrame() {
  // The cast requires both forms to be scroll areas; a form of another kind would break it.
  auto* area = static_cast<QAbstractScrollArea*>(shownWidget());
  area->setFrameShape(hasBorder_ ? QFrame::StyledPanel : QFrame::NoFrame);
  // A view's bar shows always when it shows at all: coming and going with the range, it
  // would change the width the lines wrap to, and so the range.
  area->setVerticalScrollBarPolicy(!verticalBar_                 ? Qt::ScrollBarAlwaysOff
                                   : verticalBarAlways_ || view_ ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAsNeeded);
  // Read-only, the Tab key always moves the focus, and the lines are always wrapped.
  if (!edit_) return;
  edit_->setTabChangesFocus(!allowTabs_);
  if (!horizontalBar_) setHasHorizontalScrollbar(false);
}

bool DesktopTextArea::TabStop() const { return DesktopControl::TabStop(); }
void DesktopTextArea::setTabStop(bool v) {
  DesktopControl::setTabStop(v);
  // The base class changes the host's policy, but the form is what takes the focus, so the policy
  // is copied to it.
  shownWidget()->setFocusPolicy(widget()->focusPolicy());
}
bool DesktopTextArea::AllowFocus() const { return DesktopControl::AllowFocus(); }
void DesktopTextArea::setAllowFocus(bool v) {
  DesktopControl::setAllowFocus(v);
  shownWidget()->setFocusPolicy(widget()->focusPolicy());
}

void DesktopTextArea::setHideSelectionWhenInactive(bool v) {
  hideInactiveSelection_ = v;
  applyPalette();
}

// Starts from the form's present palette and changes only what the area sets. An invalid colour
// means none was chosen and leaves that entry as it is.
void DesktopTextArea::applyPalette() {
  QWidget* w = shownWidget();
  QPalette p = w->palette();
  // The disabled group is left out, so disabled text keeps its own colour; the background below
  // covers all three groups.
  if (textColour_.isValid())
    for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Text, textColour_);
  if (backgroundColour_.isValid())
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(group, QPalette::Base, backgroundColour_);
  const QPalette standard = w->style()->standardPalette();
  if (hideInactiveSelection_) {
    // An inactive selection is painted in the colours of ordinary text, so it cannot be seen. This
    // has to follow the colour settings above, because it reads the base and text colours they put
    // into p.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
  } else {
    // The palette may still hold the hiding colours from an earlier call, so the style's standard
    // ones are put back.
    p.setColor(QPalette::Inactive, QPalette::Highlight, standard.color(QPalette::Inactive, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               standard.color(QPalette::Inactive, QPalette::HighlightedText));
  }
  w->setPalette(p);
}

int DesktopTextArea::SelectionStart() const {
  return view_ ? view_->selectionStart() : edit_->textCursor().selectionStart();
}
int DesktopTextArea::SelectionLength() const {
  if (view_) return view_->selectionEnd() - view_->selectionStart();
  const QTextCursor c = edit_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}
void DesktopTextArea::setSelectionStart(int start) {
  if (view_) {
    view_->setSelection(start, start);
    return;
  }
  QTextCursor c = edit_->textCursor();
  // characterCount includes the closing paragraph mark, so the last valid position is one less:
  // for "abc" it is 3, and a start of 10 becomes 3. Moving without KeepAnchor also drops the
  // selection, so set the start before the length.
  c.setPosition(std::clamp(start, 0, std::max(0, edit_->document()->characterCount() - 1)));
  edit_->setTextCursor(c);
}
void DesktopTextArea::setSelectionLength(int length) {
  if (view_) {
    const int start = view_->selectionStart();
    // The sum is taken in 64 bits so that a very large length cannot overflow: from 5 in a text of
    // 12 characters, the largest int gives an end of 12.
    view_->setSelection(start, int(std::clamp<qint64>(qint64(start) + length, 0, view_->text().size())));
    return;
  }
  QTextCursor c = edit_->textCursor();
  const int start = c.selectionStart();
  // This puts the anchor at the start of the selection; the next move keeps it there and extends
  // to the new end.
  c.setPosition(start);
  c.setPosition(std::clamp(start + length, 0, std::max(0, edit_->document()->characterCount() - 1)),
                QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
}

QString DesktopTextArea::SelectedText() const {
  if (view_) return view_->selectedText();
  // The document's paragraph separators read back as line ends.
  return edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
void DesktopTextArea::SelectAll() {
  if (view_) view_->selectAll();
  else edit_->selectAll();
}

// The point is relative to the whole control, while both forms expect viewport coordinates, which
// begin inside the frame; mapFrom removes that offset.
int DesktopTextArea::CharacterPosition(int x, int y) const {
  if (view_) return view_->positionAt(view_->viewport()->mapFrom(widget(), QPoint(x, y)));
  return edit_->cursorForPosition(edit_->viewport()->mapFrom(widget(), QPoint(x, y))).position();
}

void DesktopTextArea::setSelectionTextColor(const QColor& c) {
  if (view_) {
    view_->addRuns({{view_->selectionStart(), view_->selectionEnd() - view_->selectionStart(), c, false}});
    return;
  }
  QTextCharFormat f;
  f.setForeground(c);
  edit_->textCursor().mergeCharFormat(f);
}
void DesktopTextArea::setSelectionBold(bool v) {
  if (view_) {
    if (v) view_->addRuns({{view_->selectionStart(), view_->selectionEnd() - view_->selectionStart(), QColor(), true}});
    return;
  }
  // Merging a format that holds only the weight leaves the colour of the selected text alone.
  QTextCharFormat f;
  f.setFontWeight(v ? QFont::Bold : QFont::Normal);
  edit_->textCursor().mergeCharFormat(f);
}

void DesktopTextArea::StyleRuns(const std::vector<Run>& runs) {
  if (view_) {
    std::vector<TextView::Run> shown;
    shown.reserve(runs.size());
    for (const Run& r : runs) shown.push_back({r.start, r.length, r.colour, r.bold});
    view_->addRuns(shown);
    return;
  }
  // The closing paragraph mark is not counted, so n is both the length of the text and its last
  // position.
  const int n = std::max(0, edit_->document()->characterCount() - 1);
  QTextCursor c(edit_->document());
  // One edit block makes all the runs a single undo step.
  c.beginEditBlock();
  for (const Run& r : runs) {
    const int start = std::clamp(r.start, 0, n);
    // Runs are cut to the text: with n at 10, a run at 8 of length 5 covers 8 to 10, and one
    // starting at 12 comes out empty and is skipped. One at -2 of length 5 covers 0 to 3.
    const int end = int(std::clamp<qint64>(qint64(r.start) + r.length, 0, n));
    if (end <= start) continue;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(r.colour);
    // A run without bold leaves the weight as it is, so bold set earlier or by an overlapping run
    // stays.
    if (r.bold) f.setFontWeight(QFont::Bold);
    c.mergeCharFormat(f);
  }
  c.endEditBlock();
}

void DesktopTextArea::setRunSource(RunSource source) {
  if (view_) {
    if (!source) {
      view_->setRunSource(nullptr);
      return;
    }
    // The view keeps the source and can ask for the runs of a range later; the wrapper turns them
    // into the view's own run type.
    view_->setRunSource([source = std::move(source)](int start, int end) {
      std::vector<TextView::Run> runs;
      for (const Run& r : source(start, end)) runs.push_back({r.start, r.length, r.colour, r.bold});
      return runs;
    });
    return;
  }
  // The editable form asks the source once, for the whole text, and does not keep it, so text
  // entered later is not styled by it.
  if (source) StyleRuns(source(0, std::max(0, edit_->document()->characterCount() - 1)));
}

DesktopTextArea::Run DesktopTextArea::StyleAt(int position) const {
  if (view_) {
    const TextView::Style s = view_->styleAt(position);
    return {position, 1, s.colour, s.bold};
  }
  QTextCursor c(edit_->document());
  // The cursor goes just after the character asked about: for position 0 it stands at 1.
  c.setPosition(std::clamp(position + 1, 0, std::max(0, edit_->document()->characterCount() - 1)));
  const QTextCharFormat f = c.charFormat();  // the format of the character before the cursor
  // An invalid colour tells the caller that the character has no colour of its own.
  const QColor colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor();
  return {position, 1, colour, f.fontWeight() >= QFont::Bold};
}

// The unit depends on the form: a line number in the view, the scroll bar's own value in the
// editor. A position read in one form does not fit the other.
int DesktopTextArea::VerticalScrollPosition() const {
  return view_ ? view_->topLine() : edit_->verticalScrollBar()->value();
}
void DesktopTextArea::setVerticalScrollPosition(int v) {
  if (view_) view_->setTopLine(v);
  else edit_->verticalScrollBar()->setValue(v);
}

}  // namespace platform
