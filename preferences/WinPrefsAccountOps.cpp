// The account commands of the Preferences window: add, delete, rename, and the keychain
// button (the password of the shown account from the desktop keyring, or the keychain
// choice with Ctrl+Alt).

#include "preferences/WinPrefs.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/system/KeychainItem.h"
#include "preferences/FieldFilters.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinReordCpte.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

namespace {

const QString kKeychainFaqUrl = QStringLiteral("https://www.kestrelgate.org/Vorn/PgAide/Kestrelgate_FAQ.html#KeychainNote");
// New accounts use POP3 over TLS; a plain account stays the user's choice.
constexpr int kNewAccountPort = 995;
constexpr bool kNewAccountTls = true;

// Asks the name in the account-name dialog, with caption on its OK button; empty when
// the user cancelled.
QString AskName(WinPrefs* parent, const QString& proposal, const QString& caption) {
  // TampRepText carries the value both ways: the proposal goes in before the dialog is built and
  // shown, and the same field is read back once ShowModal returns. Nothing else may write it in
  // between.
  App::instance().TampRepText = proposal;
  WinNomCpte& dialog = WinNomCpte::instance();
  dialog.PushButtonOk()->setCaption(caption);
  dialog.ShowModal(parent);
  return App::instance().TampRepText;
}

// Rows of the message list name accounts by number: after the table changed shape they
// would point at another account, so the list is emptied.
void ForgetListedMessages() {
  // existing() can give null when there is no main window; then there is no list to empty, and the
  // account change goes on without it.
  if (WinMain* main = WinMain::existing(); main && main->ListBoxMessages()->RowCount() > 0) main->ResetListe(false);
}

// The listed rows of a renamed account carry its new name, so that the purge still finds
// them its own.
void RenameListedRows(int account, const QString& from, const QString& to) {
  // Column 9 holds the account number as text and column 3 the account name. Both must match, the
  // name without regard to case: renaming account 2 from "Work" to "Office" rewrites a row holding
  // "2" and "WORK", but leaves a row whose number is 2 and whose name is something else.
  WinMain* main = WinMain::existing();
  if (!main) return;
  auto* list = main->ListBoxMessages();
  const QString number = QString::number(account);
  for (int r = 0; r < list->RowCount(); ++r) {
    if (list->CellTextAt(r, 9) == number && list->CellTextAt(r, 3).compare(from, Qt::CaseInsensitive) == 0)
      list->setCellTextAt(r, 3, to);
  }
}

}  // namespace

