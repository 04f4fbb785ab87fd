// Packing the account passwords into two lines (logins, passwords) and back.

#include "app/App.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "platform/core/MessageDialog.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"

#include <QHash>
#include <algorithm>

namespace {

const QString kSection = QStringLiteral("§");

QString Login(const QString& user, const QString& server) { return user + kSection + server; }

// The logins of the account table, letter case folded, in the order the packing writes
// them: place 2i for the POP3 login of account i, 2i + 1 for its sending login.
QStringList TableLogins() {
  auto& t = Storage::Accounts();
  using Storage::Count;
  const qsizetype accounts = std::min({Count(t.UserCpte), Count(t.UserNameIn), Count(t.ServerPOP), Count(t.UserNameOut),
                                       Count(t.ServerSMTP), Count(t.UserPassIn), Count(t.UserPassOut)});
  QStringList out;
  for (qsizetype i = 0; i < accounts; ++i)
    out << Login(t.UserNameIn[i], t.ServerPOP[i]).toCaseFolded()
        << Login(t.UserNameOut[i], t.ServerSMTP[i]).toCaseFolded();
  return out;
}

}  // namespace

bool Storage::Packable(const QString& value) {
  return !value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

QString App::AffectClefsCptes(bool unpack, const QString& keys, const QString& passwords, bool scramble) {
  auto& t = Storage::Accounts();
  using Storage::Count;
  const QString key = AppPassW.isEmpty() ? Settings::CoDecDefaultKey : AppPassW;

  const qsizetype n = Count(t.UserCpte);
  const qsizetype others[] = {Count(t.UserEmail),   Count(t.UserNameIn),  Count(t.UserPassIn),  Count(t.PassCrypt),
                              Count(t.ServerPOP),   Count(t.PortIn),      Count(t.SecureSLin),  Count(t.SSLTypeIn),
                              Count(t.Include),     Count(t.UserNameOut), Count(t.UserPassOut), Count(t.ServerSMTP),
                              Count(t.PortOut),     Count(t.SecureSLout), Count(t.SSLTypeOut),  Count(t.ModeSMTP),
                              Count(t.AuthentifOut), Count(t.SignaturEm), Count(t.NbMessage)};
  if (std::any_of(std::begin(others), std::end(others), [n](qsizetype c) { return c != n; }))
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nAffectClefsCptes, there is not the same "
                                        "count of items in each account parameters !"));
  // Only the accounts every array used here holds.
  const qsizetype accounts = std::min({n, Count(t.UserNameIn), Count(t.ServerPOP), Count(t.UserNameOut),
                                       Count(t.ServerSMTP), Count(t.UserPassIn), Count(t.UserPassOut)});

  if (!unpack) {
    QStringList logins, fields;
    for (qsizetype i = 0; i < accounts; ++i) {
      const std::pair<QString, QString> pairs[] = {{Login(t.UserNameIn[i], t.ServerPOP[i]), t.UserPassIn[i]},
                                                   {Login(t.UserNameOut[i], t.ServerSMTP[i]), t.UserPassOut[i]}};
      for (const auto& [login, password] : pairs) {
        // Such a value never gets in through the fields; one that did is left out
        // rather than shift the others.
        if (!Storage::Packable(login) || !Storage::Packable(password)) continue;
        logins << login;
        fields << (scramble ? Fncts::CoDec(password, key, true, 1) : password);
      }
    }
    return logins.join(QLatin1Char('\t')) + QLatin1Char('\n') + fields.join(QLatin1Char('\t'));
  }

  Storage::UnpackPasswords({{keys, passwords, scramble, false}}, AppPassW);
  return {};
}

namespace Storage {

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

bool LoginsInPlace(const QStringList& storedLogins) {
  const QStringList logins = TableLogins();
  for (qsizetype k = 0; k < std::min(storedLogins.size(), logins.size()); ++k)
    if (!storedLogins[k].isEmpty() && storedLogins[k].toCaseFolded() != logins[k]) return false;
  return true;
}

void UnpackPasswords(const std::vector<PasswordLines>& sources, const QString& launchPassword, bool ownPlacesOnly) {
  auto& t = Storage::Accounts();
  const QString key = launchPassword.isEmpty() ? Settings::CoDecDefaultKey : launchPassword;
  const QStringList logins = TableLogins();
  std::vector<QString*> targets;
  for (qsizetype i = 0; i < logins.size() / 2; ++i) {
    targets.push_back(&t.UserPassIn[i]);
    targets.push_back(&t.UserPassOut[i]);
  }

  struct Found {
    const PasswordLines* source = nullptr;
    QString field;
  };
  // own: the field stored at the login's own place; equal: the first field of an equal
  // login elsewhere. An empty text holds no field, so an empty passwords text changes nothing.
  std::vector<Found> own(logins.size()), equal(logins.size());
  QHash<QString, int> places;
  for (const QString& login : logins) ++places[login];
  for (const PasswordLines& source : sources) {
    const QStringList loginFields = source.keys.isEmpty() ? QStringList() : source.keys.split(QLatin1Char('\t'));
    const QStringList passwordFields =
        source.passwords.isEmpty() ? QStringList() : source.passwords.split(QLatin1Char('\t'));
    const qsizetype pairs = std::min(loginFields.size(), passwordFields.size());
    QStringList stored;
    for (qsizetype k = 0; k < pairs; ++k) stored << loginFields[k].toCaseFolded();
    // The places hold their own logins only where the lines were written for these
    // accounts. Otherwise (an account moved or removed since, a value left out) a login
    // is found by its name alone, as the first equal one.
    const bool placed = LoginsInPlace(stored);
    QHash<QString, qsizetype> first;
    for (qsizetype k = pairs - 1; k >= 0; --k)
      if (!source.emptyStoresNothing || !passwordFields[k].isEmpty()) first.insert(stored[k], k);
    for (qsizetype p = 0; p < logins.size(); ++p) {
      if (placed && p < pairs && stored[p] == logins[p] &&
          (!source.emptyStoresNothing || !passwordFields[p].isEmpty())) {
        if (!own[p].source) own[p] = {&source, passwordFields[p]};
        continue;
      }
      if (ownPlacesOnly && (placed || places.value(logins[p]) > 1)) continue;
      const auto it = first.constFind(logins[p]);
      if (it == first.constEnd()) continue;
      // Unplaced lines name their logins only: what they hold is each one's own.
      Found& slot = placed ? equal[p] : own[p];
      if (!slot.source) slot = {&source, passwordFields[*it]};
    }
  }
  // A password stored at a login's own place, in any of the lines, wins over one of an
  // equal login elsewhere: that serves only a login that has none (a new account).
  for (qsizetype p = 0; p < logins.size(); ++p) {
    const Found& f = own[p].source ? own[p] : equal[p];
    if (!f.source) continue;
    *targets[p] = f.source->scrambled ? Fncts::CoDec(f.field, key, false, 1) : f.field;
  }
}

}  // namespace Storage
