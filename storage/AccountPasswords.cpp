// Packing the account passwords into two lines (logins, passwords) and back.

#include "app/App.h"
#include "common/Fncts.h"
#include "common/Settings.h"
#include "platform/core/MessageDialog.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("§");

// The server is part of the login, so one user name on two servers gives two distinct entries: "u"
// on "s" becomes "u§s".
QString Login(const QString& user, const QString& server) { return user + kSection + server; }

}  // namespace

// Tabs separate the entries and a newline separates the two lines, so a value holding one would
// break the layout.
bool Storage::Packable(const QString& value) {
  return !value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

// Packing ignores keys and passwords and returns both lines; unpacking hands them to
// Storage::UnpackPasswords and returns an empty string.
QString App::AffectClefsCptes(bool unpack, const QString& keys, const QString& passwords, bool scramble) {
  auto& t = Storage::Accounts();
  using Storage::Count;
  // Serves packing only; unpacking passes AppPassW itself.
  const QString key = AppPassW.isEmpty() ? Settings::CoDecDefaultKey : AppPassW;

  const qsizetype n = Count(t.UserCpte);
  const qsizetype others[] = {Count(t.UserEmail),   Count(t.UserNameIn),  Count(t.UserPassIn),  Count(t.PassCrypt),
                              Count(t.ServerPOP),   Count(t.PortIn),      Count(t.SecureSLin),  Count(t.SSLTypeIn),
                              Count(t.Include),     Count(t.UserNameOut), Count(t.UserPassOut), Count(t.ServerSMTP),
                              Count(t.PortOut),     Count(t.SecureSLout), Count(t.SSLTypeOut),  Count(t.ModeSMTP),
                              Count(t.AuthentifOut), Count(t.SignaturEm), Count(t.NbMessage)};
  // A mismatch is reported but does not stop the work. With 3 accounts and only 2 entries in
  // UserPassOut, the first 2 are packed; a short PortIn limits nothing, as it is not read here.
  if (std::any_of(std::begin(others), std::end(others), [n](qsizetype c) { return c != n; }))
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nAffectClefsCptes, there is not the same "
                                        "count of items in each account parameters !"));
  // Only the accounts every array used here holds.
  const qsizetype accounts = std::min({n, Count(t.UserNameIn), Count(t.ServerPOP), Count(t.UserNameOut),
                                       Count(t.ServerSMTP), Count(t.UserPassIn), Count(t.UserPassOut)});

  if (!unpack) {
    QStringList logins, fields;
    for (qsizetype i = 0; i < accounts; ++i) {
      // Place tells the kind: account i fills 2i with its incoming pair and 2i + 1 with its
      // outgoing one, so account 1 holds places 2 and 3.
      const std::pair<QString, QString> pairs[] = {{Login(t.UserNameIn[i], t.ServerPOP[i]), t.UserPassIn[i]},
                                                   {Login(t.UserNameOut[i], t.ServerSMTP[i]), t.UserPassOut[i]}};
      for (const auto& [login, password] : pairs) {
        // Such a value never gets in through the fields; one that did leaves its place
        // free (an empty pair stores nothing) rather than shift the others, whose kinds
        // would change with their places.
        if (!Storage::Packable(login) || !Storage::Packable(password)) {
          logins << QString();
          fields << QString();
          continue;
        }
        logins << login;
        fields << (scramble ? Fncts::CoDec(password, key, true, 1) : password);
      }
    }
    // Both lists have two entries per account, so entry k of one line belongs to entry k of the
    // other.
    return logins.join(QLatin1Char('\t')) + QLatin1Char('\n') + fields.join(QLatin1Char('\t'));
  }

  Storage::UnpackPasswords({{keys, passwords, scramble, false}}, AppPassW);
  return {};
}

