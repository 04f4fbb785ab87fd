// The fetch and purge buttons of the bottom bar. A press starts a run, or stops the one
// going; the fetch button's contextual menu fetches the included accounts, all of them,
// or one account. The session engine does the work (BevBtnRelAct, BevBtnPurgAct).

#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "texts/Localisation.h"

#include <cstdint>

using platform::DesktopButton;
using platform::DesktopMenuItem;

namespace {

// The arrow over the fetch button: opaque black while idle, faint while a fetch runs.
const QColor kArrowIdle(0, 0, 0, 255);
const QColor kArrowRunning(0, 0, 0, 255 - 192);

const QString kMenuError = QStringLiteral("Error ! Please contact the authors, ConstrucContextualMenu\n");

void checkCaption(DesktopButton* button, const QString& expected) {
  if (button->Caption() != expected)
    platform::MessageBox(kMenuError + QStringLiteral("Should be : ") + expected + QStringLiteral("\nMe.Caption = ") +
                         button->Caption());
}

}  // namespace

void WinMain::PushButtRelever_Pressed(DesktopButton*) { BevBtnRelAct(-1, false); }

bool WinMain::PushButtRelever_ConstructContextualMenu(DesktopButton* button, DesktopMenuItem* base, int, int) {
  if (BtnReleverMessOn) {
    // A running fetch offers nothing.
    checkCaption(button, Localisation::Btn_Arreter());
    if (LabPopArwRelever()->TextColor() == kArrowIdle)
      platform::MessageBox(kMenuError + QStringLiteral("LabPopArwRelever should look disabled !"));
    return true;
  }
  checkCaption(button, Localisation::Btn_Relever());
  CpteArelever = -3;
  // Each item's tag is the fetch command it gives: 0 the included accounts, 1 all of
  // them, 3 + k account k.
  base->AddMenu(new DesktopMenuItem(Localisation::Txt_CpteInclus(), 0));
  base->AddMenu(new DesktopMenuItem(Localisation::Txt_CpteTous(), 1));
  base->AddMenu(new DesktopMenuItem(QStringLiteral("-"), 2));
  for (int k = 0; k < UserCpte.size(); ++k) {
    auto* item = new DesktopMenuItem(QStringLiteral("  ") + UserCpte.at(k), k + 3);
    base->AddMenu(item);
    if (k < Include.size() && Include.at(k)) item->setHasCheckMark(true);
  }
  return true;
}

bool WinMain::PushButtRelever_ContextualMenuItemSelected(DesktopButton*, DesktopMenuItem* item) {
  if (!item) return true;
  bool isNumber = false;
  const int command = item->Tag.toInt(&isNumber);
  if (isNumber && command >= 0 && !item->IsSeparator()) BevBtnRelAct(command, false);
  return true;
}

void WinMain::PushButtPurger_Pressed(DesktopButton*) { BevBtnPurgAct(false); }

void WinMain::InitBevButtRel(bool idle) {
  if (idle) {
    CpteArelever = -3;
    PushButtRelever()->setCaption(Localisation::Btn_Relever());
    LabPopArwRelever()->setTextColor(kArrowIdle);
  } else {
    PushButtRelever()->setCaption(Localisation::Btn_Arreter());
    LabPopArwRelever()->setTextColor(kArrowRunning);
  }
}
