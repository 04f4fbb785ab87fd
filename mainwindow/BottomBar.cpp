// The toggles of the bottom bar, which show and hide the companion windows, and the
// window's help tags, which the user can switch off and on as a whole.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/CompanionWindows.h"
#include "mainwindow/WinMain.h"

using platform::DesktopSegmentedButton;

namespace {
bool segmentOn(DesktopSegmentedButton* toggle) { return toggle->SegmentAt(0) && toggle->SegmentAt(0)->Selected(); }
}  // namespace

void WinMain::SegButtDetails_Pressed(DesktopSegmentedButton* toggle, int) {
  CompanionWindows::ShowDetails(segmentOn(toggle));
  Fncts::WrkArrSegButBugF(this);
}

void WinMain::SegButtCpteMess_Pressed(DesktopSegmentedButton* toggle, int) {
  App& app = App::instance();
  if (segmentOn(toggle)) app.AffCpteMess(app.WinCptMessGlobal, false, true, false);
  else app.AffCpteMess(app.WinCptMessGlobal, true, false, false);
  Fncts::WrkArrSegButBugF(this);
}

void WinMain::SegButtAffLog_Pressed(DesktopSegmentedButton* toggle, int) {
  CompanionWindows::ShowLog(segmentOn(toggle));
  Fncts::WrkArrSegButBugF(this);
}

void WinMain::SegButtConnect_Pressed(DesktopSegmentedButton* toggle, int) {
  // Between connections the choice only waits for the next one.
  if (Connecte) CompanionWindows::ShowConnection(segmentOn(toggle));
  Fncts::WrkArrSegButBugF(this);
}

void WinMain::AffMasqHelpTag(const QString& controlName, const QString& tip) {
  // The help tags as built, captured at the first call, for the whole run.
  static QStringList MemRctCtrlNomHlpTgTxt;
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, tip);
}

void WinMain::PushButtTest_Pressed(platform::DesktopButton*) {
  AffMasqHelpTag(QStringLiteral("PushButtRelever"), QStringLiteral("ce texte helptag"));
}
