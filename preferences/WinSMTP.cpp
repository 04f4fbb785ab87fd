/*
 * Edits outgoing-mail settings in a modal dialog. Opening copies the Wsmtp members of the
 * Preferences window into the controls, the change handlers pass what is typed through the
 * filters, and Close reads the controls back into the same members. The Preferences window is
 * looked up afresh at each of these steps, and the copying is skipped when there is none. The
 * change handlers and Close share the default port and the SockType flags, so a change to one side
 * has to be made on the other.
 */
#include "preferences/WinSMTP.h"

#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "preferences/FieldFilters.h"
#include "preferences/WinPrefs.h"
#include "texts/Localisation.h"

using namespace platform;

namespace {

// Port 25 is the standard SMTP port. The typing filter, the focus handler and Close all pass this
// default, so the three agree.
constexpr int kDefaultSmtpPort = 25;
// Shared by the server, user name and password filters; the signature has its own limit.
constexpr int kMaxField = 60;
constexpr int kMaxSignature = 300;
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

WinSMTP::WinSMTP() : ModalWindow(QStringLiteral("WinSMTP")) {
  Layout();
  CreateControls();
}

WinSMTP::~WinSMTP() = default;

void WinSMTP::Layout() { FixedDialog(QString(), 507, 309); }

// Builds the controls row by row, while the tab order comes from the TabIndex numbers and not from
// the order of creation: inputs take 0 to 8, labels 9 to 13, the copy button 14 and the Close
// button 15.
void WinSMTP::CreateControls() {
  auto label = [&](const char* name, const QString& text, int top, int tab) {
    auto* l = own(new DesktopLabel(this, QString::fromLatin1(name)));
    l->setText(text);
    l->setTextColor(kBlack);
    l->setBounds(10, top, 120, 20);
    l->setLocks(true, true, false, false);
    l->setTextAlignment(DesktopLabel::TextAlignments::Right);
    l->setFontSize(12);
    l->setMultiline(false);
    l->setSelectable(false);
    l->TabIndex = tab;
    return l;
  };
  auto field = [&](const char* name, int left, int top, int width, int height, int tab) {
    auto* f = own(new DesktopTextField(this, QString::fromLatin1(name)));
    f->setBackgroundColor(kWhite);
    f->setTextColor(kBlack);
    f->setHasBorder(true);
    f->setBounds(left, top, width, height);
    f->setLocks(true, true, true, false);
    f->setFontSize(12);
    f->TabIndex = tab;
    return f;
  };
  auto digit = [&](const char* name, int left, const QString& tip, int tab) {
    auto* f = field(name, left, 53, 40, 22, tab);
    f->setText(QStringLiteral("1"));
    f->setTooltip(tip);
    f->setTextAlignment(DesktopTextField::TextAlignments::Right);
    f->setInputMask(QStringLiteral("9"));
    // Replaces the locks that field() has just set, so it has to come after that call. The check
    // boxes on the same row use the same set.
    f->setLocks(false, true, true, false);
    return f;
  };
  auto checkBox = [&](const char* name, const QString& caption, int left, int width, int tab) {
    auto* c = own(new DesktopCheckBox(this, QString::fromLatin1(name)));
    c->setCaption(caption);
    c->setValue(false);
    c->setBounds(left, 54, width, 21);
    c->setLocks(false, true, true, false);
    c->setFontSize(12);
    c->TabIndex = tab;
    return c;
  };

  auto* close = c_.PushButtonFermer =
      BottomButton("PushButtonFermer", Localisation::Btn_Fermer(), ButtonRole::Default, 387, 269, 100, 15);
  c_.StaticTextMonSMTP = label("StaticTextMonSMTP", Localisation::StText_ServerOut(), 21, 10);
  auto* server = c_.EditFieldSMTPserver = field("EditFieldSMTPserver", 135, 20, 352, 21, 0);
  c_.StaticTextMonPort = label("StaticTextMonPort", Localisation::StText_Port(), 54, 9);
  auto* port = c_.EditFieldPortOut = field("EditFieldPortOut", 135, 53, 60, 21, 1);
  c_.StaticTextMonIDem = label("StaticTextMonIDem", Localisation::StText_NomUser(), 87, 11);
  auto* user = c_.EditFieldUserNameOut = field("EditFieldUserNameOut", 135, 86, 352, 21, 6);
  // Disabled to match the authentication box, which starts unchecked;
  // CheckBoxAuthentif_ValueChanged switches this field and the password together.
  user->setEnabled(false);
  c_.StaticTextMonPasse = label("StaticTextMonPasse", Localisation::StText_MotPass(), 120, 12);
  auto* pass = c_.EditFieldUserPassOut = field("EditFieldUserPassOut", 135, 119, 322, 21, 7);
  pass->setEnabled(false);
  pass->setPassword(true);
  // The row is packed up to the right edge of the server field, with gaps of 5: 207 + 60 = 267,
  // then 272 + 40 = 312, then 317 + 40 = 357, and 362 + 125 = 487, which equals 135 + 352.
  c_.CheckBoxSSLout = checkBox("CheckBoxSSLout", Localisation::ChBoxSSL(), 207, 60, 2);
  auto* sslType = c_.EditFieldSSLTypeOut = digit("EditFieldSSLTypeOut", 272, Localisation::EdFieldSSLType_HT(), 3);
  auto* mode = c_.EditFieldSMTPMode =
      digit("EditFieldSMTPMode", 317, Localisation::EdFieldSMTPMode_HT(), 4);
  auto* auth = c_.CheckBoxAuthentif = checkBox("CheckBoxAuthentif", Localisation::ChBoxAuthTif(), 362, 125, 5);
  auto* signature = c_.TextAreaSignat = own(new DesktopTextArea(this, QStringLiteral("TextAreaSignat")));
  signature->setBackgroundColor(kWhite);
  signature->setTextColor(kBlack);
  signature->setText(QStringLiteral("ligne 1\nligne 2\nligne 3\nligne 4\nligne 5\nligne 6"));
  signature->setBounds(135, 152, 352, 99);
  signature->setLocks(true, true, true, true);
  signature->setHasBorder(true);
  signature->setHasVerticalScrollbar(true);
  signature->setHasHorizontalScrollbar(false);
  signature->setAllowTabs(false);
  signature->setHideSelectionWhenInactive(true);
  signature->TabIndex = 8;
  c_.StaticTextSignat = label("StaticTextSignat", Localisation::StText_Signat(), 153, 13);

  PlaceBlockLabel(16);

  auto* copy = c_.PushButtIntKey = own(new DesktopButton(this, QStringLiteral("PushButtIntKey")));
  copy->setCaption(QStringLiteral("≚"));
  copy->setTooltip(Localisation::BevBtn_CopiFprec_HT());
  // The password field is 30 narrower than the user name field to make room here: it ends at 135 +
  // 322 = 457, and this button runs from 461 to 487.
  copy->setBounds(461, 119, 26, 20);
  copy->setLocks(false, true, true, false);
  copy->setFontSize(14);
  copy->TabIndex = 14;

  // Wired last, so that the starting texts and values set above reach no handler. The lambdas copy
  // the control pointers, because the local variables end with this method.
  close->Pressed = [this, close] { PushButtonFermer_Pressed(close); };
  server->TextChanged = [this, server] { EditFieldSMTPserver_TextChanged(server); };
  port->TextChanged = [this, port] { EditFieldPortOut_TextChanged(port); };
  port->FocusLost = [this, port] { EditFieldPortOut_FocusLost(port); };
  user->TextChanged = [this, user] { EditFieldUserNameOut_TextChanged(user); };
  pass->TextChanged = [this, pass] { EditFieldUserPassOut_TextChanged(pass); };
  sslType->TextChanged = [this, sslType] { EditFieldSSLTypeOut_TextChanged(sslType); };
  mode->TextChanged = [this, mode] { EditFieldSMTPMode_TextChanged(mode); };
  auth->ValueChanged = [this, auth] { CheckBoxAuthentif_ValueChanged(auth); };
  signature->TextChanged = [this, signature] { TextAreaSignat_TextChanged(signature); };
  copy->Pressed = [this, copy] { PushButtIntKey_Pressed(copy); };
}

void WinSMTP::Event_Opening() {
  EnterModal();
  WinPrefs* prefs = WinPrefs::existing();
  // Without a Preferences window the controls keep the starting values from CreateControls.
  if (prefs) {
    EditFieldUserNameOut()->setText(prefs->WsmtpUserName);
    EditFieldUserPassOut()->setText(prefs->WsmtpUserPass);
    EditFieldSMTPserver()->setText(prefs->WsmtpServer);
    EditFieldPortOut()->setText(QString::number(prefs->WsmtpPort));
    CheckBoxSSLout()->setValue(prefs->WsmtpSecureSL);
    EditFieldSSLTypeOut()->setText(QString::number(prefs->WsmtpSSLType));
    EditFieldSMTPMode()->setText(QString::number(prefs->WsmtpMode));
    CheckBoxAuthentif()->setValue(prefs->WsmtpAuthentif);
    TextAreaSignat()->setText(prefs->WsmtpSignatur);
  }
  // The tooltips as the Preferences window shows them now, not yet committed.
  const bool saved = Fncts::AffHelpTag;
  // The global flag takes the check box's value only for the call below and is put back right
  // after, so opening this dialog leaves the setting of the rest of the program as it was.
  if (prefs) Fncts::AffHelpTag = prefs->CheckBoxAffHlpTg()->Value();
  AffMasqHelpTag(QString(), QString());
  Fncts::AffHelpTag = saved;
  // What the user types first goes into the first field.
  EditFieldSMTPserver()->SetFocus();
}

void WinSMTP::AffMasqHelpTag(const QString& controlName, const QString& tip) {
  // Static, so the list outlives the call and is shared by all instances of the window: each call
  // hands in the previous result and keeps the new one.
  static QStringList MemRctCtrlNomHlpTgTxt;
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, tip);
}

