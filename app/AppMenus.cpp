// The menu items the program handles (their actions and when they are enabled) and the
// enabling of the main window's controls.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "countwindows/WinCpteMess.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "texts/Localisation.h"

#include <QColor>

namespace {

// The item lookups give null until the application has its menu bar, so a missing item is skipped
// here instead of being checked at each call.
template <class Item>
void SetEnabled(Item* item, bool enabled) {
  if (item) item->setEnabled(enabled);
}

// The build stamp shown in the help dialog (its separators are no-break spaces).
const QString kBuildStamp = QStringLiteral("2025-09-10\u00A009:10\u00A0CET");

}  // namespace

// The localised text comes in six numbered pieces, with the program name, the About item's title,
// the build type and the build stamp set between them. A translation has to keep that number and
// order of pieces.
bool App::_AideAide_Action() {
  if (!ItemEnabled(AideAide())) return true;
  const auto part = [](int n) { return Fncts::FracTexte(Localisation::Txt_AideNonDispo(), n); };
  const QString message = part(1) + QStringLiteral("Kestrelgate") + part(2) + Localisation::Menu_AppleApropos() +
                          part(3) + Fncts::TypeCompil(part(4)) + part(5) + kBuildStamp + part(6);
  const int answer = Fncts::MyDialogBox(message, QString(), Localisation::Btn_LireAbout(), Localisation::Btn_Fermer(),
                                        Localisation::Btn_FAQ(), 0, nullptr, true);
  // Answers 1 and 3 lead on to the About window and the help address; any other answer just ends
  // the dialog.
  if (answer == 1)
    WinMain::instance().ShowAboutWindowModal();
  else if (answer == 3)
    Fncts::ShowAddress(Fncts::UpdateHelpUrl());
  return true;
}

// Returns true even when the item is disabled, as the other actions here do, so the caller cannot
// tell an ignored choice from one carried out.
bool App::_AppleVMaJ_Action() {
  if (!ItemEnabled(AppleVMaJ())) return true;
  WinMain::instance().SendUpdateCheck();
  return true;
}

bool App::_WinTteFenPplan_Action() {
  if (!ItemEnabled(WinTteFenPplan())) return true;
  Fncts::TteFenPplan();
  return true;
}

// Closes the window named by NomFenetrFront. Event_MenuBarSelected disables the item while that
// name is empty, so the error message is for a name that was emptied after the last refresh.
bool App::_WinFermer_Action() {
  if (!ItemEnabled(WinFermer())) return true;
  if (!NomFenetrFront.isEmpty()) {
    MngFenetr(NomFenetrFront, false);
  } else {
    Fncts::BeepNbT(1);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nFicherFermer, Close which window?"));
  }
  return true;
}

bool App::_WinProgMenu_Action() {
  if (!ItemEnabled(WinProgMenu())) return true;
  WinMain::instance().Show();
  return true;
}

// Recomputes the state of the handled items from the shared flags and the main window. Without a
// main window there is nothing to read, and the items keep their last state.
void App::Event_MenuBarSelected() {
  auto* main = WinMain::existing();
  if (!main) return;
  // DrapMenu true means idle. Running is read from the two button flags and not as the opposite of
  // idle, so the rules below must allow for both being false.
  const bool idle = Fncts::DrapMenu;
  const bool running = main->BtnReleverMessOn || main->BtnSupprMessOn;
  const bool dialog = Fncts::DrapDiagBox;
  const bool logShown = main->SegButtAffLog()->SegmentAt(0)->Selected();

  SetEnabled(Fich_Relever(), idle);
  SetEnabled(Fich_Purger(), idle && main->NbSpam > 0);
  SetEnabled(FichierStop(), running && !dialog);
  SetEnabled(ApplePrefs(), idle);
  // Window commands stay usable during a run, unlike Preferences or Help, but an open dialog
  // blocks them.
  const bool windowRule = (idle || running) && !dialog;
  SetEnabled(WinTteFenPplan(), windowRule);
  // With a floating window in front no window of the program counts as the front one:
  // Close then has nothing to close.
  SetEnabled(WinFermer(), (idle || (PasQuitQdClose && running)) && (main->Visible() || logShown) && !dialog &&
                              !NomFenetrFront.isEmpty());
  SetEnabled(WinProgMenu(), windowRule);
  SetEnabled(WinLogMenu(), windowRule);
  // When the window commands are blocked, the check marks keep their previous state.
  if (windowRule) CheckWinMenu();
  SetEnabled(AideAide(), idle);
  SetEnabled(AppleAPropos(), idle);
  SetEnabled(AppleVMaJ(), idle);
}

