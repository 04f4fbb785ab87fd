#pragma once
// The plain message box and the message dialog with up to three buttons. Texts are shown
// as plain text. In test mode both are answered by the test responder.

#include <QString>

namespace platform {

class DesktopWindow;

// Shows text with one OK button and returns when it is dismissed. After a forced quit was
// asked the text goes to the developer log (standard error) with a beep instead.
void MessageBox(const QString& text);

class MessageDialog {
public:
  enum class IconTypes { None = -1, Note = 0, Caution = 1, Stop = 2, Question = 3 };
  struct Button {
    QString Caption;
    bool Visible = true;
    bool Default = false;
    bool Cancel = false;
  };

  QString Message;
  QString Explanation;
  IconTypes IconType = IconTypes::Note;
  Button ActionButton{QStringLiteral("OK"), true, true, false};
  Button CancelButton{QStringLiteral("Cancel"), false, false, true};
  Button AlternateActionButton{QString(), false, false, false};

  // 1 action, 2 cancel, 3 alternate, 0 when closed otherwise. With a parent window the
  // dialog is attached to it; without, it is modal to the whole application. A forced
  // quit, before or while it shows, answers as its cancel button does (0 without one).
  int ShowModal(DesktopWindow* parent = nullptr);
};

}  // namespace platform
