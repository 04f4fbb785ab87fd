/*
 * Resets the flags and values shared across the module, with a call to InitPlayCount as the last
 * step.
 */
#include "common/Fncts.h"

namespace Fncts {

void InitModuleFlags() {
  DrapMenu = false;
  DrapDiagBox = false;
  ArretUrg = false;
  AinitProg = false;
  AffHelpTag = false;
  AlertVerAjour = false;
  TexteVerMaJ.clear();
  DossierPref = {};
  DefAppEncod = {};
  AlocaleProg.reset();
  InitPlayCount();
}

}  // namespace Fncts
