// The main window's event handlers that come with its behaviour and the mail session;
// each one not written yet does nothing.

#include "mainwindow/WinMain.h"

using namespace platform;

void WinMain::TimerRelAuto_Action(Timer*) {}
void WinMain::ThreadRelMess_Run(Thread*) {}
void WinMain::ThreadSuppMess_Run(Thread*) {}
void WinMain::TimerFinSuppMess_Action(Timer*) {}
void WinMain::TimerFinRelMess_Action(Timer*) {}
