// Application methods the session calls whose owners have not built them yet. Weak, so
// the real definitions replace them when they land.

#include "app/App.h"

__attribute__((weak)) void App::EnableMenuBoutons() {}
__attribute__((weak)) void App::RefreshCpteMess(int, int, bool) {}
__attribute__((weak)) void App::HistSauver(const platform::FolderItem&, const platform::TextEncoding&) {}
