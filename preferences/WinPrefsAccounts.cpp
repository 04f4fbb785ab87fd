// The account editor of the Preferences window: the fields and their input filters, the
// load of an account, the selection of another one, and the change check that settles
// the shown account's edits.

#include "preferences/WinPrefs.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "preferences/FieldFilters.h"
#include "preferences/WinSMTP.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

namespace {

// The address limit covers the whole list of a field, not one address; the name, server and
// password fields share the shorter limit below.
constexpr int LgMaxEmails = 300;
constexpr int kMaxField = 60;

QString CleanField(const QString& text) { return FieldFilters::Line(text, kMaxField); }

// Separators pasted between addresses become one blank, so two addresses stay two.
QString CleanEmails(const QString& text, bool trim) {
  QString t = text;
  for (QChar c : {QChar(u','), QChar(u'"'), QChar(u'\t')}) t.replace(c, QLatin1Char(' '));
  return Fncts::PurgeTexte(t, LgMaxEmails, QString(), QStringLiteral(" "), trim, true);
}

int PortFrom(const QString& text, int defaultPort) { return FieldFilters::Port(text, defaultPort); }

// The input filter and the change check both convert through here, so the number compared and
// stored is the one the field was made to show.
std::int16_t SslTypeFrom(const QString& text) { return std::int16_t(FieldFilters::SockType(text, true)); }

}  // namespace

// ---- Input filters

void WinPrefs::EditFieldUserNameIn_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, CleanField(control->Text()));
}

void WinPrefs::EditFieldUserPassIn_TextChanged(platform::DesktopTextField* control) {
  // Passwords have a filter of their own instead of CleanField, with the same limit of 60.
  FieldFilters::Password(control, kMaxField);
}

void WinPrefs::EditFieldServerPOP_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, CleanField(control->Text()));
}

void WinPrefs::EditFieldUserEmail_TextChanged(platform::DesktopTextField* control) {
  // Trimming is off during typing: the blank after a first address is the last character until the
  // second address begins, and removing it would join the two. DiagSiModif trims when it reads the
  // field.
  FieldFilters::Apply(control, CleanEmails(control->Text(), false));
}

void WinPrefs::EditFieldPortIn_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Apply(control, FieldFilters::PortText(control->Text(), kDefaultPopPort));
}

void WinPrefs::EditFieldPortIn_FocusLost(platform::DesktopTextField* control) {
  // Kept apart from the text filter so that the default is put back on leaving the field.
  // DiagSiModif hands the same default to PortFrom.
  FieldFilters::FillEmptyPort(control, kDefaultPopPort);
}

void WinPrefs::EditFieldSSLTypeIn_TextChanged(platform::DesktopTextField* control) {
  // The text goes to a number and back, so the field displays the value that would be stored.
  FieldFilters::Apply(control, QString::number(SslTypeFrom(control->Text())));
}

void WinPrefs::CheckBoxSSLin_ValueChanged(platform::DesktopCheckBox* control) {
  EditFieldSSLTypeIn()->setEnabled(control->Value());
  // Unticking discards the type the user had entered and puts back the one VrifSockType gives for
  // -1; ticking again enables the field but does not bring the old type back.
  if (!control->Value()) EditFieldSSLTypeIn()->setText(QString::number(App::instance().VrifSockType(-1, true)));
}

// ---- Loading and selecting

void WinPrefs::LoadAccountFields(int row) {
  // value(row) yields an empty or zero value for a row outside the column, so a menu with nothing
  // selected blanks the fields, where [] would read out of bounds.
  const auto& t = Storage::Accounts();
  EditFieldUserEmail()->setText(t.UserEmail.value(row));
  EditFieldUserNameIn()->setText(t.UserNameIn.value(row));
  EditFieldUserPassIn()->setText(t.UserPassIn.value(row));
  CheckBoxPassCrypt()->setValue(t.PassCrypt.value(row));
  EditFieldServerPOP()->setText(t.ServerPOP.value(row));
  EditFieldPortIn()->setText(QString::number(t.PortIn.value(row)));
  // The box is set before the type. CheckBoxSSLin_ValueChanged rewrites the type field when the
  // box is off, so in the opposite order it could replace the stored type just loaded.
  CheckBoxSSLin()->setValue(t.SecureSLin.value(row));
  EditFieldSSLTypeIn()->setText(QString::number(t.SSLTypeIn.value(row)));
  CheckBoxInclude()->setValue(t.Include.value(row));
}

// The outgoing settings have no fields in this window: these members are their working copy,
// edited by the WinSMTP dialog and written back by DiagSiModif. Load them together with
// LoadAccountFields for the same row; otherwise the check would compare, and could store, one
// account's outgoing server in another.
void WinPrefs::LoadAccountBuffer(int row) {
  const auto& t = Storage::Accounts();
  WsmtpUserName = t.UserNameOut.value(row);
  WsmtpUserPass = t.UserPassOut.value(row);
  WsmtpServer = t.ServerSMTP.value(row);
  WsmtpPort = t.PortOut.value(row);
  WsmtpSecureSL = t.SecureSLout.value(row);
  WsmtpSSLType = t.SSLTypeOut.value(row);
  WsmtpMode = t.ModeSMTP.value(row);
  WsmtpAuthentif = t.AuthentifOut.value(row);
  WsmtpSignatur = t.SignaturEm.value(row);
}

