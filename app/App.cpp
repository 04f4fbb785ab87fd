#include "app/App.h"

#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "storage/Storage.h"

App::App() = default;
App::~App() = default;

App& App::instance() { return *static_cast<App*>(platform::DesktopApplication::current()); }

App* App::existing() { return dynamic_cast<App*>(platform::DesktopApplication::current()); }

void App::Event_Opening() {
  Fncts::DefAppEncod = platform::TextEncoding::UTF8();
  Fncts::AlocaleProg.reset();
  DrapEventEnCours = false;
  DefMailEncod = platform::TextEncoding::UTF16();
  // The main window's opening reads the preferences, which index EncodFich, and every
  // fetched message is decoded with the code table: both come first.
  CreerEncodTab();
  CreerTabCodes();
  CreerEncodPopup(nullptr);
  // The tray icon stands for the dock icon: it is there from the start.
  DessBadgeIcDock(QString());
  auto& main = WinMain::instance();
  // Part of the main window's opening: the preferences folder and the preferences.
  if (!Storage::LoadAtOpening()) return;
  main.setVisible(main.Visible());
}

bool App::StartupFinished() const { return Fncts::AinitProg; }

// Filled in with the menus and the window management.
void App::Event_MenuBarSelected() {}
void App::Event_Activated() { AppIsFront = true; }
void App::Event_Deactivated() { AppIsFront = false; }
bool App::Event_AppleEventReceived(const QString& eventClass, const QString& eventID) { return false; }
