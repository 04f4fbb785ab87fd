// Reclassifying with buttons: the four class buttons of the Filtres tab act on every
// message, the touch buttons under the message text on the selected ones (every one with
// Shift), and the button under the class dot toggles the mark of the one selected message.

#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"

using platform::DesktopButton;

namespace {
const QString kSpam = QStringLiteral("spam");
const QString kConnu = QStringLiteral("connu");
const QString kVrif = QStringLiteral("vrif");
const QString kInsp = QStringLiteral("insp");
}  // namespace

void WinMain::PushButtBloquerInc_Pressed(DesktopButton*) { RevertMessages(-1, kInsp); }
void WinMain::PushButtTtPasser_Pressed(DesktopButton*) { RevertMessages(-1, kConnu); }
void WinMain::PushButtTtBloquer_Pressed(DesktopButton*) { RevertMessages(-1, kSpam); }
void WinMain::PushButtVerifListe_Pressed(DesktopButton*) { RevertMessages(-1, kVrif); }

void WinMain::CheckBoxVerifDest_ValueChanged(platform::DesktopCheckBox*) {
  // The value the preferences set during start-up classifies nothing.
  if (Fncts::AinitProg) VerifierMessages();
}

void WinMain::TouchSelection(const QString& command) {
  const bool every = platform::ShiftKey();
  const bool allowed = every ? NbTousMess > 0 : SiLignesSel(ListBoxMessages()->SelectedRowIndex(), false);
  if (allowed) RevertMessages(every ? -1 : -2, command);
  else Fncts::BeepNbT(1);
}

void WinMain::PushButtTouchFd_Pressed(DesktopButton*) { TouchSelection(kSpam); }
void WinMain::PushButtTouchFg_Pressed(DesktopButton*) { TouchSelection(kConnu); }
void WinMain::PushButtTouchV_Pressed(DesktopButton*) { TouchSelection(kVrif); }
void WinMain::PushButtTouchB_Pressed(DesktopButton*) { TouchSelection(kInsp); }

void WinMain::BevButtTouchEsp_Pressed(platform::DesktopBevelButton*) {
  // Without Shift it toggles one message: exactly one row must be selected.
  const bool every = platform::ShiftKey();
  const int rows = every ? -1 : ListBoxMessages()->SelectedRowIndex();
  const bool allowed = every ? NbTousMess > 0 : SiLignesSel(rows, true);
  if (allowed) {
    RevertMessages(rows, QStringLiteral("inco"));
  } else {
    // The press may have drawn over the dot.
    RefreshPtitRond();
    Fncts::BeepNbT(1);
  }
}

void WinMain::BevButtTouchEsp_MouseExit(platform::DesktopBevelButton*) { RefreshPtitRond(); }
