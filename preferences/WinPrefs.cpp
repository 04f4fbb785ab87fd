// The Preferences window as a whole: opening, the global options and OK, the closing
// sequence (count window, portable folder, keychain item, preferences file), keys, focus
// and the menu action that shows it.

#include "preferences/WinPrefs.h"

#include "history/WinLog.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/system/KeychainItem.h"
#include "platform/system/SystemFolders.h"
#include "preferences/FieldFilters.h"
#include "storage/SharedState.h"
#include "storage/PasswordPlaces.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

namespace {

const QString kArrowUp = QStringLiteral("∧");
const QString kArrowDown = QStringLiteral("∨");

QString Number(int n) { return QString::number(n); }

QString FrameText(int left, int top, int width, int height) {
  return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
}

}  // namespace

bool App::_ApplePrefs_Action() {
  auto* item = WinMain::existing() ? WinMain::existing()->ApplePrefs() : nullptr;
  if (item && !item->Enabled()) return true;
  if (platform::ShiftKey() && platform::OptionKey()) {
    if (Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true))
      Fncts::ShowFolder(Fncts::GetItemMoT_f(Fncts::DossierPref, true));
    else
      Fncts::BeepNbT(1);
    return true;
  }
  WinPrefs::instance().ShowModal();
  return true;
}

bool WinPrefs::PrefsBesideApp() {
  const platform::FolderItem appFolder = Fncts::RetDossCetApp();
  const QString here = Fncts::DossierPref.URLPath();
  if (Fncts::DossierPref.isNull()) return false;
  return here == appFolder.Child(Storage::kPortableFolder).URLPath() ||
         here == appFolder.Child(Storage::kPortableLink).URLPath();
}

void WinPrefs::Event_Opening() {
  auto& main = WinMain::instance();
  App& app = App::instance();

  // 1, 2: the nudge, and the slider back up by one.
  Fncts::DecPosCtrl(this);
  SliderVol()->setTop(SliderVol()->Top() - 1);

  // 3, 4: over the main window, within the main screen's width.
  setTop(main.Top() + 30);
  double x = main.Left() + (main.Width() - Width()) / 2.0;
  x = std::max(0.0, x);
  const QRect screen = platform::ScreenRect();
  x = std::min(x, double(screen.x() + screen.width() - Width()));
  setLeft(int(x));

  // 5: the modal state.
  DrapMovableModal = true;
  DrapMenuTemp = Fncts::DrapMenu;
  Fncts::DrapMenu = false;
  AlertLireIntKey = false;
  TampIndex = -1;

  // 6: one row per column of the message list, hidden ones included.
  const int columns = main.ListBoxMessages()->ColumnCount();
  const QStringList headings = Localisation::Messages_Liste_TitreCol().split(QLatin1Char('\t'));
  PopupMenuTriCol()->RemoveAllRows();
  for (int i = 0; i < columns; ++i) PopupMenuTriCol()->AddRow(i < headings.size() ? headings[i] : QString());

  // 7, 8: the accounts; the selection handler loads nothing while TampIndex is -1.
  FillAccountPopup();
  PopupMenuCompte()->setSelectedRowIndex(0);

  // 9, 10: the first account.
  LoadAccountFields(0);
  LoadAccountBuffer(0);

  // 11: the options.
  CheckBoxMotsGras()->setValue(app.MotsGras);
  CheckBoxPasQuitQdClose()->setValue(app.PasQuitQdClose);
  CheckBoxAutoActivWin()->setValue(app.AutoActivWin);
  CheckBoxAutoHideWin()->setValue(app.AutoHideWin);
  // The dock options follow the quit-on-close box from the start.
  CheckBoxAutoActivWin()->setEnabled(app.PasQuitQdClose);
  CheckBoxAutoHideWin()->setEnabled(app.PasQuitQdClose);
  EditFieldAppPassW()->setText(app.AppPassW);
  CheckBoxMessCpteG()->setValue(app.WinCptMessGlobal);
  CheckBoxBadgeIcon()->setValue(app.DrBadgeIcon);
  CheckBoxBounceDock()->setValue(app.BounceDock);
  CheckBoxQueSiNouvMess()->setValue(app.QueSiNouvMess);
  PopupMenuTriCol()->setSelectedRowIndex(main.LBmessSortCol);
  PushButtLBsortDir()->setCaption(main.LBmessSortDirAsc ? kArrowUp : kArrowDown);
  CheckBoxAffHlpTg()->setValue(Fncts::AffHelpTag);
  SliderVol()->setValue(app.DefVolSon(-1, false));
  CheckBoxAutoUpdt()->setValue(app.AutoCheckUpdt);

  // 12 to 16.
  CheckBoxMobPref()->setValue(PrefsBesideApp());
  TampUtilTroussAcces = app.UtilTroussAcces;
  DrapCptesChgt = false;
  DrapPassChgt = false;
  OwnAddressesAtOpening = Storage::Accounts().UserEmail;
  AffMasqHelpTag(QString(), QString());
  TampIndex = 0;

  // 17: the focus goes to the canvas once the window is up.
  TimerFocus()->setRunMode(platform::Timer::RunModes::Single);
}

