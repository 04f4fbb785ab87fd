// The main window's own events (keys no control took, activation, moves, resizes,
// minimising), the splitter between the message list and the message text, and the
// hiding of the Filtres controls when the window is too small for them.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/CompanionWindows.h"
#include "mainwindow/WinMain.h"

#include <QCursor>

namespace {
// The Filtres controls need this much room.
constexpr int kFiltresWidth = 700;
constexpr int kFiltresHeight = 600;
// The splitter stays this far from the window's top and bottom.
constexpr int kSplitterMinTop = 100;
constexpr int kSplitterBottomMargin = 160;
}  // namespace

bool WinMain::Event_KeyDown(const QString& key) {
  if ((BtnReleverMessOn || BtnSupprMessOn) && key == QString(QChar(27))) TraitArretUrg();
  // Tab moves the keyboard focus on; the window takes every other key.
  return key != QString(QChar(9));
}

void WinMain::Event_Activated() {
  App& app = App::instance();
  if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) app.NomFenetrFront = QStringLiteral("WinMain");
  // An activation queued before the window was hidden does not make it shown again.
  if (Fncts::AinitProg && Visible()) app.WMvisible = true;
  RefreshPtitRond();
  Fncts::WrkArrSegButBugF(this);
}

void WinMain::Event_Moved() {
  if (Fncts::AinitProg) CompanionWindows::FollowMainWindow();
}

void WinMain::Event_Resized() {
  bool tooSmall = Width() < kFiltresWidth || Height() < kFiltresHeight;
  if (tooSmall && Fncts::KbAsyncShCutKey()) {
    // Ctrl held: the smallest size that still shows the Filtres controls.
    setWidth(kFiltresWidth);
    setHeight(kFiltresHeight);
    tooSmall = false;
  }
  if (tooSmall != StTextCtrlFiltInv()->Visible()) AffMasqFiltCtrl(!tooSmall);
  const int m = Height() - kSplitterBottomMargin;
  if (m < StaticTextSep()->Top()) {
    SeparFenetres(m);
    TabPanelMessFiltr()->Refresh();
  }
  if (Fncts::AinitProg) CompanionWindows::FollowMainWindow();
}

void WinMain::Event_Minimized() {
  if (platform::DesktopMenuItem* item = WinProgMenu()) item->setHasCheckMark(false);
}

void WinMain::AffMasqFiltCtrl(bool show) {
  for (int i = 0; i < ControlCount(); ++i) {
    platform::DesktopControl* c = ControlAt(i);
    if (c && c->PanelParent() == TabPanelMessFiltr() && c->PanelIndex() == 1) c->setVisible(show);
  }
  StTextCtrlFiltInv()->setVisible(!show);
}

void WinMain::SeparFenetres(int newTop) {
  int t = newTop;
  if (t < kSplitterMinTop) t = kSplitterMinTop;
  else if (Height() - kSplitterBottomMargin < t) t = Height() - kSplitterBottomMargin;
  const int d = t - StaticTextSep()->Top();
  StaticTextSep()->setTop(t);
  // The list and the text share the height: what one gains the other loses.
  ListBoxMessages()->setHeight(ListBoxMessages()->Height() + d);
  TxtAreaSource()->setHeight(TxtAreaSource()->Height() - d);
  TxtAreaSource()->setTop(TxtAreaSource()->Top() + d);
  const int dotTop = BevButtTouchEsp()->Top() + d;
  CanvPtitRond()->setTop(dotTop);
  BevButtTouchEsp()->setTop(dotTop);
}

bool WinMain::StaticTextSep_MouseDown(platform::DesktopLabel*, int, int y) {
  SepOrgY = y;
  return true;
}

void WinMain::StaticTextSep_MouseDrag(platform::DesktopLabel* sep, int, int y) {
  // The point grabbed stays under the mouse.
  SeparFenetres(sep->Top() + y - SepOrgY);
}

void WinMain::StaticTextSep_MouseUp(platform::DesktopLabel*, int, int) { TabPanelMessFiltr()->Refresh(); }

void WinMain::StaticTextSep_MouseEnter(platform::DesktopLabel* sep) { sep->widget()->setCursor(Qt::SplitVCursor); }

void WinMain::StaticTextSep_MouseExit(platform::DesktopLabel* sep) { sep->widget()->setCursor(Qt::ArrowCursor); }
