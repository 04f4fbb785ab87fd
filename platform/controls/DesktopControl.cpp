/*
 * Puts geometry, visibility, font, tooltip and mouse events on top of one Qt widget per control,
 * and builds the text label on that base. A place is kept as a rectangle together with the parent
 * size it was given for; Width, Height, the setters and followParent work out the present place
 * from that pair, and after construction only place() replaces it. Mouse and contextual-menu
 * events reach the program's callbacks through an event filter object, which also serves as the
 * context of the control's Qt connections. The constructor registers the control with its window
 * and the destructor unregisters it, unless Detach has cleared the window by then.
 */
#include "platform/controls/DesktopControl.h"

#include "platform/controls/DesktopMenuItem.h"
#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/System.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTextEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QRegularExpression>
#include <memory>

namespace platform {

QWidget* DesktopControl::Host(DesktopWindow* window, QWidget* parent) {
  return parent ? parent : window->contentWidget();
}

// The key code is looked at before the typed text, because the arrows and other special keys have
// no usable text of their own.
QString KeyText(const QKeyEvent* e) {
  auto code = [](int c) { return QString(QChar(c)); };
  switch (e->key()) {
    case Qt::Key_Left: return code(28);
    case Qt::Key_Right: return code(29);
    case Qt::Key_Up: return code(30);
    case Qt::Key_Down: return code(31);
    case Qt::Key_Return: return code(13);
    case Qt::Key_Enter: return code(3);
    case Qt::Key_Backspace: return code(8);
    case Qt::Key_Delete: return code(127);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return code(9);
    case Qt::Key_Escape: return code(27);
    case Qt::Key_Home: return code(1);
    case Qt::Key_End: return code(4);
    case Qt::Key_PageUp: return code(11);
    case Qt::Key_PageDown: return code(12);
    default: break;
  }
  // Ctrl with a letter may carry a control character as its text: Ctrl+C can come as character 3,
  // which is the code given to Enter above. Building the letter from the key code keeps the two
  // apart: Ctrl+C gives "c", Ctrl+Shift+C gives "C".
  if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z && (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    const QChar letter(e->key());
    return (e->modifiers() & Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
  }
  return e->text();
}

// A false answer tells the caller to go on with its own handling, so a widget without a handler
// keeps its usual keys.
bool HandKey(const QKeyEvent* e, const std::function<bool(const QString& key)>& handler) {
  if (!handler) return false;
  const std::optional<DesktopApplication::HeldPress> press = DesktopApplication::PressRepeatedBy(e);
  const QString key = press ? press->key : KeyText(e);
  if (key.isEmpty()) return false;
  // A named local, so that it lives until the handler has returned. It gets the modifiers of the
  // repeated press, or none for a fresh key.
  const KeyStateOfPress state(press ? std::optional(press->modifiers) : std::nullopt);
  return handler(key);
}

namespace detail {

// Turns the widget's mouse and contextual-menu events into the control's events.
class ControlHook : public QObject {
public:
  // Made without a Qt parent: the control owns the hook and deletes it itself.
  explicit ControlHook(DesktopControl* control) : control_(control) {}

protected:
  // Answering true keeps the event from the widget, false lets the widget handle it too. The
  // watched object is the control's widget or one given to watchMouse, so positions are mapped to
  // the control's widget before they are handed on.
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* w = static_cast<QWidget*>(watched);
    DesktopControl* c = control_;
    switch (e->type()) {
      // Entering a scroll area's viewport is no second entry into the control.
      case QEvent::Enter:
        if (w == c->widget() && c->MouseEnter) c->MouseEnter();
        break;
      case QEvent::Leave:
        if (w == c->widget() && c->MouseExit) c->MouseExit();
        break;
      case QEvent::MouseButtonPress:
      // Qt delivers the second press of a double click as a double-click event; taking both here
      // lets MouseDown hear each press.
      case QEvent::MouseButtonDblClick: {
        if (!c->MouseDown) break;
        const QPoint p = local(w, static_cast<QMouseEvent*>(e));
        if (c->MouseDown(p.x(), p.y())) {
          // From here to the release the mouse events are kept from the widget, which never saw
          // the press they belong to, even when MouseDrag or MouseUp is not set.
          tracking_ = true;
          return true;
        }
        break;
      }
      case QEvent::MouseMove:
        if (tracking_) {
          const QPoint p = local(w, static_cast<QMouseEvent*>(e));
          if (c->MouseDrag) c->MouseDrag(p.x(), p.y());
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (tracking_) {
          // Cleared before MouseUp runs, so that events handled inside the callback no longer
          // count as part of this press.
          tracking_ = false;
          const QPoint p = local(w, static_cast<QMouseEvent*>(e));
          if (c->MouseUp) c->MouseUp(p.x(), p.y());
          return true;
        }
        break;
      case QEvent::ContextMenu: {
        if (!c->ConstructContextualMenu) break;
        auto* ce = static_cast<QContextMenuEvent*>(e);
        const QPoint p = w->mapTo(c->widget(), ce->pos());
        DesktopMenuItem base;
        // On a false answer the event goes on to the widget. A true answer with an empty base
        // shows nothing but still uses up the event.
        if (!c->ConstructContextualMenu(&base, p.x(), p.y())) break;
        if (base.Count() > 0) {
          // The chosen item is handed over while base still exists; base is destroyed at the end
          // of this case.
          if (DesktopMenuItem* chosen = base.PopUp(ce->globalPos()); chosen && c->ContextualMenuItemSelected)
            c->ContextualMenuItemSelected(chosen);
        }
        return true;
      }
      default:
        break;
    }
    return false;
  }

private:
  QPoint local(QWidget* w, QMouseEvent* e) const {
    return w->mapTo(control_->widget(), e->position().toPoint());
  }
  DesktopControl* control_;
  bool tracking_ = false;
};

}  // namespace detail

// The widget must not be null. A control of a set gets its index in the object name, so "Row" with
// index 2 becomes "Row2", while -1 leaves the name alone.
DesktopControl::DesktopControl(DesktopWindow* window, const QString& name, QWidget* widget, int index)
    : window_(window), name_(name), widget_(widget), index_(index), hook_(new detail::ControlHook(this)) {
  widget_->setObjectName(index >= 0 ? name + QString::number(index) : name);
  widget_->installEventFilter(hook_);
  // Starts from the widget's own geometry, so that the locks have a place to work from before the
  // program sets one.
  given_ = widget_->geometry();
  givenFor_ = parentSize();
  // A child made after its window is shown is not shown by Qt on its own.
  if (widget_->parentWidget() && widget_->parentWidget()->isVisible()) widget_->show();
  if (window_) window_->registerControl(this);
}

// The hook goes before the widget, so that nothing the widget does while it is destroyed calls
// back into a half-destroyed control. The widget may already be gone with its parent; the guarded
// pointer is then null and the delete does nothing.
DesktopControl::~DesktopControl() {
  if (window_) window_->unregisterControl(this);
  delete hook_;  // also ends every connection made with context()
  delete widget_.data();
}

QObject* DesktopControl::context() const { return hook_; }

void DesktopControl::watchMouse(QWidget* w) { w->installEventFilter(hook_); }

// Where the parent's corner lies in the window's content. It is zero for a control placed directly
// in the content, and for one whose parent lies outside it. A label at x 5 in a button at x 40 has
// a Left of 45.
QPoint DesktopControl::parentOrigin() const {
  QWidget* parent = widget_->parentWidget();
  QWidget* content = window_ ? window_->contentWidget() : nullptr;
  if (!parent || !content || parent == content || !content->isAncestorOf(parent)) return {};
  return parent->mapTo(content, QPoint(0, 0));
}

int DesktopControl::Left() const { return widget_->x() + parentOrigin().x(); }
int DesktopControl::Top() const { return widget_->y() + parentOrigin().y(); }
// Not read from the widget, whose size is never below zero.
int DesktopControl::Width() const { return anchored(parentSize()).width(); }
int DesktopControl::Height() const { return anchored(parentSize()).height(); }

QSize DesktopControl::parentSize() const {
  return widget_->parentWidget() ? widget_->parentWidget()->size() : QSize(0, 0);
}

// Each lock applies the change of the parent's size to one edge. A control 100 wide at x 10, given
// for a parent of 400, in a parent of 500: both side locks make it 200 wide, LockRight alone moves
// it to x 110, no LockRight leaves it as it was. In a parent of 250 both locks give a width of
// -50, which stays as it is here.
QRect DesktopControl::anchored(QSize parent) const {
  QRect r = given_;
  const int dw = parent.width() - givenFor_.width();
  const int dh = parent.height() - givenFor_.height();
  if (LockRight) {
    if (LockLeft)
      r.setWidth(r.width() + dw);  // both edges held: it stretches
    else
      r.translate(dw, 0);  // right edge held: it moves
  }
  if (LockBottom) {
    if (LockTop)
      r.setHeight(r.height() + dh);
    else
      r.translate(0, dh);
  }
  return r;
}

// The rectangle and the parent size must change together: a new rectangle beside an old size would
// be shifted again by the next anchored().
void DesktopControl::place(const QRect& r) {
  given_ = r;
  givenFor_ = parentSize();
  widget_->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

// Each setter starts from the unclamped place, so a control squeezed to nothing by a small
// window keeps the size it must get back.
void DesktopControl::setLeft(int v) {
  QRect r = anchored(parentSize());
  // Moving keeps the width; setting the left edge of a QRect would stretch it instead.
  r.moveLeft(v - parentOrigin().x());
  place(r);
}
void DesktopControl::setTop(int v) {
  QRect r = anchored(parentSize());
  r.moveTop(v - parentOrigin().y());
  place(r);
}
void DesktopControl::setWidth(int v) {
  QRect r = anchored(parentSize());
  r.setWidth(v);
  place(r);
}
void DesktopControl::setHeight(int v) {
  QRect r = anchored(parentSize());
  r.setHeight(v);
  place(r);
}
void DesktopControl::setBounds(int left, int top, int width, int height) {
  const QPoint o = parentOrigin();
  place(QRect(left - o.x(), top - o.y(), width, height));
}

void DesktopControl::setVisible(bool v) {
  visible_ = v;
  applyShown();
}

// Drawn only when the program and the tab panel both allow it. Showing a control on an unselected
// page just records the wish, and setShownByPanel carries it out later.
void DesktopControl::applyShown() { widget_->setVisible(visible_ && shownByPanel_); }

void DesktopControl::setPanel(DesktopTabPanel* panel, int page) {
  panel_ = panel;
  panelIndex_ = page;
}

void DesktopControl::setShownByPanel(bool shown) {
  if (shownByPanel_ == shown) return;
  shownByPanel_ = shown;
  applyShown();
}

void DesktopControl::setTooltip(const QString& t) {
  tooltip_ = t;
  // A Qt tooltip breaks plain text only at "\n": a text written with carriage returns
  // would show as one line across the screen.
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|[\r\\x{0085}\\x{2028}\\x{2029}]"));
  // Works on a copy, because replace() changes the string and Tooltip() must give back the
  // original. The pattern tries the carriage return with line feed first, so that the pair makes
  // one break and not two.
  QString shown = t;
  widget_->setToolTip(shown.replace(lineEnds, QStringLiteral("\n")));
}

bool DesktopControl::TabStop() const { return widget_->focusPolicy() & Qt::TabFocus; }
// Changes the Tab bit alone, so focus by click stays as it was. A widget that took focus by Tab
// only is left with no focus at all, and AllowFocus then answers false.
void DesktopControl::setTabStop(bool v) {
  const Qt::FocusPolicy p = widget_->focusPolicy();
  if (v)
    widget_->setFocusPolicy(Qt::FocusPolicy(p | Qt::TabFocus));
  else
    widget_->setFocusPolicy(Qt::FocusPolicy(p & ~Qt::TabFocus));
}

bool DesktopControl::AllowFocus() const { return widget_->focusPolicy() != Qt::NoFocus; }
// Allowing focus touches only a widget that has none, so a policy shaped by setTabStop stays.
// Turning focus off and on again gives strong focus, the Tab key included, whatever there was
// before.
void DesktopControl::setAllowFocus(bool v) {
  if (!v)
    widget_->setFocusPolicy(Qt::NoFocus);
  else if (widget_->focusPolicy() == Qt::NoFocus)
    widget_->setFocusPolicy(Qt::StrongFocus);
}

void DesktopControl::setFontSize(int points) {
  fontSize_ = points;
  QFont f = widget_->font();
  // Points of 72 per inch: one point is one pixel, so a size keeps its proportion to the
  // control it was chosen for (as Qt points of 96 per inch, an 11 outgrows a 20-pixel
  // button).
  if (points > 0)
    f.setPixelSize(points);
  else
    f = QApplication::font(widget_);
  // The default font would lose the bold set by setBold, so it is carried over.
  f.setBold(widget_->font().bold());
  widget_->setFont(f);
}

bool DesktopControl::Bold() const { return widget_->font().bold(); }
void DesktopControl::setBold(bool v) {
  QFont f = widget_->font();
  f.setBold(v);
  widget_->setFont(f);
}

void DesktopControl::setLocks(bool left, bool top, bool right, bool bottom) {
  // Taken under the old locks, before they change. Without this, switching LockRight on after the
  // parent grew by 100 would at once move or stretch the control by 100.
  const QRect now = anchored(parentSize());
  LockLeft = left;
  LockTop = top;
  LockRight = right;
  LockBottom = bottom;
  place(now);
}

void DesktopControl::followParent(int newWidth, int newHeight) {
  const QRect r = anchored(QSize(newWidth, newHeight));
  widget_->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

DesktopControl::Kinds DesktopControl::Kind() const {
  if (qobject_cast<QLineEdit*>(widget_)) return Kinds::TextField;
  // QPlainTextEdit does not derive from QTextEdit, so both are asked for.
  if (qobject_cast<QTextEdit*>(widget_) || qobject_cast<QPlainTextEdit*>(widget_)) return Kinds::TextArea;
  if (qobject_cast<QLabel*>(widget_)) return Kinds::Label;
  if (qobject_cast<QSlider*>(widget_)) return Kinds::Slider;
  if (qobject_cast<QProgressBar*>(widget_)) return Kinds::ProgressBar;
  if (qobject_cast<QAbstractSpinBox*>(widget_)) return Kinds::UpDownArrows;
  return Kinds::Other;
}

DesktopLabel::DesktopLabel(DesktopWindow* window, const QString& name, QWidget* parent, int index)
    : DesktopControl(window, name, new QLabel(Host(window, parent)), index) {
  // Keeps QLabel from reading markup in the text: a tag in it shows as typed.
  label()->setTextFormat(Qt::PlainText);
}

QLabel* DesktopLabel::label() const { return static_cast<QLabel*>(widget()); }
QString DesktopLabel::Text() const { return label()->text(); }
void DesktopLabel::setText(const QString& text) { label()->setText(text); }

// Default aligns like Left but is remembered as Default. The vertical part follows Multiline:
// wrapped text starts at the top, a single line is centred.
void DesktopLabel::setTextAlignment(TextAlignments a) {
  alignment_ = a;
  Qt::Alignment h = Qt::AlignLeft;
  if (a == TextAlignments::Center) h = Qt::AlignHCenter;
  if (a == TextAlignments::Right) h = Qt::AlignRight;
  label()->setAlignment(h | (Multiline() ? Qt::AlignTop : Qt::AlignVCenter));
}

QColor DesktopLabel::TextColor() const { return label()->palette().color(QPalette::WindowText); }
void DesktopLabel::setTextColor(const QColor& c) {
  QPalette p = label()->palette();
  // The disabled group is left out, so that a disabled label keeps its dimmed colour.
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::WindowText, c);
  label()->setPalette(p);
}

bool DesktopLabel::Multiline() const { return label()->wordWrap(); }
void DesktopLabel::setMultiline(bool v) {
  label()->setWordWrap(v);
  // The vertical alignment depends on the word wrap just changed.
  setTextAlignment(alignment_);
}

bool DesktopLabel::Transparent() const { return !label()->autoFillBackground(); }
void DesktopLabel::setTransparent(bool v) { label()->setAutoFillBackground(!v); }

bool DesktopLabel::Selectable() const { return label()->textInteractionFlags() & Qt::TextSelectableByMouse; }
void DesktopLabel::setSelectable(bool v) {
  label()->setTextInteractionFlags(v ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

}  // namespace platform