// Puts the check mark on the window in front. At most one name is chosen; if neither window
// qualifies, chosen stays empty and both marks are cleared.
void App::CheckWinMenu() {
  if (!Fncts::AinitProg) return;
  auto* main = WinMain::existing();
  if (!main) return;
  QString chosen;
  // Being named as the front window is not enough: the log's segment must also be selected, just
  // as the main window must be visible below.
  if (main->SegButtAffLog()->SegmentAt(0)->Selected() && NomFenetrFront.compare(QLatin1String("WinLog"), Qt::CaseInsensitive) == 0)
    chosen = QStringLiteral("WinLog");
  else if (NomFenetrFront.compare(QLatin1String("WinMain"), Qt::CaseInsensitive) == 0 && main->Visible())
    chosen = QStringLiteral("WinMain");
  if (auto* item = WinProgMenu()) item->setHasCheckMark(chosen == QLatin1String("WinMain"));
  if (auto* item = WinLogMenu()) item->setHasCheckMark(chosen == QLatin1String("WinLog"));
}

// Sets the main window's controls from the same idle flag that Event_MenuBarSelected uses for the
// menu items, so a change to a rule for fetching or purging usually concerns both functions.
void App::EnableMenuBoutons() {
  auto* main = WinMain::existing();
  // This return also skips the ResumePendingQuit call at the end.
  if (!main) return;
  WinMain& w = *main;
  const bool idle = Fncts::DrapMenu;
  const bool withMessages = idle && w.NbTousMess > 0;

  // The fetch button stays enabled during its own run even when idle is false, and the purge
  // button below does the same for a purge.
  w.PushButtRelever()->setEnabled(idle || w.BtnReleverMessOn);
  // The arrow of the fetch button's account menu fades while the program is busy.
  w.LabPopArwRelever()->setTextColor(idle ? QColor(0, 0, 0) : QColor(0, 0, 0, 0x3F));
  w.PushButtPurger()->setEnabled((idle && w.NbSpam > 0) || w.BtnSupprMessOn);
  for (platform::DesktopControl* c :
       std::initializer_list<platform::DesktopControl*>{w.BevButtTouchEsp(), w.PushButtTouchV(), w.PushButtTouchB(),
                                                        w.PushButtTouchFg(), w.PushButtTouchFd(), w.PushButtRepOutApp()})
    c->setEnabled(withMessages);
  // Unlike the group above, this button does not need any messages to be listed.
  w.PushButtRepInApp()->setEnabled(idle);
  for (platform::DesktopControl* c : std::initializer_list<platform::DesktopControl*>{
           w.PushButtVerifListe(), w.PushButtBloquerInc(), w.PushButtTtBloquer(), w.PushButtTtPasser()})
    c->setEnabled(withMessages);
  for (platform::DesktopControl* c : std::initializer_list<platform::DesktopControl*>{
           w.PushButtSelLapp(), w.TxtAreaSource(), w.EditFieldNbLignCharg(), w.CheckBoxVerifDest(),
           w.EditFieldBloquer(), w.EditFieldPasser(), w.PushButtBloquerMoins(), w.PushButtBloquerPlus(),
           w.PushButtPasserMoins(), w.PushButtPasserPlus(), w.CheckBoxLappApPurge(), w.CheckBoxRelApPurge(),
           w.CheckBoxAutoRel(), w.EdFieldAutoRelDelai()})
    c->setEnabled(idle);
  // Automatic purging depends on automatic fetching being ticked. The box is read at this moment,
  // so a change to it counts here only at the next call.
  w.CheckBoxAutoPurg()->setEnabled(idle && w.CheckBoxAutoRel()->Value());
  // The count window's fetch button follows idle too.
  if (w.SegButtCpteMess()->SegmentAt(0)->Selected())
    if (WinCpteMess* counts = CurrentCountWindow()) counts->PushButtRel()->setEnabled(idle);

  // Comes last, once the controls match the current state.
  w.ResumePendingQuit();
}
