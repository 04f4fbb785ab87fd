#include "mainwindow/WinMain.h"

#include "app/App.h"
#include "storage/Storage.h"

WinMain::WinMain() : platform::DesktopWindow(QStringLiteral("WinMain")) {
  Layout();
  CreateControls();
}

WinMain::~WinMain() = default;

void WinMain::Event_Opening() {
  App::instance().NomFenetrFront = QStringLiteral("WinMain");
  // The end of start-up decides whether the window shows; until it exists, it shows here.
  Show();
}

bool WinMain::Event_CancelClosing(bool appQuitting) {
  // The orderly quit keeps the window states and the preferences.
  Storage::SaveAtQuit();
  return false;
}