// Nothing is written to the table until the size limit, the shown account's pending edits and the
// new name have all been accepted, so each early return leaves the accounts as they were. After
// that the order is table, popup, fields, and TampIndex last.
void WinPrefs::PushButtAdd_Pressed(platform::DesktopButton*) {
  App& app = App::instance();
  auto& t = Storage::Accounts();
  CheckShownAccount();
  // Same as size >= kMaxAccounts. With a maximum of 1000, 999 accounts give 998 > 998, which is
  // false, so one more fits; 1000 accounts give 999 > 998 and are refused.
  if (t.UserCpte.size() - 1 > kMaxAccounts - 2) {
    Fncts::BeepNbT(3);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nWinPref, 1000 Accounts max!"));
    return;
  }
  // Either modifier key turns the command into a copy of the shown account. The keys are read
  // before the name dialog opens, since they will normally be up again once it has been answered.
  const bool duplicate = Fncts::KbAsyncShCutKey() || platform::OptionKey();
  if (!DiagSiModif(std::int16_t(PopupMenuCompte()->SelectedRowIndex()))) return;

  const int last = int(t.UserCpte.size()) - 1;
  const QString base = Localisation::Txt_Nouv_Cpte();
  // The proposed number starts at the account count plus one and climbs past names already taken.
  // With three accounts, last is 2 and n starts at 4; if that name exists, 5 is tried.
  int n = last + 2;
  while (VerifCpteExiste(-1, base + QString::number(n))) ++n;
  const QString name = AskName(this, base + QString::number(n), Localisation::Btn_Creer_Cpte());
  if (name.isEmpty()) return;
  // The loop above vetted only the proposal, and the user may have typed another name. The -1
  // skips no row, because the new account has none yet.
  if (VerifCpteExiste(-1, name)) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_Cpte_existe_Pas_cree(), QString(), Localisation::Btn_Ok(), QString(),
                       QString(), 0, nullptr, true);
    return;
  }
  DrapCptesChgt = true;
  DrapPassChgt = true;
  // From here until the last line the program itself moves the selection and fills the fields; -1
  // tells the handlers that no account is being edited.
  TampIndex = -1;

  // A copy takes its values from the controls, so it reflects what is on screen; a new account
  // starts from the sample values.
  const QString emails = duplicate ? EditFieldUserEmail()->Text() : Storage::kSampleEmails;
  const QString user = duplicate ? EditFieldUserNameIn()->Text() : Storage::kSampleUser;
  const QString server = duplicate ? EditFieldServerPOP()->Text() : Storage::kSampleServer;
  // The user name gets a number even when it is free without one, and the test is on the user and
  // server pair. Copying "ann" on a server where "ann1" exists gives u = 2 and stores "ann2"; the
  // same name on another server would not count.
  int u = 1;
  while (VerifUserExiste(-1, user + QString::number(u), server)) ++u;

  using Storage::Append;
  // An account is one index across parallel lists, so each list must grow by exactly one entry
  // here, whichever branch runs. A list left out would shift every later account's value in it. A
  // field added to the table needs a line in both branches, and in the delete command.
  Append(t.UserCpte, name);
  Append(t.UserEmail, emails);
  Append(t.UserNameIn, user + QString::number(u));
  Append(t.ServerPOP, server);
  if (duplicate) {
    Append(t.UserPassIn, EditFieldUserPassIn()->Text());
    Append(t.PassCrypt, CheckBoxPassCrypt()->Value());
    Append(t.PortIn, FieldFilters::Port(EditFieldPortIn()->Text(), kDefaultPopPort));
    Append(t.SecureSLin, CheckBoxSSLin()->Value());
    Append(t.SSLTypeIn, std::int16_t(EditFieldSSLTypeIn()->Text().toInt()));
    Append(t.Include, CheckBoxInclude()->Value());
    // The outgoing settings have no controls in this window, so the copy reads them from the
    // buffer instead of the fields.
    Append(t.UserNameOut, WsmtpUserName);
    Append(t.UserPassOut, WsmtpUserPass);
    Append(t.ServerSMTP, WsmtpServer);
    Append(t.PortOut, WsmtpPort);
    Append(t.SecureSLout, WsmtpSecureSL);
    Append(t.SSLTypeOut, WsmtpSSLType);
    Append(t.ModeSMTP, WsmtpMode);
    Append(t.AuthentifOut, WsmtpAuthentif);
    Append(t.SignaturEm, WsmtpSignatur);
  } else {
    Append(t.UserPassIn, QString());
    Append(t.PassCrypt, false);
    Append(t.PortIn, kNewAccountPort);
    Append(t.SecureSLin, kNewAccountTls);
    Append(t.SSLTypeIn, std::int16_t(app.VrifSockType(-1, true)));
    Append(t.Include, true);
    Append(t.UserNameOut, QString());
    Append(t.UserPassOut, QString());
    Append(t.ServerSMTP, QString());
    Append(t.PortOut, 25);
    Append(t.SecureSLout, false);
    Append(t.SSLTypeOut, std::int16_t(app.VrifSockType(-1, true)));
    Append(t.ModeSMTP, std::int16_t(app.VrifSockType(-1, false)));
    Append(t.AuthentifOut, false);
    Append(t.SignaturEm, Storage::DefaultSignature());
  }
  Append(t.NbMessage, -1);

  // last was computed before the appends, so last + 1 is the index of the new entry: with three
  // accounts before, last is 2 and row is 3.
  const int row = last + 1;
  PopupMenuCompte()->AddRow(t.UserCpte[row]);
  // For a copy the controls and the outgoing buffer already hold the right values apart from the
  // numbered user name. A new account replaces everything shown, so both halves are loaded.
  if (duplicate) {
    EditFieldUserEmail()->setText(t.UserEmail[row]);
    EditFieldUserNameIn()->setText(t.UserNameIn[row]);
  } else {
    LoadAccountFields(row);
    LoadAccountBuffer(row);
  }
  PopupMenuCompte()->setSelectedRowIndex(row);
  // Set only after the selection has moved, so that the selection handler still sees -1 and does
  // not treat the move as the user's.
  TampIndex = std::int16_t(row);
}

