#pragma once
// The account-name dialog: the name comes in and goes out through App::TampRepText
// (empty when the user cancelled). Each showing works on a fresh instance.

#include "common/LabBlockUI.h"
#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopTextField.h"
#include "platform/core/DesktopWindow.h"

#include <memory>
#include <vector>

class WinNomCpte : public platform::DesktopWindow, public platform::ImplicitInstance<WinNomCpte> {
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
  platform::DesktopLabel* LabBlockUI(int index) const;

  void PushButtonOk_Pressed(platform::DesktopButton* control);
  void PushButtonAnnul_Pressed(platform::DesktopButton* control);
  void EditFieldUserCpte_TextChanged(platform::DesktopTextField* control);
  void LabBlockUI_Opening(::LabBlockUI* element);

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;
  void Event_Activated() override;

private:
  void End(const QString& name);

  bool DrapMenuTemp = false;
  bool DrapMovableModal = false;
  platform::DesktopButton* PushButtonOk_ = nullptr;
  platform::DesktopButton* PushButtonAnnul_ = nullptr;
  platform::DesktopLabel* StaticTextSaisirNomCpte_ = nullptr;
  platform::DesktopTextField* EditFieldUserCpte_ = nullptr;
  std::vector<std::unique_ptr<platform::DesktopControl>> owned_;
};
