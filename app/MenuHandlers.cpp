#include "app/Startup.h"

namespace Startup {

// The menu bar and its handlers come with the main window's menus.
void _ApplicationAddMenuHandlers() {}

}  // namespace Startup