void WinSMTP::EditFieldSMTPserver_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, FieldFilters::Line(control->Text(), kMaxField));
}

void WinSMTP::EditFieldUserNameOut_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, FieldFilters::Line(control->Text(), kMaxField));
}

void WinSMTP::EditFieldUserPassOut_TextChanged(platform::DesktopTextField* control) {
  // The control itself goes to this filter, with no Apply around it as in the other handlers.
  FieldFilters::Password(control, kMaxField);
}

void WinSMTP::TextAreaSignat_TextChanged(platform::DesktopTextArea* control) {
  // The signature spans several lines, so it goes through PurgeTexte with its own limit and not
  // through the Line filter of the single-line fields.
  FieldFilters::Apply(control,
                      Fncts::PurgeTexte(control->Text(), kMaxSignature, QStringLiteral("\t"), QString(), false, false));
}

void WinSMTP::EditFieldPortOut_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, FieldFilters::PortText(control->Text(), kDefaultSmtpPort));
}

void WinSMTP::EditFieldPortOut_FocusLost(platform::DesktopTextField* control) {
  FieldFilters::FillEmptyPort(control, kDefaultSmtpPort);
}

void WinSMTP::EditFieldSSLTypeOut_TextChanged(platform::DesktopTextField* control) {
  // The flag is true for the SSL type and false for the SMTP mode, here and in Close. The result
  // is a number turned back into text, so Apply gets digits even when the field has been emptied.
  FieldFilters::Apply(control, QString::number(FieldFilters::SockType(control->Text(), true)));
}

