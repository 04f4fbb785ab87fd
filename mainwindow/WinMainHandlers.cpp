// The main window's event handlers that come with its behaviour and the mail session;
// until those are built they do nothing.

#include "mainwindow/WinMain.h"

using namespace platform;

bool WinMain::StaticTextSep_MouseDown(DesktopLabel*, int, int) { return false; }
void WinMain::StaticTextSep_MouseDrag(DesktopLabel*, int, int) {}
void WinMain::StaticTextSep_MouseEnter(DesktopLabel*) {}
void WinMain::StaticTextSep_MouseExit(DesktopLabel*) {}
void WinMain::StaticTextSep_MouseUp(DesktopLabel*, int, int) {}
void WinMain::PushButtRepOutApp_Pressed(DesktopButton*) {}
void WinMain::PopupTailleTextEdField_SelectionChanged(DesktopPopupMenu*) {}
void WinMain::PopupTailleTextListes_SelectionChanged(DesktopPopupMenu*) {}
bool WinMain::TxtAreaSource_ConstructContextualMenu(DesktopTextArea*, DesktopMenuItem*, int, int) { return false; }
bool WinMain::TxtAreaSource_ContextualMenuItemSelected(DesktopTextArea*, DesktopMenuItem*) { return false; }
bool WinMain::TxtAreaSource_MouseDown(DesktopTextArea*, int, int) { return false; }
void WinMain::CheckBoxAutoRel_ValueChanged(DesktopCheckBox*) {}
void WinMain::EdFieldAutoRelDelai_TextChanged(DesktopTextField*) {}
void WinMain::PushButtSelLapp_Pressed(DesktopButton*) {}
void WinMain::EditFieldLapp_TextChanged(DesktopTextField*) {}
void WinMain::PushButtRepInApp_Pressed(DesktopButton*) {}
void WinMain::TimerRelAuto_Action(Timer*) {}
void WinMain::ThreadRelMess_Run(Thread*) {}
void WinMain::ThreadSuppMess_Run(Thread*) {}
void WinMain::TimerFinSuppMess_Action(Timer*) {}
void WinMain::TimerFinRelMess_Action(Timer*) {}
void WinMain::TimerThr_Action(Timer*) {}
void WinMain::TimerVerMaJ_Action(Timer*) {}
void WinMain::TimerQuit_Action(Timer*) {}
void WinMain::URLCnctVerMaJ_ContentReceived(URLConnection*, const QString&, int, const QByteArray&) {}
void WinMain::URLCnctVerMaJ_Error(URLConnection*, int, const QString&) {}
