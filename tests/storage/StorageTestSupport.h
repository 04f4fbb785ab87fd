#pragma once
// Small helpers shared by the storage tests.

#include "app/App.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "platform/core/System.h"
#include "storage/SharedState.h"
#include "storage/Storage.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kgtest {

// Each case starts with the program's module state as at its start and leaves no window
// for the next one (the account table is the main window's).
class ProgramCase : public ::testing::Test {
protected:
  void SetUp() override { Startup::InitModules(); }
  void TearDown() override {
    while (app.WindowCount() > 0) delete app.Window(0);
  }
  App app;
};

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

// The account table as the program holds it, passwords in memory included.
inline std::vector<AccountValues> AccountTable() {
  auto& t = Storage::Accounts();
  std::vector<AccountValues> out;
  for (qsizetype i = 0; i < t.UserCpte.size(); ++i)
    out.push_back({t.UserCpte[i], t.UserNameIn[i], t.ServerPOP[i], t.UserPassIn[i], t.UserNameOut[i], t.ServerSMTP[i],
                   t.UserPassOut[i]});
  return out;
}

// The account table made of these accounts.
inline void SetAccountTable(const std::vector<AccountValues>& accounts) {
  ClearAccounts();
  for (const auto& a : accounts) AddAccount(a);
}

inline QString PassIn(int i) { return Storage::Accounts().UserPassIn[i]; }
inline QString PassOut(int i) { return Storage::Accounts().UserPassOut[i]; }

// What the main window's opening does with the preferences: the folder, then the file.
inline bool LoadAtOpening() {
  App& app = App::instance();
  app.DateDuJour = platform::Now();
  app.DateDerLaunch = Fncts::MemeDate(app.DateDuJour);
  if (!Storage::ChoosePrefsFolder()) return false;
  Storage::Accounts().ThrText = app.PrefsCharger() ? QStringLiteral("True") : QStringLiteral("False");
  return true;
}

// What the main window's saving close does for the preferences.
inline void SaveAtQuit() {
  App& app = App::instance();
  auto& w = Storage::MainWindow();
  const bool counts = w.SegButtCpteMess()->SegmentAt(0)->Selected();
  app.MemParamSauv[0] = counts ? QStringLiteral("True") : QStringLiteral("False");
  auto frame = [](const platform::DesktopWindow& window) {
    return QStringLiteral("%1,%2,%3,%4").arg(window.Left()).arg(window.Top()).arg(window.Width()).arg(window.Height());
  };
  app.MemParamSauv[1] = frame(Storage::DetailsWindow());
  app.MemParamSauv[2] = frame(Storage::SocketWindow());
  // The saving pass runs while the program is idle: the count window closes then.
  const bool idle = std::exchange(Fncts::DrapMenu, true);
  app.AffCpteMess(app.WinCptMessGlobal, counts, false, false);
  Fncts::DrapMenu = idle;
  app.PrefsSauver(true);
}

}  // namespace kgtest
