// The menu actions; each one not written yet takes the choice and does nothing.

#include "app/App.h"

bool App::_FichierStop_Action() { return true; }
bool App::_Fich_Purger_Action() { return true; }
bool App::_Fich_Relever_Action() { return true; }
