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
#include "storage/PrefsText.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QFile>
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
// Where the keychain item's passwords stand for the accounts, while the item keeps the
// places of an earlier table.
const QString kItemPlacesKey = QStringLiteral("Places Trousseau");
// Such a line that did not fit, kept as read once the user was told: the item is read
// only where it reads by place, and nothing is written over it until then.
const QString kSetAsideKey = QStringLiteral("Places Trousseau ecartees");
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
  bool itemPlacesLine = false;
  QString itemPlaces;
  bool setAsideLine = false;
  QString setAside;
};

// State that outlives a reading until the next save.
struct Pending {
  // The file read was damaged and could not be copied aside: the save renames it first.
  bool renameToBackup = false;
  // Stored passwords are not in memory (launch password not given or unreadable, keychain
  // refused, out of reach or without the item): a save must not overwrite them with the
  // empty ones in memory, only with passwords typed since.
  bool holdPasswords = false;
  // Some of them could not be read at all: their values are unknown, so the keychain item
  // is neither rewritten nor erased, and what was typed goes to the file.
  bool unread = false;
  // The stored lines as read, kept as they were: only the launch password they are
  // scrambled with unscrambles them.
  QString heldKeys;
  QString heldPasswords;
  // The launch line they are bound to, written back as read, so that the next start asks
  // that launch password again.
  QString heldLaunchLine;
  // The stored lines of the last reading, as read: what a later hold keeps.
  QString readKeys, readPasswords, readLaunchLine;
  // Those lines, and the ones held, stand at the places of the table's logins: then they
  // follow the table's changes. Lines of other accounts are read by login, and stay.
  bool readPlaced = false;
  bool heldPlaced = false;
  // Where the keychain item's passwords stand: place q of the table has the item's place
  // itemPlaces[q] (-1 or past the end: none). The item's own order while it holds what was
  // read or recorded for the table (itemOwnOrder places); -1 when a file line gave them.
  std::vector<qsizetype> itemPlaces;
  qsizetype itemOwnOrder = 0;
  // A line of places that did not fit the item and the table, as read: the item's
  // passwords stand where no line says. Until a start reads it by place, it is not read
  // and nothing is written over it (as if unread).
  bool itemSetAside = false;
  QString setAsideLine;
  // This start set such a line aside: the accounts whose passwords the item holds, to be
  // named once.
  QStringList setAsideAccounts;
  // The keychain refused to give the item (left locked, or another refusal).
  bool keychainRefused = false;
  // The file read gave accounts (not a first run).
  bool storedLogins = false;
  // The keychain refused the last record: the file takes the passwords instead, only those
  // typed (an empty one would stand for a password the item may still hold).
  bool recordRefused = false;
  // The launch line read names no launch password (damaged): nobody can prove one, so the
  // passwords held with it come back only by being typed again.
  bool launchLineUnreadable = false;
  // The keychain answered without the item its logins are stored in (its collection
  // missing, or another one in its place).
  bool itemMissing = false;
  // ... and without a default collection at all: its files are gone, so the item is
  // surely elsewhere. With one, the item may never have been made (no password typed).
  bool collectionMissing = false;
} g_pending;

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

template <class Window>
void PlaceFromFrame(Window& w, const QString& value) {
  w.setLeft(ReadInt32(Field(value, QLatin1Char(','), 1)));
  w.setTop(ReadInt32(Field(value, QLatin1Char(','), 2)));
}

QString LaunchText(const App& app) {
  const QString s = SqlDateTime(app.DateDuJour);
  qsizetype p = s.indexOf(QLatin1Char(' '));
  if (p < 0) p = s.size();
  return s.left(p) + QLatin1Char('\t') + app.AppPassW + QLatin1Char('\t') + s.mid(p);
}

// ---- Stored passwords held back

struct StoredPair {
  QString login, field;
};
using StoredPairs = std::vector<StoredPair>;

