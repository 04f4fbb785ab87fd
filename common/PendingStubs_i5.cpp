// Stand-ins for helpers built with the message dialog, so this branch links and its
// tests run on its own.

#include "common/FnctsFiles.h"
#include "platform/DesktopWindow.h"
#include "platform/System.h"

namespace Fncts {

void BeepNbT(int count) {
  for (int i = 0; i < count; ++i) platform::Beep();
}

bool CtrlDsFenetrDiag(platform::DesktopWindow* parent, bool block) { return block && parent && parent->Visible(); }

void WrkArrSegButBugF(platform::DesktopWindow*) {}

}  // namespace Fncts
