// The menu actions; until they are built each takes the choice and does nothing.

#include "app/App.h"

bool App::_AideAide_Action() { return true; }
bool App::_AppleAPropos_Action() { return true; }
bool App::_AppleVMaJ_Action() { return true; }
bool App::_ApplePrefs_Action() { return true; }
bool App::_WinProgMenu_Action() { return true; }
bool App::_WinFermer_Action() { return true; }
bool App::_WinLogMenu_Action() { return true; }
bool App::_WinTteFenPplan_Action() { return true; }
