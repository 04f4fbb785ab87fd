// Stand-ins for two application methods that other parts of the program define (the
// account message-count window and the enabling of menus and buttons). They are weak, so
// the real definitions replace them as soon as those parts are linked in.

#include "app/App.h"

__attribute__((weak)) void App::RefreshCpteMess(int, int, bool) {}
__attribute__((weak)) void App::EnableMenuBoutons() {}