// The pairs of the two password lines, field k of one with field k of the other.
StoredPairs PairsOf(const QString& keys, const QString& passwords) {
  const QStringList k = keys.isEmpty() ? QStringList() : keys.split(QLatin1Char('\t'));
  const QStringList p = passwords.isEmpty() ? QStringList() : passwords.split(QLatin1Char('\t'));
  StoredPairs out;
  for (qsizetype i = 0; i < std::min(k.size(), p.size()); ++i) out.push_back({k[i], p[i]});
  return out;
}

std::pair<QString, QString> LinesOf(const StoredPairs& pairs) {
  QStringList k, p;
  for (const StoredPair& s : pairs) k << s.login, p << s.field;
  return {k.join(QLatin1Char('\t')), p.join(QLatin1Char('\t'))};
}

QString Login(const QString& user, const QString& server) { return user + QStringLiteral("§") + server; }

// Every login of the account table (POP3 and SMTP of each account) with its password in
// memory. inUse: a sending server's login only where the account sends with it (the
// Preferences take its password only then).
StoredPairs TableLogins(bool inUse = false) {
  auto& t = Storage::Accounts();
  using Storage::Count;
  const qsizetype n = std::min({Count(t.UserNameIn), Count(t.ServerPOP), Count(t.UserPassIn), Count(t.UserNameOut),
                                Count(t.ServerSMTP), Count(t.UserPassOut)});
  StoredPairs out;
  for (qsizetype i = 0; i < n; ++i) {
    out.push_back({Login(t.UserNameIn[i], t.ServerPOP[i]), t.UserPassIn[i]});
    if (!inUse || (i < Count(t.AuthentifOut) && t.AuthentifOut[i]))
      out.push_back({Login(t.UserNameOut[i], t.ServerSMTP[i]), t.UserPassOut[i]});
  }
  return out;
}

// The passwords typed since the reading (a held password is never in memory), none that
// cannot be packed. Each stands at its login's place, the places between left free, so
// that equal logins (a sending login equal to the POP3 one) keep their own.
StoredPairs TypedPasswords() {
  StoredPairs out;
  const StoredPairs table = TableLogins();
  for (size_t k = 0; k < table.size(); ++k) {
    const StoredPair& p = table[k];
    if (p.field.isEmpty() || !Storage::Packable(p.login) || !Storage::Packable(p.field)) continue;
    out.resize(k);
    out.push_back(p);
  }
  return out;
}

QStringList LoginsOf(const StoredPairs& pairs) {
  QStringList out;
  for (const StoredPair& p : pairs) out << p.login;
  return out;
}

bool SameLogin(const QString& a, const QString& b) { return a.toCaseFolded() == b.toCaseFolded(); }

std::vector<qsizetype> InOrder(qsizetype places) {
  std::vector<qsizetype> out(size_t(std::max<qsizetype>(places, 0)));
  std::iota(out.begin(), out.end(), qsizetype(0));
  return out;
}

// The keychain item holds what was read or recorded for the table, each at its place.
bool ItemInItsOwnOrder() {
  return g_pending.itemOwnOrder >= 0 && g_pending.itemPlaces == InOrder(g_pending.itemOwnOrder);
}

void ItemWrittenForTheTable() {
  const qsizetype places = qsizetype(TableLogins().size());
  g_pending.itemPlaces = InOrder(places);
  g_pending.itemOwnOrder = places;
  g_pending.itemSetAside = false;
  g_pending.setAsideLine.clear();
}

// One field for each place of the table, the free ones at the end included.
QString ItemPlacesText() {
  QStringList out;
  for (const qsizetype q : g_pending.itemPlaces) out << QString::number(q);
  while (out.size() < qsizetype(TableLogins().size())) out << QStringLiteral("-1");
  return out.join(QLatin1Char('\t'));
}

// The file's line of the item's places: one item line for each place of the table, or -1
// for a place the program freed, no item line twice. Anything else is no line of ours.
std::optional<std::vector<qsizetype>> ReadItemPlaces(const QString& value, qsizetype places) {
  const QStringList fields = value.split(QLatin1Char('\t'));
  if (fields.size() != places) return std::nullopt;
  std::vector<qsizetype> out;
  QSet<int> named;
  for (const QString& f : fields) {
    bool ok = false;
    const int q = f.toInt(&ok);
    if (!ok || q < -1 || (q >= 0 && named.contains(q))) return std::nullopt;
    named.insert(q);
    out.push_back(q);
  }
  return out;
}

// Whether such a line fits the item read: each place an item line it has, of the login at
// that place where the item names one. A place the program freed had its login changed,
// so an item line of its login that no place takes says the line is not the program's.
bool PlacesFitTheItem(const std::vector<qsizetype>& places, const QStringList& itemLogins,
                      const QStringList& tableLogins) {
  std::vector<bool> taken(size_t(itemLogins.size()));
  for (size_t p = 0; p < places.size(); ++p) {
    const qsizetype q = places[p];
    if (q < 0) continue;
    if (q >= itemLogins.size()) return false;
    taken[size_t(q)] = true;
    if (!itemLogins[q].isEmpty() && !SameLogin(itemLogins[q], tableLogins.value(qsizetype(p)))) return false;
  }
  for (size_t p = 0; p < places.size(); ++p) {
    if (places[p] >= 0) continue;
    for (qsizetype k = 0; k < itemLogins.size(); ++k)
      if (!taken[size_t(k)] && !itemLogins[k].isEmpty() && SameLogin(itemLogins[k], tableLogins.value(qsizetype(p))))
        return false;
  }
  return true;
}

// The table's places moved: the stored lines of the reading and those held go with them
// where they stand at the logins' places, and so do the item's places.
void FollowPlaces(const Storage::PlaceMoves& from, qsizetype before) {
  if (g_pending.readPlaced)
    std::tie(g_pending.readKeys, g_pending.readPasswords) =
        Storage::MoveStoredPlaces(g_pending.readKeys, g_pending.readPasswords, from, before);
  if (g_pending.heldPlaced)
    std::tie(g_pending.heldKeys, g_pending.heldPasswords) =
        Storage::MoveStoredPlaces(g_pending.heldKeys, g_pending.heldPasswords, from, before);
  std::vector<qsizetype> places;
  for (const qsizetype q : from)
    places.push_back(q >= 0 && q < qsizetype(g_pending.itemPlaces.size()) ? g_pending.itemPlaces[size_t(q)] : -1);
  while (!places.empty() && places.back() < 0) places.pop_back();
  g_pending.itemPlaces = std::move(places);
}

// A held password of an account that no typed one replaces, or one whose value is
// unknown. A stored login no account has any more cannot be typed, and guards nothing;
// inUse: nor does the login of a sending server the account sends to without one.
bool HeldPasswordSurvives(bool inUse = false) {
  if (g_pending.unread) return true;
  const StoredPairs typed = TypedPasswords();
  const StoredPairs held = PairsOf(g_pending.heldKeys, g_pending.heldPasswords);
  size_t first = 0;
  // Held lines written for these accounts: each password is replaced only by the one
  // typed at its own place, not by one of an equal login.
  if (Storage::LoginsInPlace(LoginsOf(held))) {
    const StoredPairs table = TableLogins();
    auto& t = Storage::Accounts();
    for (; first < std::min(held.size(), table.size()); ++first) {
      if (held[first].field.isEmpty() || held[first].login.isEmpty()) continue;
      const qsizetype account = qsizetype(first / 2);
      if (inUse && first % 2 == 1 && !(account < Storage::Count(t.AuthentifOut) && t.AuthentifOut[account])) continue;
      if (first >= typed.size() || typed[first].login.isEmpty()) return true;
    }
  }
  QSet<QString> accounts;
  for (const StoredPair& p : TableLogins(inUse)) accounts.insert(p.login.toCaseFolded());
  for (size_t k = first; k < held.size(); ++k) {
    const StoredPair& h = held[k];
    if (h.field.isEmpty() || !accounts.contains(h.login.toCaseFolded())) continue;
    if (std::none_of(typed.begin(), typed.end(), [&](const StoredPair& t) { return SameLogin(t.login, h.login); }))
      return true;
  }
  return false;
}

// Passwords held for a launch line that cannot be read: nobody can give its launch
// password, so the hold ends once every one of them in use has been typed again, and for
// good: a password cleared or a launch password set afterwards is stored as it stands.
// A sending server's password the account does not send with cannot be typed (its field
// is off) and, unreadable as it is, would be of no use if it were.
bool UnreadableLineHolds() {
  if (!g_pending.launchLineUnreadable || !g_pending.holdPasswords) return false;
  if (HeldPasswordSurvives(true)) return true;
  g_pending.holdPasswords = false;
  g_pending.heldKeys.clear();
  g_pending.heldPasswords.clear();
  g_pending.heldLaunchLine.clear();
  return false;
}

// The launch line read is written back as read while passwords scrambled with its
// password are held: any other line would leave them unreadable, or ask no launch password
// at the next start.
bool LaunchLineHeld(const App& a) {
  if (g_pending.launchLineUnreadable) return UnreadableLineHolds();
  return g_pending.holdPasswords && !g_pending.heldLaunchLine.isEmpty() &&
         (a.AppPassW.isEmpty() || HeldPasswordSurvives());
}

// The password of the held launch line: the held passwords are scrambled with it.
QString HeldLaunchKey() {
  const QStringList f =
      Fncts::CoDec(g_pending.heldLaunchLine, Settings::CoDecLaunchPasswordKey, false, 1).split(QLatin1Char('\t'));
  return f.size() == 3 && !f[1].isEmpty() ? f[1] : Settings::CoDecDefaultKey;
}

