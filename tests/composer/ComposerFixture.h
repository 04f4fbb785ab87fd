#pragma once
// A program with its main window, two accounts and the composer opened on a reply the
// way the main window's reply command opens it (shown without a modal loop, so the test
// drives it).

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "composer/WinMessage.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ComposerTest : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    FileTypes::_Initialize();
    app_->BatchTmOutEml = 10;
    app_->WinMessC = WindowFrame{-1, 0, 0, 0};
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
    Fncts::DrapMenu = true;
    Fncts::AffHelpTag = true;
    WinMain& m = WinMain::instance();
    m.UserCpte = {"Home", "Work"};
    m.UserEmail = {"Me <me@example.org>", "me@work.example"};
    m.SignaturEm = {"--\r\nMe", ""};
    m.ServerSMTP = {"127.0.0.1", "127.0.0.1"};
    m.PortOut = {25, 25};
    m.SSLTypeOut = {3, 3};
    m.ModeSMTP = {0, 0};
    m.SecureSLout = {false, false};
    m.AuthentifOut = {false, false};
    m.UserNameOut = {"", ""};
    m.UserPassOut = {"", ""};
  }
  void TearDown() override {
    if (auto* w = WinMessage::existing()) delete w;
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetScreenRect(std::nullopt);
  }
  App& app() { return *app_; }
  WinMain& main() { return WinMain::instance(); }

  // What the reply command does, without the modal loop.
  WinMessage& open(int account, const QString& to, const QString& cc, const QString& subject, const QString& body) {
    WinMessage& w = WinMessage::instance();
    w.TampIndex = account;
    w.PopupMenuCompte()->setSelectedRowIndex(account);
    app().WmessDestNom << QString();
    app().WmessDestEmail << to;
    app().WmessDestEmCc << cc;
    app().WmessDestEmBcc << QString();
    app().WmessObjet << subject;
    app().WmessCorpsM << body;
    w.UpdtMeFenetr();
    w.Show();
    return w;
  }
  // Closed and gone (the close timer's ticks have run).
  bool closed() { return kgtest::WaitFor([] { return !WinMessage::existing() || WinMessage::existing()->IsClosed(); }); }

  std::unique_ptr<App> app_;
};
