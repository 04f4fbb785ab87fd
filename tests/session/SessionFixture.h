#pragma once
// A program with its main window and accounts that point at servers on loopback, and
// the means to run a fetch to its end.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Testing.h"
#include "platform/mail/SecureConnection.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct AccountSpec {
  QString name;
  quint16 port = 0;
  QString user = QStringLiteral("user");
  QString password = QStringLiteral("s3cret");
  bool tls = false;
  bool apop = false;
  bool include = false;
  QString host = QStringLiteral("localhost");
};

class SessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    // After a fetch the list is sorted back by list number, so rows stand in fetch order.
    WinMain::instance().LBmessSortCol = 1;
    WinMain::instance().LBmessSortDirAsc = true;
    // No word list and no recipient check: every fetched message is "inco" until a test
    // classes it.
    WinMain::instance().CheckBoxVerifDest()->setValue(false);
    Fncts::DrapMenu = true;
    Fncts::ArretUrg = false;
    Fncts::AinitProg = true;
    platform::testing::ResetBeepCount();
  }
  void TearDown() override {
    // A run still going is stopped and let end before the windows go.
    WinMain& w = win();
    if (w.BtnReleverMessOn || w.BtnSupprMessOn) {
      Fncts::ArretUrg = true;
      w.ArretUrg2 = true;
      kgtest::WaitFor([&] { return !w.BtnReleverMessOn; }, 20000);
    }
    app_->DrapOkQuit = true;
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::ResetClock();
    platform::testing::SetScreenRect(std::nullopt);
    platform::testing::ForgetTrustedAuthorities();
  }

  WinMain& win() { return WinMain::instance(); }
  App& app() { return *app_; }

  void clearAccounts() {
    WinMain& w = win();
    for (QStringList* l : {&w.UserCpte, &w.UserEmail, &w.UserNameIn, &w.UserPassIn, &w.ServerPOP, &w.UserNameOut,
                           &w.UserPassOut, &w.ServerSMTP, &w.SignaturEm})
      l->clear();
    for (QList<bool>* l : {&w.PassCrypt, &w.SecureSLin, &w.Include, &w.SecureSLout, &w.AuthentifOut}) l->clear();
    for (QList<std::int16_t>* l : {&w.SSLTypeIn, &w.SSLTypeOut, &w.ModeSMTP}) l->clear();
    for (QList<int>* l : {&w.PortIn, &w.PortOut, &w.NbMessage}) l->clear();
  }

  void addAccount(const AccountSpec& a) {
    WinMain& w = win();
    w.UserCpte << a.name;
    w.UserEmail << QString();
    w.UserNameIn << a.user;
    w.UserPassIn << a.password;
    w.PassCrypt << a.apop;
    w.ServerPOP << a.host;
    w.PortIn << a.port;
    w.SecureSLin << a.tls;
    w.SSLTypeIn << 1;
    w.Include << a.include;
    w.UserNameOut << QString();
    w.UserPassOut << QString();
    w.ServerSMTP << QString();
    w.PortOut << 25;
    w.SecureSLout << false;
    w.SSLTypeOut << 1;
    w.ModeSMTP << 0;
    w.AuthentifOut << false;
    w.SignaturEm << QString();
    w.NbMessage << -1;
  }

  // Starts a fetch as the command does and waits for its wrap-up.
  bool fetch(int choice, bool automatic = false, int timeoutMs = 30000) {
    win().BevBtnRelAct(choice, automatic);
    return waitIdle(timeoutMs);
  }
  bool waitIdle(int timeoutMs = 30000) {
    return kgtest::WaitFor([&] { return !win().BtnReleverMessOn && Fncts::DrapMenu; }, timeoutMs);
  }
  QString cell(int row, int column) { return win().ListBoxMessages()->CellTextAt(row, column); }
  int rows() { return win().ListBoxMessages()->RowCount(); }

private:
  std::unique_ptr<App> app_;
};

// A small message with a sender and a subject; its Message-ID is its own (made from both).
inline QByteArray Message(const QByteArray& from, const QByteArray& subject, const QByteArray& body = "Hello.\r\n") {
  const QByteArray id = QCryptographicHash::hash(from + '\n' + subject, QCryptographicHash::Sha1).toHex().left(16);
  return "From: " + from + "\r\nTo: me@kg.test\r\nSubject: " + subject +
         "\r\nDate: Mon, 7 Apr 2025 10:00:00 +0000\r\nMessage-ID: <" + id + "@kg.test>\r\n\r\n" + body;
}