void WinPrefs::PopupMenuCompte_SelectionChanged(platform::DesktopPopupMenu* control) {
  // TampIndex is the row whose edits are on display, and -1 tells this handler to do nothing. The
  // menu has already moved when this runs, so the check takes TampIndex, not the menu's row. Going
  // from row 2 to row 5 settles row 2 first, then loads 5; if the user cancels, the menu returns
  // to 2.
  if (TampIndex != -1) {
    if (DiagSiModif(TampIndex)) {
      const int row = control->SelectedRowIndex();
      TampIndex = std::int16_t(row);
      LoadAccountFields(row);
      LoadAccountBuffer(row);
    } else {
      // A correction, not a new choice: the guard keeps this handler out of it.
      const std::int16_t shown = TampIndex;
      TampIndex = -1;
      control->setSelectedRowIndex(shown);
      // Left at -1, the guard would make the handler ignore later selections as well.
      TampIndex = shown;
    }
  }
  CanvFocus()->SetFocus();
}

void WinPrefs::PushButtWsmtp_Pressed(platform::DesktopButton*) {
  // Created before the modal wait so that it spans it; when GoOn says no, the function leaves
  // without touching the window's members again.
  const Fncts::AfterWait wait(this);
  WinSMTP::instance().ShowModal(this);
  if (!wait.GoOn()) return;
  // The outgoing-server dialog edited the buffer; its signature keeps LF line ends only.
  QString s = WsmtpSignatur;
  // The pair is replaced before the lone CR: the other way round, "a\r\nb" would become "a\n\nb".
  // With the loop that follows, "Bye\r\n\r\n" ends as "Bye".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  while (s.endsWith(QLatin1Char('\n'))) s.chop(1);
  WsmtpSignatur = s;
}

// ---- Lookups and the change check