void WinPrefs::FillAccountPopup() {
  const QStringList names = Storage::Accounts().UserCpte;
  PopupMenuCompte()->RemoveAllRows();
  for (const QString& name : names) PopupMenuCompte()->AddRow(name);
}

void WinPrefs::AffMasqHelpTag(const QString& controlName, const QString& tip) {
  // The store outlives the window: the first opening of the run captures the tooltips.
  static QStringList MemRctCtrlNomHlpTgTxt;
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, tip);
}

void WinPrefs::CheckShownAccount() {
  const int selected = PopupMenuCompte()->SelectedRowIndex();
  if (TampIndex == selected) return;
  platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nShould be =\nTampIndex = ") + Number(TampIndex) +
                       QStringLiteral("\nPopupMenuCompte.SelectedRowIndex = ") + Number(selected));
}

// ---- Options

void WinPrefs::SliderVol_ValueChanged(platform::DesktopSlider* control) {
  control->setTooltip(Number(control->Value()));
}

void WinPrefs::CheckBoxPasQuitQdClose_ValueChanged(platform::DesktopCheckBox* control) {
  CheckBoxAutoActivWin()->setEnabled(control->Value());
  CheckBoxAutoHideWin()->setEnabled(control->Value());
}

void WinPrefs::CheckBoxAutoActivWin_ValueChanged(platform::DesktopCheckBox*) {}

void WinPrefs::CheckBoxAffHlpTg_ValueChanged(platform::DesktopCheckBox* control) {
  // A preview in this window only: the flag is the user's choice until OK.
  const bool saved = Fncts::AffHelpTag;
  Fncts::AffHelpTag = control->Value();
  AffMasqHelpTag(QString(), QString());
  Fncts::AffHelpTag = saved;
}

void WinPrefs::EditFieldAppPassW_TextChanged(platform::DesktopTextField* control) {
  FieldFilters::Password(control, LgMaxChamp);
}

void WinPrefs::PushButtLBsortDir_Pressed(platform::DesktopButton* control) {
  const QString caption = control->Caption();
  if (caption == kArrowUp)
    control->setCaption(kArrowDown);
  else if (caption == kArrowDown)
    control->setCaption(kArrowUp);
  else
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nPushButtLBsortDir = ") + caption);
}

