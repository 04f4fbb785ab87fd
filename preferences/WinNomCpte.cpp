/*
 * Asks for an account name and hands it back through App::TampRepText, which also brings in the
 * proposal. Opening copies the proposal into the field; a change of text is cleaned and decides
 * whether OK is enabled. The buttons finish through End, which stores the result and closes, an
 * empty result standing for a cancel. A forced quit reaches Cancelled instead, so the proposal is
 * not mistaken for an answer.
 */
#include "preferences/WinNomCpte.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "texts/Localisation.h"

using namespace platform;

WinNomCpte::WinNomCpte() : ModalWindow(QStringLiteral("WinNomCpte")) {
  Layout();
  CreateControls();
}

WinNomCpte::~WinNomCpte() = default;

void WinNomCpte::Layout() { FixedDialog(QString(), 300, 123); }

void WinNomCpte::CreateControls() {
  auto* ok = PushButtonOk_ =
      BottomButton("PushButtonOk", Localisation::Btn_Renomm_Cpte(), ButtonRole::Default, 127, 83, 160, 0);
  auto* cancel = PushButtonAnnul_ =
      BottomButton("PushButtonAnnul", Localisation::Btn_Annuler(), ButtonRole::Cancel, 20, 83, 95, 1);
  StaticTextSaisirNomCpte_ =
      TopLabel("StaticTextSaisirNomCpte", Localisation::StText_SaisirNomCpte(), 20, 14, 260, 14, 11, 2);

  auto* field = EditFieldUserCpte_ = own(new DesktopTextField(this, QStringLiteral("EditFieldUserCpte")));
  field->setBackgroundColor(QColor(255, 255, 255));
  field->setTextColor(QColor(0, 0, 0));
  field->setHasBorder(true);
  field->setBounds(20, 40, 260, 22);
  field->setLocks(true, true, true, false);
  field->setFontSize(12);
  field->TabIndex = 3;

  PlaceBlockLabel(4);

  ok->Pressed = [this, ok] { PushButtonOk_Pressed(ok); };
  cancel->Pressed = [this, cancel] { PushButtonAnnul_Pressed(cancel); };
  field->TextChanged = [this, field] { EditFieldUserCpte_TextChanged(field); };
}

void WinNomCpte::Event_Opening() {
  EnterModal();
  const QString proposal = App::instance().TampRepText;
  EditFieldUserCpte()->setText(proposal);
  // The filter runs as for any text; a proposal with nothing to clean leaves OK disabled
  // otherwise.
  EditFieldUserCpte_TextChanged(EditFieldUserCpte());
  // Selected after the filter has run, so the length is that of the cleaned text and typing
  // replaces the whole proposal.
  EditFieldUserCpte()->setSelectionStart(0);
  EditFieldUserCpte()->setSelectionLength(int(EditFieldUserCpte()->Text().size()));
  EditFieldUserCpte()->SetFocus();
}

void WinNomCpte::EditFieldUserCpte_TextChanged(platform::DesktopTextField* control) {
  const QString cleaned =
      Fncts::PurgeTexte(control->Text(), LgMaxNomCpte, QStringLiteral("\t"), QString(), false, true);
  // When setText runs this handler again, the second pass finds the texts equal and neither beeps
  // nor writes.
  if (control->Text() != cleaned) {
    Fncts::BeepNbT(1);
    control->setText(cleaned);
  }
  // Judged on the cleaned text: one made only of TABs leaves OK disabled.
  PushButtonOk()->setEnabled(!cleaned.isEmpty());
}

void WinNomCpte::End(const QString& name) {
  App::instance().TampRepText = name;
  EndModal();
}

void WinNomCpte::PushButtonOk_Pressed(platform::DesktopButton*) {
  const QString name = EditFieldUserCpte()->Text();
  if (!name.isEmpty()) {
    End(name);
    return;
  }
  Fncts::BeepNbT(1);
  // Answer 2, the cancel button, ends with an empty name; otherwise the dialog stays open for
  // another try.
  if (Fncts::MyDialogBox(Localisation::Txt_Vous_avez_entre_aucun_nom(), QString(), Localisation::Btn_Recommencer(),
                         Localisation::Btn_Annuler(), QString(), 0, nullptr, true) == 2)
    End(QString());
}

void WinNomCpte::PushButtonAnnul_Pressed(platform::DesktopButton*) { End(QString()); }

// No EndModal here: the close is already under way when Event_CancelClosing calls this.
void WinNomCpte::Cancelled() { App::instance().TampRepText.clear(); }
