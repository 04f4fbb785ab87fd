// Stand-in for an application method that another part of the program defines (the
// enabling of menus and buttons). It is weak, so the real definition replaces it as soon
// as that part is linked in.

#include "app/App.h"

__attribute__((weak)) void App::EnableMenuBoutons() {}
