#pragma once
// The main window.

#include "platform/DesktopWindow.h"

class WinMain : public platform::DesktopWindow, public platform::ImplicitInstance<WinMain> {
  Q_OBJECT
public:
  WinMain();
  ~WinMain() override;

  void Event_Opening() override;
};
