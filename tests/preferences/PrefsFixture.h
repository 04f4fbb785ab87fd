#pragma once
// The program as the Preferences window finds it: the application object, the main
// window, a preferences folder read at start, and the program's own folder in a place of
// the test's (where the portable folder goes).

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Testing.h"
#include "platform/system/SystemFolders.h"
#include "preferences/WinPrefs.h"
#include "storage/Storage.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kgtest {

class PrefsWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module state as at the program's start, and neither the program's folder nor
    // the data folder (or a link in its place) left by an earlier case.
    Startup::InitModules();
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    Fncts::DefAppEncod = platform::TextEncoding::UTF8();
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    QDir(TempHome() + QStringLiteral("/app")).removeRecursively();
    SetAppFolder(TempHome() + QStringLiteral("/app"));
    DataFolder = platform::SpecialFolder::ApplicationData().NativePath() + QStringLiteral("/") + Fncts::DataFolderName;
    QFile::remove(DataFolder);
    QDir(DataFolder).removeRecursively();
  }
  void TearDown() override {
    if (WinPrefs* w = WinPrefs::existing()) {
      w->DrapMovableModal = false;
      platform::testing::SetDialogResponder([](const platform::testing::DialogRequest&) {
        return platform::testing::DialogAnswer{2, {}};
      });
      w->Close();
    }
    Settle();
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetExecutableFile(std::nullopt);
  }

  // The folder that holds the program (made when missing).
  void SetAppFolder(const QString& folder) {
    AppFolder = folder;
    QDir().mkpath(folder);
    platform::testing::SetExecutableFile(folder + QStringLiteral("/kestrelgate"));
  }

  // The program starts: the folder is chosen and the preferences read (the accounts
  // given are written first, as an earlier run would have left them).
  void Start(const std::vector<AccountValues>& accounts = {}) {
    if (!accounts.empty()) {
      ASSERT_TRUE(Storage::ChoosePrefsFolder());
      ClearAccounts();
      for (const auto& a : accounts) AddAccount(a);
      ASSERT_TRUE(app().PrefsSauver(true));
    }
    Restart();
  }
  // What a new run finds on disk: the table and the settings read again.
  void Restart() {
    Settle();
    ClearAccounts();
    ASSERT_TRUE(kgtest::LoadAtOpening());
  }
  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  WinPrefs& Open() {
    WinPrefs& w = WinPrefs::instance();
    w.Show();
    return w;
  }
  // OK, and the window is gone.
  void PressOk(WinPrefs& w) {
    w.PushButtonOk()->Press();
    Settle();
  }
  static void Type(platform::DesktopTextField* field, const QString& text) {
    field->SelectAll();
    QTest::keyClicks(field->lineEdit(), text);
  }
  // Erases the field with Backspace, key by key as the user does, then types text.
  static void EraseAndType(platform::DesktopTextField* field, const QString& text) {
    QTest::keyClick(field->lineEdit(), Qt::Key_End);
    for (int n = 0; n < 12 && !field->Text().isEmpty(); ++n) QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
  }
  static void Click(platform::DesktopCheckBox* box) { box->setValue(!box->Value()); }
  // The focus goes away from the field and comes back without the user leaving it in its
  // window: another program's window comes in front and goes, then the field's own
  // context menu opens and closes. The field keeps its text through both.
  static void AwayAndBack(QWidget* window, QLineEdit* field) {
    const QString before = field->text();
    ASSERT_TRUE(field->hasFocus());
    {
      QWidget other;
      other.setGeometry(40, 40, 200, 100);
      other.show();
      other.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
      EXPECT_FALSE(field->hasFocus());
      EXPECT_EQ(field->text(), before) << "with another window in front";
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), before) << "back in the window";
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(field->text(), before) << "with the context menu open";
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), before) << "after the context menu";
  }

  App& app() { return *app_; }
  WinMain& main() { return WinMain::instance(); }
  QString PrefsFile() const {
    return Fncts::GetItemMoT_f(Fncts::DossierPref, true).NativePath() + QStringLiteral("/") + Storage::kPrefsFileName;
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString AppFolder;
  QString DataFolder;

private:
  std::unique_ptr<App> app_;
};

inline AccountValues Account(const QString& name, const QString& user) {
  return {name, user, QStringLiteral("pop.example.org"), user + QStringLiteral("-pw"), user,
          QStringLiteral("smtp.example.org"), user + QStringLiteral("-smtp")};
}

inline std::vector<AccountValues> ThreeAccounts() {
  return {Account("Home", "ann"), Account("Work", "bob"), Account("Club", "cid")};
}

// The same with a Secret Service of the test's own (a private gnome-keyring).
class PrefsKeyringTest : public PrefsWindowTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    platform::testing::SetKeychainEnabled(true);
    PrefsWindowTest::SetUp();
  }
  void TearDown() override {
    PrefsWindowTest::TearDown();
    platform::testing::SetKeychainEnabled(false);
  }
  SecretServiceSession session;
};

}  // namespace kgtest
