#pragma once
// The Preferences window: the global options and the account editor in one modal window.
// Each showing works on a fresh instance (WinPrefs::instance() builds and opens it, the
// close destroys it). Options live in the controls until OK commits them; the closing
// makes them durable (folder move, keychain item, preferences file).

#include "platform/controls/DesktopButton.h"
#include "platform/controls/DesktopCanvas.h"
#include "platform/controls/DesktopCheckBox.h"
#include "platform/controls/DesktopPopupMenu.h"
#include "platform/controls/DesktopSlider.h"
#include "platform/controls/DesktopTextField.h"
#include "preferences/ModalWindow.h"
#include "platform/core/Timer.h"
#include "platform/system/FolderItem.h"
#include "storage/Storage.h"

#include <QStringList>
#include <cstdint>

class WinPrefs : public ModalWindow, public platform::ImplicitInstance<WinPrefs> {
  Q_OBJECT
public:
  WinPrefs();
  ~WinPrefs() override;

  // Longest launch password, in characters.
  static constexpr int LgMaxChamp = 60;
  // Most accounts the table holds.
  static constexpr int kMaxAccounts = Storage::kMaxAccounts;
  // The POP port an empty port field stands for.
  static constexpr int kDefaultPopPort = 110;

  // ---- State carried from one handler to the next.
  std::int16_t TampIndex = 0;   // row of the shown account; -1 while the program reselects
  bool AlertLireIntKey = false;
  bool DrapPassChgt = false;
  bool TampUtilTroussAcces = false;
  // The shown account's outgoing server, as the SMTP dialog edits it.
  QString WsmtpUserName;
  QString WsmtpUserPass;
  QString WsmtpServer;
  int WsmtpPort = 0;
  bool WsmtpSecureSL = false;
  std::int16_t WsmtpSSLType = 0;
  std::int16_t WsmtpMode = 0;
  bool WsmtpAuthentif = false;
  QString WsmtpSignatur;
  bool DrapCptesChgt = false;
  // The accounts' own addresses as the window found them: the recipient check reads them.
  QStringList OwnAddressesAtOpening;

  // Construction.
  void Layout();
  void CreateControls();

  // Controls, in creation order.
  platform::DesktopLabel* StaticTextNomUser() const { return c_.StaticTextNomUser; }
  platform::DesktopLabel* StaticTextMotPass() const { return c_.StaticTextMotPass; }
  platform::DesktopLabel* StaticTextServer() const { return c_.StaticTextServer; }
  platform::DesktopLabel* StaticTextPort() const { return c_.StaticTextPort; }
  platform::DesktopTextField* EditFieldUserNameIn() const { return c_.EditFieldUserNameIn; }
  platform::DesktopTextField* EditFieldUserPassIn() const { return c_.EditFieldUserPassIn; }
  platform::DesktopTextField* EditFieldServerPOP() const { return c_.EditFieldServerPOP; }
  platform::DesktopTextField* EditFieldPortIn() const { return c_.EditFieldPortIn; }
  platform::DesktopCheckBox* CheckBoxSSLin() const { return c_.CheckBoxSSLin; }
  platform::DesktopTextField* EditFieldSSLTypeIn() const { return c_.EditFieldSSLTypeIn; }
  platform::DesktopCheckBox* CheckBoxBounceDock() const { return c_.CheckBoxBounceDock; }
  platform::DesktopSlider* SliderVol() const { return c_.SliderVol; }
  platform::DesktopCheckBox* CheckBoxMobPref() const { return c_.CheckBoxMobPref; }
  platform::DesktopButton* PushButtonOk() const { return c_.PushButtonOk; }
  platform::DesktopLabel* StaticTextParamMessag() const { return c_.StaticTextParamMessag; }
  platform::DesktopLabel* StaticTextCompte() const { return c_.StaticTextCompte; }
  platform::DesktopPopupMenu* PopupMenuCompte() const { return c_.PopupMenuCompte; }
  platform::DesktopCheckBox* CheckBoxInclude() const { return c_.CheckBoxInclude; }
  platform::DesktopButton* PushButtAdd() const { return c_.PushButtAdd; }
  platform::DesktopButton* PushButtSupp() const { return c_.PushButtSupp; }
  platform::DesktopButton* PushButtRenom() const { return c_.PushButtRenom; }
  platform::DesktopLabel* StaticTextVolume() const { return c_.StaticTextVolume; }
  platform::DesktopButton* PushButtReord() const { return c_.PushButtReord; }
  platform::DesktopCheckBox* CheckBoxPassCrypt() const { return c_.CheckBoxPassCrypt; }
  platform::DesktopTextField* EditFieldUserEmail() const { return c_.EditFieldUserEmail; }
  platform::DesktopLabel* StaticTextEmailAdr() const { return c_.StaticTextEmailAdr; }
  platform::DesktopCheckBox* CheckBoxMotsGras() const { return c_.CheckBoxMotsGras; }
  platform::DesktopCheckBox* CheckBoxMessCpteG() const { return c_.CheckBoxMessCpteG; }
  platform::DesktopCheckBox* CheckBoxPasQuitQdClose() const { return c_.CheckBoxPasQuitQdClose; }
  platform::DesktopCheckBox* CheckBoxAutoActivWin() const { return c_.CheckBoxAutoActivWin; }
  platform::DesktopCheckBox* CheckBoxAutoHideWin() const { return c_.CheckBoxAutoHideWin; }
  platform::DesktopCheckBox* CheckBoxQueSiNouvMess() const { return c_.CheckBoxQueSiNouvMess; }
  platform::DesktopCheckBox* CheckBoxAutoUpdt() const { return c_.CheckBoxAutoUpdt; }
  platform::DesktopLabel* StaticTextTriCol() const { return c_.StaticTextTriCol; }
  platform::DesktopPopupMenu* PopupMenuTriCol() const { return c_.PopupMenuTriCol; }
  platform::DesktopCheckBox* CheckBoxAffHlpTg() const { return c_.CheckBoxAffHlpTg; }
  platform::DesktopButton* PushButtIntKey() const { return c_.PushButtIntKey; }
  platform::DesktopLabel* StTextAppPassW() const { return c_.StTextAppPassW; }
  platform::DesktopTextField* EditFieldAppPassW() const { return c_.EditFieldAppPassW; }
  platform::DesktopCanvas* CanvFocus() const { return c_.CanvFocus; }
  platform::DesktopButton* PushButtLBsortDir() const { return c_.PushButtLBsortDir; }
  platform::Timer* TimerFocus() const { return c_.TimerFocus; }
  platform::DesktopButton* PushButtWsmtp() const { return c_.PushButtWsmtp; }
  platform::DesktopCheckBox* CheckBoxBadgeIcon() const { return c_.CheckBoxBadgeIcon; }

