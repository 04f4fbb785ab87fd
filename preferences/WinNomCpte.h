#pragma once
// The account-name dialog: the name comes in and goes out through App::TampRepText
// (empty when the user cancelled). Each showing works on a fresh instance.

#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopTextField.h"
#include "preferences/ModalWindow.h"

class WinNomCpte : public ModalWindow, public platform::ImplicitInstance<WinNomCpte> {
  Q_OBJECT
public:
  WinNomCpte();
  ~WinNomCpte() override;

  // Longest account name, in characters.
  static constexpr int LgMaxNomCpte = 40;

  void Layout();
  void CreateControls();

  platform::DesktopButton* PushButtonOk() const { return PushButtonOk_; }
  platform::DesktopButton* PushButtonAnnul() const { return PushButtonAnnul_; }
  platform::DesktopLabel* StaticTextSaisirNomCpte() const { return StaticTextSaisirNomCpte_; }
  platform::DesktopTextField* EditFieldUserCpte() const { return EditFieldUserCpte_; }

  void PushButtonOk_Pressed(platform::DesktopButton* control);
  void PushButtonAnnul_Pressed(platform::DesktopButton* control);
  void EditFieldUserCpte_TextChanged(platform::DesktopTextField* control);

  void Event_Opening() override;

protected:
  void Cancelled() override;

private:
  void End(const QString& name);

  platform::DesktopButton* PushButtonOk_ = nullptr;
  platform::DesktopButton* PushButtonAnnul_ = nullptr;
  platform::DesktopLabel* StaticTextSaisirNomCpte_ = nullptr;
  platform::DesktopTextField* EditFieldUserCpte_ = nullptr;
};
