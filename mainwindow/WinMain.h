#pragma once
// The main window.

#include "mainwindow/WinMainState.h"
#include "platform/DesktopWindow.h"

class WinMain : public platform::DesktopWindow, public platform::ImplicitInstance<WinMain>, public WinMainState {
  Q_OBJECT
public:
  WinMain();
  ~WinMain() override;

  void Event_Opening() override;
  bool Event_CancelClosing(bool appQuitting) override;
};