  // Control event handlers.
  void EditFieldUserNameIn_TextChanged(platform::DesktopTextField* control);
  void EditFieldUserPassIn_TextChanged(platform::DesktopTextField* control);
  void EditFieldServerPOP_TextChanged(platform::DesktopTextField* control);
  void EditFieldPortIn_TextChanged(platform::DesktopTextField* control);
  void EditFieldPortIn_FocusLost(platform::DesktopTextField* control);
  void CheckBoxSSLin_ValueChanged(platform::DesktopCheckBox* control);
  void EditFieldSSLTypeIn_TextChanged(platform::DesktopTextField* control);
  void SliderVol_ValueChanged(platform::DesktopSlider* control);
  void PushButtonOk_Pressed(platform::DesktopButton* control);
  void PopupMenuCompte_SelectionChanged(platform::DesktopPopupMenu* control);
  void PushButtAdd_Pressed(platform::DesktopButton* control);
  void PushButtSupp_Pressed(platform::DesktopButton* control);
  void PushButtRenom_Pressed(platform::DesktopButton* control);
  void PushButtReord_Pressed(platform::DesktopButton* control);
  void EditFieldUserEmail_TextChanged(platform::DesktopTextField* control);
  void CheckBoxPasQuitQdClose_ValueChanged(platform::DesktopCheckBox* control);
  void CheckBoxAutoActivWin_ValueChanged(platform::DesktopCheckBox* control);
  void CheckBoxAffHlpTg_ValueChanged(platform::DesktopCheckBox* control);
  void PushButtIntKey_Pressed(platform::DesktopButton* control);
  void EditFieldAppPassW_TextChanged(platform::DesktopTextField* control);
  bool CanvFocus_KeyDown(platform::DesktopCanvas* control, const QString& key);
  void PushButtLBsortDir_Pressed(platform::DesktopButton* control);
  void TimerFocus_Action(platform::Timer* sender);
  void PushButtWsmtp_Pressed(platform::DesktopButton* control);

  // Window events.
  void Event_Opening() override;
  bool Event_KeyDown(const QString& key) override;

