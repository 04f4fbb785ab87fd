// Starting and stopping a fetch or a purge, the end of a fetch and the automatic fetch.

#include "app/App.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "pop3/WinDetails.h"
#include "session/WrapUp.h"
#include "storage/PrefsText.h"
#include "texts/Localisation.h"

#include <QLocale>
#include <cmath>

using namespace platform;

namespace {

// Press stamps of the two commands, in ticks; a press soon after the last one is ignored.
std::int64_t& FetchPressTicks() {
  static std::int64_t ticks = 0;
  return ticks;
}
// Kept apart from the fetch's stamp, so a press on one command never makes a press on the other
// count as too soon.
std::int64_t& PurgePressTicks() {
  static std::int64_t ticks = 0;
  return ticks;
}

// The whole-number value a field's text begins with, as a real (any size).
double FieldValue(const QString& text) { return std::trunc(PrefsText::ReadNumber(text)); }

void ShowRunTexts(WinMain& w, const QString& status) {
  w.Infos()->setText(Localisation::Txt_Pause());
  WinDetails& d = WinDetails::instance();
  d.StaticTextFin()->setText(status);
}

}  // namespace

bool BeginWrapUp(WinMain& w, Timer* timer) {
  if (Fncts::DrapDiagBox) {
    // A dialog is up: the wrap-up comes once it has gone.
    timer->setPeriod(1000);
    // Single fires once more after that second. If a dialog is still up then, the same branch arms
    // the timer again.
    timer->setRunMode(Timer::RunModes::Single);
    return false;
  }
  // A period other than 100 is left over from a wait on a dialog. It is put back because the
  // purge's worker starts its timer by run mode alone and would otherwise get the one-second
  // delay.
  if (timer->Period() != 100) {
    timer->setPeriod(100);
    timer->setRunMode(Timer::RunModes::Off);
  }
  w.ProgWheelCpte()->setVisible(false);
  platform::DesktopLabel* sign = WinDetails::instance().StaticTextTest();
  sign->setTextColor(w.ErreurID ? QColor(255, 0, 0) : QColor(0, 200, 0));
  sign->setText(w.ErreurID ? QStringLiteral("≠") : QStringLiteral("="));
  return true;
}

void ShowIdleStatus(WinMain& w) {
  if (!w.StatutQuitEnDoute.isEmpty())
    w.Infos()->setText(w.StatutQuitEnDoute);
  else if (w.TimerRelAuto()->RunMode() == Timer::RunModes::Multiple)
    w.Infos()->setText(Localisation::Txt_Deconnecte() + Localisation::Txt_TiretEsp() +
                       Localisation::Txt_Prochain_releve_a() + w.RetDateRelev());
  else
    w.Infos()->setText(Localisation::Txt_Deconnecte());
}

bool RunGoesOn(WinMain& w, const Fncts::AfterWait& wait) {
  if (wait.GoOn()) return true;
  // All three flags fall before the quit is resumed. With SupprOn down, Worker() answers the
  // fetch's thread again. A caller that gets false must return at once.
  w.SupprOn = false;
  w.BtnReleverMessOn = false;
  w.BtnSupprMessOn = false;
  w.ResumePendingQuit();
  return false;
}

// One command both starts and stops: while BtnReleverMessOn is up a call can only mean stop.
// Otherwise the choice becomes CpteArelever, three less than a: 0 gives -3 and 5 gives account
// index 2. The purge's wrap-up adds the 3 back to repeat the same choice.
void WinMain::BevBtnRelAct(int a, bool automatic) {
  std::int64_t& stamp = FetchPressTicks();
  if (BtnReleverMessOn) {
    // A start stamped at tick 1000 can be stopped from tick 1011. A stop sets the stamp 50 ahead,
    // so the next one, which raises the second level, needs more than 60 ticks.
    if (Ticks() > stamp + 10) {
      TraitArretUrg();
      stamp = Ticks() + 50;
    }
    return;
  }
  // Once the quit has begun no run starts (a fetch after a purge, an automatic one).
  if (platform::DesktopApplication::QuitBegun()) return;
  // -1 leaves the choice to the Include marks: -3 when at least one account is marked, -2 when
  // none is.
  if (a == -1)
    CpteArelever = std::find(Include.begin(), Include.end(), true) != Include.end() ? -3 : -2;
  else
    CpteArelever = a - 3;
  DrapRelAuto = automatic;
  L_ThreadRelMess();
  // Stamped after the launch has returned, so time spent waiting in it does not use up the delay.
  stamp = Ticks();
}

// Works like BevBtnRelAct but tests only the purge's flag. The automatic mark is stored before the
// launch because the wrap-up reads it to decide whether an alert opens a dialog.
void WinMain::BevBtnPurgAct(bool automatic) {
  std::int64_t& stamp = PurgePressTicks();
  if (BtnSupprMessOn) {
    if (Ticks() > stamp + 10) {
      TraitArretUrg();
      stamp = Ticks() + 50;
    }
    return;
  }
  if (platform::DesktopApplication::QuitBegun()) return;
  DrapRelAuto = automatic;
  L_ThreadSuppMess();
  stamp = Ticks();
}

