// The preferences file "Kestrelgate Prefs.txt": the reader App::PrefsCharger, run once
// when the main window opens, and the writer App::PrefsSauver, which rewrites it whole.
//
// One table per section (global lines, account lines) gives each key its place in the
// file, how it is written and how it is read, so writer and reader cannot drift apart.

#include "app/App.h"
#include "platform/system/KeychainItem.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/system/AtomicFile.h"
#include "storage/PasswordPlaces.h"
#include "storage/PrefsText.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <unistd.h>

using namespace PrefsText;

namespace {

const QString kSeparatorKey = QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@");
const QString kSeparatorValue = QStringLiteral("@##@");
const QString kKeysKey = QStringLiteral("TousLesCptes");
const QString kPasswordsKey = QStringLiteral("TousLesMdPs");
// File lines that stood at no place and hold passwords whose accounts cannot be told,
// kept as read.
const QString kAsideKeysKey = QStringLiteral("TousLesCptes ecartes");
const QString kAsidePasswordsKey = QStringLiteral("TousLesMdPs ecartes");
// Where the keychain item's passwords stand for the accounts, while the item keeps the
// places of an earlier table; and the logins of the item lines no account takes any more.
const QString kItemPlacesKey = QStringLiteral("Places Trousseau");
const QString kFreedLoginsKey = QStringLiteral("Places Trousseau libres");
// For each place whose login was edited away, the freed item line it held, which it takes
// back once its login is edited back (-1 for the others).
const QString kOwnLinesKey = QStringLiteral("Places Trousseau propres");
// Such a line that did not fit, kept as read: the item is read only by place or by
// login, and nothing is written over it until then.
const QString kSetAsideKey = QStringLiteral("Places Trousseau ecartees");
// The logins of the keychain item's last lines, which hold the passwords of accounts a
// read left out past the table's limit: no account reads them, and every record of the
// item keeps them at its end.
const QString kKeptItemLinesKey = QStringLiteral("Lignes Trousseau gardees");
const QString kBetaKey = QStringLiteral("Code Createur Clef");
const QString kHelpTagPrefix = QStringLiteral("Afficher HelpTag :@: ");

// The values of one account while its lines are read; a separator line appends them.
struct AccountBuffer {
  QString name = Localisation::Txt_Compte_par_defaut();
  QString email = Storage::kSampleEmails;
  QString userIn = Storage::kSampleUser;
  bool passCrypt = false;
  QString serverPOP = Storage::kSampleServer;
  int portIn = 110;
  bool secureIn = false;
  std::int16_t sslIn = -1;
  bool include = true;
  QString userOut;
  QString serverSMTP;
  int portOut = 25;
  bool secureOut = false;
  std::int16_t sslOut = -1;
  std::int16_t modeSMTP = -1;
  bool auth = false;
  QString signature = Storage::DefaultSignature();
};

// Everything the reader holds during one reading and applies after the last line.
struct Reader {
  AccountBuffer account;
  int accountsAppended = 0;
  bool beta = false;
  std::int16_t volume = -1;
  WindowFrame mainFrame{-1, -1, 0, 0};
  std::int16_t splitter = 0;
  bool detailsFrame = false;
  bool socketFrame = false;
  bool countWindow = false;
  bool launchLine = false;
  QString launchRaw;
  bool passwordLines = false;
  QString keys;
  QString passwords;
  QString asideKeys;
  QString asidePasswords;
  bool itemPlacesLine = false;
  QString itemPlaces;
  QString freedLogins;
  bool ownLinesLine = false;
  QString ownLines;
  bool setAsideLine = false;
  QString setAside;
  QString keptItemLogins;
};

// State that outlives a reading until the next save.
struct Pending {
  // The file read was damaged and could not be copied aside: the save renames it first.
  bool renameToBackup = false;
} g_pending;

// What the last reading tells the user at the end of start-up.
QStringList g_notices;
// The lines the saves of this run left out and said: said once.
QByteArray g_restSaid;

QString FrameText(const WindowFrame& f) {
  return QStringLiteral("%1,%2,%3,%4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
}

void ReadFrame(const QString& value, WindowFrame& f) {
  for (int n = 1; n <= 4; ++n) f[n - 1] = ReadInt16(Field(value, QLatin1Char(','), n));
}

auto& Win() { return Storage::MainWindow(); }

// A popup row is selected only when it exists.
template <class Popup>
void SelectRow(Popup* popup, const QString& value) {
  const int v = ReadInt16(value);
  if (v >= 0 && v < popup->RowCount()) popup->setSelectedRowIndex(v);
}

// A place no screen has (the display's coordinates are 16-bit) is brought to its edge,
// where the check against the screen takes it: beyond it, adding a width would overflow.
template <class Window>
void PlaceFromFrame(Window& w, const QString& value) {
  const auto coordinate = [&](int n) {
    return std::clamp<std::int32_t>(ReadInt32(Field(value, QLatin1Char(','), n)), std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
  };
  w.setLeft(coordinate(1));
  w.setTop(coordinate(2));
}

QString LaunchText(const App& app) {
  const QString s = SqlDateTime(app.DateDuJour);
  qsizetype p = s.indexOf(QLatin1Char(' '));
  if (p < 0) p = s.size();
  return s.left(p) + QLatin1Char('\t') + app.AppPassW + QLatin1Char('\t') + s.mid(p);
}

struct GlobalKey {
  QString key;
  bool App::*flag = nullptr;  // a Boolean setting of App, written and read as such
  QString (*write)(App&) = nullptr;
  void (*read)(App&, Reader&, const QString&) = nullptr;  // none: only the first pass reads it
};

// The global lines, in the order the writer writes them.
const std::vector<GlobalKey>& GlobalKeys() {
  static const std::vector<GlobalKey> keys = {
      {.key = QStringLiteral("Date Launch"),
       .write =
           [](App& a) { return SqlDateTime(a.DateDuJour); },
       .read =
           [](App& a, Reader&, const QString& v) {
             if (auto d = ParseSqlDateTime(v)) a.DateDerLaunch = *d;
           }},
      {.key = QStringLiteral("Auto Check Update"), .flag = &App::AutoCheckUpdt},
      {.key = QStringLiteral("Afficher HelpTag"), .write = [](App&) { return WriteBool(Fncts::AffHelpTag); }},
      {.key = QStringLiteral("Volume Sonore"),
       .write = [](App& a) { return QString::number(a.DefVolSon(-1, false)); },
       .read = [](App&, Reader& r, const QString& v) { r.volume = ReadInt16(v); }},
      {.key = QStringLiteral("Lancement Passe v4"),
       .write =
           [](App& a) {
             if (const auto held = Storage::HeldLaunchLine(a)) return *held;
             return Fncts::CoDec(LaunchText(a), Settings::CoDecLaunchPasswordKey, true, 1);
           },
       .read =
           [](App& a, Reader& r, const QString& v) {
             a.AppPassW = Fncts::CoDec(v, Settings::CoDecLaunchPasswordKey, false, 1);
             r.launchLine = true;
             r.launchRaw = v;
           }},
      {.key = QStringLiteral("Fenetr Main Visibl"), .flag = &App::WMvisible},
      {.key = QStringLiteral("Fenetre WinMain"),
       .write =
           [](App&) {
             auto& w = Win();
             return FrameText({std::int16_t(w.Left()), std::int16_t(w.Top()), std::int16_t(w.Width()),
                               std::int16_t(w.Height())});
           },
       .read = [](App&, Reader& r, const QString& v) { ReadFrame(v, r.mainFrame); }},
      {.key = QStringLiteral("Fenetre WinLog"),
       .write = [](App& a) { return FrameText(a.WinLogC); },
       .read = [](App& a, Reader&, const QString& v) { ReadFrame(v, a.WinLogC); }},
      {.key = QStringLiteral("Fenetre WinMessage"),
       .write = [](App& a) { return FrameText(a.WinMessC); },
       .read = [](App& a, Reader&, const QString& v) { ReadFrame(v, a.WinMessC); }},
      {.key = QStringLiteral("Email Copie Moi"), .flag = &App::EmCcMoi},
      {.key = QStringLiteral("Separator"),
       .write = [](App&) { return QString::number(Win().StaticTextSep()->Top()); },
       .read = [](App&, Reader& r, const QString& v) { r.splitter = ReadInt16(v); }},
      {.key = QStringLiteral("TabPanel Mess-Filtr"),
       .write = [](App&) { return QString::number(Win().TabPanelMessFiltr()->SelectedPanelIndex()); },
       .read = [](App&, Reader&, const QString& v) { Win().TabPanelMessFiltr()->setSelectedPanelIndex(ReadInt32(v)); }},
      {.key = QStringLiteral("Fichier Log"),
       .write =
           [](App& a) {
             return Fncts::PasNil_Existe_Alias(a.FichLog, false) ? Fncts::AbsPath_f(a.FichLog, true) : QString();
           },
       .read = [](App& a, Reader&, const QString& v) { a.FichLog = Fncts::GetFitemAbsPath(v, true); }},
      {.key = QStringLiteral("Hist Max Taille"),
       .write = [](App& a) { return QString::number(a.HistMaxTaille); },
       .read =
           [](App& a, Reader&, const QString& v) {
             const double x = std::trunc(std::max(ReadNumber(v), 100.0));
             a.HistMaxTaille = x > double(std::numeric_limits<std::int32_t>::max())
                                   ? std::numeric_limits<std::int32_t>::max()
                                   : std::int32_t(x);
           }},
      {.key = QStringLiteral("Encodage Hist"),
       .write = [](App& a) { return QString::number(a.HistEncIndex); },
       .read =
           [](App& a, Reader&, const QString& v) {
             const double last = double(a.EncodFich.size()) - 1;
             a.HistEncIndex = std::int16_t(std::trunc(std::max(0.0, std::min(ReadNumber(v), last))));
           }},
      {.key = QStringLiteral("Path Mail App"),
       .write = [](App& a) { return a.MailAppPath; },
       .read = [](App& a, Reader&, const QString& v) { a.MailAppPath = v; }},
      {.key = QStringLiteral("Launch App apres Purge"),
       .write = [](App&) { return WriteBool(Win().CheckBoxLappApPurge()->Value()); },
       .read = [](App&, Reader&, const QString& v) { Win().CheckBoxLappApPurge()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Relever apres Purge"),
       .write = [](App&) { return WriteBool(Win().CheckBoxRelApPurge()->Value()); },
       .read = [](App&, Reader&, const QString& v) { Win().CheckBoxRelApPurge()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Relever Auto"),
       .write = [](App&) { return WriteBool(Win().CheckBoxAutoRel()->Value()); },
       .read = [](App&, Reader&, const QString& v) { Win().CheckBoxAutoRel()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Purger Auto"),
       .write = [](App&) { return WriteBool(Win().CheckBoxAutoPurg()->Value()); },
       .read = [](App&, Reader&, const QString& v) { Win().CheckBoxAutoPurg()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Delai Tempo"),
       .write = [](App&) { return Win().EdFieldAutoRelDelai()->Text(); },
       .read = [](App&, Reader&, const QString& v) { Win().EdFieldAutoRelDelai()->setText(v); }},
      {.key = QStringLiteral("Nbre Ligne a Charger"),
       .write = [](App&) { return Win().EditFieldNbLignCharg()->Text(); },
       .read = [](App&, Reader&, const QString& v) { Win().EditFieldNbLignCharg()->setText(v); }},
      {.key = QStringLiteral("Verifier Destinataires"),
       .write = [](App&) { return WriteBool(Win().CheckBoxVerifDest()->Value()); },
       .read = [](App&, Reader&, const QString& v) { Win().CheckBoxVerifDest()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Larg Colonnes Liste Mess"),
       .write = [](App&) { return Win().ListBoxMessages()->ColumnWidths(); },
       .read =
           [](App&, Reader&, const QString& v) {
             auto* list = Win().ListBoxMessages();
             if (v.count(QLatin1Char(',')) + 1 == list->ColumnCount()) list->setColumnWidths(v);
           }},
      {.key = QStringLiteral("Tri ListeMess Col et Dir apres Rel"),
       .write =
           [](App&) {
             auto& t = Storage::Accounts();
             return QString::number(t.LBmessSortCol) + QLatin1Char('\t') + WriteBool(t.LBmessSortDirAsc);
           },
       .read =
           [](App&, Reader&, const QString& v) {
             auto& t = Storage::Accounts();
             t.LBmessSortCol = ReadInt16(Field(v, QLatin1Char('\t'), 1));
             t.LBmessSortDirAsc = ReadBool(Field(v, QLatin1Char('\t'), 2));
           }},
      {.key = QStringLiteral("Taille Texte Liste"),
       .write = [](App&) { return QString::number(Win().PopupTailleTextListes()->SelectedRowIndex()); },
       .read = [](App&, Reader&, const QString& v) { SelectRow(Win().PopupTailleTextListes(), v); }},
      {.key = QStringLiteral("Taille Texte EdField"),
       .write = [](App&) { return QString::number(Win().PopupTailleTextEdField()->SelectedRowIndex()); },
       .read = [](App&, Reader&, const QString& v) { SelectRow(Win().PopupTailleTextEdField(), v); }},
      {.key = QStringLiteral("Fenetre CpteMess Globale"), .flag = &App::WinCptMessGlobal},
      {.key = QStringLiteral("Aff CpteMess"),
       .write = [](App& a) { return a.MemParamSauv.value(0); },
       .read = [](App&, Reader& r, const QString& v) { r.countWindow = ReadBool(v); }},
      {.key = QStringLiteral("Fenetre CpteMess"),
       .write = [](App& a) { return FrameText(a.WinCpteMessC); },
       .read = [](App& a, Reader&, const QString& v) { ReadFrame(v, a.WinCpteMessC); }},
      {.key = QStringLiteral("Aff Details"),
       .write = [](App&) { return WriteBool(Win().SegButtDetails()->SegmentAt(0)->Selected()); },
       .read = [](App&, Reader&, const QString& v) { Win().SegButtDetails()->SegmentAt(0)->setSelected(ReadBool(v)); }},
      {.key = QStringLiteral("Fenetre Details"),
       .write = [](App& a) { return a.MemParamSauv.value(1); },
       .read =
           [](App&, Reader& r, const QString& v) {
             r.detailsFrame = true;
             PlaceFromFrame(Storage::DetailsWindow(), v);
           }},
      {.key = QStringLiteral("Aff Socket"),
       .write = [](App&) { return WriteBool(Win().SegButtConnect()->SegmentAt(0)->Selected()); },
       .read = [](App&, Reader&, const QString& v) { Win().SegButtConnect()->SegmentAt(0)->setSelected(ReadBool(v)); }},
      {.key = QStringLiteral("Fenetre Socket"),
       .write = [](App& a) { return a.MemParamSauv.value(2); },
       .read =
           [](App&, Reader& r, const QString& v) {
             r.socketFrame = true;
             PlaceFromFrame(Storage::SocketWindow(), v);
           }},
      {.key = QStringLiteral("Mots Filtres en Gras"), .flag = &App::MotsGras},
      {.key = QStringLiteral("Pas Quit quand Close"), .flag = &App::PasQuitQdClose},
      {.key = QStringLiteral("Auto Activ WinMain"), .flag = &App::AutoActivWin},
      {.key = QStringLiteral("Auto Hide WinMain"), .flag = &App::AutoHideWin},
      {.key = QStringLiteral("Dess Badge Icon"), .flag = &App::DrBadgeIcon},
      {.key = QStringLiteral("Bounce Dock"), .flag = &App::BounceDock},
      {.key = QStringLiteral("Que Si Nouv Mess"), .flag = &App::QueSiNouvMess},
      {.key = QStringLiteral("Pas Supp si ID diff"),
       .write = [](App&) { return WriteBool(Storage::DetailsWindow().CheckBoxPasSupp()->Value()); },
       .read =
           [](App&, Reader&, const QString& v) { Storage::DetailsWindow().CheckBoxPasSupp()->setValue(ReadBool(v)); }},
      {.key = QStringLiteral("Utiliser Trousseau d'acces"), .flag = &App::UtilTroussAcces},
  };
  return keys;
}

struct AccountKey {
  QString key;
  QString (*write)(qsizetype i);
  void (*read)(AccountBuffer&, const QString&);
};

// The lines of one account block, in the order the writer writes them.
const std::vector<AccountKey>& AccountKeys() {
  static const std::vector<AccountKey> keys = {
      {QStringLiteral("Nom Compte"), [](qsizetype i) { return QString(Storage::Accounts().UserCpte[i]); },
       [](AccountBuffer& b, const QString& v) { b.name = v; }},
      {QStringLiteral("Adr Email"), [](qsizetype i) { return QString(Storage::Accounts().UserEmail[i]); },
       [](AccountBuffer& b, const QString& v) { b.email = v; }},
      {QStringLiteral("Nom Util"), [](qsizetype i) { return QString(Storage::Accounts().UserNameIn[i]); },
       [](AccountBuffer& b, const QString& v) { b.userIn = v; }},
      {QStringLiteral("Passe Crypt"), [](qsizetype i) { return WriteBool(Storage::Accounts().PassCrypt[i]); },
       [](AccountBuffer& b, const QString& v) { b.passCrypt = ReadBool(v); }},
      {QStringLiteral("Nom Serveur"), [](qsizetype i) { return QString(Storage::Accounts().ServerPOP[i]); },
       [](AccountBuffer& b, const QString& v) { b.serverPOP = v; }},
      // Ports reach 65535, beyond 16 signed bits: read whole, checked when appended.
      {QStringLiteral("Port Email"), [](qsizetype i) { return QString::number(Storage::Accounts().PortIn[i]); },
       [](AccountBuffer& b, const QString& v) { b.portIn = ReadInt32(v); }},
      {QStringLiteral("Secure SL"), [](qsizetype i) { return WriteBool(Storage::Accounts().SecureSLin[i]); },
       [](AccountBuffer& b, const QString& v) { b.secureIn = ReadBool(v); }},
      {QStringLiteral("SSL Type"), [](qsizetype i) { return QString::number(Storage::Accounts().SSLTypeIn[i]); },
       [](AccountBuffer& b, const QString& v) { b.sslIn = ReadInt16(v); }},
      {QStringLiteral("Inclure ds Relever"), [](qsizetype i) { return WriteBool(Storage::Accounts().Include[i]); },
       [](AccountBuffer& b, const QString& v) { b.include = ReadBool(v); }},
      {QStringLiteral("Nom Smtp Util"), [](qsizetype i) { return QString(Storage::Accounts().UserNameOut[i]); },
       [](AccountBuffer& b, const QString& v) { b.userOut = v; }},
      {QStringLiteral("Nom Smtp Serveur"), [](qsizetype i) { return QString(Storage::Accounts().ServerSMTP[i]); },
       [](AccountBuffer& b, const QString& v) { b.serverSMTP = v; }},
      {QStringLiteral("Port Smtp"), [](qsizetype i) { return QString::number(Storage::Accounts().PortOut[i]); },
       [](AccountBuffer& b, const QString& v) { b.portOut = ReadInt32(v); }},
      {QStringLiteral("Secure Smtp SL"), [](qsizetype i) { return WriteBool(Storage::Accounts().SecureSLout[i]); },
       [](AccountBuffer& b, const QString& v) { b.secureOut = ReadBool(v); }},
      {QStringLiteral("SSL Smtp Type"), [](qsizetype i) { return QString::number(Storage::Accounts().SSLTypeOut[i]); },
       [](AccountBuffer& b, const QString& v) { b.sslOut = ReadInt16(v); }},
      {QStringLiteral("Smtp Mode"), [](qsizetype i) { return QString::number(Storage::Accounts().ModeSMTP[i]); },
       [](AccountBuffer& b, const QString& v) { b.modeSMTP = ReadInt16(v); }},
      {QStringLiteral("Smtp Authentification"),
       [](qsizetype i) { return WriteBool(Storage::Accounts().AuthentifOut[i]); },
       [](AccountBuffer& b, const QString& v) { b.auth = ReadBool(v); }},
      {QStringLiteral("Signature Email"), [](qsizetype i) { return LinesToTabs(Storage::Accounts().SignaturEm[i]); },
       [](AccountBuffer& b, const QString& v) { b.signature = TabsToLines(v); }},
  };
  return keys;
}

// The accounts every array of the table holds (they normally all have the same count).
qsizetype AccountCount() {
  auto& t = Storage::Accounts();
  using Storage::Count;
  return std::min({Count(t.UserCpte), Count(t.UserEmail), Count(t.UserNameIn), Count(t.PassCrypt),
                   Count(t.ServerPOP), Count(t.PortIn), Count(t.SecureSLin), Count(t.SSLTypeIn), Count(t.Include),
                   Count(t.UserNameOut), Count(t.ServerSMTP), Count(t.PortOut), Count(t.SecureSLout),
                   Count(t.SSLTypeOut), Count(t.ModeSMTP), Count(t.AuthentifOut), Count(t.SignaturEm)});
}

void AppendAccount(App& app, const AccountBuffer& b) {
  auto& t = Storage::Accounts();
  using Storage::Append;
  Append(t.UserCpte, b.name);
  Append(t.UserEmail, b.email);
  Append(t.UserNameIn, b.userIn);
  Append(t.UserPassIn, QString());
  Append(t.PassCrypt, b.passCrypt);
  Append(t.ServerPOP, b.serverPOP);
  Append(t.PortIn, app.VrifPort(b.portIn, 110));
  Append(t.SecureSLin, b.secureIn);
  Append(t.SSLTypeIn, app.VrifSockType(b.sslIn, true));
  Append(t.Include, b.include);
  Append(t.UserNameOut, b.userOut);
  Append(t.UserPassOut, QString());
  Append(t.ServerSMTP, b.serverSMTP);
  Append(t.PortOut, app.VrifPort(b.portOut, 25));
  Append(t.SecureSLout, b.secureOut);
  Append(t.SSLTypeOut, app.VrifSockType(b.sslOut, true));
  Append(t.ModeSMTP, app.VrifSockType(b.modeSMTP, false));
  Append(t.AuthentifOut, b.auth);
  Append(t.SignaturEm, b.signature);
  Append(t.NbMessage, -1);
}

using LineHandler = std::function<void(App&, Reader&, const QString&)>;

// Every key the line loop knows, by its case-folded form.
const QHash<QString, LineHandler>& Handlers() {
  static const QHash<QString, LineHandler> handlers = [] {
    QHash<QString, LineHandler> h;
    for (const GlobalKey& g : GlobalKeys()) {
      if (g.flag) {
        bool App::*flag = g.flag;
        h.insert(g.key.toCaseFolded(), [flag](App& a, Reader&, const QString& v) { a.*flag = ReadBool(v); });
      } else if (g.read) {
        h.insert(g.key.toCaseFolded(), g.read);
      }
    }
    for (const AccountKey& k : AccountKeys()) {
      auto read = k.read;
      h.insert(k.key.toCaseFolded(), [read](App&, Reader& r, const QString& v) { read(r.account, v); });
    }
    h.insert(kBetaKey.toCaseFolded(), [](App&, Reader& r, const QString&) { r.beta = true; });
    h.insert(kKeysKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.passwordLines = true;
      r.keys = v;
    });
    h.insert(kPasswordsKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.passwordLines = true;
      r.passwords = v;
    });
    h.insert(kAsideKeysKey.toCaseFolded(), [](App&, Reader& r, const QString& v) { r.asideKeys = v; });
    h.insert(kAsidePasswordsKey.toCaseFolded(), [](App&, Reader& r, const QString& v) { r.asidePasswords = v; });
    h.insert(kFreedLoginsKey.toCaseFolded(), [](App&, Reader& r, const QString& v) { r.freedLogins = v; });
    h.insert(kOwnLinesKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.ownLinesLine = true;
      r.ownLines = v;
    });
    h.insert(kItemPlacesKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.itemPlacesLine = true;
      r.itemPlaces = v;
    });
    h.insert(kKeptItemLinesKey.toCaseFolded(), [](App&, Reader& r, const QString& v) { r.keptItemLogins = v; });
    h.insert(kSetAsideKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.setAsideLine = true;
      r.setAside = v;
    });
    h.insert(kSeparatorKey.toCaseFolded(), [](App& a, Reader& r, const QString& v) {
      if (!SameKey(v, kSeparatorValue)) return;
      AppendAccount(a, r.account);
      ++r.accountsAppended;
      r.account = AccountBuffer();
    });
    return h;
  }();
  return handlers;
}

// A copy an earlier save made when what the program holds did not fit the file: a whole
// rewrite, longer than the read takes (what the read keeps beside the file, and the lines
// a save leaves out, never are). A new one replaces it.
bool AnEarlierRewrite(const QString& copy, qint64 size) {
  if (size <= kMaxFileBytes) return false;
  const QByteArray head = (GlobalKeys().front().key + kSep).toUtf8();
  QFile f(copy);
  return f.open(QIODevice::ReadOnly) && f.read(head.size()) == head;
}

QString PrefsFilePath() {
  const platform::FolderItem folder = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
  return folder.Child(Storage::kPrefsFileName, true).NativePath();
}

bool IsPortableFolder() {
  const platform::FolderItem beside = Fncts::RetDossCetApp();
  const QString here = Fncts::DossierPref.NativePath();
  for (const QString& name : {Storage::kPortableFolder, Storage::kPortableLink}) {
    const platform::FolderItem candidate = beside.Child(name);
    if (!candidate.isNull() && candidate.NativePath() == here) return true;
  }
  return false;
}

}  // namespace

bool App::PrefsCharger() {
  g_pending = {};
  const QString path = PrefsFilePath();
  ReadResult file = ReadFile(path);
  if (file.readError) {
    Fncts::BeepNbT(3);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nPrefsCharger, problem while reading file!"));
  }

  Fncts::AffHelpTag = true;
  for (const QString& line : file.lines) {
    if (SameKey(line.left(kHelpTagPrefix.size()), kHelpTagPrefix)) {
      Fncts::AffHelpTag = ReadBool(line.mid(kHelpTagPrefix.size()));
      break;
    }
  }

  // Only the main window, and the two windows the preferences place, may be open while
  // the preferences are read.
  Fncts::CtrlFenetrOuv({&Storage::Accounts(), WinDetails::existing(), WinSocket::existing()});

  // Defaults of every setting a line may replace; controls keep the state they were
  // built with.
  Reader r;
  DateDerLaunch = Fncts::MemeDate(DateDuJour);
  AutoCheckUpdt = false;
  AppPassW.clear();
  WMvisible = true;
  WinLogC[0] = WinLogC[1] = -1;
  WinMessC = {-1, -1, 500, 540};
  EmCcMoi = false;
  HistMaxTaille = 200;
  HistEncIndex = 0;
  MailAppPath = kDefaultMailAppPath;
  Storage::Accounts().LBmessSortCol = 1;
  Storage::Accounts().LBmessSortDirAsc = true;
  WinCptMessGlobal = false;
  WinCpteMessC[0] = WinCpteMessC[1] = -1;
  MotsGras = true;
  PasQuitQdClose = false;
  AutoActivWin = true;
  AutoHideWin = false;
  DrBadgeIcon = false;
  BounceDock = false;
  QueSiNouvMess = true;
  UtilTroussAcces = true;
  BatchTmOutEml = 10;
  r.splitter = std::int16_t(Win().StaticTextSep()->Top());

  // Lines of the right shape can still say the file was changed by hand or damaged: an
  // unknown key, a separator with another value, a key twice in one account, account
  // lines after the last separator. The rewrite would drop or merge accounts then.
  static const QSet<QString> accountKeys = [] {
    QSet<QString> keys;
    for (const AccountKey& k : AccountKeys()) keys.insert(k.key.toCaseFolded());
    return keys;
  }();
  static const QSet<QString> knownKeys = [] {
    QSet<QString> keys;
    for (const GlobalKey& g : GlobalKeys()) keys.insert(g.key.toCaseFolded());
    for (auto it = Handlers().cbegin(); it != Handlers().cend(); ++it) keys.insert(it.key());
    return keys;
  }();
  static const QString separator = kSeparatorKey.toCaseFolded();
  QSet<QString> inBlock;
  bool damaged = file.damaged;
  // The table holds no more accounts: the file is not read past them.
  bool accountsPast = false;
  const auto& handlers = Handlers();
  qsizetype lineAt = 0;
  for (; lineAt < file.lines.size(); ++lineAt) {
    const auto kv = Split(file.lines[lineAt]);
    if (!kv) continue;
    const QString key = kv->key.toCaseFolded();
    if (!knownKeys.contains(key)) damaged = true;
    const auto it = handlers.constFind(key);
    if (it == handlers.constEnd()) continue;
    if (r.accountsAppended == Storage::kMaxAccounts && (key == separator || accountKeys.contains(key))) {
      accountsPast = true;
      break;
    }
    if (key == separator) {
      if (SameKey(kv->value, kSeparatorValue)) inBlock.clear();
      else damaged = true;
    } else if (accountKeys.contains(key)) {
      if (inBlock.contains(key)) damaged = true;
      inBlock.insert(key);
    }
    (*it)(*this, r, kv->value);
  }
  if (!inBlock.isEmpty()) damaged = true;

  // The logins of the accounts not read, as the keychain item stores them (POP3, then
  // sending, for each account): the item's lines past the table's places hold their
  // passwords when it was written for the whole file.
  QStringList pastLogins;
  if (accountsPast) {
    static const QString userIn = QStringLiteral("Nom Util").toCaseFolded(),
                         serverIn = QStringLiteral("Nom Serveur").toCaseFolded(),
                         userOut = QStringLiteral("Nom Smtp Util").toCaseFolded(),
                         serverOut = QStringLiteral("Nom Smtp Serveur").toCaseFolded();
    AccountBuffer b;
    for (; lineAt < file.lines.size(); ++lineAt) {
      const auto kv = Split(file.lines[lineAt]);
      if (!kv) continue;
      const QString key = kv->key.toCaseFolded();
      if (key == userIn) b.userIn = kv->value;
      else if (key == serverIn) b.serverPOP = kv->value;
      else if (key == userOut) b.userOut = kv->value;
      else if (key == serverOut) b.serverSMTP = kv->value;
      else if (key == separator && SameKey(kv->value, kSeparatorValue)) {
        pastLogins << b.userIn + QStringLiteral("§") + b.serverPOP << b.userOut + QStringLiteral("§") + b.serverSMTP;
        b = AccountBuffer();
      }
    }
  }

  // The file as it was holds the accounts not read (and their stored passwords): it is
  // kept beside, and said once start-up has ended. Without a copy, the save would lose
  // them: the file is then renamed aside as a damaged one is.
  g_notices.clear();
  if (accountsPast) {
    QString copy;
    if (platform::KeepCopyBeside(path, file.raw, &copy, nullptr)) {
      const QString text = Localisation::Txt_ComptesEnTrop();
      g_notices << Fncts::FracTexte(text, 1) + Fncts::Naff(QFileInfo(copy).fileName(), true, true) +
                       Fncts::FracTexte(text, 2);
    } else {
      damaged = true;
    }
  }

  // A damaged file is kept aside before anything can overwrite it.
  if (damaged) {
    QString reason;
    if (file.readError || !WriteAtomically(path + QStringLiteral(".bak"), file.raw, &reason))
      g_pending.renameToBackup = true;
  }

  // Window steps.
  DefVolSon(r.volume, true);
  auto& w = Win();
  WindowFrame f = r.mainFrame;
  // A frame is restored wherever the user can still take it by its title bar, under a
  // panel or across a second screen included; a frame not stored is off every screen.
  if (f[2] < w.MinimumWidth() || f[3] < w.MinimumHeight() || !platform::TitleBarOnScreen(QRect(f[0], f[1], f[2], f[3])))
    f = {10, 68, 700, 600};
  w.setLeft(f[0]);
  w.setTop(f[1]);
  w.setWidth(f[2]);
  w.setHeight(f[3]);
  Storage::SeparFenetres(r.splitter);
  Storage::DetailsWindow().RePosFenetr(false, !r.detailsFrame);
  Storage::SocketWindow().RePosFenetr(false, !r.socketFrame);

  // Accounts: without any, the default one, and no launch password.
  bool firstRun = false;
  if (r.accountsAppended == 0) {
    AppendAccount(*this, r.account);
    AppPassW.clear();
    firstRun = true;
  }

  if (r.beta) {
    const int answer = Fncts::MyDialogBox(
        QStringLiteral("Sorry, you used beta version of Kestrelgate and you should read this Web page."), QString(),
        QStringLiteral("Open Web page"), QStringLiteral("I don't care"), QString(), 1, nullptr, true);
    if (answer == 1) Fncts::ShowAddress(Storage::kKeychainNoteUrl);
  }

  AffCpteMess(WinCptMessGlobal, false, r.countWindow, true);

  // The launch password of a launch line of three fields is asked at the end of start-up,
  // whether or not "Date Launch" confirms the line (a file edited by hand, damaged, or
  // written back while its passwords were held): the right one brings back every password
  // it guards. A line that does not read as three fields names no password that could be
  // asked: the passwords stay scrambled where they are stored, and are written back as
  // they were.
  const QStringList launch = AppPassW.split(QLatin1Char('\t'));
  AppPassW = launch.size() == 3 ? launch[1] : QString();
  const bool unknownKey = !firstRun && r.launchLine && launch.size() != 3;

  Storage::StoredLinesRead stored;
  stored.firstRun = firstRun;
  stored.keychainHome = UtilTroussAcces && !IsPortableFolder();
  stored.unknownKey = unknownKey;
  stored.launchLine = r.launchRaw;
  stored.passwordLines = r.passwordLines;
  stored.keys = r.keys;
  stored.passwords = r.passwords;
  stored.asideKeys = r.asideKeys;
  stored.asidePasswords = r.asidePasswords;
  stored.placesLine = r.itemPlacesLine;
  stored.places = r.itemPlaces;
  stored.freedLogins = r.freedLogins;
  stored.ownLinesLine = r.ownLinesLine;
  stored.ownLines = r.ownLines;
  stored.setAsideLine = r.setAsideLine;
  stored.setAside = r.setAside;
  stored.pastLogins = pastLogins;
  stored.keptItemLogins = r.keptItemLogins;
  Storage::ReadStoredPasswords(*this, stored);
  return firstRun;
}

namespace Storage {

QString DefaultSignature() { return Localisation::Unmarked(Localisation::Txt_SignatureDefaut()); }

QStringList PrefsNotices() { return g_notices; }

}  // namespace Storage

bool App::PrefsSauver(bool alsoKeychain) {
  if (Fncts::DossierPref.isNull()) return false;
  const QString routine = QStringLiteral("PrefsSauver, problem while writing file!");
  if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true)) {
    Storage::ReportFailure(routine, QStringLiteral("the preferences folder is missing: ") +
                                        Fncts::DossierPref.NativePath());
    return false;
  }
  const QString path = PrefsFilePath();
  const bool portable = IsPortableFolder();