void WinPrefs::PushButtSupp_Pressed(platform::DesktopButton*) {
  App& app = App::instance();
  auto& t = Storage::Accounts();
  CheckShownAccount();
  Fncts::BeepNbT(1);
  const QString text = Localisation::Txt_Etes_vous_sur_supprimer_cpte();
  // The localised question comes in two pieces, with the account's name placed between them.
  const QString message = Fncts::FracTexte(text, 1) + PopupMenuCompte()->SelectedRowText() + Fncts::FracTexte(text, 2);
  // Only answer 1, the Delete button, goes on; the change flags are raised after it, so a
  // cancelled deletion leaves nothing to store.
  if (Fncts::MyDialogBox(message, QString(), Localisation::Btn_Supp(), Localisation::Btn_Annuler(), QString(), 0,
                         nullptr, true) != 1)
    return;
  DrapCptesChgt = true;
  DrapPassChgt = true;
  // Kept before TampIndex is overwritten: the choice of the next account to show depends on it.
  const int old = TampIndex;
  const int row = PopupMenuCompte()->SelectedRowIndex();
  TampIndex = -1;
  if (row < 0 || row >= t.UserCpte.size()) return;

  if (t.UserCpte.size() == 1) {
    // The table never becomes empty: its only account becomes the default one again.
    t.UserCpte[row] = Localisation::Txt_Compte_par_defaut();
    t.UserEmail[row] = Storage::kSampleEmails;
    t.UserNameIn[row] = Storage::kSampleUser;
    t.UserPassIn[row] = QString();
    t.PassCrypt[row] = false;
    t.ServerPOP[row] = Storage::kSampleServer;
    t.PortIn[row] = kNewAccountPort;
    t.SecureSLin[row] = kNewAccountTls;
    t.SSLTypeIn[row] = std::int16_t(app.VrifSockType(-1, true));
    t.Include[row] = true;
    t.UserNameOut[row] = QString();
    t.UserPassOut[row] = QString();
    t.ServerSMTP[row] = QString();
    t.PortOut[row] = 25;
    t.SecureSLout[row] = false;
    t.SSLTypeOut[row] = std::int16_t(app.VrifSockType(-1, true));
    t.ModeSMTP[row] = std::int16_t(app.VrifSockType(-1, false));
    t.AuthentifOut[row] = false;
    t.SignaturEm[row] = Storage::DefaultSignature();
    // What is held back for it goes as its passwords did.
    Storage::AccountsMoved({-1}, 1);
  } else {
    // The count is taken before the removals, because AccountsMoved needs the old size along with
    // the old indexes.
    const qsizetype before = t.UserCpte.size();
    // Every parallel list loses the same index; missing one would pair the following accounts with
    // their neighbours' values.
    t.UserCpte.removeAt(row), t.UserEmail.removeAt(row), t.UserNameIn.removeAt(row), t.UserPassIn.removeAt(row);
    t.PassCrypt.removeAt(row), t.ServerPOP.removeAt(row), t.PortIn.removeAt(row), t.SecureSLin.removeAt(row);
    t.SSLTypeIn.removeAt(row), t.Include.removeAt(row), t.UserNameOut.removeAt(row), t.UserPassOut.removeAt(row);
    t.ServerSMTP.removeAt(row), t.PortOut.removeAt(row), t.SecureSLout.removeAt(row), t.SSLTypeOut.removeAt(row);
    t.ModeSMTP.removeAt(row), t.AuthentifOut.removeAt(row), t.SignaturEm.removeAt(row), t.NbMessage.removeAt(row);
    // The stored passwords held back for the others move up with them.
    std::vector<qsizetype> from;
    // Position in this list is the new row, the value is the old one. Deleting row 1 of 4 gives
    // {0, 2, 3}: new row 1 takes over what was held for old row 2. In the single-account case
    // above, {-1} stands for a row with no predecessor.
    for (qsizetype i = 0; i < before; ++i)
      if (i != row) from.push_back(i);
    Storage::AccountsMoved(from, before);
  }
  ForgetListedMessages();

  FillAccountPopup();
  // The account above the deleted one is shown next: deleting row 3 selects 2. Deleting row 0
  // gives max(-1, 0) = 0, the account that moved up, and that row exists because the table keeps
  // at least one.
  const int target = std::max(old - 1, 0);
  PopupMenuCompte()->setSelectedRowIndex(target);
  LoadAccountFields(target);
  LoadAccountBuffer(target);
  TampIndex = std::int16_t(target);
}

