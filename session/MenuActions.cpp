// The File menu's fetch, purge and stop items.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "mainwindow/WinMain.h"

// Each handler passes its command to the main window if its item is enabled, and answers true
// either way; false marks the run as not automatic.
bool App::_Fich_Relever_Action() {
  if (!ItemEnabled(Fich_Relever())) return true;
  WinMain::instance().BevBtnRelAct(0, false);
  return true;
}

bool App::_Fich_Purger_Action() {
  if (!ItemEnabled(Fich_Purger())) return true;
  WinMain::instance().BevBtnPurgAct(false);
  return true;
}

bool App::_FichierStop_Action() {
  if (!ItemEnabled(FichierStop())) return true;
  WinMain::instance().TraitArretUrg();
  return true;
}