bool WinPrefs::VerifCpteExiste(std::int16_t skipRow, const QString& name) const {
  // skipRow leaves out the account being named, so it does not clash with itself; -1 matches no
  // index and compares every row. Letter case is ignored.
  const auto& names = Storage::Accounts().UserCpte;
  for (int i = 0; i < names.size(); ++i)
    if (i != skipRow && names[i].compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool WinPrefs::VerifUserExiste(std::int16_t skipRow, const QString& user, const QString& server) const {
  // A login is taken only when user and incoming server both match another row, ignoring case; the
  // same user name on two servers is allowed. Outgoing logins are not looked at.
  const auto& t = Storage::Accounts();
  for (int i = 0; i < t.UserCpte.size(); ++i) {
    if (i == skipRow) continue;
    if (t.UserNameIn.value(i).compare(user, Qt::CaseInsensitive) == 0 &&
        t.ServerPOP.value(i).compare(server, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

bool WinPrefs::DiagSiModif(std::int16_t row) {
  auto& t = Storage::Accounts();
  // True tells the caller it may go on, whether the edits were saved, dropped or absent; false
  // means the user stays on this account. A row outside the list has nothing to settle, and this
  // test also guards the [row] accesses below, which count on every column being as long as
  // UserCpte.
  if (row < 0 || row >= t.UserCpte.size()) return true;

  // Trimmed here, so a blank left after the last address does not count as an edit.
  const QString emails = CleanEmails(EditFieldUserEmail()->Text(), true);
  const QString user = EditFieldUserNameIn()->Text();
  const QString pass = EditFieldUserPassIn()->Text();
  const QString server = EditFieldServerPOP()->Text();
  const int port = PortFrom(EditFieldPortIn()->Text(), kDefaultPopPort);
  const std::int16_t sslType = SslTypeFrom(EditFieldSSLTypeIn()->Text());

  // Stored texts are compared exactly: a change of letter case is a change.
  const bool credentialsSame = user == t.UserNameIn[row] && server == t.ServerPOP[row] && pass == t.UserPassIn[row] &&
                               WsmtpUserName == t.UserNameOut[row] && WsmtpServer == t.ServerSMTP[row] &&
                               WsmtpUserPass == t.UserPassOut[row];
  const bool same = credentialsSame && emails == t.UserEmail[row] && port == t.PortIn[row] &&
                    WsmtpPort == t.PortOut[row] && CheckBoxSSLin()->Value() == t.SecureSLin[row] &&
                    sslType == t.SSLTypeIn[row] && CheckBoxPassCrypt()->Value() == t.PassCrypt[row] &&
                    CheckBoxInclude()->Value() == t.Include[row] && WsmtpSecureSL == t.SecureSLout[row] &&
                    WsmtpSSLType == t.SSLTypeOut[row] && WsmtpMode == t.ModeSMTP[row] &&
                    WsmtpAuthentif == t.AuthentifOut[row] && WsmtpSignatur == t.SignaturEm[row];
  if (same) return true;

  Fncts::BeepNbT(1);
  const bool invalid = !Fncts::ValidEmails(QString(emails).replace(QLatin1Char(' '), QStringLiteral(", ")), 0) ||
                       user.isEmpty() || pass.isEmpty() || server.isEmpty();
  // Puts the account's name between the two parts of a translated message.
  auto named = [&](QString (*text)()) {
    return Fncts::FracTexte(text(), 1) + t.UserCpte[row] + Fncts::FracTexte(text(), 2);
  };
  if (invalid)
    return Fncts::MyDialogBox(Localisation::Txt_EmailChamps_pas_valides(), QString(), Localisation::Btn_NePasEnreg(),
                              Localisation::Btn_Annuler(), QString(), 0, nullptr, true) == 1;
  // An account that already shares its login with another (a file from elsewhere) may
  // still take its passwords typed again; any other change keeps the logins distinct.
  const bool passwordsAlone = user == t.UserNameIn[row] && server == t.ServerPOP[row] &&
                              WsmtpUserName == t.UserNameOut[row] && WsmtpServer == t.ServerSMTP[row] &&
                              emails == t.UserEmail[row] && port == t.PortIn[row] && WsmtpPort == t.PortOut[row] &&
                              CheckBoxSSLin()->Value() == t.SecureSLin[row] && sslType == t.SSLTypeIn[row] &&
                              CheckBoxPassCrypt()->Value() == t.PassCrypt[row] &&
                              CheckBoxInclude()->Value() == t.Include[row] && WsmtpSecureSL == t.SecureSLout[row] &&
                              WsmtpSSLType == t.SSLTypeOut[row] && WsmtpMode == t.ModeSMTP[row] &&
                              WsmtpAuthentif == t.AuthentifOut[row] && WsmtpSignatur == t.SignaturEm[row];
  // With a login already used by another row, saving is not offered: button 1 drops the edits and
  // returns true, any other answer returns false.
  if (!passwordsAlone && VerifUserExiste(row, user, server))
    return Fncts::MyDialogBox(named(Localisation::Txt_Params_changes_Annul_modif), QString(),
                              Localisation::Btn_NePasEnreg(), Localisation::Btn_Annuler(), QString(), 0, nullptr,
                              true) == 1;
  // Here button 1 saves, 2 cancels and 3 drops the edits, unlike the two questions above, where 1
  // drops them. Reordering the buttons changes what the tests below mean.
  const int answer = Fncts::MyDialogBox(named(Localisation::Txt_Params_changes_Enreg_modif), QString(),
                                        Localisation::Btn_Enreg(), Localisation::Btn_Annuler(),
                                        Localisation::Btn_NePasEnreg(), 0, nullptr, true);
  // An answer of 0 is handled as Cancel, so nothing is stored or lost without a choice.
  if (answer == 2 || answer == 0) return false;
  if (answer == 3) return true;

  DrapCptesChgt = true;
  // Narrower than the flag above: a new port alone marks the accounts as changed but not the
  // credentials, while a new server name marks both.
  if (!credentialsSame) DrapPassChgt = true;
  // Copied before the row is overwritten, because LoginsEdited needs the old logins next to the
  // new ones.
  const QString userIn = t.UserNameIn[row], serverIn = t.ServerPOP[row];
  const QString userOut = t.UserNameOut[row], serverOut = t.ServerSMTP[row];
  t.UserEmail[row] = emails;
  t.UserNameIn[row] = user;
  t.UserPassIn[row] = pass;
  t.PassCrypt[row] = CheckBoxPassCrypt()->Value();
  t.ServerPOP[row] = server;
  t.PortIn[row] = port;
  t.SecureSLin[row] = CheckBoxSSLin()->Value();
  t.SSLTypeIn[row] = sslType;
  t.Include[row] = CheckBoxInclude()->Value();
  t.UserNameOut[row] = WsmtpUserName;
  t.UserPassOut[row] = WsmtpUserPass;
  t.ServerSMTP[row] = WsmtpServer;
  t.PortOut[row] = WsmtpPort;
  t.SecureSLout[row] = WsmtpSecureSL;
  t.SSLTypeOut[row] = WsmtpSSLType;
  t.ModeSMTP[row] = WsmtpMode;
  t.AuthentifOut[row] = WsmtpAuthentif;
  t.SignaturEm[row] = WsmtpSignatur;
  // A password held back for a login that changed is not this one's.
  Storage::LoginsEdited(row, userIn, serverIn, userOut, serverOut);
  // A login edited back may have taken back its stored password: the row shows it.
  EditFieldUserPassIn()->setText(t.UserPassIn[row]);
  // The buffer follows the row for the same reason; if it kept the old password, the next check
  // would report an edit the user never made.
  WsmtpUserPass = t.UserPassOut[row];
  return true;
}