void WinSMTP::EditFieldSMTPMode_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, QString::number(FieldFilters::SockType(control->Text(), false)));
}

void WinSMTP::CheckBoxAuthentif_ValueChanged(platform::DesktopCheckBox* control) {
  // Only the enabled state changes. The texts stay, so unticking and ticking again loses nothing,
  // and Close stores both even while they are disabled.
  EditFieldUserNameOut()->setEnabled(control->Value());
  EditFieldUserPassOut()->setEnabled(control->Value());
}

void WinSMTP::PushButtIntKey_Pressed(platform::DesktopButton*) {
  // Takes what the incoming fields of the Preferences window show at this moment, including edits
  // not yet saved. The Wsmtp members themselves change only on Close.
  if (WinPrefs* prefs = WinPrefs::existing()) {
    EditFieldUserNameOut()->setText(prefs->EditFieldUserNameIn()->Text());
    EditFieldUserPassOut()->setText(prefs->EditFieldUserPassIn()->Text());
  }
}

void WinSMTP::PushButtonFermer_Pressed(platform::DesktopButton*) {
  if (WinPrefs* prefs = WinPrefs::existing()) {
    prefs->WsmtpUserName = EditFieldUserNameOut()->Text();
    prefs->WsmtpUserPass = EditFieldUserPassOut()->Text();
    prefs->WsmtpServer = EditFieldSMTPserver()->Text();
    // Works from the field's text with its own default, so the stored port does not depend on the
    // focus handler having run.
    prefs->WsmtpPort = FieldFilters::Port(EditFieldPortOut()->Text(), kDefaultSmtpPort);
    prefs->WsmtpSecureSL = CheckBoxSSLout()->Value();
    prefs->WsmtpSSLType = std::int16_t(FieldFilters::SockType(EditFieldSSLTypeOut()->Text(), true));
    prefs->WsmtpMode = std::int16_t(FieldFilters::SockType(EditFieldSMTPMode()->Text(), false));
    prefs->WsmtpAuthentif = CheckBoxAuthentif()->Value();
    prefs->WsmtpSignatur = TextAreaSignat()->Text();
  }
  // Outside the condition, so the dialog ends even without a Preferences window; what was typed is
  // then dropped.
  EndModal();
}