  // The file in chunks, in its order: what the program holds, and the lines it keeps as
  // they were read, which may be left out.
  struct Chunk {
    QByteArray bytes;
    bool keptAsRead = false;
  };
  const auto lineBytes = [](const QString& key, const QString& value) {
    Writer w;
    w.Line(key, value);
    return w.Bytes();
  };
  QByteArray globals;
  for (const GlobalKey& g : GlobalKeys()) globals += lineBytes(g.key, g.flag ? WriteBool(this->*(g.flag)) : g.write(*this));
  QByteArray accountLines;
  const auto& accountKeys = AccountKeys();
  const qsizetype accounts = AccountCount();
  for (qsizetype i = 0; i < accounts; ++i) {
    for (const AccountKey& k : accountKeys) accountLines += lineBytes(k.key, k.write(i));
    accountLines += lineBytes(kSeparatorKey, kSeparatorValue);
  }
  const auto compose = [&](const Storage::StoredLinesToWrite& stored) {
    std::vector<Chunk> chunks;
    chunks.push_back({globals});
    const auto line = [&](const QString& key, const QString& value) { chunks.back().bytes += lineBytes(key, value); };
    const auto keptAsRead = [&](const std::vector<std::pair<QString, QString>>& lines) {
      chunks.push_back({{}, true});
      for (const auto& [key, value] : lines) line(key, value);
      chunks.push_back({});
    };
    if (stored.lines) {
      line(kKeysKey, stored.lines->first);
      line(kPasswordsKey, stored.lines->second);
    }
    if (stored.aside) keptAsRead({{kAsideKeysKey, stored.aside->first}, {kAsidePasswordsKey, stored.aside->second}});
    if (stored.setAside) keptAsRead({{kSetAsideKey, *stored.setAside}});
    if (stored.places) line(kItemPlacesKey, *stored.places);
    if (stored.freedLogins) line(kFreedLoginsKey, *stored.freedLogins);
    if (stored.ownLines) line(kOwnLinesKey, *stored.ownLines);
    if (stored.keptItemLogins) line(kKeptItemLinesKey, *stored.keptItemLogins);
    chunks.push_back({accountLines});
    return chunks;
  };
  // What the program holds: every chunk but the lines kept as read.
  const auto heldBytes = [](const std::vector<Chunk>& chunks) {
    qsizetype held = 0;
    for (const Chunk& p : chunks)
      if (!p.keptAsRead) held += p.bytes.size();
    return held;
  };