// A rename keeps the account's row, so the numbers in the message list stay right and the list is
// relabelled rather than emptied.
void WinPrefs::PushButtRenom_Pressed(platform::DesktopButton*) {
  auto& t = Storage::Accounts();
  CheckShownAccount();
  const std::int16_t row = std::int16_t(PopupMenuCompte()->SelectedRowIndex());
  const QString name = AskName(this, PopupMenuCompte()->SelectedRowText(), Localisation::Btn_Renomm_Cpte());
  if (name.isEmpty()) return;
  // The account's own row is skipped, so confirming its present name, or changing only its
  // capitals, is not refused as a duplicate.
  if (VerifCpteExiste(row, name)) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_Cpte_existe_Pas_renomme(), QString(), Localisation::Btn_Ok(), QString(),
                       QString(), 0, nullptr, true);
    return;
  }
  if (row < 0 || row >= t.UserCpte.size()) return;
  // Must run before the assignment below, while the table still holds the old name that the listed
  // rows are compared with.
  RenameListedRows(row, t.UserCpte[row], name);
  t.UserCpte[row] = name;
  // Stored at this close, not only at the quit: a rename is a change like any other.
  DrapCptesChgt = true;
  TampIndex = -1;
  FillAccountPopup();
  PopupMenuCompte()->setSelectedRowIndex(row);
  TampIndex = row;
}

void WinPrefs::PushButtReord_Pressed(platform::DesktopButton*) {
  CheckShownAccount();
  // The name is remembered rather than the row, since the reordering can give the account another
  // row.
  const QString name = PopupMenuCompte()->SelectedRowText();
  WinReordCpte::instance().ShowModal(this);
  if (App::instance().TampRepText.isEmpty()) return;
  ForgetListedMessages();
  TampIndex = -1;
  PopupMenuCompte()->RemoveAllRows();
  // Row 0 is the fallback if the remembered name is not found in the reordered table.
  std::int16_t shown = 0;
  const auto& names = Storage::Accounts().UserCpte;
  for (int i = 0; i < names.size(); ++i) {
    PopupMenuCompte()->AddRow(names[i]);
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) shown = std::int16_t(i);
  }
  // Not -1 this time: the selection handler checks and loads the shown account at its
  // new place.
  TampIndex = shown;
  PopupMenuCompte()->setSelectedRowIndex(shown);
  DrapCptesChgt = true;
  DrapPassChgt = true;
}

