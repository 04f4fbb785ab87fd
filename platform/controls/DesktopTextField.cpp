/*
 * Wraps a one-line Qt line edit as a control of the window. Text, limit, frame, colours and
 * selection live in the line edit and are read back from it; only the alignment and the mask are
 * kept beside it, as Qt could not return them just as they were set. Keys and focus changes reach
 * the program through KeyFocusWidget, text changes through a signal.
 */
#include "platform/controls/DesktopTextField.h"

#include "platform/core/DesktopWindow.h"
#include "platform/controls/KeyFocusWidget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace platform {

namespace {
using LineEdit = detail::KeyFocusWidget<QLineEdit, DesktopTextField>;
}  // namespace

DesktopTextField::DesktopTextField(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new LineEdit(Host(window, parent))) {
  // KeyFocusWidget finds KeyDown, FocusReceived and FocusLost through this link.
  static_cast<LineEdit*>(widget())->bind(this, context());
  QObject::connect(lineEdit(), &QLineEdit::textChanged, context(), [this] {
    // Tested at each change, so the callback may be set or cleared at any time.
    if (TextChanged) TextChanged();
  });
}

QLineEdit* DesktopTextField::lineEdit() const { return static_cast<QLineEdit*>(widget()); }
QString DesktopTextField::Text() const { return lineEdit()->text(); }
void DesktopTextField::setText(const QString& text) { lineEdit()->setText(text); }
bool DesktopTextField::ReadOnly() const { return lineEdit()->isReadOnly(); }
void DesktopTextField::setReadOnly(bool v) { lineEdit()->setReadOnly(v); }

void DesktopTextField::setTextAlignment(TextAlignments a) {
  // Default and Left align alike; only this field tells them apart.
  alignment_ = a;
  Qt::Alignment h = Qt::AlignLeft;
  if (a == TextAlignments::Center) h = Qt::AlignHCenter;
  if (a == TextAlignments::Right) h = Qt::AlignRight;
  lineEdit()->setAlignment(h | Qt::AlignVCenter);
}

void DesktopTextField::setInputMask(const QString& mask) {
  mask_ = mask;
  QLineEdit* e = lineEdit();
  // The line edit does not delete a replaced validator: without this, one would pile up per call.
  delete e->validator();
  e->setValidator(nullptr);
  e->setInputMask(QString());
  if (mask.isEmpty()) return;
  static const QRegularExpression digitsOnly(QStringLiteral("^9+$"));
  if (digitsOnly.match(mask).hasMatch()) {
    // "999" gives \d{0,3}: "12" and "123" pass, a fourth digit is refused, and the field may stay
    // empty.
    const QRegularExpression digits(QStringLiteral("\\d{0,%1}").arg(mask.size()));
    e->setValidator(new QRegularExpressionValidator(digits, e));
  } else {
    e->setInputMask(mask);
  }
}

int DesktopTextField::MaximumCharactersAllowed() const {
  const int n = lineEdit()->maxLength();
  // 32767 is Qt's own default limit, so it and anything above read back as 0.
  return n >= 32767 ? 0 : n;
}
void DesktopTextField::setMaximumCharactersAllowed(int n) { lineEdit()->setMaxLength(n > 0 ? n : 32767); }

bool DesktopTextField::HasBorder() const { return lineEdit()->hasFrame(); }
void DesktopTextField::setHasBorder(bool v) { lineEdit()->setFrame(v); }

void DesktopTextField::setTextColor(const QColor& c) {
  QPalette p = lineEdit()->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Text, c);
  lineEdit()->setPalette(p);
}
void DesktopTextField::setBackgroundColor(const QColor& c) {
  QPalette p = lineEdit()->palette();
  // A disabled field keeps the style's disabled look.
  for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::Base, c);
  lineEdit()->setPalette(p);
}
// Read from the Active group, which the setter writes, so a disabled field still answers with the
// colour set.
QColor DesktopTextField::TextColor() const { return lineEdit()->palette().color(QPalette::Active, QPalette::Text); }
QColor DesktopTextField::BackgroundColor() const {
  return lineEdit()->palette().color(QPalette::Active, QPalette::Base);
}

int DesktopTextField::SelectionStart() const {
  const int s = lineEdit()->selectionStart();
  // Qt gives -1 when nothing is selected; the insertion point stands in.
  return s < 0 ? lineEdit()->cursorPosition() : s;
}
int DesktopTextField::SelectionLength() const { return int(lineEdit()->selectedText().size()); }
void DesktopTextField::setSelectionStart(int start) { lineEdit()->setCursorPosition(start); }
// Set the start first: start 3, then length 4, selects characters 3 to 6.
void DesktopTextField::setSelectionLength(int length) { lineEdit()->setSelection(SelectionStart(), length); }
void DesktopTextField::SelectAll() { lineEdit()->selectAll(); }

bool DesktopTextField::Password() const { return lineEdit()->echoMode() == QLineEdit::Password; }
void DesktopTextField::setPassword(bool v) { lineEdit()->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal); }

}  // namespace platform
