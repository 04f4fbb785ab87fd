// Provisional session entry points until the session engine replaces this file.

#include "mainwindow/WinMain.h"

void WinMain::BevBtnRelAct(int, bool) {}
void WinMain::BevBtnPurgAct(bool) {}
void WinMain::TraitArretUrg() {}
void WinMain::ChgTimerRelAuto() {}
QString WinMain::RetDateRelev() { return QString(); }