void WinPrefs::PushButtIntKey_Pressed(platform::DesktopButton*) {
  App& app = App::instance();
  auto badAnswer = [](int answer) {
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nPushButtIntKey, rep = ") + QString::number(answer));
  };
  // With both modifiers held, the button edits the keychain choice and returns without looking up
  // a password.
  if (Fncts::KbAsyncShCutKey() && platform::OptionKey()) {
    // The mark shows the present choice. Answer 1 keeps it, 2 clears it and 3 sets it.
    const QString mark = TampUtilTroussAcces ? QStringLiteral("[✓]") : QStringLiteral("[ ]");
    // Created before the dialog and asked after it: when GoOn() says no, the handler leaves
    // without touching the window's members.
    const Fncts::AfterWait wait(this);
    const int answer = Fncts::MyDialogBox(mark + QLatin1Char(' ') + Localisation::Txt_UtilTroussAcces(), QString(),
                                          Localisation::Btn_Ok(), QStringLiteral("[ ]"), QStringLiteral("[✓]"), 0,
                                          nullptr, true);
    if (!wait.GoOn()) return;
    if (answer == 2)
      TampUtilTroussAcces = false;
    else if (answer == 3)
      TampUtilTroussAcces = true;
    else if (answer != 1)
      badAnswer(answer);
    return;
  }

  const QString user = EditFieldUserNameIn()->Text();
  const QString server = EditFieldServerPOP()->Text();
  // Text that is not a number, an empty field included, becomes "0". LireIntKey turns that back
  // into 0, the same value it gets from the empty port of the second look-up.
  const QString port = QString::number(EditFieldPortIn()->Text().toInt());
  int answer = 1;
  // The notice appears at the first press only, and counts as shown even if the user cancels it.
  // Later presses keep answer = 1 and go straight to the look-up.
  if (!AlertLireIntKey) {
    AlertLireIntKey = true;
    answer = Fncts::MyDialogBox(Localisation::Txt_AlertLireIntKey(), QString(), Localisation::Btn_Continuer(),
                                Localisation::Btn_Annuler(), Localisation::Btn_FAQ(), 1, nullptr, true);
  }
  if (answer == 2) return;
  if (answer == 3) {
    Fncts::ShowAddress(kKeychainFaqUrl);
    return;
  }
  if (answer != 1) {
    badAnswer(answer);
    return;
  }

  // Every look-up names the account's server: another server's password never comes in.
  const QString none;
  // The search widens step by step: with the port, then without it, then with the part of the user
  // name before the @. Only "#44", not found, leads to the next step; a refusal or a silent
  // keyring ends the search at once.
  QString r = app.LireIntKey(user, none, server, port, none, none, none, none, none, none, none, none);
  if (r == QStringLiteral("#44"))
    r = app.LireIntKey(user, none, server, none, none, none, none, none, none, none, none, none);
  if (r == QStringLiteral("#44")) {
    const qsizetype at = user.indexOf(QLatin1Char('@'), 1);
    if (at >= 2) r = app.LireIntKey(user.left(at), none, server, none, none, none, none, none, none, none, none, none);
  }
  if (r == QStringLiteral("#44"))
    Fncts::MyDialogBox(Localisation::Txt_AucuneClefTrouvee(), QString(), Localisation::Btn_Ok(), QString(), QString(),
                       0, nullptr, true);
  else if (r == QStringLiteral("#51"))
    ;  // the user refused access: nothing to say
  else if (r == QStringLiteral("#52"))
    Fncts::MyDialogBox(Localisation::Txt_TrousseauMuetRecherche(), QString(), Localisation::Btn_Ok(), QString(),
                       QString(), 0, nullptr, true);
  else if (r.startsWith(QLatin1Char('#')))
    Fncts::BeepNbT(1);
  else
    EditFieldUserPassIn()->setText(app.ExtractResultClef(r, true));
}

// ---- The desktop keyring's network passwords

QString App::LireIntKey(const QString& account, const QString& protocol, const QString& server, const QString& port,
                        const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&, const QString&) {
  // The bare "#" matches none of the numbered codes, so the button's handler answers an empty user
  // or server with a beep, and the keyring is not asked.
  if (account.isEmpty() || server.isEmpty()) return QStringLiteral("#");
  QString password;
  platform::KeychainError error;
  // A found password is returned behind "=", a failure behind "#". The prefix keeps a password
  // that itself starts with "#" from being read as an error: "#44" comes back as "=#44".
  if (Storage::AskKeychain(error, [&](platform::KeychainError& e) {
        return platform::KeychainItem::FindNetworkPassword(account, server.toLower(), port.toInt(), password, e);
      }))
    return QLatin1Char('=') + password;
  switch (error.code) {
    case platform::KeychainError::Code::NotFound: return QStringLiteral("#44");
    case platform::KeychainError::Code::Locked: return QStringLiteral("#51");
    case platform::KeychainError::Code::NoAnswer: return QStringLiteral("#52");
    default: return QStringLiteral("#1");
  }
}

// Only the leading "=" is dropped: "=abc" gives "abc", and a stored empty password, "=", gives an
// empty string. An error code also gives an empty string, so callers must test for "#" first to
// tell the two apart.
QString App::ExtractResultClef(const QString& found, bool passwordWanted) {
  return passwordWanted && found.startsWith(QLatin1Char('=')) ? found.mid(1) : QString();
}
