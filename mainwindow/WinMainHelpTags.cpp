// The main window's help tags, switched off and on as a whole by the user's option and
// changed one by one through the same store.

#include "common/Fncts.h"
#include "mainwindow/WinMain.h"

void WinMain::AffMasqHelpTag(const QString& controlName, const QString& tip) {
  // Kept for the whole run, so a tip changed while help tags are off comes back with them.
  static QStringList MemRctCtrlNomHlpTgTxt;
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, tip);
}

void WinMain::PushButtTest_Pressed(platform::DesktopButton*) {
  AffMasqHelpTag(QStringLiteral("PushButtRelever"), QStringLiteral("ce texte helptag"));
}
