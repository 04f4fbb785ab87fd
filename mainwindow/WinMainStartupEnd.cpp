// The end of start-up: runs once from the mailbox, shortly after the opening, and
// leaves the program idle, fetching, or ending (a refused launch password).

#include "app/App.h"
#include "common/Fncts.h"
#include "about/WinInfos.h"
#include "about/WinPassword.h"
#include "history/WinLog.h"
#include "mainwindow/WinMain.h"
#include "pop3/WinDetails.h"
#include "preferences/WinPrefs.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

namespace {

const QChar kAccepted = QLatin1Char('\t');

// Day number in GMT.
qint64 DayNumber(const QDateTime& d) {
  const qint64 secs = d.toSecsSinceEpoch();
  return secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
}

}  // namespace

void WinMain::FinWMopen() {
  App& app = App::instance();
  if (ProcessEnding()) return;  // a forced quit came first
  const bool firstRun = ThrText == QLatin1String("True");
  TimerThr()->setPeriod(1);
  TimerThr()->setRunMode(platform::Timer::RunModes::Off);

  InitBevButtRel(true);
  DicosCharger();
  AffMasqHelpTag(QString(), QString());
  EditFieldLapp()->setText(app.MailAppLabel());
  PrepareDetailsWindow();
  if (SegButtDetails()->SegmentAt(0)->Selected()) ShowDetailsWindow();

  app.WMvisible = app.WMvisible || firstRun;
  if (app.WMvisible) {
    widget()->update();
    Show();
  } else if (auto* item = WinProgMenu()) {
    item->setHasCheckMark(false);
  }

  if (firstRun) {
    ShowAboutWindowModal();
    if (ProcessEnding()) return;
    ShowPrefsWindowModal();
    if (ProcessEnding()) return;
    Fncts::BeepNbT(1);
    const QString warning = Fncts::FracTexte(Localisation::Txt_LireCeci(), 1) + Localisation::Btn_Purger_HT() +
                            Fncts::FracTexte(Localisation::Txt_LireCeci(), 2);
    Fncts::MyDialogBox(warning, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
    if (ProcessEnding()) return;
  }

  if (!app.AppPassW.isEmpty())
    AskLaunchPassword();
  else
    app.AppPassW = kAccepted;
  if (ProcessEnding()) return;
  if (!app.AppPassW.startsWith(kAccepted)) {
    // Refused: the program ends without saving (start-up has not finished).
    Fncts::DrapMenu = true;
    Close();
    return;
  }
  app.AppPassW.remove(0, 1);

  // Accounts the preferences file holds past the table's, and stored passwords this start
  // could not read, are said once, before any fetch logs in without them.
  for (const QString& notice : Storage::PrefsNotices() + Storage::StartNoticesAsSaid()) {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(notice, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
    if (ProcessEnding()) return;
  }

  ChgTimerRelAuto();
  if (CheckBoxAutoRel()->Value()) {
    // The fetch owns the menus and the list until its wrap-up.
    TimerRelAuto()->setRunMode(platform::Timer::RunModes::Multiple);
    BevBtnRelAct(0, true);
  } else {
    Fncts::DrapMenu = true;
    app.EnableMenuBoutons();
    auto* list = ListBoxMessages();
    list->setColumnSortDirectionAt(1, platform::DesktopListBox::SortDirections::Ascending);
    list->setSortingColumn(1);
    list->Sort();
  }

  EditFieldNbLignCharg()->SetFocus();
  Fncts::AinitProg = true;
  platform::DesktopApplication::AnnounceStartupFinished();

  if (app.AutoCheckUpdt && DayNumber(app.DateDuJour) - DayNumber(app.DateDerLaunch) > 0) {
    Fncts::AlertVerAjour = false;
    SendUpdateCheck();
  } else {
    Fncts::AlertVerAjour = true;
  }
}

// ---- Windows built elsewhere. Each is reached here only, so that connecting it is one
// line; while a window is missing its step is skipped (the launch password is then
// refused rather than let through).

void WinMain::ShowAboutWindowModal() { WinInfos::instance().ShowModal(); }

void WinMain::ShowPrefsWindowModal() { WinPrefs::instance().ShowModal(); }

// The window marks App.AppPassW with a leading TAB when the password is accepted (or the
// tries are used up).
void WinMain::AskLaunchPassword() { WinPassword::instance().ShowModal(); }

void WinMain::ShowLogWindow() { WinLog::instance().Show(); }

void WinMain::CloseLogWindow() {
  // Its closing stores its frame.
  if (auto* log = WinLog::existing()) log->Close();
  SegButtAffLog()->SegmentAt(0)->setSelected(false);
}

void WinMain::PrepareDetailsWindow() {
  WinDetails& details = WinDetails::instance();
  details.StaticTextFin()->setText(Localisation::Txt_Attente_Releve());
  details.StaticTextNbSpam()->setText(QString::number(NbSpam) + Localisation::Txt_spam());
  details.AffMasqHelpTag(details.StaticTextNbSpam()->Name(), QStringLiteral("? : ") + QString::number(NbInconnu) +
                                                                 QStringLiteral("\n• : ") + QString::number(NbConnu));
  details.StaticTextTest()->setText(QStringLiteral("="));
}

void WinMain::ShowDetailsWindow() { WinDetails::instance().Show(); }
