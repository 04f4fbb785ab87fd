#include "app/App.h"

// The encodings list and the code table are built with the text decoding.
void App::CreerEncodTab() {}
void App::CreerTabCodes() {}
void App::CreerEncodPopup(platform::DesktopPopupMenu*) {}