  // Account operations.
  bool VerifCpteExiste(std::int16_t skipRow, const QString& name) const;
  bool VerifUserExiste(std::int16_t skipRow, const QString& user, const QString& server) const;
  bool DiagSiModif(std::int16_t row);
  // Moves or copies the preferences folder (source folder and name, destination folder
  // and name); the outcome shows in Fncts::DossierPref.
  void DeplDossPref(const platform::FolderItem& DossPrefSrc, const QString& NomPrefSrc,
                    const platform::FolderItem& DossPrefDest, const QString& NomPrefDest);
  void AffMasqHelpTag(const QString& controlName, const QString& tip);

  // The account load: fields (first half) and SMTP buffer (second half) from row.
  void LoadAccountFields(int row);
  void LoadAccountBuffer(int row);
  // The preferences folder is the portable one beside the program.
  static bool PrefsBesideApp();

protected:
  // The closing sequence, once OK has let the close through.
  void Closing() override;

private:
  // The account-selection check that OK, Add, Delete, Rename and Reorder make first.
  void CheckShownAccount();
  void FillAccountPopup();
  // The closing sequence's keychain and file steps.
  void SaveAtClose(bool recordKey, bool eraseKey, bool choiceChanged, bool folderMoved);
  // An account's own addresses now differ from those the listed messages were classified with.
  bool OwnAddressesChanged() const;

  struct Controls {
    platform::DesktopLabel* StaticTextNomUser = nullptr;
    platform::DesktopLabel* StaticTextMotPass = nullptr;
    platform::DesktopLabel* StaticTextServer = nullptr;
    platform::DesktopLabel* StaticTextPort = nullptr;
    platform::DesktopTextField* EditFieldUserNameIn = nullptr;
    platform::DesktopTextField* EditFieldUserPassIn = nullptr;
    platform::DesktopTextField* EditFieldServerPOP = nullptr;
    platform::DesktopTextField* EditFieldPortIn = nullptr;
    platform::DesktopCheckBox* CheckBoxSSLin = nullptr;
    platform::DesktopTextField* EditFieldSSLTypeIn = nullptr;
    platform::DesktopCheckBox* CheckBoxBounceDock = nullptr;
    platform::DesktopSlider* SliderVol = nullptr;
    platform::DesktopCheckBox* CheckBoxMobPref = nullptr;
    platform::DesktopButton* PushButtonOk = nullptr;
    platform::DesktopLabel* StaticTextParamMessag = nullptr;
    platform::DesktopLabel* StaticTextCompte = nullptr;
    platform::DesktopPopupMenu* PopupMenuCompte = nullptr;
    platform::DesktopCheckBox* CheckBoxInclude = nullptr;
    platform::DesktopButton* PushButtAdd = nullptr;
    platform::DesktopButton* PushButtSupp = nullptr;
    platform::DesktopButton* PushButtRenom = nullptr;
    platform::DesktopLabel* StaticTextVolume = nullptr;
    platform::DesktopButton* PushButtReord = nullptr;
    platform::DesktopCheckBox* CheckBoxPassCrypt = nullptr;
    platform::DesktopTextField* EditFieldUserEmail = nullptr;
    platform::DesktopLabel* StaticTextEmailAdr = nullptr;
    platform::DesktopCheckBox* CheckBoxMotsGras = nullptr;
    platform::DesktopCheckBox* CheckBoxMessCpteG = nullptr;
    platform::DesktopCheckBox* CheckBoxPasQuitQdClose = nullptr;
    platform::DesktopCheckBox* CheckBoxAutoActivWin = nullptr;
    platform::DesktopCheckBox* CheckBoxAutoHideWin = nullptr;
    platform::DesktopCheckBox* CheckBoxQueSiNouvMess = nullptr;
    platform::DesktopCheckBox* CheckBoxAutoUpdt = nullptr;
    platform::DesktopLabel* StaticTextTriCol = nullptr;
    platform::DesktopPopupMenu* PopupMenuTriCol = nullptr;
    platform::DesktopCheckBox* CheckBoxAffHlpTg = nullptr;
    platform::DesktopButton* PushButtIntKey = nullptr;
    platform::DesktopLabel* StTextAppPassW = nullptr;
    platform::DesktopTextField* EditFieldAppPassW = nullptr;
    platform::DesktopCanvas* CanvFocus = nullptr;
    platform::DesktopButton* PushButtLBsortDir = nullptr;
    platform::Timer* TimerFocus = nullptr;
    platform::DesktopButton* PushButtWsmtp = nullptr;
    platform::DesktopCheckBox* CheckBoxBadgeIcon = nullptr;
  } c_;
};