  // The file and the keychain item are written together or not at all: the item is
  // recorded only once the file, as it stands without the passwords the item takes, fits
  // what the read takes (the record can only leave lines out of it). When it does not
  // fit, the item stays as it is, and the copy below holds the passwords as a refused
  // record puts them in the file.
  Storage::StoredLinesToWrite stored = Storage::StoredLinesToSave(*this, false, portable);
  std::vector<Chunk> chunks = compose(stored);
  if (alsoKeychain) {
    const bool fits = heldBytes(chunks) <= kMaxFileBytes;
    stored = Storage::StoredLinesToSave(*this, fits, portable, !fits);
    chunks = compose(stored);
  }

  // The file stays within what the read takes. Lines kept as read go in while they fit,
  // the others into a copy beside it; when what the program holds does not fit alone,
  // the file stays as it was and all of it goes into the copy, which replaces the one an
  // earlier save made so. Either is said once.
  const qsizetype held = heldBytes(chunks);
  QByteArray text, rest;
  qsizetype room = kMaxFileBytes - held;
  for (const Chunk& p : chunks) {
    if (held > kMaxFileBytes || (p.keptAsRead && p.bytes.size() > room)) {
      rest += p.bytes;
      continue;
    }
    text += p.bytes;
    if (p.keptAsRead) room -= p.bytes.size();
  }
  if (!rest.isEmpty()) {
    QString copy, reason;
    if (!platform::KeepCopyBeside(path, rest, &copy, &reason, AnEarlierRewrite)) {
      Storage::ReportFailure(routine, reason);
      return false;
    }
    if (rest != g_restSaid) {
      g_restSaid = rest;
      const QString said = held > kMaxFileBytes ? Localisation::Txt_PrefsTropGrandes() : Localisation::Txt_PrefsLignesEcartees();
      Fncts::BeepNbT(1);
      Fncts::MyDialogBox(Fncts::FracTexte(said, 1) + Fncts::Naff(QFileInfo(copy).fileName(), true, true) +
                             Fncts::FracTexte(said, 2),
                         QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
    }
    if (held > kMaxFileBytes) return false;
  }

  if (g_pending.renameToBackup && QFile::exists(path)) {
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    // A second name for the old file, so that a failed write below still leaves it where
    // the next start reads it.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0 &&
        !QFile::rename(path, backup)) {
      Storage::ReportFailure(routine, QStringLiteral("the damaged file could not be kept as ") + backup);
      return false;
    }
  }
  g_pending.renameToBackup = false;
  QString reason;
  if (!WriteAtomically(path, text, &reason)) {
    Storage::ReportFailure(routine, reason);
    return false;
  }
  return true;
}
