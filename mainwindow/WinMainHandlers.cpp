// The main window's event handlers that come with its behaviour and the mail session;
// until those are built they do nothing.

#include "mainwindow/WinMain.h"

using namespace platform;

// Gives a group of WinMain's event handlers empty bodies, so their events can be delivered without
// any effect from here. The void handlers return at once and the bool ones return false whatever
// they are passed. None reads its arguments, changes a member or calls another method, so they
// share no state and need no order among themselves.
bool WinMain::StaticTextSep_MouseDown(DesktopLabel*, int, int) { return false; }
// MouseDown keeps neither coordinate, so a drag has no start point to measure from; a body that
// needs the distance moved must have one recorded first.
void WinMain::StaticTextSep_MouseDrag(DesktopLabel*, int, int) {}
void WinMain::StaticTextSep_MouseEnter(DesktopLabel*) {}
void WinMain::StaticTextSep_MouseExit(DesktopLabel*) {}
void WinMain::StaticTextSep_MouseUp(DesktopLabel*, int, int) {}
void WinMain::PushButtRepOutApp_Pressed(DesktopButton*) {}
void WinMain::PopupTailleTextEdField_SelectionChanged(DesktopPopupMenu*) {}
void WinMain::PopupTailleTextListes_SelectionChanged(DesktopPopupMenu*) {}
void WinMain::ListBoxMessages_Opening(DesktopListBox*) {}
// The int& result is left unwritten, so the caller's variable keeps the value it had before the
// call.
bool WinMain::ListBoxMessages_RowComparison(DesktopListBox*, int, int, int, int&) { return false; }
void WinMain::ListBoxMessages_DoublePressed(DesktopListBox*) {}
bool WinMain::ListBoxMessages_KeyDown(DesktopListBox*, const QString&) { return false; }
bool WinMain::ListBoxMessages_CellPressed(DesktopListBox*, int, int, int, int) { return false; }
bool WinMain::TxtAreaSource_ConstructContextualMenu(DesktopTextArea*, DesktopMenuItem*, int, int) { return false; }
bool WinMain::TxtAreaSource_ContextualMenuItemSelected(DesktopTextArea*, DesktopMenuItem*) { return false; }
bool WinMain::TxtAreaSource_MouseDown(DesktopTextArea*, int, int) { return false; }
bool WinMain::ListBoxMotsPasser_CellPressed(DesktopListBox*, int, int, int, int) { return false; }
bool WinMain::ListBoxMotsPasser_KeyDown(DesktopListBox*, const QString&) { return false; }
bool WinMain::ListBoxMotsBloquer_CellPressed(DesktopListBox*, int, int, int, int) { return false; }
bool WinMain::ListBoxMotsBloquer_KeyDown(DesktopListBox*, const QString&) { return false; }
void WinMain::EditFieldBloquer_FocusReceived(DesktopTextField*) {}
void WinMain::EditFieldPasser_FocusReceived(DesktopTextField*) {}
void WinMain::CheckBoxVerifDest_ValueChanged(DesktopCheckBox*) {}
void WinMain::PushButtBloquerInc_Pressed(DesktopButton*) {}
void WinMain::PushButtTtPasser_Pressed(DesktopButton*) {}
void WinMain::PushButtTtBloquer_Pressed(DesktopButton*) {}
void WinMain::PushButtVerifListe_Pressed(DesktopButton*) {}
// The box still counts at start-up: FinWMopen reads its value and, when ticked, starts
// TimerRelAuto and a fetch. Ticking it later starts nothing from here.
void WinMain::CheckBoxAutoRel_ValueChanged(DesktopCheckBox*) {}
void WinMain::EdFieldAutoRelDelai_TextChanged(DesktopTextField*) {}
void WinMain::PushButtTouchFd_Pressed(DesktopButton*) {}
void WinMain::PushButtTouchFg_Pressed(DesktopButton*) {}
void WinMain::PushButtTouchV_Pressed(DesktopButton*) {}
void WinMain::PushButtTouchB_Pressed(DesktopButton*) {}
void WinMain::PushButtSelLapp_Pressed(DesktopButton*) {}
void WinMain::EditFieldLapp_TextChanged(DesktopTextField*) {}
void WinMain::PushButtRepInApp_Pressed(DesktopButton*) {}
void WinMain::PushButtPasserPlus_Pressed(DesktopButton*) {}
void WinMain::PushButtPasserMoins_Pressed(DesktopButton*) {}
void WinMain::PushButtBloquerPlus_Pressed(DesktopButton*) {}
void WinMain::PushButtBloquerMoins_Pressed(DesktopButton*) {}
void WinMain::BevButtTouchEsp_Pressed(DesktopBevelButton*) {}
void WinMain::BevButtTouchEsp_MouseExit(DesktopBevelButton*) {}
// BtnReleverMessOn stays as it was. A forced quit waits on that flag, so code that starts a run
// here must keep it true until the run ends.
void WinMain::PushButtRelever_Pressed(DesktopButton*) {}
bool WinMain::PushButtRelever_ConstructContextualMenu(DesktopButton*, DesktopMenuItem*, int, int) { return false; }
bool WinMain::PushButtRelever_ContextualMenuItemSelected(DesktopButton*, DesktopMenuItem*) { return false; }
void WinMain::PushButtPurger_Pressed(DesktopButton*) {}
void WinMain::TimerVerMaJ_Action(Timer*) {}
void WinMain::TimerQuit_Action(Timer*) {}
void WinMain::PushButtTest_Pressed(DesktopButton*) {}
void WinMain::SegButtDetails_Pressed(DesktopSegmentedButton*, int) {}
// The segment's state is kept even so: the saving pass stores it in MemParamSauv[0] as "True" or
// "False".
void WinMain::SegButtCpteMess_Pressed(DesktopSegmentedButton*, int) {}
void WinMain::SegButtAffLog_Pressed(DesktopSegmentedButton*, int) {}
void WinMain::SegButtConnect_Pressed(DesktopSegmentedButton*, int) {}
// The received bytes are dropped, neither parsed nor stored.
void WinMain::URLCnctVerMaJ_ContentReceived(URLConnection*, const QString&, int, const QByteArray&) {}
void WinMain::URLCnctVerMaJ_Error(URLConnection*, int, const QString&) {}
