// The main window's opening: the window stays invisible while it prepares its tables,
// chooses the preferences folder, reads the preferences and the history, and posts the
// end of start-up to its mailbox.

#include "app/App.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/core/Testing.h"
#include "storage/Storage.h"
#include "texts/Localisation.h"

#include <QLocale>

namespace {

// The first character of text, from position from on, that is not a digit; empty when none.
QString FirstNonDigit(const QString& text, int from) {
  for (int i = from; i < text.size(); ++i)
    if (!QStringLiteral("0123456789").contains(text.at(i))) return text.mid(i, 1);
  return QString();
}

}  // namespace

void WinMain::Event_Opening() {
  App& app = App::instance();
  ResetQuitState();
  if (!platform::testing::ProgramStartup()) {
    // A bare window for the tests of its construction and of the storage.
    app.NomFenetrFront = QStringLiteral("WinMain");
    Show();
    return;
  }
  Fncts::DecPosCtrl(this);

  // The one-segment toggles of the bottom bar fit their segment.
  for (platform::DesktopSegmentedButton* toggle : {SegButtAffLog(), SegButtConnect(), SegButtCpteMess(), SegButtDetails()}) {
    platform::DesktopSegment* segment = toggle->SegmentAt(0);
    toggle->setWidth(segment->Width());
    segment->setWidth(segment->Width() - 4);
  }

  app.DrapOkQuit = false;
  app.DateDuJour = platform::Now();
  app.NomFenetrFront = QStringLiteral("WinMain");

  SonExt = {QStringLiteral(".aif"), QStringLiteral(".aiff"), QStringLiteral(".sfil"),
            QStringLiteral(".wav"),  QStringLiteral(".mp3"),  QStringLiteral(".aac")};
  MoisTexte = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
               QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
               QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  MoisNbreT.clear();
  for (int month = 1; month <= 12; ++month) MoisNbreT << QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
  // The offset of this start; mail dates are converted with the offset of their own
  // instant, so a change of summer time during the run does not shift them.
  OrdiGMTdec = app.DateDuJour.offsetFromUtc();
  CreerTabDecHor();

  const QLocale locale;
  if (const QString sep = FirstNonDigit(locale.toString(app.DateDuJour.date(), QLocale::ShortFormat), 0); !sep.isEmpty())
    ShortDateSep = sep;
  if (const QString sep = FirstNonDigit(locale.toString(app.DateDuJour.time(), QLocale::ShortFormat), 1); !sep.isEmpty())
    ShortTimeSep = sep;

  // The class dot lies over the touch button under it.
  CanvPtitRond()->setLeft(BevButtTouchEsp()->Left());
  StTextPourTest()->setText(QString());
  DefLargeColListMessages = ListBoxMessages()->ColumnWidths();

  app.ResetSocket = false;
  BtnReleverMessOn = false;
  BtnSupprMessOn = false;
  ResetListe(true);
  Infos()->setText(Localisation::Txt_Deconnecte());
  ClicX = -1;
  ClicY = -1;
  app.HistMessSupp.clear();

  QString failure;
  const QRect screen = platform::ScreenRect();
  if (screen.width() - 60 < MinimumWidth() || screen.height() - 60 < MinimumHeight()) {
    failure = QStringLiteral("The screen size is too small.");
  } else if (!Storage::ChoosePrefsFolder()) {
    failure = QStringLiteral("Impossible to create the Preferences folder.");
  } else {
    const bool firstRun = app.PrefsCharger();
    if (const platform::FolderItem history = Hist::Fichier()) app.HistCharger(history, Fncts::DefAppEncod);
    app.DerServeurTicks = 0;
    Connecte = ConnectEnCours = DeconnectEnCours = ReceptEnCours = false;
    Fncts::ArretUrg = false;
    DrapRelAuto = false;

    ThrText = firstRun ? QStringLiteral("True") : QStringLiteral("False");
    if (TimerThr()->Period() != 1)
      platform::MessageBox(Fncts::kErreurAuteurs +
                           QStringLiteral("\nWinMain.Open: the end of start-up must set TimerThr's period back to 1."));
    TimerThr()->setPeriod(50);
    ThrNo = 18;
    TimerThr()->setRunMode(platform::Timer::RunModes::Single);
    return;
  }

  Fncts::BeepNbT(1);
  Fncts::MyDialogBox(Fncts::kErreurAuteurs + QStringLiteral("\n \n") + failure, QString(), Localisation::Btn_Quit(),
                     QString(), QString(), 3, nullptr, true);
  Fncts::DrapMenu = true;
  Fncts::DossierPref = platform::FolderItem();
  Close();
}
