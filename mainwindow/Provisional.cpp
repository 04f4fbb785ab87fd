// Provisional main-window behaviour until the real handlers replace this file.

#include "common/Fncts.h"
#include "mainwindow/WinMain.h"

void WinMain::InitBevButtRel(bool) {}
void WinMain::JouerSon(const QString&, bool) {}
void WinMain::FinWMopen() {}
void WinMain::AffMasqHelpTag(const QString& controlName, const QString& tip) {
  static QStringList store;
  store = Fncts::CmAffMasqHelpTag(this, store, controlName, tip);
}
