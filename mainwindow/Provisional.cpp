// Provisional main-window behaviour until the real handlers replace this file.

#include "mainwindow/WinMain.h"

void WinMain::FinWMopen() {}
