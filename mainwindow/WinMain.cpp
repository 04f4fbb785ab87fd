/*
 * Constructs the main window: Layout runs first, then CreateControls fills it.
 */
#include "mainwindow/WinMain.h"

WinMain::WinMain() : platform::DesktopWindow(QStringLiteral("WinMain")) {
  Layout();
  CreateControls();
}

WinMain::~WinMain() = default;
