/*
 * Gives the secondary windows their controls' placing, their timers, the blocking-label set and
 * the modal close rule. Opening label element 0 makes element 1 and hooks the same handler to it.
 * A modal window saves and clears Fncts::DrapMenu in OuvrirModale; its buttons go through
 * FermeFentr, and Event_CancelClosing restores the saved flag once the close is accepted.
 */
#include "common/WindowKit.h"

#include "common/Fncts.h"
#include "platform/core/Application.h"
#include "platform/core/MessageDialog.h"

namespace WindowKit {

namespace {
const QString kBlockName = QStringLiteral("LabBlockUI");
}

void Place(platform::DesktopControl* c, int left, int top, int width, int height, const char* locks, int tabIndex) {
  c->setBounds(left, top, width, height);
  const QString l = QString::fromLatin1(locks);
  c->setLocks(l.contains(QLatin1Char('L')), l.contains(QLatin1Char('T')), l.contains(QLatin1Char('R')),
              l.contains(QLatin1Char('B')));
  c->TabIndex = tabIndex;
}

platform::Timer* NewTimer(platform::DesktopWindow* window, const char* name, int period) {
  auto* t = new platform::Timer(window);
  t->setObjectName(QString::fromLatin1(name));
  window->registerMember(QString::fromLatin1(name), t);
  t->setRunMode(platform::Timer::RunModes::Off);
  t->setPeriod(period);
  return t;
}

Fenetre::~Fenetre() = default;

platform::DesktopLabel* Fenetre::LabBlockUI(int index) const {
  return dynamic_cast<platform::DesktopLabel*>(Control(kBlockName, index));
}

void Fenetre::CreerLabBlockUI(int tabIndex) {
  blockTabIndex_ = tabIndex;
  auto* block0 = own(new ::LabBlockUI(this, 0));
  block0->setTextColor(QColor(255, 0, 0));
  block0->ApplyDesign();
  // Written after ApplyDesign, which sets its own TabIndex of 16.
  block0->TabIndex = tabIndex;
  block0->Opening = [this, block0] { LabBlockUI_Opening(block0); };
}

void Fenetre::LabBlockUI_Opening(::LabBlockUI* element) {
  if (!Control(kBlockName, 1)) {
    auto* element1 = own(::LabBlockUI::NextElement(this));
    element1->TabIndex = blockTabIndex_;
    element1->Opening = [this, element1] { LabBlockUI_Opening(element1); };
    Fncts::CmLabBlockUI(0, this, element, element1);
  } else if (Control(kBlockName, 2)) {
    platform::MessageBox(QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil"));
  }
}

void FenetreModale::OuvrirModale() {
  DrapMovableModal = true;
  // The earlier value is kept because a window opened while the program is already busy must leave
  // it busy at its close.
  DrapMenuTemp = Fncts::DrapMenu;
  Fncts::DrapMenu = false;
}

void FenetreModale::FermeFentr() {
  // Must come before Close: Event_CancelClosing refuses while the flag is set.
  DrapMovableModal = false;
  Close();
}

bool ForcedQuitClose(bool appQuitting) {
  return appQuitting && platform::DesktopApplication::InForcedQuit();
}

bool RefuseModalClose(bool drapMovableModal, bool appQuitting) {
  if (!drapMovableModal || ForcedQuitClose(appQuitting)) return false;
  Fncts::BeepNbT(1);
  return true;
}

bool FenetreModale::Event_CancelClosing(bool appQuitting) {
  if (RefuseModalClose(DrapMovableModal, appQuitting)) return true;
  // After a forced quit the flag is still set here.
  DrapMovableModal = false;
  Fncts::DrapMenu = DrapMenuTemp;
  Fncts::WAcrashWinClose(this);
  return false;
}

}  // namespace WindowKit
