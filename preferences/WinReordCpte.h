#pragma once
// The account order dialog: the account names in a list the user drags into order. OK
// applies the order to the whole account table and answers in App::TampRepText
// ("Refaire PopupMenuCompte" when the order changed, empty otherwise).

#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopListBox.h"
#include "preferences/ModalWindow.h"

class WinReordCpte : public ModalWindow, public platform::ImplicitInstance<WinReordCpte> {
  Q_OBJECT
public:
  WinReordCpte();
  ~WinReordCpte() override;

  // The answer when the order changed.
  inline static const QString kOrderChanged = QStringLiteral("Refaire PopupMenuCompte");

  void Layout();
  void CreateControls();

  platform::DesktopButton* PushButtonOk() const { return PushButtonOk_; }
  platform::DesktopButton* PushButtonAnnul() const { return PushButtonAnnul_; }
  platform::DesktopLabel* StaticTextGlissCptes() const { return StaticTextGlissCptes_; }
  platform::DesktopListBox* ListBoxUserCpte() const { return ListBoxUserCpte_; }

  void PushButtonOk_Pressed(platform::DesktopButton* control);
  void PushButtonAnnul_Pressed(platform::DesktopButton* control);

  void Event_Opening() override;

protected:
  void Cancelled() override;

private:
  platform::DesktopButton* PushButtonOk_ = nullptr;
  platform::DesktopButton* PushButtonAnnul_ = nullptr;
  platform::DesktopLabel* StaticTextGlissCptes_ = nullptr;
  platform::DesktopListBox* ListBoxUserCpte_ = nullptr;
};
