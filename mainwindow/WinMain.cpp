#include "mainwindow/WinMain.h"

#include "app/App.h"

WinMain::WinMain() : platform::DesktopWindow(QStringLiteral("WinMain")) {
  setTitle(QStringLiteral("Kestrelgate"));
  setBounds(100, 100, 880, 600);
}

WinMain::~WinMain() = default;

void WinMain::Event_Opening() { App::instance().NomFenetrFront = QStringLiteral("WinMain"); }
