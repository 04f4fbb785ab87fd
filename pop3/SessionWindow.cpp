#include "pop3/SessionWindow.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/Timer.h"

using namespace platform;

void SessionWindow::Event_Activated() {
  App& app = App::instance();
  if (app.DrapOkQuit) return;
  if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) app.NomFenetrFront.clear();
}

void SessionWindow::StopOnEscape(const QString& key) {
  const WinMain* main = WinMain::existing();
  if (main && (main->BtnReleverMessOn || main->BtnSupprMessOn) && key == QString(QChar(27)))
    WinMain::instance().TraitArretUrg();
}

bool SessionWindow::HideUnlessQuitting(bool appQuitting, DesktopSegmentedButton* toggle) {
  if (appQuitting && !App::instance().DrapOkQuit) {
    // The main window saves this window's place and options first, then closes it. Before
    // the end of start-up nothing is saved: nothing to wait for.
    WinMain* main = WinMain::existing();
    if (main && !main->ProcessEnding() && Fncts::AinitProg) {
      main->TimerQuit()->setRunMode(Timer::RunModes::Single);
      return true;
    }
  }
  if (App::instance().DrapOkQuit || appQuitting) {
    Fncts::WAcrashWinClose(this);
    return false;
  }
  Hide();
  if (toggle) toggle->SegmentAt(0)->setSelected(false);
  return true;
}
