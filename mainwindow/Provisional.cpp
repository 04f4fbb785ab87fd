// Provisional main-window behaviour until the real handlers replace this file.

#include "mainwindow/WinMain.h"

// The end of start-up applies the help-tag option, whatever else it comes to do.
void WinMain::FinWMopen() { AffMasqHelpTag(QString(), QString()); }