void WinMain::L_ThreadRelMess() {
  InitBevButtRel(false);
  // Raised before the wait below, so that a press arriving meanwhile is taken as a stop and not as
  // a second start.
  BtnReleverMessOn = true;
  // Both stop levels belong to one run: an old second stop never cuts this run's QUIT.
  Fncts::ArretUrg = false;
  ArretUrg2 = false;
  StatutQuitEnDoute.clear();
  Fncts::DrapMenu = false;
  App::instance().EnableMenuBoutons();
  ResetListe(CpteArelever != -3);
  ErreurID = false;
  ShowRunTexts(*this, Localisation::Txt_Recept_en_cours());
  WinDetails& d = WinDetails::instance();
  d.StaticTextNbSpam()->setText(QString::number(NbSpam) + Localisation::Txt_spam());
  d.AffMasqHelpTag(d.StaticTextNbSpam()->Name(), QStringLiteral("? : %1\n• : %2").arg(NbInconnu).arg(NbConnu));

  // Made before the wait, so that RunGoesOn can tell whether a forced quit began during it.
  const Fncts::AfterWait wait(this);
  while (ThreadRelMess()->ThreadState() != Thread::ThreadStates::NotRunning) Thread::YieldToNext();
  if (!RunGoesOn(*this, wait)) return;

  // Compared as a real before the cast, so a huge entry cannot overflow the 32-bit count. The
  // range is 20 to 999999: "5" becomes 20 and "5000000000" becomes 999999, and the field is
  // rewritten to show it.
  const double lines = FieldValue(EditFieldNbLignCharg()->Text());
  if (lines > 999999) {
    NbLignChargees = 999999;
    EditFieldNbLignCharg()->setText(QStringLiteral("999999"));
  } else if (lines < 20) {
    NbLignChargees = 20;
    EditFieldNbLignCharg()->setText(QStringLiteral("20"));
  } else {
    NbLignChargees = std::int32_t(lines);
  }
  ProgWheelCpte()->setVisible(true);
  ThreadRelMess()->Start();
}

void WinMain::L_ThreadSuppMess() {
  // Leaves before this method changes any flag or caption, so no wrap-up is needed.
  if (NbSpam <= 0) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_PasDeMessASupp(), QString(), Localisation::Btn_Ok(), QString(), QString(), 0,
                       nullptr, true);
    return;
  }
  ErreurID = false;
  PushButtPurger()->setCaption(Localisation::Btn_Arreter());
  BtnSupprMessOn = true;
  Fncts::DrapMenu = false;
  Fncts::ArretUrg = false;
  ArretUrg2 = false;
  StatutQuitEnDoute.clear();
  App::instance().EnableMenuBoutons();
  const Fncts::AfterWait wait(this);
  while (ThreadSuppMess()->ThreadState() != Thread::ThreadStates::NotRunning) Thread::YieldToNext();
  if (!RunGoesOn(*this, wait)) return;
  TampAlerte.clear();
  auto* list = ListBoxMessages();
  // The worker reads rows by index and expects row i to hold i + 1 in column 1. In any other order
  // its check fails and raises the alert instead of deleting. The user's own order comes back in
  // the fetch's wrap-up.
  list->setColumnSortDirectionAt(1, DesktopListBox::SortDirections::Ascending);
  list->setSortingColumn(1);
  list->Sort();
  ShowRunTexts(*this, Localisation::Txt_Supp_en_cours());
  // Set before the start, since Worker() uses it to choose the thread that a stop or a mailbox
  // step resumes.
  SupprOn = true;
  ProgWheelCpte()->setVisible(true);
  ThreadSuppMess()->Start();
}

// Each call raises one stop level: the first sets ArretUrg, the second ArretUrg2, and later ones
// do nothing. The flags go up before the sound and the pause, so a running worker can see them
// without waiting for either.
void WinMain::TraitArretUrg() {
  if (!BtnReleverMessOn && !BtnSupprMessOn) {
    Fncts::BeepNbT(1);
    MessageBox(QStringLiteral("Error ! Please contact the authors.\nTraitArretUrg, nothing to stop!\nDrapMenu = ") +
               (Fncts::DrapMenu ? QStringLiteral("True") : QStringLiteral("False")));
    return;
  }
  if (Fncts::ArretUrg && ArretUrg2) return;
  if (Fncts::ArretUrg) {
    ArretUrg2 = true;
  } else {
    Fncts::ArretUrg = true;
    ArretUrg2 = false;
  }
  JouerSon(QStringLiteral("Zoum"), true);
  Fncts::Pause(10);
  // A worker waiting for the mailbox or the server sees the stop at once. This goes on
  // after a forced quit came during the sound too: that quit waits for this very stop.
  Thread* worker = Worker();
  const auto state = worker->ThreadState();
  if (state == Thread::ThreadStates::Paused || state == Thread::ThreadStates::Sleeping) worker->Resume();
}

