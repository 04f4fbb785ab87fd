// The File menu's fetch, purge and stop items.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "mainwindow/WinMain.h"

namespace {

// A choice that arrives while its item is disabled (a shortcut at the instant a run
// starts or ends) does nothing: from the menu a fetch or purge only starts, a stop only
// stops.
bool Enabled(const platform::DesktopMenuItem* item) { return item && item->Enabled(); }

}  // namespace

bool App::_Fich_Relever_Action() {
  if (!Enabled(Fich_Relever())) return true;
  WinMain::instance().BevBtnRelAct(0, false);
  return true;
}

bool App::_Fich_Purger_Action() {
  if (!Enabled(Fich_Purger())) return true;
  WinMain::instance().BevBtnPurgAct(false);
  return true;
}

bool App::_FichierStop_Action() {
  if (!Enabled(FichierStop())) return true;
  WinMain::instance().TraitArretUrg();
  return true;
}
