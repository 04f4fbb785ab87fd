#pragma once
// The application object: application events, menu actions, the methods other parts
// call on it, and the program's shared settings and state. Every part reaches it through
// App::instance() and reads and writes its properties directly.
//
// Methods are defined in the folder of the part they belong to (decoding, storage, ...).

#include "platform/core/Application.h"
#include "platform/system/FolderItem.h"
#include "platform/mail/TextEncoding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class DesktopPopupMenu;
class DesktopListBox;
}  // namespace platform

// A window frame: left, top, width, height; a left and top of -1 mean "not stored".
using WindowFrame = std::array<std::int16_t, 4>;

class App : public platform::DesktopApplication {
public:
  App();
  ~App() override;

  // The single application object (it exists from the early start-up on).
  static App& instance();
  static App* existing();

  // Events.
  void Event_Opening() override;
  void Event_MenuBarSelected() override;
  void Event_Activated() override;
  bool Event_AppleEventReceived(const QString& eventClass, const QString& eventID) override;
  void Event_Deactivated() override;
  // Start-up has finished when the module flag says so (Fncts::AinitProg).
  bool StartupFinished() const override;

  // Menu actions; each returns true when handled.
  bool _AideAide_Action();
  bool _AppleAPropos_Action();
  bool _AppleVMaJ_Action();
  bool _ApplePrefs_Action();
  bool _FichierStop_Action();
  bool _Fich_Purger_Action();
  bool _Fich_Relever_Action();
  bool _WinProgMenu_Action();
  bool _WinFermer_Action();
  bool _WinLogMenu_Action();
  bool _WinTteFenPplan_Action();

  // Text decoding.
  QString EntreTetT(const QString& text, const QString& startTag, const QString& endTag, bool stopAtLineEnd,
                    int startPos, bool onlyAtLineStart);
  QString DecodeTexte(const QString& text, int kind);
  QString NettoieHtml(const QString& html, bool a, bool b);
  QString NettoieIso(const QString& text);
  platform::TextEncoding ChercheEncod(bool htmlWanted, const QString& headers, const QString& body);
  platform::TextEncoding CherchEncod2(const QString& text);
  void CreerTabCodes();
  QString RemplTaT(const QString& text, const QString& startTag, const QString& endTag, bool stopAtLineEnd,
                   int startPos, const QString& replacement);
  void CreerEncodTab();
  void CreerEncodPopup(platform::DesktopPopupMenu* popup);

  // Preferences and passwords.
  bool PrefsCharger();
  // False when the file could not be written (already reported).
  bool PrefsSauver(bool writeKeychain);
  QString LireIntKey(const QString& account, const QString& protocol, const QString& server, const QString& port,
                     const QString& label, const QString& comment, const QString& creator, const QString& type,
                     const QString& domain, const QString& kind, const QString& path, const QString& authType);
  QString ExtractResultClef(const QString& toolOutput, bool passwordWanted);
  QString LireAppKey(const QString& serviceName);
  QString EffAppKey(const QString& serviceName);
  QString CreerAppKey(const QString& serviceName, const QString& label, const QString& password, bool replace);
  QString AffectClefsCptes(bool unpack, const QString& keys, const QString& passwords, bool scramble);

  // Windows, menus, counts.
  void AffCpteMess(bool global, bool toggle, bool show, bool refresh);
  void RefreshCpteMess(int row, int value, bool setList);
  void EnableMenuBoutons();
  void CheckWinMenu();
  void MngFenetr(const QString& windowName, bool show);
  int SelLignListe(platform::DesktopListBox* list, int step, int lastRow, bool beep);
  // The rule of SelLignListe over any list: isSelected(row) tells the selected rows.
  static int SelLignListeRows(const std::function<bool(int)>& isSelected, int step, int lastRow, bool beep);

  // History.
  // `replaced` (when given) counts the characters the encoding could not hold, each
  // written as "?".
  void HistSauver(const platform::FolderItem& file, const platform::TextEncoding& encoding,
                  qsizetype* replaced = nullptr);
  void HistCharger(const platform::FolderItem& file, const platform::TextEncoding& encoding);

  // Small helpers.
  QString FaireMailAppPath(const QString& path);
  // The stored default of MailAppPath: the desktop's default mail handler, whichever it is
  // when the application is started.
  static const QString kDefaultMailAppPath;
  // What the program shows for MailAppPath: the stored path, or for the default the name
  // of the desktop's mail handler, or that the desktop has none.
  QString MailAppLabel() const;
  int VrifPort(int port, int defaultPort);
  int VrifSockType(int connectionType, bool secure);
  void DessBadgeIcDock(const QString& badgeText);
  int DefVolSon(int volume, bool set);

  // Code table and text encodings.
  QStringList Mime;
  QStringList Thtml;
  QStringList Chtml;
  QStringList Ascii;
  std::vector<platform::TextEncoding> EncodFich;
  // Display names of EncodFich (entry k for entry k), built by the first CreerEncodPopup.
  QStringList TampTab;
  // The default charset of mail text: the ISO 8859-1 entry of EncodFich, wherever it stands.
  platform::TextEncoding EncodMailDefaut() const;
  platform::TextEncoding DefMailEncod;

  // Options stored in the preferences.
  bool MotsGras = false;
  bool PasQuitQdClose = false;
  bool AutoActivWin = false;
  bool AutoHideWin = false;
  bool WMvisible = false;
  bool QueSiNouvMess = false;
  bool BounceDock = false;
  bool DrBadgeIcon = false;
  bool WinCptMessGlobal = false;
  bool AutoCheckUpdt = false;
  bool UtilTroussAcces = false;
  bool EmCcMoi = false;
  QString MailAppPath;
  QString AppPassW;
  QDateTime DateDuJour;
  QDateTime DateDerLaunch;
  WindowFrame WinCpteMessC{0, 0, 0, 0};
  WindowFrame WinLogC{0, 0, 0, 0};
  WindowFrame WinMessC{0, 0, 0, 0};
  QStringList MemParamSauv{QString(), QString(), QString()};
  std::int16_t BatchTmOutEml = 0;

  // History of deleted messages.
  QString HistMessSupp;
  std::int32_t HistMaxTaille = 0;
  std::int16_t HistEncIndex = 0;
  platform::FolderItem FichLog;
  bool WlogEcrEnCours = false;

  // Window and interface state.
  bool AppIsFront = false;
  std::int64_t DerAppTicks = 0;
  QString NomFenetrFront;
  bool DrapOkQuit = false;
  bool ResetSocket = false;
  bool DrapEventEnCours = false;
  QString TampRepText;

  // Session state shared between the workers and the main thread.
  std::int64_t DerServeurTicks = 0;
  bool DrapAttThread = false;
  std::int16_t ValSlidPause = 0;

  // Reply queue (parallel arrays).
  QStringList WmessDestNom;
  QStringList WmessDestEmail;
  QStringList WmessDestEmCc;
  QStringList WmessDestEmBcc;
  QStringList WmessObjet;
  QStringList WmessCorpsM;
  QList<platform::FolderItem> WmessPJ;
};
