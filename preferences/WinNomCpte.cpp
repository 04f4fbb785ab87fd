#include "preferences/WinNomCpte.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "texts/Localisation.h"

using namespace platform;

WinNomCpte::WinNomCpte() : DesktopWindow(QStringLiteral("WinNomCpte")) {
  Layout();
  CreateControls();
}

WinNomCpte::~WinNomCpte() = default;

void WinNomCpte::Layout() {
  setTitle(QString());
  setType(Types::ModalDialog);
  setWidth(300);
  setHeight(123);
  setResizeable(false);
  setMinimumSize(300, 123);
  setMaximumSize(300, 123);
  setDefaultVisible(false);
}

void WinNomCpte::CreateControls() {
  auto* ok = PushButtonOk_ = new DesktopButton(this, QStringLiteral("PushButtonOk"));
  owned_.emplace_back(ok);
  ok->setCaption(Localisation::Btn_Renomm_Cpte());
  ok->setBounds(127, 83, 160, 20);
  ok->setLocks(false, false, true, true);
  ok->setDefault(true);
  ok->TabIndex = 0;

  auto* cancel = PushButtonAnnul_ = new DesktopButton(this, QStringLiteral("PushButtonAnnul"));
  owned_.emplace_back(cancel);
  cancel->setCaption(Localisation::Btn_Annuler());
  cancel->setBounds(20, 83, 95, 20);
  cancel->setLocks(false, false, true, true);
  cancel->setCancel(true);
  cancel->TabIndex = 1;

  auto* label = StaticTextSaisirNomCpte_ = new DesktopLabel(this, QStringLiteral("StaticTextSaisirNomCpte"));
  owned_.emplace_back(label);
  label->setText(Localisation::StText_SaisirNomCpte());
  label->setTextColor(QColor(0, 0, 0));
  label->setBounds(20, 14, 260, 14);
  label->setLocks(true, true, true, false);
  label->setFontSize(11);
  label->setMultiline(false);
  label->setSelectable(false);
  label->TabIndex = 2;

  auto* field = EditFieldUserCpte_ = new DesktopTextField(this, QStringLiteral("EditFieldUserCpte"));
  owned_.emplace_back(field);
  field->setBackgroundColor(QColor(255, 255, 255));
  field->setTextColor(QColor(0, 0, 0));
  field->setHasBorder(true);
  field->setBounds(20, 40, 260, 22);
  field->setLocks(true, true, true, false);
  field->setFontSize(12);
  field->TabIndex = 3;

  auto* block0 = new ::LabBlockUI(this, 0);
  owned_.emplace_back(block0);
  block0->setTextColor(QColor(255, 0, 0));
  block0->ApplyDesign();
  block0->TabIndex = 4;

  ok->Pressed = [this, ok] { PushButtonOk_Pressed(ok); };
  cancel->Pressed = [this, cancel] { PushButtonAnnul_Pressed(cancel); };
  field->TextChanged = [this, field] { EditFieldUserCpte_TextChanged(field); };
  block0->Opening = [this, block0] { LabBlockUI_Opening(block0); };
}

platform::DesktopLabel* WinNomCpte::LabBlockUI(int index) const {
  return dynamic_cast<platform::DesktopLabel*>(Control(QStringLiteral("LabBlockUI"), index));
}

void WinNomCpte::LabBlockUI_Opening(::LabBlockUI* element) {
  if (!LabBlockUI(1)) {
    auto* element1 = ::LabBlockUI::NextElement(this);
    owned_.emplace_back(element1);
    element1->TabIndex = 4;
    element1->Opening = [this, element1] { LabBlockUI_Opening(element1); };
    Fncts::CmLabBlockUI(0, this, element, element1);
  } else if (LabBlockUI(2)) {
    platform::MessageBox(QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil"));
  }
}

void WinNomCpte::Event_Opening() {
  Fncts::DecPosCtrl(this);
  DrapMovableModal = true;
  DrapMenuTemp = Fncts::DrapMenu;
  Fncts::DrapMenu = false;
  const QString proposal = App::instance().TampRepText;
  EditFieldUserCpte()->setText(proposal);
  // The filter runs as for any text; a proposal with nothing to clean leaves OK disabled
  // otherwise.
  EditFieldUserCpte_TextChanged(EditFieldUserCpte());
  EditFieldUserCpte()->setSelectionStart(0);
  EditFieldUserCpte()->setSelectionLength(int(EditFieldUserCpte()->Text().size()));
  EditFieldUserCpte()->SetFocus();
}

void WinNomCpte::EditFieldUserCpte_TextChanged(platform::DesktopTextField* control) {
  const QString cleaned =
      Fncts::PurgeTexte(control->Text(), LgMaxNomCpte, QStringLiteral("\t"), QString(), false, true);
  if (control->Text() != cleaned) {
    Fncts::BeepNbT(1);
    control->setText(cleaned);
  }
  PushButtonOk()->setEnabled(!cleaned.isEmpty());
}

void WinNomCpte::End(const QString& name) {
  App::instance().TampRepText = name;
  DrapMovableModal = false;
  Close();
}

void WinNomCpte::PushButtonOk_Pressed(platform::DesktopButton*) {
  const QString name = EditFieldUserCpte()->Text();
  if (!name.isEmpty()) {
    End(name);
    return;
  }
  Fncts::BeepNbT(1);
  if (Fncts::MyDialogBox(Localisation::Txt_Vous_avez_entre_aucun_nom(), QString(), Localisation::Btn_Recommencer(),
                         Localisation::Btn_Annuler(), QString(), 0, nullptr, true) == 2)
    End(QString());
}

void WinNomCpte::PushButtonAnnul_Pressed(platform::DesktopButton*) { End(QString()); }

bool WinNomCpte::Event_CancelClosing(bool) {
  if (DrapMovableModal) {
    Fncts::BeepNbT(1);
    return true;
  }
  Fncts::DrapMenu = DrapMenuTemp;
  Fncts::WAcrashWinClose(this);
  return false;
}

void WinNomCpte::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }
