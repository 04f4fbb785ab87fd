/*
 * Gives modal windows their fixed frame, their common controls and one way to close. EnterModal
 * raises DrapMovableModal and lowers the menu flag after saving it; a close request then meets
 * Event_CancelClosing, which returns true to refuse it. A button handler calls EndModal to lower
 * the flag and close, whereas a forced quit takes the Cancelled route. Both routes put the saved
 * menu flag back.
 */
#include "preferences/ModalWindow.h"

#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"

ModalWindow::ModalWindow(const QString& name) : WindowKit::Fenetre(name) {}

ModalWindow::~ModalWindow() = default;

void ModalWindow::FixedDialog(const QString& title, int width, int height) {
  setTitle(title);
  setType(Types::ModalDialog);
  setWidth(width);
  setHeight(height);
  setResizeable(false);
  setMinimumSize(width, height);
  setMaximumSize(width, height);
  setDefaultVisible(false);
}

platform::DesktopButton* ModalWindow::BottomButton(const char* name, const QString& caption, ButtonRole role, int left,
                                                   int top, int width, int tabIndex) {
  auto* b = own(new platform::DesktopButton(this, QString::fromLatin1(name)));
  b->setCaption(caption);
  b->setBounds(left, top, width, 20);
  b->setLocks(false, false, true, true);
  b->setDefault(role == ButtonRole::Default);
  b->setCancel(role == ButtonRole::Cancel);
  b->TabIndex = tabIndex;
  return b;
}

platform::DesktopLabel* ModalWindow::TopLabel(const char* name, const QString& text, int left, int top, int width,
                                              int height, int fontSize, int tabIndex) {
  auto* l = own(new platform::DesktopLabel(this, QString::fromLatin1(name)));
  l->setText(text);
  l->setTextColor(QColor(0, 0, 0));
  l->setBounds(left, top, width, height);
  l->setLocks(true, true, true, false);
  l->setFontSize(fontSize);
  l->setMultiline(false);
  l->setSelectable(false);
  l->TabIndex = tabIndex;
  return l;
}

void ModalWindow::EnterModal() {
  Fncts::DecPosCtrl(this);
  DrapMovableModal = true;
  // Saved rather than assumed true, so a dialog opened over another modal window leaves the menus
  // held when it closes.
  DrapMenuTemp = Fncts::DrapMenu;
  Fncts::DrapMenu = false;
}

void ModalWindow::EndModal() {
  // Must come before Close, or Event_CancelClosing would refuse the request.
  DrapMovableModal = false;
  Close();
}

bool ModalWindow::Event_CancelClosing(bool appQuitting) {
  if (WindowKit::RefuseModalClose(DrapMovableModal, appQuitting)) return true;
  if (DrapMovableModal) {
    // A forced quit: the window goes as its Cancel would, its edits dropped.
    DrapMovableModal = false;
    Cancelled();
  } else {
    Closing();
  }
  // Put back after the hook, which may switch the flag itself as WinPrefs::Closing does.
  Fncts::DrapMenu = DrapMenuTemp;
  Fncts::WAcrashWinClose(this);
  return DrapMovableModal;
}

void ModalWindow::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }
