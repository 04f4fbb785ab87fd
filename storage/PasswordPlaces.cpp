// Where a stored password belongs.
//
// A password is stored for one place of the account table: place 2i is the POP3 login of
// account i, place 2i + 1 its sending login (user§server, letter case aside). Stored
// lines are two texts, logins and passwords, field k of one with field k of the other:
// - the file's lines, always scrambled. Without the keychain they hold every password;
//   with it, only those the keychain item could not take, each at its place, the places
//   between left empty. In the file an empty field stores nothing: "not typed".
// - the keychain item, written for the table as it stood then.
// - the file's set-aside lines: file lines that stood at no place and could not all be
//   given, kept as they were read until every account they may hold has its password.
//
// Lines stand at the table's places when each of their logins is the login of its place
// (an empty login stands for any). The item's lines also stand where the file's places
// line says (for each place of the table its item line, or -1), written while the item
// could not be written again since the table changed. That line is followed only when
// it fits the item: each item line it names exists, is of its place's kind and holds the
// login of its place, none is named twice, each freed line the file lists is an item line
// nobody takes with that login, and a place at -1 whose login an item line of its kind
// nobody takes holds takes that line, when it is the only such line and the place the
// only such place; but a place at -1 beside a freed line of its login was left free by the
// program, and stays free (it takes nothing by login). A place the line leaves at -1 takes
// no equal login's password (4. below) either: it is an account added, or a login edited,
// while the item could not be written, which gets none, as when nothing is held. The
// program writes no other line; nor a line of the places' own freed lines (below) other
// than one field for each place, -1 or a freed line of its kind and login that no other
// place names: beside any other, the places line does not fit.
// A place takes back only a line it held itself, whatever holds at each start: a login
// edited away frees its line, and the same account's login edited back takes that very
// line again, whatever other freed lines of that login there are (a removed account's,
// whose password would go to a server it was not typed for); an account added takes none
// (its passwords are typed, as when nothing is held). Outside a hold, the line taken back
// gives its password to memory, and a line freed in this run is written to the item after
// the table's lines while its place does not take it back, so that a later start, held or
// not, finds it as this run would. The logins of the freed lines, and for each place
// whose login was edited away the line it held, stay in the file for the starts that
// cannot read the item. A line that does not fit is kept aside as read (it may be a
// hand's), and said. No number or count these lines hold sizes anything before it is
// checked.
//
// A stored line goes only to a place of its own kind (POP3 or sending), on every road: a
// places line naming a line of the other kind does not fit, and the read by login and the
// equal login's password (4. below) take a line of the place's kind only. Stored lines keep every
// line at its kind: a pair that cannot be packed is written empty, never left out.
//
// Each place takes, from the file's lines, then the set-aside ones, then the item's:
// 1. the password at its own place;
// 2. from lines that stand at no place, the one line of its login and kind when no other
//    account holds that login;
// 3. else nothing, when such lines hold its login and kind but cannot tell whose it is:
//    they are neither read for it nor written over (the item is left as it is, the file's
//    lines kept aside), and each start names the account until its password is typed again;
// 4. else, while nothing stored is unread for it, the first password of an equal login and
//    kind in lines that stand at their places (an account the item was not written for);
//    never for a place a places line leaves free.
//
// Accounts a read left out past the table's limit keep their passwords where they are:
// the item's last lines, when they hold those accounts' logins (it was written for the
// whole file), are read for no place and kept at the item's end by every record; the
// file names their logins, so that later starts keep them too. An item that holds them is
// not erased.
//
// While the item cannot be read (refused, locked, away) or is kept as it is, it is
// neither rewritten nor erased: what is typed goes to the file, each at its own place.
// Lines held back for a launch password not given stand at their places and follow every
// change of the table, as the item's places do; a typed password replaces only its own.
// A password goes to no server but the one it was typed or stored for.

#include "storage/PasswordPlaces.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "platform/system/KeychainItem.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>

namespace {

struct StoredPair {
  QString login, field;
};
using StoredPairs = std::vector<StoredPair>;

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

bool SameLogin(const QString& a, const QString& b) { return a.toCaseFolded() == b.toCaseFolded(); }

std::vector<qsizetype> InOrder(qsizetype places) {
  std::vector<qsizetype> out(size_t(std::max<qsizetype>(places, 0)));
  std::iota(out.begin(), out.end(), qsizetype(0));
  return out;
}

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

QStringList LoginsOf(const StoredPairs& pairs) {
  QStringList out;
  for (const StoredPair& p : pairs) out << p.login;
  return out;
}

// The table's logins, place by place.
QStringList PlaceLogins() { return LoginsOf(TableLogins()); }

// The passwords in memory (a held password is never there), none that cannot be packed.
// Each stands at its login's place, the places between left free, so that equal logins
// keep their own.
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

// Stored lines and, for each place of the table, the line that stands for it.
struct PlacedLines {
  StoredPairs lines;
  std::vector<qsizetype> at;
  // For a place whose login was edited away: the line it held then, and the one it held
  // before that when it has two (its login edited twice, or edited at a start after the
  // one that freed its first line); freedNow: the place freed its line in this run.
  std::vector<qsizetype> own, earlier;
  std::vector<bool> freedNow;

  qsizetype LineAt(qsizetype p) const { return p >= 0 && p < qsizetype(at.size()) ? at[size_t(p)] : -1; }
  const StoredPair* At(qsizetype p) const {
    const qsizetype k = LineAt(p);
    return k >= 0 && k < qsizetype(lines.size()) ? &lines[size_t(k)] : nullptr;
  }
  std::vector<bool> Taken() const {
    std::vector<bool> taken(lines.size());
    for (const qsizetype k : at)
      if (k >= 0 && k < qsizetype(lines.size())) taken[size_t(k)] = true;
    return taken;
  }
  qsizetype OwnAt(qsizetype p) const { return p >= 0 && p < qsizetype(own.size()) ? own[size_t(p)] : -1; }
  qsizetype EarlierAt(qsizetype p) const {
    return p >= 0 && p < qsizetype(earlier.size()) ? earlier[size_t(p)] : -1;
  }
  bool FreedNow(qsizetype p) const { return p >= 0 && p < qsizetype(freedNow.size()) && freedNow[size_t(p)]; }
  // Place p may have lines of its own.
  void Grow(qsizetype p) {
    if (qsizetype(own.size()) <= p) own.resize(size_t(p + 1), -1);
    if (qsizetype(earlier.size()) <= p) earlier.resize(size_t(p + 1), -1);
    if (qsizetype(freedNow.size()) <= p) freedNow.resize(size_t(p + 1));
  }
  // The table changed: place q now is place from[q] before (-1: a new one, which held no line).
  void Follow(const Storage::PlaceMoves& from) {
    std::vector<qsizetype> movedAt, movedOwn, movedEarlier;
    std::vector<bool> movedNow;
    for (const qsizetype q : from) {
      movedAt.push_back(q >= 0 ? LineAt(q) : -1);
      movedOwn.push_back(q >= 0 ? OwnAt(q) : -1);
      movedEarlier.push_back(q >= 0 ? EarlierAt(q) : -1);
      movedNow.push_back(q >= 0 && FreedNow(q));
    }
    at = std::move(movedAt);
    own = std::move(movedOwn);
    earlier = std::move(movedEarlier);
    freedNow = std::move(movedNow);
  }
  // The login of place p was edited: its line is freed, and remembered as its own.
  void Free(qsizetype p) {
    const qsizetype k = LineAt(p);
    if (k < 0) return;
    Grow(p);
    earlier[size_t(p)] = own[size_t(p)];
    own[size_t(p)] = k;
    freedNow[size_t(p)] = true;
    at[size_t(p)] = -1;
  }
  // A place whose login was edited back takes back a line it held itself, and no other:
  // another freed line of its login may be a removed account's, whose password would go
  // to a server it was not typed for. An account added held none, and takes none.
  // Answers the places that took one back.
  std::vector<qsizetype> Retake(const QStringList& table) {
    std::vector<bool> taken = Taken();
    std::vector<qsizetype> back;
    for (qsizetype p = 0; p < std::min(qsizetype(own.size()), table.size()); ++p) {
      if (LineAt(p) >= 0) continue;
      for (const qsizetype k : {own[size_t(p)], EarlierAt(p)}) {
        if (k < 0 || k >= qsizetype(lines.size()) || taken[size_t(k)] || !SameLogin(lines[size_t(k)].login, table[p]))
          continue;
        if (qsizetype(at.size()) <= p) at.resize(size_t(p + 1), -1);
        at[size_t(p)] = k;
        taken[size_t(k)] = true;
        Grow(p);
        own[size_t(p)] = earlier[size_t(p)] = -1;
        freedNow[size_t(p)] = false;
        back.push_back(p);
        break;
      }
    }
    return back;
  }
  // The lines in the table's order, a place without one left free (none at the end).
  StoredPairs PerPlace(qsizetype places) const {
    StoredPairs out;
    for (qsizetype p = 0; p < places; ++p) out.push_back(At(p) ? *At(p) : StoredPair());
    while (!out.empty() && out.back().login.isEmpty() && out.back().field.isEmpty()) out.pop_back();
    return out;
  }
};

// ---- Giving each place its line

// Lines of one store and the place each of its lines stands for: at its own place, where
// a places line says, or found by login.
struct Store {
  StoredPairs lines;
  std::vector<qsizetype> at;
  bool placed = true;              // false: found by login (the lines stand at no place)
  bool emptyStoresNothing = false; // the file's: an empty field is no password
  // The lines of each login (letter case folded), in order: a place finds those of its
  // login without going through every line, whatever the count of lines read.
  QHash<QString, std::vector<qsizetype>> byLogin;
  bool Holds(qsizetype k) const {
    return k >= 0 && k < qsizetype(lines.size()) && (!emptyStoresNothing || !lines[size_t(k)].field.isEmpty());
  }
  void SetLines(StoredPairs read) {
    lines = std::move(read);
    byLogin.clear();
    for (qsizetype k = 0; k < qsizetype(lines.size()); ++k) byLogin[lines[size_t(k)].login.toCaseFolded()].push_back(k);
  }
  const std::vector<qsizetype>& LinesOfLogin(const QString& folded) const {
    static const std::vector<qsizetype> none;
    const auto it = byLogin.constFind(folded);
    return it == byLogin.cend() ? none : *it;
  }
  // The logins (letter case folded) of the lines that hold a password and that no place
  // takes, one set for each kind of line (index: the line's number modulo 2), gathered in
  // one pass: a line of the other kind is no password of a place.
  std::array<QSet<QString>, 2> HeldUntaken() const {
    std::vector<bool> taken(lines.size());
    for (const qsizetype k : at)
      if (k >= 0 && k < qsizetype(lines.size())) taken[size_t(k)] = true;
    std::array<QSet<QString>, 2> out;
    for (auto it = byLogin.cbegin(); it != byLogin.cend(); ++it)
      for (const qsizetype k : *it)
        if (!taken[size_t(k)] && Holds(k)) out[size_t(k % 2)].insert(it.key());
    return out;
  }
};

// Each line at its own place: the one whose login is its place's.
std::vector<qsizetype> OwnPlaces(const StoredPairs& lines, const QStringList& table) {
  std::vector<qsizetype> at(size_t(table.size()), -1);
  for (qsizetype p = 0; p < std::min(table.size(), qsizetype(lines.size())); ++p)
    if (!lines[size_t(p)].login.isEmpty() && SameLogin(lines[size_t(p)].login, table[p])) at[size_t(p)] = p;
  return at;
}

// How many accounts of the table hold each login.
QHash<QString, int> AccountsByLogin(const QStringList& table) {
  QHash<QString, int> out;
  for (qsizetype i = 0; i < table.size(); i += 2) {
    const QString in = table[i].toCaseFolded();
    ++out[in];
    if (i + 1 < table.size() && table[i + 1].toCaseFolded() != in) ++out[table[i + 1].toCaseFolded()];
  }
  return out;
}

// Lines that stand at no place, found by login: a place takes the one line of its login
// and kind, when its account holds that login at this place only; never a login another
// account holds too, nor a line of the other kind (a POP3 password is no sending one).
std::vector<qsizetype> PlacesByLogin(const Store& s, const QStringList& table) {
  const QHash<QString, int> accounts = AccountsByLogin(table);
  std::vector<qsizetype> at(size_t(table.size()), -1);
  for (qsizetype p = 0; p < table.size(); ++p) {
    const QString login = table[p].toCaseFolded();
    if (accounts.value(login) != 1) continue;
    qsizetype line = -1, count = 0;
    for (const qsizetype k : s.LinesOfLogin(login))
      if (k % 2 == p % 2 && s.Holds(k) && ++count == 1) line = k;
    if (count == 1) at[size_t(p)] = line;
  }
  return at;
}

// whole: the lines stand at the places only when each holds its place's login (lines
// once found at no place could match a few equal logins by chance).
Store PlacedStore(StoredPairs lines, const QStringList& table, bool emptyStoresNothing, bool whole = false) {
  Store s;
  s.SetLines(std::move(lines));
  s.emptyStoresNothing = emptyStoresNothing;
  s.placed = whole ? LoginsOf(s.lines).join(QLatin1Char('\t')).toCaseFolded() == table.join(QLatin1Char('\t')).toCaseFolded()
                   : Storage::LoginsInPlace(LoginsOf(s.lines));
  s.at = s.placed ? OwnPlaces(s.lines, table) : PlacesByLogin(s, table);
  return s;
}

// What the stores give each place: the store and its line, or none; and the places whose
// login stores that stand at no place hold in a line that nobody takes (whose, they
// cannot tell).
struct Given {
  std::vector<int> store;
  std::vector<qsizetype> line;
  std::vector<bool> unknown;
};

// ownPlacesOnly: stored passwords may stand where these stores leave a place empty (the
// item could not be read): no place takes an equal login's. leftFree: places a places line
// leaves free: they take no equal login's either.
Given Give(const std::vector<const Store*>& stores, const QStringList& table, bool ownPlacesOnly,
           const std::vector<bool>& leftFree = {}) {
  const size_t places = size_t(table.size());
  Given g{std::vector<int>(places, -1), std::vector<qsizetype>(places, -1), std::vector<bool>(places)};
  for (size_t p = 0; p < places; ++p) {
    for (size_t s = 0; s < stores.size() && g.store[p] < 0; ++s) {
      const qsizetype k = p < stores[s]->at.size() ? stores[s]->at[p] : -1;
      if (stores[s]->Holds(k)) g.store[p] = int(s), g.line[p] = k;
    }
  }
  // For each store at its places, the first line of each login that holds a password, one
  // table for each kind of line (index: the line's number modulo 2): a place takes an equal
  // login's password only from a line of its own kind.
  std::vector<std::array<QSet<QString>, 2>> heldUntaken(stores.size());
  std::vector<std::array<QHash<QString, qsizetype>, 2>> firstHolding(stores.size());
  for (size_t s = 0; s < stores.size(); ++s) {
    if (!stores[s]->placed) {
      heldUntaken[s] = stores[s]->HeldUntaken();
      continue;
    }
    for (auto it = stores[s]->byLogin.cbegin(); it != stores[s]->byLogin.cend(); ++it)
      for (const qsizetype k : *it)
        if (stores[s]->Holds(k) && !firstHolding[s][size_t(k % 2)].contains(it.key()))
          firstHolding[s][size_t(k % 2)].insert(it.key(), k);
  }
  for (size_t p = 0; p < places; ++p) {
    if (g.store[p] >= 0) continue;
    const QString login = table[qsizetype(p)].toCaseFolded();
    for (size_t s = 0; s < stores.size() && !g.unknown[p]; ++s)
      if (!stores[s]->placed && heldUntaken[s][p % 2].contains(login)) g.unknown[p] = true;
    if (g.unknown[p] || ownPlacesOnly || (p < leftFree.size() && leftFree[p])) continue;
    for (size_t s = 0; s < stores.size() && g.store[p] < 0; ++s) {
      if (!stores[s]->placed) continue;
      const auto& first = firstHolding[s][p % 2];
      const auto k = first.constFind(login);
      if (k != first.cend()) g.store[p] = int(s), g.line[p] = *k;
    }
  }
  return g;
}

// ---- What one reading keeps until the next

struct State {
  // Stored passwords are not all in memory (launch password not given or unreadable, item
  // unread): a save must not overwrite them with the empty ones in memory, only with
  // passwords typed since.
  bool holdPasswords = false;
  // The item could not be read at all (refused, out of reach, without the item), or was
  // read but holds passwords whose accounts cannot be told: it is neither rewritten nor
  // erased, and what is typed goes to the file.
  bool unread = false;
  // ... because the keychain could not give it (then no place takes an equal login's).
  bool unreachable = false;
  // The stored passwords as read, at their places (raw, as stored), and the lines of
  // logins no account had: what a hold keeps.
  PlacedLines read;
  StoredPairs readOthers;
  QString readLaunchLine;
  // Those held, and the launch line they are bound to, written back as read so that the
  // next start asks that launch password again.
  PlacedLines held;
  StoredPairs heldOthers;
  QString heldLaunchLine;
  // The item: its lines (their logins as the program knows them while it is unread) and
  // the places they stand for. ownOrder: the item holds what was read or recorded for the
  // table, each at its place (that many places); -1 when a places line gave them.
  PlacedLines item;
  qsizetype ownOrder = 0;
  // Outside any hold: the item's lines hold its passwords as read or written in this run,
  // scrambled with itemKey (none: plain), so a place taking one back takes its password.
  bool itemKnown = false;
  QString itemKey;
  // What the item gave each place, plain: what the file need not keep while the item stays.
  PlacedLines fromItem;
  // A places line that did not fit, kept as read (or such a line kept from an earlier
  // start): the item is not read by it and not written over. now: said at this start.
  bool itemSetAside = false;
  bool setAsideLineKept = false;
  QString setAsideLine;
  bool setAsideNow = false;
  // File lines that stand at no place and hold passwords whose accounts cannot be told,
  // kept as read (scrambled with asideKey).
  StoredPairs aside;
  QSet<QString> asideLogins;  // their logins, letter case folded
  // Set-aside lines longer than any the program writes: not read, written back as read.
  std::optional<std::pair<QString, QString>> asideAsRead;
  QString asideKey;
  // Accounts left without a password because of that, with the places concerned.
  QStringList unknownAccounts;
  bool keychainRefused = false;
  // The passwords' home is the keychain: the item is the first place they come from.
  bool keychainHome = false;
  bool storedLogins = false;
  bool recordRefused = false;
  bool launchLineUnreadable = false;
  bool itemMissing = false;
  bool collectionMissing = false;
  // The item's last lines kept for accounts left out past the table's limit: their logins
  // (the file's line), and once the item was read, the lines as it holds them (plain, or
  // scrambled with keptKey, the launch password read).
  QStringList keptLogins;
  StoredPairs kept;
  bool keptRead = true;
  QString keptKey;
  bool refusedAtSave = false;
} g;

// The item holds what was read or recorded for the table, each at its place.
// Places past those it was written for are accounts added since, which hold nothing there:
// only a places line says so (read in its own order, each would take an equal login's).
bool ItemInItsOwnOrder() {
  if (g.ownOrder < 0 || qsizetype(g.item.at.size()) > g.ownOrder) return false;
  std::vector<qsizetype> at = g.item.at;
  while (!at.empty() && at.back() < 0) at.pop_back();
  return at == InOrder(g.ownOrder);
}

// The item lines a place whose login was edited in this run held before, kept after the
// table's lines when the item is written from memory (each at a line of its place's kind):
// edited back at a later start, held or not, the place takes its line again as it would in
// this run. own: for each place, the line it owns in the item written, or -1.
struct FreedLinesKept {
  StoredPairs lines;
  std::vector<qsizetype> own;
};

// The item holds the lines written (keys, passwords): the table's, then those of logins no
// account has and the freed lines kept.
void ItemWrittenForTheTable(const QString& keys = {}, const QString& passwords = {},
                            const FreedLinesKept& kept = {}) {
  const StoredPairs table = TableLogins();
  const StoredPairs written = PairsOf(keys, passwords);
  g.item = {};
  for (size_t p = 0; p < table.size(); ++p)
    g.item.lines.push_back({table[p].login, p < written.size() ? written[p].field : QString()});
  for (size_t k = table.size(); k < written.size(); ++k) g.item.lines.push_back(written[k]);
  g.item.at = InOrder(qsizetype(table.size()));
  bool owned = false;
  for (qsizetype p = 0; p < qsizetype(kept.own.size()); ++p) {
    if (kept.own[size_t(p)] < 0) continue;
    g.item.Grow(p);
    g.item.own[size_t(p)] = kept.own[size_t(p)];
    g.item.freedNow[size_t(p)] = true;
    owned = true;
  }
  g.ownOrder = owned ? -1 : qsizetype(table.size());
  g.itemKnown = !g.holdPasswords;
  g.itemKey = App::instance().AppPassW;
  g.fromItem = {};
  g.itemSetAside = g.setAsideLineKept = false;
  g.setAsideLine.clear();
}

// A password of the item as it stands in g.item.
QString ItemPlain(const QString& field) {
  return g.itemKey.isEmpty() ? field : Fncts::CoDec(field, g.itemKey, false, 1);
}

// Every place whose login was edited back takes its own line again. Outside any hold the
// passwords are in memory: a place that takes back a line of the item read or written in
// this run takes its password there, unless one was typed for it.
void RetakeFreedLines() {
  const QStringList table = PlaceLogins();
  const std::vector<qsizetype> back = g.item.Retake(table);
  g.read.Retake(table);
  g.held.Retake(table);
  g.fromItem.Retake(table);
  if (g.holdPasswords || !g.itemKnown) return;
  auto& t = Storage::Accounts();
  for (const qsizetype p : back) {
    QString& target = p % 2 ? t.UserPassOut[p / 2] : t.UserPassIn[p / 2];
    if (target.isEmpty()) target = ItemPlain(g.item.At(p)->field);
  }
}

bool LaunchLineHeld(const App& a);

// The freed lines kept when the item is written now, after the written ones: from the item
// as read or written in this run, or from the held lines while the launch line is held
// (written as they are, scrambled with its password).
FreedLinesKept KeepFreedLines(const App& a, qsizetype places, qsizetype written) {
  FreedLinesKept out;
  out.own.assign(size_t(std::max<qsizetype>(places, 0)), -1);
  const bool held = g.holdPasswords;
  if (held ? !LaunchLineHeld(a) : !g.itemKnown) return out;
  const PlacedLines& from = held ? g.held : g.item;
  const std::vector<bool> taken = from.Taken();
  qsizetype next = written;
  for (qsizetype p = 0; p < places; ++p) {
    const qsizetype k = from.OwnAt(p);
    if (!from.FreedNow(p) || k < 0 || k >= qsizetype(taken.size()) || taken[size_t(k)]) continue;
    const StoredPair& line = from.lines[size_t(k)];
    if (line.login.isEmpty() || line.field.isEmpty() || !Storage::Packable(line.login)) continue;
    QString field = line.field;
    if (!held) {
      const QString plain = ItemPlain(line.field);
      field = a.AppPassW.isEmpty() ? plain : Fncts::CoDec(plain, a.AppPassW, true, 1);
    }
    if (!Storage::Packable(field)) continue;
    if (next % 2 != p % 2) out.lines.push_back({}), ++next;
    out.lines.push_back({line.login, field});
    out.own[size_t(p)] = next++;
  }
  return out;
}

// freed: places whose login was edited (their lines are freed, kept as their own).
void FollowPlaces(const Storage::PlaceMoves& from, const std::vector<qsizetype>& freed = {}) {
  for (PlacedLines* l : {&g.item, &g.read, &g.held, &g.fromItem}) {
    l->Follow(from);
    for (const qsizetype p : freed) l->Free(p);
  }
  RetakeFreedLines();
}

// One field for each place of the table, the free ones included.
QString ItemPlacesText() {
  QStringList out;
  for (qsizetype p = 0; p < qsizetype(TableLogins().size()); ++p) out << QString::number(g.item.LineAt(p));
  return out.join(QLatin1Char('\t'));
}

// The logins of the item lines no place takes, by line (empty for the others). It runs
// far enough that every item line the places line names is below the places plus its
// fields, as the read checks.
QString FreedLoginsText() {
  const std::vector<bool> taken = g.item.Taken();
  QStringList out;
  for (size_t k = 0; k < g.item.lines.size(); ++k) out << (taken[k] ? QString() : g.item.lines[k].login);
  qsizetype last = -1;
  for (qsizetype p = 0; p < qsizetype(TableLogins().size()); ++p) last = std::max(last, g.item.LineAt(p));
  const qsizetype needed = last + 1 - qsizetype(TableLogins().size());
  while (out.size() > needed && !out.isEmpty() && out.last().isEmpty()) out.removeLast();
  // One empty field would read as none.
  if (out.size() == 1 && out.first().isEmpty()) out << QString();
  return out.join(QLatin1Char('\t'));
}

// For each place of the table, the freed item line it held before its login was edited
// away (-1 for the others); empty when no place has one.
QString OwnLinesText() {
  const std::vector<bool> taken = g.item.Taken();
  QStringList out;
  bool any = false;
  for (qsizetype p = 0; p < qsizetype(TableLogins().size()); ++p) {
    qsizetype k = g.item.OwnAt(p);
    if (k >= qsizetype(taken.size()) || (k >= 0 && taken[size_t(k)])) k = g.item.EarlierAt(p);
    if (k >= qsizetype(taken.size()) || (k >= 0 && taken[size_t(k)])) k = -1;
    any = any || k >= 0;
    out << QString::number(k);
  }
  return any ? out.join(QLatin1Char('\t')) : QString();
}

// The item lines a line of the file may name beyond the table's places: the item holds
// two for each account of the table it was written for (the Preferences take a thousand
// accounts at most) and those of logins no account had. A line naming one further is no
// line of ours, whatever the item holds; nothing is sized by it.
constexpr qsizetype kItemLinesBeyondTheTable = 1 << 16;

// How many fields a line of tab-separated fields holds, counted without splitting it.
qsizetype FieldCount(const QString& value) { return value.count(QLatin1Char('\t')) + 1; }

// The file's line of the item's places: one item line for each place of the table, or -1
// for a place without one, no item line twice, none past the places and the freed lines
// the file lists (freed: its line's fields). Anything else is no line of ours.
std::optional<std::vector<qsizetype>> ReadItemPlaces(const QString& value, qsizetype places, qsizetype freed) {
  if (FieldCount(value) != places) return std::nullopt;
  const QStringList fields = value.split(QLatin1Char('\t'));
  std::vector<qsizetype> out;
  QSet<qsizetype> named;
  for (const QString& f : fields) {
    bool ok = false;
    const qsizetype q = f.toLongLong(&ok);
    if (!ok || q < -1 || q >= places + freed || (q >= 0 && named.contains(q))) return std::nullopt;
    named.insert(q);
    out.push_back(q);
  }
  return out;
}

// The freed lines' logins as the file lists them (none when it lists more than the item
// can hold: then the places line is no line of ours either).
std::optional<QStringList> ReadFreedLogins(const QString& value, qsizetype places) {
  if (value.isEmpty()) return QStringList();
  if (FieldCount(value) > places + kItemLinesBeyondTheTable) return std::nullopt;
  return value.split(QLatin1Char('\t'));
}

// The line of the places' own freed lines (present: the file holds one), for the item
// lines as the places line and the freed logins give them: one field for each place, -1 or
// a freed line of its kind with a login that no other place names. Anything else does not
// fit, as a places line that does not fit: a place could not take back its own line by it,
// and the freed line would be lost at the next save.
std::optional<std::vector<qsizetype>> ReadOwnLines(bool present, const QString& value, const PlacedLines& item,
                                                   qsizetype places) {
  if (!present) return std::vector<qsizetype>();
  if (FieldCount(value) != places) return std::nullopt;
  const std::vector<bool> taken = item.Taken();
  std::vector<qsizetype> out;
  QSet<qsizetype> named;
  const QStringList fields = value.split(QLatin1Char('\t'));
  for (qsizetype p = 0; p < places; ++p) {
    bool ok = false;
    const qsizetype k = fields[p].toLongLong(&ok);
    if (!ok || k < -1 || k >= qsizetype(item.lines.size())) return std::nullopt;
    if (k >= 0 && (taken[size_t(k)] || k % 2 != p % 2 || item.lines[size_t(k)].login.isEmpty() || named.contains(k)))
      return std::nullopt;
    named.insert(k);
    out.push_back(k);
  }
  return out;
}

// A place at -1 whose login a freed line holds: the program left it free beside that line
// (it could not tell the line was its own), so it stays free.
bool LeftFree(const QSet<QString>& freed, const QString& login) { return freed.contains(login.toCaseFolded()); }

// The freed lines' logins, letter case folded, looked up once per place.
QSet<QString> FoldedLogins(const QStringList& logins) {
  QSet<QString> out;
  for (const QString& l : logins)
    if (!l.isEmpty()) out.insert(l.toCaseFolded());
  return out;
}

// The places of such a line, when it fits the item read (see the top of this file); freed:
// the logins of the freed lines the file lists.
std::optional<std::vector<qsizetype>> PlacesThatFit(const std::vector<qsizetype>& places,
                                                    const QStringList& itemLogins, const QStringList& table,
                                                    const QStringList& freed) {
  std::vector<bool> taken(size_t(itemLogins.size()));
  for (size_t p = 0; p < places.size(); ++p) {
    const qsizetype q = places[p];
    if (q < 0) continue;
    if (q >= itemLogins.size() || q % 2 != qsizetype(p % 2)) return std::nullopt;
    taken[size_t(q)] = true;
    if (!itemLogins[q].isEmpty() && !SameLogin(itemLogins[q], table.value(qsizetype(p)))) return std::nullopt;
  }
  // Each freed line listed is an item line no place takes, with that login.
  if (freed.size() > itemLogins.size()) return std::nullopt;
  for (qsizetype k = 0; k < freed.size(); ++k) {
    if (freed[k].isEmpty()) continue;
    if (taken[size_t(k)] || (!itemLogins[k].isEmpty() && !SameLogin(itemLogins[k], freed[k]))) return std::nullopt;
  }
  std::vector<qsizetype> out = places;
  const QSet<QString> freedLogins = FoldedLogins(freed);
  for (size_t p = 0; p < places.size(); ++p) {
    if (places[p] >= 0) continue;
    if (LeftFree(freedLogins, table.value(qsizetype(p)))) continue;
    const QString login = table.value(qsizetype(p)).toCaseFolded();
    // A line of the other kind is no password of this place: it neither fits nor hinders.
    std::vector<qsizetype> sameKind;
    for (qsizetype k = qsizetype(p % 2); k < itemLogins.size(); k += 2)
      if (!taken[size_t(k)] && !itemLogins[k].isEmpty() && itemLogins[k].toCaseFolded() == login) sameKind.push_back(k);
    if (sameKind.empty()) continue;
    qsizetype rivals = 0;
    for (size_t r = 0; r < places.size(); ++r)
      if (places[r] < 0 && r % 2 == p % 2 && table.value(qsizetype(r)).toCaseFolded() == login) ++rivals;
    if (sameKind.size() != 1 || rivals != 1) return std::nullopt;
    out[p] = sameKind.front();
  }
  return out;
}

// A held password of an account that no typed one replaces, or one whose value is
// unknown. A stored login no account has any more cannot be typed, and guards nothing;
// inUse: nor does the login of a sending server the account sends to without one.
bool HeldPasswordSurvives(bool inUse = false) {
  if (g.unread) return true;
  RetakeFreedLines();
  const StoredPairs typed = TypedPasswords();
  auto& t = Storage::Accounts();
  const qsizetype places = qsizetype(TableLogins().size());
  for (qsizetype p = 0; p < places; ++p) {
    const StoredPair* h = g.held.At(p);
    if (!h || h->field.isEmpty() || h->login.isEmpty()) continue;
    const qsizetype account = p / 2;
    if (inUse && p % 2 == 1 && !(account < Storage::Count(t.AuthentifOut) && t.AuthentifOut[account])) continue;
    if (p >= qsizetype(typed.size()) || typed[size_t(p)].login.isEmpty()) return true;
  }
  return false;
}

// Passwords held for a launch line that cannot be read: nobody can give its launch
// password, so the hold ends once every one of them in use has been typed again, and for
// good: a password cleared or a launch password set afterwards is stored as it stands.
// A sending server's password the account does not send with cannot be typed (its field
// is off) and, unreadable as it is, would be of no use if it were.
bool UnreadableLineHolds() {
  if (!g.launchLineUnreadable || !g.holdPasswords) return false;
  if (HeldPasswordSurvives(true)) return true;
  g.holdPasswords = false;
  g.held = {};
  g.heldOthers.clear();
  g.heldLaunchLine.clear();
  return false;
}

// The launch line read is written back as read while passwords scrambled with its
// password are held: any other line would leave them unreadable, or ask no launch password
// at the next start.
bool LaunchLineHeld(const App& a) {
  if (g.launchLineUnreadable) return UnreadableLineHolds();
  return g.holdPasswords && !g.heldLaunchLine.isEmpty() && (a.AppPassW.isEmpty() || HeldPasswordSurvives());
}

// The password of the held launch line: the held passwords are scrambled with it.
QString HeldLaunchKey() {
  const QStringList f =
      Fncts::CoDec(g.heldLaunchLine, Settings::CoDecLaunchPasswordKey, false, 1).split(QLatin1Char('\t'));
  return f.size() == 3 && !f[1].isEmpty() ? f[1] : Settings::CoDecDefaultKey;
}

QString FileKey(const App& a) { return a.AppPassW.isEmpty() ? Settings::CoDecDefaultKey : a.AppPassW; }

// A place without a password whose login the kept set-aside lines hold: its password may
// be one of theirs, so the item must not store an empty one for it.
bool KeptAside(const QString& login) { return g.asideLogins.contains(login.toCaseFolded()); }

// The two password lines to store now. Without a hold, every account's from memory.
// While stored passwords are held back, each keeps its stored field unless a password
// was typed for its login since; while the item is unread, only the typed ones are
// stored (and not those it gave, while it stays the passwords' home), so the unread ones
// stay where they are; so too after a refused record, while the item stays their home.
// forKeychain: the item's form (plain unless a launch password is set) rather than the
// file's (always scrambled). itemLeftAlone: the item stays as it is (the file cannot be
// written): the lines hold what it would not give back, as after a refused record.
std::pair<QString, QString> LinesToStore(App& a, bool forKeychain, bool itemIsHome = false,
                                         bool itemLeftAlone = false) {
  RetakeFreedLines();
  auto fromMemory = [&]() -> std::pair<QString, QString> {
    const QString packed = a.AffectClefsCptes(false, QString(), QString(), forKeychain ? !a.AppPassW.isEmpty() : true);
    QStringList keys = packed.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    const QStringList passwords = packed.section(QLatin1Char('\n'), 1, 1).split(QLatin1Char('\t'));
    const StoredPairs table = TableLogins();
    // In the item an empty field is a password: a place whose own may be in lines kept
    // aside stands free there instead.
    if (forKeychain && !g.aside.empty() && keys.size() == qsizetype(table.size()))
      for (size_t p = 0; p < table.size(); ++p)
        if (table[p].field.isEmpty() && KeptAside(table[p].login)) keys[qsizetype(p)].clear();
    return {keys.join(QLatin1Char('\t')), passwords.join(QLatin1Char('\t'))};
  };
  // The refusal is remembered for the run: once the item is no longer the home (the
  // keychain turned off or out of reach), the file takes every password.
  const bool refusedHome = (g.recordRefused || itemLeftAlone) && itemIsHome;
  if (!g.holdPasswords && !refusedHome) return fromMemory();
  const StoredPairs typed = TypedPasswords();
  StoredPairs pairs;
  if (LaunchLineHeld(a)) {
    const QString key = HeldLaunchKey();
    const qsizetype places = qsizetype(TableLogins().size());
    pairs = g.held.PerPlace(places);
    for (size_t k = 0; k < typed.size(); ++k) {
      if (typed[k].login.isEmpty()) continue;
      if (pairs.size() <= k) pairs.resize(k + 1);
      pairs[k] = {typed[k].login, Fncts::CoDec(typed[k].field, key, true, 1)};
    }
    // In the item an empty field is a password: a place that holds none (nothing held,
    // nothing typed) stores its login without one, as it is stored when nothing is held,
    // so that no equal login's password stands for it at the next start. A place whose own
    // may be in lines kept aside stays free.
    if (forKeychain) {
      const StoredPairs table = TableLogins();
      if (pairs.size() < table.size()) pairs.resize(table.size());
      for (size_t p = 0; p < table.size(); ++p)
        if (pairs[p].login.isEmpty() && pairs[p].field.isEmpty() && !KeptAside(table[p].login))
          pairs[p].login = table[p].login;
    }
    if (!g.heldOthers.empty()) {
      pairs.resize(size_t(std::max(places, qsizetype(pairs.size()))));
      pairs.insert(pairs.end(), g.heldOthers.begin(), g.heldOthers.end());
    }
  } else if (g.unread || refusedHome) {
    const bool scramble = !forKeychain || !a.AppPassW.isEmpty();
    const QString key = FileKey(a);
    // The item keeps what it gave while it stays the passwords' home.
    const bool itemStays = (g.unread || itemLeftAlone) && itemIsHome;
    for (size_t k = 0; k < typed.size(); ++k) {
      const StoredPair& t = typed[k];
      const StoredPair* given = g.fromItem.At(qsizetype(k));
      if (t.login.isEmpty() || (itemStays && given && given->field == t.field)) continue;
      pairs.resize(k);
      pairs.push_back({t.login, scramble ? Fncts::CoDec(t.field, key, true, 1) : t.field});
    }
  } else {
    return fromMemory();
  }
  return LinesOf(pairs);
}

// The kept set-aside lines, scrambled with the key the file's lines are written with.
std::pair<QString, QString> AsideLines(const App& a) {
  StoredPairs out = g.aside;
  const QString key = FileKey(a);
  if (!LaunchLineHeld(a) && !g.launchLineUnreadable && key != g.asideKey)
    for (StoredPair& s : out) s.field = Fncts::CoDec(Fncts::CoDec(s.field, g.asideKey, false, 1), key, true, 1);
  return LinesOf(out);
}

// Whether the item's last lines hold these logins (letter case aside; an empty one stands
// for any): then they are the lines kept for accounts left out.
bool EndsWithLogins(const StoredPairs& lines, const QStringList& logins) {
  if (logins.isEmpty() || logins.size() > qsizetype(lines.size())) return false;
  const qsizetype from = qsizetype(lines.size()) - logins.size();
  for (qsizetype k = 0; k < logins.size(); ++k) {
    const QString& login = lines[size_t(from + k)].login;
    if (!login.isEmpty() && !logins[k].isEmpty() && !SameLogin(login, logins[k])) return false;
  }
  return true;
}

// The kept lines as the item is written now: scrambled again when the launch password
// changed since they were read (not while the item is written in the form it was read in).
StoredPairs KeptLines(const App& a) {
  StoredPairs out = g.kept;
  if (LaunchLineHeld(a) || g.launchLineUnreadable || a.AppPassW == g.keptKey) return out;
  for (StoredPair& s : out) {
    const QString plain = g.keptKey.isEmpty() ? s.field : Fncts::CoDec(s.field, g.keptKey, false, 1);
    s.field = a.AppPassW.isEmpty() ? plain : Fncts::CoDec(plain, a.AppPassW, true, 1);
  }
  return out;
}

// The item's lines kept for accounts left out, read now when the start did not read the
// item: its last lines, when they hold the logins the file names (else none is kept).
// False when the item cannot be read: then it cannot be recorded either.
bool KeptLinesRead() {
  if (g.keptRead) return true;
  const QString answer = App::instance().LireAppKey(Storage::kKeychainService);
  if (answer.startsWith(QLatin1Char('#')) && answer != QStringLiteral("#\n")) return false;
  const QString rest = answer.mid(1);
  const StoredPairs lines = PairsOf(rest.section(QLatin1Char('\n'), 0, 0), rest.section(QLatin1Char('\n'), 1, 1));
  if (answer.startsWith(QLatin1Char('=')) && EndsWithLogins(lines, g.keptLogins))
    g.kept.assign(lines.end() - g.keptLogins.size(), lines.end());
  else
    g.keptLogins.clear();
  g.keptRead = true;
  return true;
}

QString PlaceKinds(bool in, bool out) {
  if (in && out) return QStringLiteral("POP3, SMTP");
  return in ? QStringLiteral("POP3") : QStringLiteral("SMTP");
}

}  // namespace

namespace Storage {

bool LoginsInPlace(const QStringList& storedLogins) {
  const QStringList logins = PlaceLogins();
  for (qsizetype k = 0; k < std::min(storedLogins.size(), logins.size()); ++k)
    if (!storedLogins[k].isEmpty() && !SameLogin(storedLogins[k], logins[k])) return false;
  return true;
}

void UnpackPasswords(const std::vector<PasswordLines>& sources, const QString& launchPassword, bool ownPlacesOnly) {
  auto& t = Storage::Accounts();
  const QString key = launchPassword.isEmpty() ? Settings::CoDecDefaultKey : launchPassword;
  const QStringList table = PlaceLogins();
  std::vector<Store> stores;
  for (const PasswordLines& source : sources)
    stores.push_back(PlacedStore(PairsOf(source.keys, source.passwords), table, source.emptyStoresNothing));
  std::vector<const Store*> order;
  for (const Store& s : stores) order.push_back(&s);
  const Given given = Give(order, table, ownPlacesOnly);
  for (qsizetype p = 0; p < table.size(); ++p) {
    const int s = given.store[size_t(p)];
    if (s < 0) continue;
    const QString& field = stores[size_t(s)].lines[size_t(given.line[size_t(p)])].field;
    QString& target = p % 2 ? t.UserPassOut[p / 2] : t.UserPassIn[p / 2];
    target = sources[size_t(s)].scrambled ? Fncts::CoDec(field, key, false, 1) : field;
  }
}

std::pair<QString, QString> MoveStoredPlaces(const QString& keys, const QString& passwords, const PlaceMoves& from,
                                             qsizetype before) {
  const QStringList k = keys.isEmpty() ? QStringList() : keys.split(QLatin1Char('\t'));
  const QStringList p = passwords.isEmpty() ? QStringList() : passwords.split(QLatin1Char('\t'));
  const qsizetype pairs = std::min(k.size(), p.size());
  const qsizetype old = std::min(pairs, std::max<qsizetype>(before, 0));
  QStringList movedKeys, movedPasswords;
  for (const qsizetype q : from) {
    const bool held = q >= 0 && q < old;
    movedKeys << (held ? k[q] : QString());
    movedPasswords << (held ? p[q] : QString());
  }
  if (pairs > old) {
    movedKeys << k.mid(old, pairs - old);
    movedPasswords << p.mid(old, pairs - old);
  } else {
    // Free places at the end stand for nothing.
    while (!movedKeys.isEmpty() && movedKeys.last().isEmpty() && movedPasswords.last().isEmpty()) {
      movedKeys.removeLast();
      movedPasswords.removeLast();
    }
  }
  return {movedKeys.join(QLatin1Char('\t')), movedPasswords.join(QLatin1Char('\t'))};
}

void ReadStoredPasswords(App& app, const StoredLinesRead& in) {
  g = {};
  g.keychainHome = in.keychainHome;
  KeychainRunBegins();
  const bool firstRun = in.firstRun;
  const StoredPairs table = TableLogins();
  const QStringList logins = LoginsOf(table);
  const qsizetype places = qsizetype(table.size());

  // The file's lines, then those it keeps aside: at their places, or found by login.
  const Store file = PlacedStore(PairsOf(in.keys, in.passwords), logins, true);
  // Set-aside lines are file lines as a start read them: as many as it had places and
  // logins no account had. Longer ones are no lines of ours: kept, but not read.
  const bool asideReadable = std::max(FieldCount(in.asideKeys), FieldCount(in.asidePasswords)) <=
                             places + kItemLinesBeyondTheTable;
  const Store aside = asideReadable ? PlacedStore(PairsOf(in.asideKeys, in.asidePasswords), logins, true, true)
                                    : PlacedStore({}, logins, true, true);
  const Given fromFile = Give({&file, &aside}, logins, true);

  // unlisted: a login the lines do not name. expected: a login with a user name that the
  // file gives no password for, whose password the keychain item then holds.
  bool unlisted = !in.passwordLines, expected = false;
  for (qsizetype p = 0; p < places; ++p) {
    const QString& login = logins[p];
    auto names = [&](const Store& s) {
      if (s.placed) return p < qsizetype(s.lines.size()) && SameLogin(s.lines[size_t(p)].login, login);
      return s.byLogin.contains(login.toCaseFolded());
    };
    if (!in.keys.isEmpty() && !names(file) && !names(aside)) unlisted = true;
    if (fromFile.store[size_t(p)] >= 0 || login.startsWith(QStringLiteral("§"))) continue;
    expected = true;
  }
  expected = expected && in.keychainHome && !firstRun;
  // The item lines kept for accounts left out: those this read left out (when the item,
  // their home, was written for the whole file; else the file's copy holds them), then
  // those an earlier start kept. An item this start does not read is read for them before
  // it is recorded.
  const QStringList keptBefore =
      in.keptItemLogins.isEmpty() || FieldCount(in.keptItemLogins) > kItemLinesBeyondTheTable
          ? QStringList()
          : in.keptItemLogins.split(QLatin1Char('\t'));
  if (!firstRun) g.keptLogins = (in.keychainHome ? in.pastLogins : QStringList()) + keptBefore;
  g.keptRead = g.keptLogins.isEmpty();
  g.keptKey = app.AppPassW;
  const bool lacking = unlisted || expected;

  // The item stands at the places of the table it was written for: these accounts, unless
  // the file says where (they changed while it could not be written). A line that does
  // not fit the table, or once read the item, is not followed: it is kept aside as read.
  for (const StoredPair& p : table) g.item.lines.push_back({p.login, QString()});
  g.item.at = InOrder(places);
  g.ownOrder = places;
  // The freed lines the places line lists, and the places it leaves free beside them.
  QStringList freed;
  std::vector<bool> leftFree(static_cast<size_t>(places));
  auto setAside = [&](const QString& line, bool now) {
    g.itemSetAside = g.setAsideLineKept = true;
    g.setAsideLine = line;
    g.setAsideNow = g.setAsideNow || now;
  };
  if (!firstRun && in.setAsideLine) {
    setAside(in.setAside, false);
  } else if (!firstRun && in.placesLine) {
    const std::optional<QStringList> freedRead = ReadFreedLogins(in.freedLogins, places);
    std::optional<std::vector<qsizetype>> read, own;
    if (freedRead) read = ReadItemPlaces(in.places, places, freedRead->size());
    // While the item is unread, its lines hold what the line and the freed logins say.
    PlacedLines listed;
    if (read) {
      qsizetype count = freedRead->size();
      for (const qsizetype q : *read) count = std::max(count, q + 1);
      listed.lines.resize(size_t(count));
      listed.at = *read;
      for (qsizetype p = 0; p < places; ++p)
        if ((*read)[size_t(p)] >= 0) listed.lines[size_t((*read)[size_t(p)])].login = logins[p];
      const std::vector<bool> taken = listed.Taken();
      for (qsizetype k = 0; k < freedRead->size(); ++k)
        if (!taken[size_t(k)]) listed.lines[size_t(k)].login = (*freedRead)[k];
      own = ReadOwnLines(in.ownLinesLine, in.ownLines, listed, places);
    }
    if (own) {
      freed = *freedRead;
      listed.own = std::move(*own);
      g.item = std::move(listed);
      g.ownOrder = -1;
    } else {
      setAside(in.places, true);
    }
  }

  Store item;
  bool itemRead = false;
  if (lacking && !KeychainPresent()) {
    // The passwords live in a keychain this session cannot reach: none of them may be
    // written back empty, to the file or to the keychain. A file that lists every login
    // was written without a keychain, and holds all there is.
    g.unread = g.unreachable = unlisted;
  } else if (lacking) {
    const QString answer = app.LireAppKey(kKeychainService);
    // No item: nothing of it is kept.
    if (answer == QStringLiteral("#\n")) {
      g.keptLogins.clear();
      g.keptRead = true;
    }
    if (answer.startsWith(QLatin1Char('#'))) {
      // A keychain that refused (not merely empty) must not lose its item at the next save;
      // nor one without the item its logins are stored in (a keyring whose collection is
      // missing, or another one in its place): that item may come back.
      g.keychainRefused = !answer.contains(QLatin1Char('\n'));
      g.unread = g.unreachable = g.keychainRefused || expected;
      g.itemMissing = expected && answer == QStringLiteral("#\n");
      g.collectionMissing = g.itemMissing && !KeychainHasDefaultCollection();
    } else {
      itemRead = true;
      const QString rest = answer.mid(1);
      StoredPairs itemLines = PairsOf(rest.section(QLatin1Char('\n'), 0, 0), rest.section(QLatin1Char('\n'), 1, 1));
      // Its last lines kept for accounts left out are read for no place.
      if (!EndsWithLogins(itemLines, g.keptLogins))
        g.keptLogins = EndsWithLogins(itemLines, keptBefore) ? keptBefore : QStringList();
      g.kept.assign(itemLines.end() - g.keptLogins.size(), itemLines.end());
      itemLines.resize(itemLines.size() - g.kept.size());
      g.keptRead = true;
      item.SetLines(std::move(itemLines));
      const QStringList itemLogins = LoginsOf(item.lines);
      std::optional<std::vector<qsizetype>> fitted;
      if (!g.itemSetAside && g.ownOrder < 0) {
        fitted = PlacesThatFit(g.item.at, itemLogins, logins, freed);
        if (!fitted) setAside(in.places, true);
      }
      if (fitted) {
        // A place the line leaves free is an account added, or a login edited, while the
        // item could not be written: it holds no password of its own there, and takes no
        // equal login's either (an account's added or edited under a hold gets none, as
        // when nothing is held, whatever its login).
        item.at = *fitted;
        for (qsizetype p = 0; p < places; ++p)
          if (item.at[size_t(p)] < 0) leftFree[size_t(p)] = true;
      } else if (LoginsInPlace(itemLogins)) {
        // It reads by place: it stands for the accounts again.
        item.at = OwnPlaces(item.lines, logins);
        g.itemSetAside = g.setAsideLineKept = false;
        g.setAsideLine.clear();
      } else {
        // Its passwords stand where nothing says: each is found by its login alone.
        item.placed = false;
        item.at = PlacesByLogin(item, logins);
      }
      g.item.lines = item.lines;
      g.item.at = item.at;
      // Lines given back by their places only while the places line is followed.
      if (!fitted) g.item.own.clear();
      // Read in its own order: as many places as it has lines for.
      const qsizetype own = std::min(places, qsizetype(item.lines.size()));
      std::vector<qsizetype> trimmed = item.at;
      while (!trimmed.empty() && trimmed.back() < 0) trimmed.pop_back();
      g.ownOrder = !fitted && item.placed && trimmed == InOrder(own) ? own : -1;
    }
  }

  // What each place takes: the file's lines first, then those kept aside, then the item's.
  // While the item cannot be had, a place they leave empty was not typed: the item may
  // hold its own, so no place takes an equal login's.
  const Store* stores[] = {&file, &aside, &item};
  const Given given = Give({&file, &aside, &item}, logins, g.unreachable, leftFree);

  // Lines that stand at no place and hold a password whose account cannot be told are
  // kept as they are (the item left alone, the file's kept aside) while a place of that
  // login has no password: one of those may be its own.
  QSet<const Store*> kept;
  for (const Store* s : stores) {
    if (s->placed) continue;
    const std::array<QSet<QString>, 2> heldUntaken = s->HeldUntaken();
    for (qsizetype p = 0; p < places && !kept.contains(s); ++p)
      if (given.store[size_t(p)] < 0 && heldUntaken[size_t(p % 2)].contains(logins[p].toCaseFolded())) kept.insert(s);
  }
  if (itemRead) {
    g.itemSetAside = kept.contains(&item);
    if (!g.itemSetAside) {
      g.setAsideLineKept = false;
      g.setAsideLine.clear();
    }
    g.unread = g.itemSetAside;
  }
  g.asideKey = FileKey(app);
  if (!asideReadable) g.asideAsRead = std::make_pair(in.asideKeys, in.asidePasswords);
  for (const Store* s : {&file, &aside})
    if (kept.contains(s)) g.aside.insert(g.aside.end(), s->lines.begin(), s->lines.end());
  for (const StoredPair& s : g.aside) g.asideLogins.insert(s.login.toCaseFolded());

  // The accounts that start without a password for that, with what they lack.
  auto& t = Storage::Accounts();
  for (qsizetype i = 0; 2 * i < places; ++i) {
    const bool pop = given.unknown[size_t(2 * i)];
    const bool smtp = 2 * i + 1 < places && given.unknown[size_t(2 * i + 1)];
    if (pop || smtp)
      g.unknownAccounts << QStringLiteral("“") + t.UserCpte.value(i) + QStringLiteral("” (") + PlaceKinds(pop, smtp) +
                               QStringLiteral(")");
  }

  // The stored passwords as read, each at its place, and the lines of logins no account
  // has: what a hold writes back.
  for (qsizetype p = 0; p < places; ++p) {
    const int s = given.store[size_t(p)];
    g.read.lines.push_back(s < 0 ? StoredPair() : stores[s]->lines[size_t(given.line[size_t(p)])]);
    g.read.at.push_back(s < 0 ? -1 : p);
  }
  QSet<QString> seen;
  for (const QString& login : logins) seen.insert(login.toCaseFolded());
  for (const Store* s : stores) {
    if (kept.contains(s)) continue;
    for (const StoredPair& l : s->lines) {
      if (l.login.isEmpty() || l.field.isEmpty() || seen.contains(l.login.toCaseFolded())) continue;
      seen.insert(l.login.toCaseFolded());
      g.readOthers.push_back(l);
    }
  }
  g.readLaunchLine = in.launchLine;
  g.holdPasswords = g.unread;
  g.storedLogins = !firstRun;

  if (in.unknownKey) {
    g.launchLineUnreadable = true;
    g.holdPasswords = true;
    g.held = g.read;
    g.heldOthers = g.readOthers;
    g.heldLaunchLine = in.launchLine;
    return;
  }
  const QString key = FileKey(app);
  const bool itemScrambled = !app.AppPassW.isEmpty();
  g.itemKnown = itemRead && !g.holdPasswords;
  g.itemKey = app.AppPassW;
  for (qsizetype p = 0; p < places; ++p) {
    const int s = given.store[size_t(p)];
    if (s < 0) continue;
    const QString& field = stores[s]->lines[size_t(given.line[size_t(p)])].field;
    const QString plain = s < 2 || itemScrambled ? Fncts::CoDec(field, key, false, 1) : field;
    (p % 2 ? t.UserPassOut[p / 2] : t.UserPassIn[p / 2]) = plain;
    if (s == 2) {
      g.fromItem.lines.resize(size_t(p));
      g.fromItem.lines.push_back({logins[p], plain});
      g.fromItem.at.resize(size_t(p), -1);
      g.fromItem.at.push_back(p);
    }
  }
}

std::optional<QString> HeldLaunchLine(const App& app) {
  if (LaunchLineHeld(app)) return g.heldLaunchLine;
  return std::nullopt;
}

StoredLinesToWrite StoredLinesToSave(App& app, bool alsoKeychain, bool portable, bool passwordsInTheFile) {
  RetakeFreedLines();
  StoredLinesToWrite out;
  g.refusedAtSave = false;
  // The password lines of the file; while passwords are held or after a refused record,
  // only when there is something to keep.
  // The keychain is asked only while it is chosen.
  const bool keychainUsable = !portable && app.UtilTroussAcces && KeychainPresent();
  auto passwordLines = [&] {
    const auto [keys, passwords] =
        LinesToStore(app, false, !portable && app.UtilTroussAcces && keychainUsable, passwordsInTheFile);
    if ((g.holdPasswords || g.recordRefused) && keys.isEmpty() && passwords.isEmpty()) return;
    out.lines = std::make_pair(keys, passwords);
  };
  // Without a reachable keychain the passwords would be lost: they go to the file, which
  // the next start reads first; so do those the preferences window could not record.
  if (portable || !app.UtilTroussAcces || g.recordRefused || !keychainUsable || passwordsInTheFile) {
    passwordLines();
    g.refusedAtSave = alsoKeychain;
  } else if (alsoKeychain) {
    // The keychain refused or gave no answer (its report said so), or holds passwords
    // that could not be read: the passwords go to the file, as without a keychain.
    if (RecordPasswordsInKeychain().startsWith(QLatin1Char('#'))) {
      passwordLines();
      g.refusedAtSave = true;
    }
  }
  if (!g.keptLogins.isEmpty()) out.keptItemLogins = g.keptLogins.join(QLatin1Char('\t'));

  if (!g.aside.empty()) out.aside = AsideLines(app);
  else if (g.asideAsRead) out.aside = g.asideAsRead;

  // The item keeps the places of an earlier table (it could not be read, or written since
  // the accounts changed): the next start puts its passwords where their accounts stand.
  if (g.itemSetAside) {
    if (g.setAsideLineKept) out.setAside = g.setAsideLine;
  } else if (!ItemInItsOwnOrder() && (g.unread || (app.UtilTroussAcces && !portable && keychainUsable))) {
    out.places = ItemPlacesText();
    const QString freed = FreedLoginsText();
    if (!freed.isEmpty()) out.freedLogins = freed;
    const QString own = OwnLinesText();
    if (!own.isEmpty()) out.ownLines = own;
  }
  return out;
}

void HoldStoredPasswords() {
  g.holdPasswords = true;
  g.held = g.read;
  // The item's freed lines its places own stay theirs to take back (after the places' lines,
  // as read).
  if (g.itemKnown) {
    const std::vector<bool> taken = g.item.Taken();
    for (qsizetype p = 0; p < qsizetype(g.item.own.size()); ++p) {
      const qsizetype k = g.item.OwnAt(p);
      if (k < 0 || k >= qsizetype(taken.size()) || taken[size_t(k)]) continue;
      g.held.Grow(p);
      g.held.own[size_t(p)] = qsizetype(g.held.lines.size());
      g.held.lines.push_back(g.item.lines[size_t(k)]);
    }
  }
  g.itemKnown = false;
  g.heldOthers = g.readOthers;
  g.heldLaunchLine = g.readLaunchLine;
}

bool StoredPasswordsUnread() { return g.holdPasswords && g.unread; }

bool ItemRefusedAtLastSave() { return g.refusedAtSave; }

bool ItemKeepsLinesOfAccountsLeftOut() { return !g.keptLogins.isEmpty(); }

void AccountsMoved(const std::vector<qsizetype>& from, qsizetype) {
  PlaceMoves places;
  for (const qsizetype account : from) {
    places.push_back(account < 0 ? -1 : 2 * account);
    places.push_back(account < 0 ? -1 : 2 * account + 1);
  }
  FollowPlaces(places);
}

void LoginsEdited(qsizetype account, const QString& userIn, const QString& serverIn, const QString& userOut,
                  const QString& serverOut) {
  const StoredPairs table = TableLogins();
  const QString before[] = {Login(userIn, serverIn), Login(userOut, serverOut)};
  std::vector<qsizetype> freed;
  for (qsizetype kind = 0; kind < 2; ++kind) {
    const qsizetype q = 2 * account + kind;
    if (account < 0 || q >= qsizetype(table.size()) || SameLogin(table[size_t(q)].login, before[kind])) continue;
    freed.push_back(q);
  }
  FollowPlaces(InOrder(qsizetype(table.size())), freed);
}

QString RecordPasswordsInKeychain() {
  QString answer = QStringLiteral("#");
  // A refusal holds for the rest of the run: the keychain is not asked again, and the
  // saves put in the file what the item could not take.
  if (!StoredPasswordsUnread() && !g.recordRefused && KeptLinesRead()) {
    App& a = App::instance();
    auto [keys, passwords] = LinesToStore(a, true);
    // Held lines that were empty: nothing to keep, and nothing to overwrite.
    if (g.holdPasswords && keys.isEmpty() && passwords.isEmpty()) return QStringLiteral("=");
    // The lines freed during the run stand right after the table's, where the places
    // lines name them; the lines of the accounts the read left out come last.
    const FreedLinesKept kept = KeepFreedLines(a, qsizetype(TableLogins().size()),
                                               keys.isEmpty() && passwords.isEmpty() ? 0 : FieldCount(keys));
    for (const StoredPair& l : kept.lines) {
      keys += QLatin1Char('\t') + l.login;
      passwords += QLatin1Char('\t') + l.field;
    }
    QString itemKeys = keys, itemPasswords = passwords;
    if (!g.kept.empty()) {
      StoredPairs all = PairsOf(keys, passwords);
      const StoredPairs leftOut = KeptLines(a);
      all.insert(all.end(), leftOut.begin(), leftOut.end());
      std::tie(itemKeys, itemPasswords) = LinesOf(all);
    }
    answer = a.CreerAppKey(kKeychainService, itemKeys, itemPasswords, true);
    if (!answer.startsWith(QLatin1Char('#'))) ItemWrittenForTheTable(keys, passwords, kept);
  }
  g.recordRefused = answer.startsWith(QLatin1Char('#'));
  return answer;
}

LaunchPasswordChange LaunchPasswordChangeAllowed() {
  // The unread passwords stay in the item scrambled as they are: a new launch password
  // would unscramble them wrongly at the next start (a first run has none of its own).
  // A keyring that answers with its collection but without the item holds no password of
  // ours that could come back: most likely none was ever typed, so there is nothing to
  // guard. Without any collection the item is surely elsewhere, as the start said.
  if (StoredPasswordsUnread() && g.storedLogins) {
    if (!g.itemMissing) return LaunchPasswordChange::KeychainUnread;
    if (g.collectionMissing) return LaunchPasswordChange::KeychainItemMissing;
  }
  if (g.launchLineUnreadable)
    return UnreadableLineHolds() ? LaunchPasswordChange::LaunchLineUnreadable : LaunchPasswordChange::Allowed;
  if (g.holdPasswords && !g.heldLaunchLine.isEmpty() && HeldPasswordSurvives())
    return LaunchPasswordChange::OldOneNotGiven;
  return LaunchPasswordChange::Allowed;
}

QStringList StartNotices() {
  QStringList notices;
  if (g.launchLineUnreadable) notices << Localisation::Txt_LancementIllisible();
  if (g.collectionMissing) notices << Localisation::Txt_TrousseauSansElement();
  if (g.keychainRefused) notices << Localisation::Txt_TrousseauRefuse();
  if (!g.unknownAccounts.isEmpty() && !g.launchLineUnreadable) {
    // At most ten names: the message must stay readable.
    const qsizetype shown = std::min<qsizetype>(g.unknownAccounts.size(), 10);
    QString names = g.unknownAccounts.mid(0, shown).join(QStringLiteral(", "));
    if (shown < g.unknownAccounts.size()) names += QStringLiteral(", …");
    const QString text = Localisation::Txt_MotsDePasseARessaisir();
    notices << Fncts::FracTexte(text, 1) + names + Fncts::FracTexte(text, 2);
  } else if (g.setAsideNow) {
    // Without the keychain the passwords came from the file, and the item gave only those
    // it lacked.
    notices << (g.keychainHome ? Localisation::Txt_PlacesTrousseauEcartees()
                               : Localisation::Txt_PlacesTrousseauEcarteesSansTrousseau());
  }
  return notices;
}

}  // namespace Storage
