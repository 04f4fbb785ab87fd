// The File menu's fetch, purge and stop items.

#include "app/App.h"
#include "mainwindow/WinMain.h"

bool App::_Fich_Relever_Action() {
  WinMain::instance().BevBtnRelAct(0, false);
  return true;
}

bool App::_Fich_Purger_Action() {
  WinMain::instance().BevBtnPurgAct(false);
  return true;
}

bool App::_FichierStop_Action() {
  WinMain::instance().TraitArretUrg();
  return true;
}
