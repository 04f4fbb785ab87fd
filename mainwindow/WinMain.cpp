#include "mainwindow/WinMain.h"

#include "app/App.h"
#include "storage/Storage.h"

WinMain::WinMain() : platform::DesktopWindow(QStringLiteral("WinMain")) {
  setTitle(QStringLiteral("Kestrelgate"));
  setBounds(100, 100, 880, 600);
}

WinMain::~WinMain() = default;

void WinMain::Event_Opening() { App::instance().NomFenetrFront = QStringLiteral("WinMain"); }

bool WinMain::Event_CancelClosing(bool appQuitting) {
  // The orderly quit keeps the window states and the preferences.
  Storage::SaveAtQuit();
  return false;
}
