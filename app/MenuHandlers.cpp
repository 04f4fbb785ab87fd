/*
 * Connects menu item names to App methods; it needs the App object to exist, so start-up creates
 * that first.
 */
#include "app/App.h"
#include "app/Startup.h"

namespace Startup {

void _ApplicationAddMenuHandlers() {
  App& app = App::instance();
  // Each name must match one set in MenuBar1.cpp, as the compiler cannot check it.
  const std::pair<const char*, bool (App::*)()> handlers[] = {
      {"AideAide", &App::_AideAide_Action},
      {"AppleAPropos", &App::_AppleAPropos_Action},
      {"AppleVMaJ", &App::_AppleVMaJ_Action},
      {"ApplePrefs", &App::_ApplePrefs_Action},
      {"FichierStop", &App::_FichierStop_Action},
      {"Fich_Purger", &App::_Fich_Purger_Action},
      {"Fich_Relever", &App::_Fich_Relever_Action},
      {"WinProgMenu", &App::_WinProgMenu_Action},
      {"WinFermer", &App::_WinFermer_Action},
      {"WinLogMenu", &App::_WinLogMenu_Action},
      {"WinTteFenPplan", &App::_WinTteFenPplan_Action},
  };
  // The method pointer is copied into the handler because the table ends with this function, while
  // app is held by reference and must outlive the handlers.
  for (const auto& [name, action] : handlers)
    app.AddMenuHandler(QString::fromLatin1(name), [&app, action = action] { return (app.*action)(); });
}

}  // namespace Startup