void WinPrefs::PushButtonOk_Pressed(platform::DesktopButton*) {
  App& app = App::instance();
  auto& main = WinMain::instance();

  CheckShownAccount();
  if (!DiagSiModif(std::int16_t(PopupMenuCompte()->SelectedRowIndex()))) return;

  const bool showMain = app.PasQuitQdClose && !CheckBoxPasQuitQdClose()->Value() && !main.Visible();

  // The launch password is a password: a change of letter case is a change.
  if (app.AppPassW != EditFieldAppPassW()->Text()) {
    // Stored passwords this start could not read stay scrambled with the old launch
    // password: a new one is refused, and the user told what to do.
    const auto change = Storage::LaunchPasswordChangeAllowed();
    if (change != Storage::LaunchPasswordChange::Allowed) {
      const Fncts::AfterWait wait(this);
      Fncts::BeepNbT(1);
      using Change = Storage::LaunchPasswordChange;
      const QString why = change == Change::OldOneNotGiven         ? Localisation::Txt_AppPassWRetenu()
                          : change == Change::LaunchLineUnreadable ? Localisation::Txt_AppPassWIllisible()
                          : change == Change::KeychainItemMissing  ? Localisation::Txt_AppPassWSansElement()
                                                                   : Localisation::Txt_AppPassWTrousseau();
      Fncts::MyDialogBox(why, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
      if (!wait.GoOn()) return;
      EditFieldAppPassW()->setText(app.AppPassW);
      return;
    }
    DrapCptesChgt = true;
    DrapPassChgt = true;
  }

  app.MotsGras = CheckBoxMotsGras()->Value();
  app.PasQuitQdClose = CheckBoxPasQuitQdClose()->Value();
  app.AutoActivWin = CheckBoxAutoActivWin()->Value();
  app.AutoHideWin = CheckBoxAutoHideWin()->Value();
  app.AppPassW = EditFieldAppPassW()->Text();
  if (app.DrBadgeIcon && !CheckBoxBadgeIcon()->Value()) app.DessBadgeIcDock(QString());
  app.DrBadgeIcon = CheckBoxBadgeIcon()->Value();
  app.BounceDock = CheckBoxBounceDock()->Value();
  app.QueSiNouvMess = CheckBoxQueSiNouvMess()->Value();
  main.LBmessSortCol = std::int16_t(PopupMenuTriCol()->SelectedRowIndex());
  main.LBmessSortDirAsc = PushButtLBsortDir()->Caption() == kArrowUp;
  if (CheckBoxAffHlpTg()->Value() != Fncts::AffHelpTag) {
    Fncts::AffHelpTag = CheckBoxAffHlpTg()->Value();
    main.AffMasqHelpTag(QString(), QString());
    if (auto* log = WinLog::existing(); log && main.SegButtAffLog()->SegmentAt(0)->Selected())
      log->AffMasqHelpTag(QString(), QString());
  }
  app.DefVolSon(std::int16_t(SliderVol()->Value()), true);
  app.AutoCheckUpdt = CheckBoxAutoUpdt()->Value();

  if (showMain) main.Show();
  EndModal();
}

// ---- Closing

void WinPrefs::Closing() {
  App& app = App::instance();
  auto& main = WinMain::instance();
  const platform::FolderItem appFolder = Fncts::RetDossCetApp();
  const platform::FolderItem appData = platform::SpecialFolder::ApplicationData();

  // Count windows: a count window closes only while the program counts as idle.
  const bool countShown = main.SegButtCpteMess()->SegmentAt(0)->Selected();
  Fncts::DrapMenu = true;
  app.AffCpteMess(CheckBoxMessCpteG()->Value(), countShown, countShown, true);
  Fncts::DrapMenu = false;

  // The recipient check reads the accounts' own addresses: the list is classified again as
  // the word-list changes do it. Idle again for that, so that the list keeps its sort.
  if (DrapMenuTemp && main.NbTousMess > 0 && OwnAddressesChanged()) {
    Fncts::DrapMenu = true;
    main.VerifierMessages();
    Fncts::DrapMenu = false;
  }

  // Portable use.
  bool recordKey = false;
  bool eraseKey = false;
  const bool portable = CheckBoxMobPref()->Value();
  const QString here = Fncts::DossierPref.URLPath();
  if (portable) {
    if (!PrefsBesideApp()) {
      DeplDossPref(appData, Fncts::DataFolderName, appFolder, Storage::kPortableFolder);
      eraseKey = app.UtilTroussAcces;
    }
  } else if (!Fncts::DossierPref.isNull() && here == appFolder.Child(Storage::kPortableFolder).URLPath()) {
    DeplDossPref(appFolder, Storage::kPortableFolder, appData, Fncts::DataFolderName);
    recordKey = TampUtilTroussAcces;
  } else if (!Fncts::DossierPref.isNull() && here == appFolder.Child(Storage::kPortableLink).URLPath()) {
    DeplDossPref(appFolder, Storage::kPortableLink, appData, Fncts::DataFolderName);
    recordKey = TampUtilTroussAcces;
  } else {
    recordKey = DrapPassChgt && TampUtilTroussAcces;
  }

  // The keychain choice.
  const bool choiceChanged = TampUtilTroussAcces != app.UtilTroussAcces;
  if (choiceChanged) {
    app.UtilTroussAcces = TampUtilTroussAcces;
    if (!portable) {
      recordKey = TampUtilTroussAcces;
      eraseKey = !TampUtilTroussAcces;
    }
  }

  // The frames the preferences file keeps.
  app.MemParamSauv[0] = countShown ? QStringLiteral("True") : QStringLiteral("False");
  const auto& details = Storage::DetailsWindow();
  app.MemParamSauv[1] = FrameText(details.Left(), details.Top(), details.Width(), details.Height());
  const auto& socket = Storage::SocketWindow();
  app.MemParamSauv[2] = FrameText(socket.Left(), socket.Top(), socket.Width(), socket.Height());

  if (DrapPassChgt && !DrapCptesChgt) {
    platform::MessageBox(Fncts::kErreurAuteurs +
                         QStringLiteral("\nWinPref.CancelClose, DrapPassChgt is True and DrapCptesChgt is False!"));
    DrapCptesChgt = true;
  }

  // A moved folder is written at once: its file still holds what suited the old place
  // (the passwords of the portable folder, which now go to the keychain).
  const bool folderMoved = Fncts::DossierPref.URLPath() != here;
  SaveAtClose(recordKey, eraseKey, choiceChanged, folderMoved);
}

bool WinPrefs::OwnAddressesChanged() const {
  // An account added meanwhile has no listed message; deleting or reordering accounts
  // empties the list. The search ignores letter case.
  const QStringList& now = Storage::Accounts().UserEmail;
  const qsizetype common = std::min(now.size(), OwnAddressesAtOpening.size());
  for (qsizetype i = 0; i < common; ++i)
    if (now[i].compare(OwnAddressesAtOpening[i], Qt::CaseInsensitive) != 0) return true;
  return false;
}

void WinPrefs::SaveAtClose(bool recordKey, bool eraseKey, bool choiceChanged, bool folderMoved) {
  App& app = App::instance();
  if (recordKey && eraseKey) {
    platform::MessageBox(Fncts::kErreurAuteurs +
                         QStringLiteral("\nWinPref.CancelClose, DrapRecClef and DrapEffClef should be True at the same time!"));
    eraseKey = false;
  }

  // The item is recorded with the file, never without it: the save records it once the
  // file fits, and a refused record puts the typed passwords in the file (the writer knows
  // it was refused). The item goes only once the file in the folder now in use holds the
  // passwords. A new keychain choice is written at once, so that the file and the
  // keychain agree on where the passwords are.
  const bool writeFile = recordKey || DrapCptesChgt || eraseKey || choiceChanged || folderMoved;
  if (!writeFile) return;
  const bool written = app.PrefsSauver(recordKey);
  if (recordKey && Storage::ItemRefusedAtLastSave()) Fncts::BeepNbT(1);
  // An item holding passwords that could not be read stays: the file lacks them; so does
  // one that keeps the passwords of accounts left out of the table.
  if (!eraseKey || Storage::StoredPasswordsUnread() || Storage::ItemKeepsLinesOfAccountsLeftOut()) return;
  const bool passwordsInFile =
      PrefsBesideApp() || !app.UtilTroussAcces || !Storage::KeychainPresent();
  if (!written || !passwordsInFile) return;
  if (app.EffAppKey(Storage::kKeychainService).startsWith(QLatin1Char('#'))) Fncts::BeepNbT(1);
}

// ---- Window events, keys and focus

bool WinPrefs::Event_KeyDown(const QString& key) {
  const QChar c = key.size() == 1 ? key.at(0) : QChar();
  return !(c == QChar(9) || c == QChar(13) || c == QChar(3));
}

void WinPrefs::TimerFocus_Action(platform::Timer*) { CanvFocus()->SetFocus(); }

bool WinPrefs::CanvFocus_KeyDown(platform::DesktopCanvas*, const QString& key) {
  auto* popup = PopupMenuCompte();
  const int row = popup->SelectedRowIndex();
  if (key == QString(QChar(30))) {
    if (row > 0) popup->setSelectedRowIndex(row - 1);
  } else if (key == QString(QChar(31))) {
    if (row < popup->RowCount() - 1) popup->setSelectedRowIndex(row + 1);
  }
  return false;
}