void WinMain::ChgTimerRelAuto() {
  Timer* timer = TimerRelAuto();
  double n = FieldValue(EdFieldAutoRelDelai()->Text());
  // Accepts 1 to 999 minutes. Anything else falls back on the delay in use, or on 5 if that is out
  // of range too: "0" with a period of 600000 ms puts 10 back in the field.
  if (n < 1 || n > 999) {
    Fncts::BeepNbT(1);
    n = std::round(timer->Period() / 60000.0);
    if (n < 1 || n > 999) n = 5;
    EdFieldAutoRelDelai()->setText(QString::number(int(n)));
  }
  timer->setPeriod(int(n) * 60000);
  if (CheckBoxAutoRel()->Value()) {
    timer->setRunMode(Timer::RunModes::Multiple);
    // The status line announces a full period counted from now, so the countdown has to begin
    // again here.
    timer->Reset();
  } else {
    timer->setRunMode(Timer::RunModes::Off);
  }
  ShowIdleStatus(*this);
}

QString WinMain::RetDateRelev() {
  // The period is in milliseconds: 600000 gives 600 seconds, so at 14:05 the answer is 14:15.
  const QDateTime next = Now().addSecs(TimerRelAuto()->Period() / 1000);
  return QLocale().toString(next.time(), QLocale::ShortFormat);
}

void WinMain::TimerRelAuto_Action(Timer*) {
  // The quit's saving pass may wait on the keyring with the menus still on: a tick then
  // starts nothing.
  if (platform::DesktopApplication::QuitBegun()) return;
  // The launchers lower DrapMenu and a finished wrap-up raises it, so when it is up no run is
  // going.
  if (Fncts::DrapMenu) {
    BevBtnRelAct(0, true);
    return;
  }
  if (!BtnReleverMessOn && ThreadRelMess()->ThreadState() == Thread::ThreadStates::NotRunning && !BtnSupprMessOn &&
      ThreadSuppMess()->ThreadState() == Thread::ThreadStates::NotRunning)
    ShowIdleStatus(*this);
}

void WinMain::TimerFinRelMess_Action(Timer* timer) {
  if (!BeginWrapUp(*this, timer)) return;
  App& app = App::instance();
  WinDetails& d = WinDetails::instance();
  const Fncts::AfterWait wait(this);
  if (Fncts::ArretUrg) {
    Fncts::BeepNbT(1);
    Infos()->setText(Localisation::Txt_Releve_a_ete_annule());
    Fncts::Pause(std::uint16_t(app.ValSlidPause + 1));
  }
  ShowIdleStatus(*this);
  CompterMessages(true);
  d.StaticTextFin()->setText(QString::number(NbTousMess) + Localisation::Txt_message());
  if (app.DrBadgeIcon) app.DessBadgeIcDock(NbTousMess > 0 ? QString::number(NbTousMess) : QString());

  // With QueSiNouvMess off, any message counts as new; with it on, only a total above the
  // remembered one. Remembering 4, a total of 4 is not new but 5 is.
  const bool newMail = (NbTousMess > 0 && !app.QueSiNouvMess) || NbTsMessMem < NbTousMess;
  if (newMail) {
    if (app.BounceDock && !app.AppIsFront) {
      if (SegButtCpteMess()->SegmentAt(0)->Selected()) app.RefreshCpteMess(2, -1, false);
      Fncts::BounceIconDock();
    }
    if (!Fncts::ArretUrg)
      JouerSon(QStringLiteral("Glass_t"), true);
    else
      Fncts::Pause(10);
  } else if (DrapRelAuto || Fncts::ArretUrg) {
    Fncts::Pause(10);
  } else {
    JouerSon(QStringLiteral("Bop"), true);
  }
  if (!RunGoesOn(*this, wait)) return;
  // Must follow the comparison above. Only a -3 run updates the total, as other choices cover
  // different accounts.
  if (CpteArelever == -3) NbTsMessMem = NbTousMess;

  auto* list = ListBoxMessages();
  if (NbTousMess > 0) {
    for (int row = 0; row < NbTousMess && row < list->RowCount(); ++row) list->setRowSelectedAt(row, false);
    list->setSelectedRowIndex(std::min(NbTousMess, list->RowCount()) - 1);
    list->SetFocus();
  }
  InitBevButtRel(true);
  // Has to be down before a purge follows: that purge may end by calling BevBtnRelAct, which would
  // take a raised flag as a stop.
  BtnReleverMessOn = false;

  // Chains a purge only after an unstopped automatic fetch. The menus then stay off and
  // DrapRelAuto stays set, and the purge's wrap-up does the tidying.
  if (CheckBoxAutoPurg()->Value() && NbSpam > 0 && DrapRelAuto && !Fncts::ArretUrg && CheckBoxAutoRel()->Value()) {
    BevBtnPurgAct(true);
  } else {
    DrapRelAuto = false;
    Fncts::ArretUrg = false;
    Fncts::DrapMenu = true;
    app.EnableMenuBoutons();
    list->setSortingColumn(LBmessSortCol);
    list->setColumnSortDirectionAt(LBmessSortCol, LBmessSortDirAsc ? DesktopListBox::SortDirections::Ascending
                                                                   : DesktopListBox::SortDirections::Descending);
    list->Sort();
  }
  RefreshPtitRond();
}