// The two password lines to store now. Without a hold, every account's from memory.
// While stored passwords are held back, each keeps its stored field unless a password
// was typed for its login since; while some could not be read at all, only the typed
// ones are stored, so the unread ones stay where they are; so too after a refused record.
// forKeychain: the item's form (plain unless a launch password is set) rather than the
// file's (always scrambled).
std::pair<QString, QString> LinesToStore(App& a, bool forKeychain) {
  auto fromMemory = [&]() -> std::pair<QString, QString> {
    const QString packed = a.AffectClefsCptes(false, QString(), QString(), forKeychain ? !a.AppPassW.isEmpty() : true);
    return {packed.section(QLatin1Char('\n'), 0, 0), packed.section(QLatin1Char('\n'), 1, 1)};
  };
  if (!g_pending.holdPasswords && !g_pending.recordRefused) return fromMemory();
  const StoredPairs typed = TypedPasswords();
  StoredPairs pairs;
  if (LaunchLineHeld(a)) {
    if (typed.empty()) return {g_pending.heldKeys, g_pending.heldPasswords};
    const QString key = HeldLaunchKey();
    pairs = PairsOf(g_pending.heldKeys, g_pending.heldPasswords);
    // Held lines written for these accounts take each typed password at its place; others
    // name their logins only: the first typed password of a login replaces all its fields.
    const bool placed = Storage::LoginsInPlace(LoginsOf(pairs));
    QSet<QString> seen;
    for (size_t k = 0; k < typed.size(); ++k) {
      const StoredPair& t = typed[k];
      if (t.login.isEmpty()) continue;
      const QString field = Fncts::CoDec(t.field, key, true, 1);
      if (placed) {
        if (pairs.size() <= k) pairs.resize(k + 1);
        pairs[k] = {t.login, field};
        continue;
      }
      if (seen.contains(t.login.toCaseFolded())) continue;
      seen.insert(t.login.toCaseFolded());
      bool replaced = false;
      for (StoredPair& h : pairs) {
        if (!SameLogin(h.login, t.login)) continue;
        h.field = field;
        replaced = true;
      }
      if (!replaced) pairs.push_back({t.login, field});
    }
  } else if (g_pending.unread || g_pending.recordRefused) {
    const bool scramble = !forKeychain || !a.AppPassW.isEmpty();
    const QString key = a.AppPassW.isEmpty() ? Settings::CoDecDefaultKey : a.AppPassW;
    for (const StoredPair& t : typed) pairs.push_back({t.login, scramble ? Fncts::CoDec(t.field, key, true, 1) : t.field});
  } else {
    return fromMemory();
  }
  return LinesOf(pairs);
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
             if (LaunchLineHeld(a)) return g_pending.heldLaunchLine;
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
    h.insert(kItemPlacesKey.toCaseFolded(), [](App&, Reader& r, const QString& v) {
      r.itemPlacesLine = true;
      r.itemPlaces = v;
    });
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
  const auto& handlers = Handlers();
  for (const QString& line : file.lines) {
    const auto kv = Split(line);
    if (!kv) continue;
    const QString key = kv->key.toCaseFolded();
    if (!knownKeys.contains(key)) damaged = true;
    const auto it = handlers.constFind(key);
    if (it == handlers.constEnd()) continue;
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

  // The file's lines give the passwords of the logins they hold one for; the keychain item
  // those of the logins they lack (every login when the file holds neither line). An
  // empty field stores nothing: it never wins over the item's password.
  const bool keychainHome = UtilTroussAcces && !IsPortableFolder();
  const StoredPairs filePairs = PairsOf(r.keys, r.passwords);
  QSet<QString> listed, inFile;
  StoredPairs fileKept;
  for (const StoredPair& p : filePairs) {
    listed.insert(p.login.toCaseFolded());
    if (p.field.isEmpty()) continue;
    inFile.insert(p.login.toCaseFolded());
    fileKept.push_back(p);
  }
  // unlisted: a login the lines do not name. expected: a login with a user name that the
  // file gives no password for, whose password the keychain item then holds. Lines written
  // for these accounts name a login at its own place only: one of equal logins named there
  // does not stand for the others.
  const bool filePlaced = Storage::LoginsInPlace(LoginsOf(filePairs));
  bool unlisted = !r.passwordLines, expected = false;
  const StoredPairs table = TableLogins();
  // The accounts whose passwords the keychain item holds.
  QStringList inItem;
  for (size_t k = 0; k < table.size(); ++k) {
    const StoredPair& p = table[k];
    const bool named = filePlaced ? k < filePairs.size() && SameLogin(filePairs[k].login, p.login)
                                  : listed.contains(p.login.toCaseFolded());
    const bool given = filePlaced ? named && !filePairs[k].field.isEmpty() : inFile.contains(p.login.toCaseFolded());
    if (!r.keys.isEmpty() && !named) unlisted = true;
    if (given || p.login.startsWith(QStringLiteral("§"))) continue;
    expected = true;
    const QString account = Storage::Accounts().UserCpte.value(qsizetype(k / 2));
    if (!inItem.contains(account)) inItem << account;
  }
  expected = expected && keychainHome && !firstRun;
  const bool lacking = unlisted || expected;
  // The item stands at the places of the table it was written for: these accounts, unless
  // the file says where (they changed while it could not be written). A line that does
  // not fit the table, or once read the item, is not followed: it is kept aside as read,
  // and said once.
  g_pending.itemPlaces = InOrder(qsizetype(table.size()));
  g_pending.itemOwnOrder = qsizetype(table.size());
  bool setAsideNow = false;
  auto setAside = [&](const QString& line, bool now) {
    g_pending.itemSetAside = true;
    g_pending.setAsideLine = line;
    g_pending.itemPlaces = InOrder(qsizetype(table.size()));
    g_pending.itemOwnOrder = qsizetype(table.size());
    setAsideNow = setAsideNow || now;
  };
  if (!firstRun && r.setAsideLine) {
    setAside(r.setAside, false);
  } else if (!firstRun && r.itemPlacesLine) {
    if (auto places = ReadItemPlaces(r.itemPlaces, qsizetype(table.size()))) {
      g_pending.itemPlaces = std::move(*places);
      g_pending.itemOwnOrder = -1;
    } else {
      setAside(r.itemPlaces, true);
    }
  }
  QString itemKeys, itemPasswords;
  bool unread = false;
  if (lacking && platform::KeychainItem::KeychainCount() <= 0) {
    // The passwords live in a keychain this session cannot reach: none of them may be
    // written back empty, to the file or to the keychain. A file that lists every login
    // was written without a keychain, and holds all there is.
    unread = unlisted;
  } else if (lacking) {
    const QString item = LireAppKey(Storage::kKeychainService);
    if (item.startsWith(QLatin1Char('#'))) {
      // A keychain that refused (not merely empty) must not lose its item at the next save;
      // nor one without the item its logins are stored in (a keyring whose collection is
      // missing, or another one in its place): that item may come back.
      g_pending.keychainRefused = !item.contains(QLatin1Char('\n'));
      unread = g_pending.keychainRefused || expected;
      g_pending.itemMissing = expected && item == QStringLiteral("#\n");
      g_pending.collectionMissing = g_pending.itemMissing && !platform::KeychainItem::HasDefaultCollection();
    } else {
      const QString rest = item.mid(1);
      itemKeys = rest.section(QLatin1Char('\n'), 0, 0);
      itemPasswords = rest.section(QLatin1Char('\n'), 1, 1);
      const StoredPairs itemRead = PairsOf(itemKeys, itemPasswords);
      if (g_pending.itemOwnOrder < 0) {
        // Each password goes where its account stands now.
        if (PlacesFitTheItem(g_pending.itemPlaces, LoginsOf(itemRead), LoginsOf(table)))
          std::tie(itemKeys, itemPasswords) = Storage::MoveStoredPlaces(itemKeys, itemPasswords, g_pending.itemPlaces,
                                                                        qsizetype(itemRead.size()));
        else
          setAside(r.itemPlaces, true);
      }
      if (g_pending.itemSetAside) {
        if (Storage::LoginsInPlace(LoginsOf(itemRead))) {
          // It reads by place: it stands for the accounts again.
          ItemWrittenForTheTable();
        } else {
          // Its passwords stand where nothing says: read by login, one could reach
          // another login's server. Not read, and not written over.
          itemKeys.clear();
          itemPasswords.clear();
          unread = true;
        }
      }
    }
  }
  if (setAsideNow) g_pending.setAsideAccounts = inItem;
  // All that is stored, as read: the file's pairs first, since they win. Where both stand
  // at the places of these accounts, each place keeps its own.
  QString storedKeys = r.keys, storedPasswords = r.passwords;
  const StoredPairs itemPairs = PairsOf(itemKeys, itemPasswords);
  if (!itemPairs.empty() && filePlaced && Storage::LoginsInPlace(LoginsOf(itemPairs))) {
    StoredPairs all(std::max(filePairs.size(), itemPairs.size()));
    for (size_t k = 0; k < all.size(); ++k) {
      const bool fromFile = k < filePairs.size() && (!filePairs[k].field.isEmpty() || k >= itemPairs.size());
      all[k] = fromFile ? filePairs[k] : itemPairs[k];
    }
    std::tie(storedKeys, storedPasswords) = LinesOf(all);
  } else {
    StoredPairs fromItem;
    for (const StoredPair& p : itemPairs)
      if (!inFile.contains(p.login.toCaseFolded())) fromItem.push_back(p);
    if (!fromItem.empty()) {
      StoredPairs all = fileKept;
      all.insert(all.end(), fromItem.begin(), fromItem.end());
      std::tie(storedKeys, storedPasswords) = LinesOf(all);
    }
  }
  const bool storedPlaced = Storage::LoginsInPlace(LoginsOf(PairsOf(storedKeys, storedPasswords)));
  g_pending.unread = unread;
  g_pending.holdPasswords = unread;
  g_pending.storedLogins = !firstRun;
  if (unknownKey) {
    g_pending.launchLineUnreadable = true;
    g_pending.holdPasswords = true;
    g_pending.heldKeys = storedKeys;
    g_pending.heldPasswords = storedPasswords;
    g_pending.heldLaunchLine = r.launchRaw;
    g_pending.heldPlaced = storedPlaced;
  } else {
    // The file's lines first: they win, but an empty field there stores nothing. While the
    // item is unread, a place they leave empty was not typed: the item may hold its own.
    Storage::UnpackPasswords({{r.keys, r.passwords, true, true}, {itemKeys, itemPasswords, !AppPassW.isEmpty(), false}},
                             AppPassW, unread);
  }
  g_pending.readKeys = storedKeys;
  g_pending.readPasswords = storedPasswords;
  g_pending.readPlaced = storedPlaced;
  g_pending.readLaunchLine = r.launchRaw;
  return firstRun;
}

namespace Storage {

QString DefaultSignature() { return Localisation::Unmarked(Localisation::Txt_SignatureDefaut()); }

void HoldStoredPasswords() {
  g_pending.holdPasswords = true;
  g_pending.heldKeys = g_pending.readKeys;
  g_pending.heldPasswords = g_pending.readPasswords;
  g_pending.heldLaunchLine = g_pending.readLaunchLine;
  g_pending.heldPlaced = g_pending.readPlaced;
}

bool StoredPasswordsUnread() { return g_pending.holdPasswords && g_pending.unread; }

void AccountsMoved(const std::vector<qsizetype>& from, qsizetype before) {
  PlaceMoves places;
  for (const qsizetype account : from) {
    places.push_back(account < 0 ? -1 : 2 * account);
    places.push_back(account < 0 ? -1 : 2 * account + 1);
  }
  FollowPlaces(places, 2 * before);
}

void LoginsEdited(qsizetype account, const QString& userIn, const QString& serverIn, const QString& userOut,
                  const QString& serverOut) {
  const StoredPairs table = TableLogins();
  PlaceMoves places = InOrder(qsizetype(table.size()));
  const QString before[] = {Login(userIn, serverIn), Login(userOut, serverOut)};
  bool changed = false;
  for (qsizetype kind = 0; kind < 2; ++kind) {
    const qsizetype q = 2 * account + kind;
    if (account < 0 || q >= qsizetype(table.size()) || SameLogin(table[size_t(q)].login, before[kind])) continue;
    places[size_t(q)] = -1;
    changed = true;
  }
  if (changed) FollowPlaces(places, qsizetype(table.size()));
}

QString RecordPasswordsInKeychain() {
  g_pending.recordRefused = false;
  QString answer = QStringLiteral("#");
  if (!StoredPasswordsUnread()) {
    App& a = App::instance();
    const auto [keys, passwords] = LinesToStore(a, true);
    // Held lines that were empty: nothing to keep, and nothing to overwrite.
    if (g_pending.holdPasswords && keys.isEmpty() && passwords.isEmpty()) return QStringLiteral("=");
    answer = a.CreerAppKey(kKeychainService, keys, passwords, true);
    if (!answer.startsWith(QLatin1Char('#'))) ItemWrittenForTheTable();
  }
  g_pending.recordRefused = answer.startsWith(QLatin1Char('#'));
  return answer;
}

LaunchPasswordChange LaunchPasswordChangeAllowed() {
  // The unread passwords stay in the item scrambled as they are: a new launch password
  // would unscramble them wrongly at the next start (a first run has none of its own).
  // A keyring that answers with its collection but without the item holds no password of
  // ours that could come back: most likely none was ever typed, so there is nothing to
  // guard. Without any collection the item is surely elsewhere, as the start said.
  if (StoredPasswordsUnread() && g_pending.storedLogins) {
    if (!g_pending.itemMissing) return LaunchPasswordChange::KeychainUnread;
    if (g_pending.collectionMissing) return LaunchPasswordChange::KeychainItemMissing;
  }
  if (g_pending.launchLineUnreadable)
    return UnreadableLineHolds() ? LaunchPasswordChange::LaunchLineUnreadable : LaunchPasswordChange::Allowed;
  if (g_pending.holdPasswords && !g_pending.heldLaunchLine.isEmpty() && HeldPasswordSurvives())
    return LaunchPasswordChange::OldOneNotGiven;
  return LaunchPasswordChange::Allowed;
}

QStringList StartNotices() {
  QStringList notices;
  if (g_pending.launchLineUnreadable) notices << Localisation::Txt_LancementIllisible();
  if (g_pending.collectionMissing) notices << Localisation::Txt_TrousseauSansElement();
  if (g_pending.keychainRefused) notices << Localisation::Txt_TrousseauRefuse();
  if (!g_pending.setAsideAccounts.isEmpty()) {
    // At most ten names: the message must stay readable.
    const qsizetype shown = std::min<qsizetype>(g_pending.setAsideAccounts.size(), 10);
    QString names = QStringLiteral("“") + g_pending.setAsideAccounts.mid(0, shown).join(QStringLiteral("”, “")) +
                    QStringLiteral("”");
    if (shown < g_pending.setAsideAccounts.size()) names += QStringLiteral(", …");
    const QString text = Localisation::Txt_PlacesTrousseauEcartees();
    notices << Fncts::FracTexte(text, 1) + names + Fncts::FracTexte(text, 2);
  }
  return notices;
}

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

  Writer w;
  for (const GlobalKey& g : GlobalKeys())
    w.Line(g.key, g.flag ? WriteBool(this->*(g.flag)) : g.write(*this));

  // The password lines of the file; while passwords are held or after a refused record,
  // only when there is something to keep.
  auto passwordLines = [&] {
    const auto [keys, passwords] = LinesToStore(*this, false);
    if ((g_pending.holdPasswords || g_pending.recordRefused) && keys.isEmpty() && passwords.isEmpty()) return;
    w.Line(kKeysKey, keys);
    w.Line(kPasswordsKey, passwords);
  };
  // Without a reachable keychain the passwords would be lost: they go to the file, which
  // the next start reads first; so do those the preferences window could not record.
  if (portable || !UtilTroussAcces || g_pending.recordRefused || platform::KeychainItem::KeychainCount() <= 0) {
    passwordLines();
  } else if (alsoKeychain) {
    // The keychain refused or gave no answer (its report said so), or holds passwords
    // that could not be read: the passwords go to the file, as without a keychain.
    if (Storage::RecordPasswordsInKeychain().startsWith(QLatin1Char('#'))) passwordLines();
  }

  g_pending.recordRefused = false;

  // The item keeps the places of an earlier table (it could not be read, or written since
  // the accounts changed): the next start puts its passwords where their accounts stand.
  if (g_pending.itemSetAside)
    w.Line(kSetAsideKey, g_pending.setAsideLine);
  else if (!ItemInItsOwnOrder() &&
           (g_pending.unread || (UtilTroussAcces && !portable && platform::KeychainItem::KeychainCount() > 0)))
    w.Line(kItemPlacesKey, ItemPlacesText());

  const auto& accountKeys = AccountKeys();
  const qsizetype accounts = AccountCount();
  for (qsizetype i = 0; i < accounts; ++i) {
    for (const AccountKey& k : accountKeys) w.Line(k.key, k.write(i));
    w.Line(kSeparatorKey, kSeparatorValue);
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
  if (!WriteAtomically(path, w.Bytes(), &reason)) {
    Storage::ReportFailure(routine, reason);
    return false;
  }
  return true;
}
