/*
 * Shows a message or a question by one of three routes, tried in the same order by both functions:
 * during a forced quit the text is only logged, in test mode a request goes to
 * testing::AnswerDialog, and otherwise a QMessageBox runs its own event loop until it closes. A
 * forced quit can also begin while an answer is awaited, so ShowModal checks for it again before
 * it trusts the answer, on the test route too.
 */
#include "platform/core/MessageDialog.h"

#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/System.h"
#include "platform/core/Testing.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

void MessageBox(const QString& text) {
  // A forced quit is never held by a report: it goes to the developer log, with a beep.
  if (DesktopApplication::InForcedQuit()) {
    qWarning().noquote() << text;
    Beep();
    return;
  }
  if (testing::Enabled()) {
    testing::DialogRequest r;
    r.kind = testing::DialogRequest::Kind::MessageBox;
    r.message = text;
    testing::AnswerDialog(r);
    return;
  }
  const KeyboardReturn keyboardReturn;
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

int MessageDialog::ShowModal(DesktopWindow* parent) {
  // After a forced quit nothing may wait for an answer: the question goes as its cancel
  // would, so that the quit does nothing the user did not choose.
  const int cancelled = CancelButton.Visible ? 2 : 0;
  if (DesktopApplication::InForcedQuit()) {
    qWarning().noquote() << Message;
    return cancelled;
  }
  if (testing::Enabled()) {
    testing::DialogRequest r;
    r.kind = testing::DialogRequest::Kind::MessageDialog;
    r.message = Message;
    r.explanation = Explanation;
    // A hidden button goes out with an empty caption even if its Caption is set: by default the
    // request carries "OK" and no cancel caption, though CancelButton holds "Cancel".
    r.actionCaption = ActionButton.Visible ? ActionButton.Caption : QString();
    r.cancelCaption = CancelButton.Visible ? CancelButton.Caption : QString();
    r.alternateCaption = AlternateActionButton.Visible ? AlternateActionButton.Caption : QString();
    r.icon = int(IconType);
    const int answer = testing::AnswerDialog(r).button;
    // A forced quit begun while the responder ran overrides its answer: 1 becomes 2 with a visible
    // cancel button, 0 without.
    return DesktopApplication::InForcedQuit() ? cancelled : answer;
  }
  const KeyboardReturn keyboardReturn;
  QMessageBox box(parent ? parent->widget() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setText(Message);
  box.setInformativeText(Explanation);
  // The explanation may carry a server's words: never read it as markup.
  if (auto* info = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    info->setTextFormat(Qt::PlainText);
  switch (IconType) {
    case IconTypes::None: box.setIcon(QMessageBox::NoIcon); break;
    case IconTypes::Note: box.setIcon(QMessageBox::Information); break;
    case IconTypes::Caution: box.setIcon(QMessageBox::Warning); break;
    case IconTypes::Stop: box.setIcon(QMessageBox::Critical); break;
    case IconTypes::Question: box.setIcon(QMessageBox::Question); break;
  }
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  QPushButton* action = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* alternate = nullptr;
  if (ActionButton.Visible) action = box.addButton(ActionButton.Caption, QMessageBox::AcceptRole);
  if (AlternateActionButton.Visible)
    alternate = box.addButton(AlternateActionButton.Caption, QMessageBox::DestructiveRole);
  if (CancelButton.Visible) cancel = box.addButton(CancelButton.Caption, QMessageBox::RejectRole);
  if (action && ActionButton.Default) box.setDefaultButton(action);
  // Escape or closing the window then counts as a click on cancel, so the result below is 2.
  if (cancel) box.setEscapeButton(cancel);
  box.exec();
  if (DesktopApplication::InForcedQuit()) return cancelled;
  QAbstractButton* clicked = box.clickedButton();
  // The pointer of a hidden button stays null. Without the test of clicked, a box closed with no
  // click would match a hidden action button, null against null, and answer 1.
  if (clicked && clicked == action) return 1;
  if (clicked && clicked == cancel) return 2;
  if (clicked && clicked == alternate) return 3;
  return 0;
}

}  // namespace platform
