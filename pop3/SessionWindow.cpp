#include "pop3/SessionWindow.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"

using namespace platform;

DesktopLabel* SessionWindow::LabBlockUI(int index) const {
  return dynamic_cast<DesktopLabel*>(Control(QStringLiteral("LabBlockUI"), index));
}

void SessionWindow::MakeBlockLabel(int tabIndex) {
  auto* block0 = own(new ::LabBlockUI(this, 0));
  block0->ApplyDesign();
  block0->TabIndex = tabIndex;
  block0->Opening = [this, block0] { LabBlockUI_Opening(block0); };
}

void SessionWindow::LabBlockUI_Opening(::LabBlockUI* element) {
  if (LabBlockUI(1)) {
    if (LabBlockUI(2))
      MessageBox(QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil"));
    return;
  }
  auto* element1 = own(::LabBlockUI::NextElement(this));
  element1->Opening = [this, element1] { LabBlockUI_Opening(element1); };
  Fncts::CmLabBlockUI(0, this, element, element1);
}

void SessionWindow::Event_Activated() {
  App& app = App::instance();
  if (app.DrapOkQuit) return;
  if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) app.NomFenetrFront.clear();
}

void SessionWindow::StopOnEscape(const QString& key) {
  const WinMain* main = WinMain::existing();
  if (main && (main->BtnReleverMessOn || main->BtnSupprMessOn) && key == QString(QChar(27)))
    WinMain::instance().TraitArretUrg();
}

bool SessionWindow::HideUnlessQuitting(bool appQuitting, DesktopSegmentedButton* toggle) {
  if (App::instance().DrapOkQuit || appQuitting) {
    Fncts::WAcrashWinClose(this);
    return false;
  }
  Hide();
  if (toggle) toggle->SegmentAt(0)->setSelected(false);
  return true;
}
