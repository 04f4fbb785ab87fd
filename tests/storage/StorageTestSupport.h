#pragma once
// Small helpers shared by the storage tests.

#include "storage/SharedState.h"

#include <QString>
#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kgtest {

struct AccountValues {
  QString name;
  QString userIn, serverIn, passIn;
  QString userOut, serverOut, passOut;
};

// Appends one account to every array of the account table, as the program does.
inline void AddAccount(const AccountValues& a) {
  auto& t = Storage::Accounts();
  using Storage::Append;
  Append(t.UserCpte, a.name);
  Append(t.UserEmail, QStringLiteral("me@example.org"));
  Append(t.UserNameIn, a.userIn);
  Append(t.UserPassIn, a.passIn);
  Append(t.PassCrypt, false);
  Append(t.ServerPOP, a.serverIn);
  Append(t.PortIn, 110);
  Append(t.SecureSLin, false);
  Append(t.SSLTypeIn, 1);
  Append(t.Include, true);
  Append(t.UserNameOut, a.userOut);
  Append(t.UserPassOut, a.passOut);
  Append(t.ServerSMTP, a.serverOut);
  Append(t.PortOut, 25);
  Append(t.SecureSLout, false);
  Append(t.SSLTypeOut, 1);
  Append(t.ModeSMTP, 1);
  Append(t.AuthentifOut, false);
  Append(t.SignaturEm, QString());
  Append(t.NbMessage, -1);
}

// Empties the account table.
inline void ClearAccounts() {
  auto& t = Storage::Accounts();
  t.UserCpte.clear(), t.UserEmail.clear(), t.UserNameIn.clear(), t.UserPassIn.clear(), t.PassCrypt.clear();
  t.ServerPOP.clear(), t.PortIn.clear(), t.SecureSLin.clear(), t.SSLTypeIn.clear(), t.Include.clear();
  t.UserNameOut.clear(), t.UserPassOut.clear(), t.ServerSMTP.clear(), t.PortOut.clear(), t.SecureSLout.clear();
  t.SSLTypeOut.clear(), t.ModeSMTP.clear(), t.AuthentifOut.clear(), t.SignaturEm.clear(), t.NbMessage.clear();
}

inline QString PassIn(int i) { return Storage::Accounts().UserPassIn[i]; }
inline QString PassOut(int i) { return Storage::Accounts().UserPassOut[i]; }

}  // namespace kgtest
