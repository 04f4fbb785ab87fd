// The history window: construction, opening, closing, keys and commands.

#include "history/WinLog.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "common/WindowKit.h"
#include "mainwindow/WinMain.h"
#include "platform/controls/DesktopMenuItem.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/core/Thread.h"
#include "texts/Localisation.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

using namespace platform;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const WindowFrame kCadreDefaut{20, 68, 770, 400};

// Kilobytes per step of the slider, and its range.
constexpr int kKoParPas = 100;
constexpr int kPasMin = 1;
constexpr int kPasMax = 99;

// The leading decimal number of a text, 0 when it has none.
int nombreEnTete(const QString& text) {
  const QString t = text.trimmed();
  qsizetype n = 0;
  while (n < t.size() && t.at(n).isDigit()) ++n;
  return t.left(n).toInt();
}

// The history is being delivered by the purge: let it finish (the event loop and the
// workers run meanwhile, user input waits).
void attendreEcriture() {
  while (App::instance().WlogEcrEnCours) Thread::YieldToNext();
}

// The help-tag store of AffMasqHelpTag, shared by every instance for the whole run.
QStringList MemRctCtrlNomHlpTgTxt;

}  // namespace

QString WinLogTooltipTaille(std::int32_t kilobytes) {
  QString digits = QString::number(qAbs(qint64(kilobytes)));
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
  return (kilobytes < 0 ? QStringLiteral("-") : QString()) + digits + Localisation::SliderHistMaxTaille_HT();
}

WinLog::WinLog() : Fenetre(QStringLiteral("WinLog")) {
  Layout();
  CreateControls();
}

WinLog::~WinLog() = default;

void WinLog::Layout() {
  setTitle(Localisation::WinLog_Title());
  setMenuBar(&MenuBar1::instance());
  setWidth(770);
  setHeight(500);
  setMinimumSize(770, 400);
  setMaximumSize(32000, 32000);
  setType(Types::Document);
  setResizeable(true);
  setDefaultVisible(true);
}

void WinLog::CreateControls() {
  using WindowKit::Place;
  auto button = [&](const char* name, const QString& caption) {
    auto* b = own(new DesktopButton(this, QString::fromLatin1(name)));
    b->setCaption(caption);
    b->MacButtonStyle = 0;
    b->setCancel(false);
    return b;
  };

  // 1 to 4: the buttons and the history text
  auto* fermer = c_.BoutonFermer = button("BoutonFermer", Localisation::Btn_Fermer());
  Place(fermer, 650, 465, 100, 20, "RB", 2);
  fermer->setDefault(true);
  fermer->Pressed = [this, fermer] { BoutonFermer_Pressed(fermer); };

  auto* enreg = c_.BoutonEnreg = button("BoutonEnreg", Localisation::Btn_EnregSs());
  Place(enreg, 488, 465, 150, 20, "RB", 3);
  enreg->Pressed = [this, enreg] { BoutonEnreg_Pressed(enreg); };

  auto* texte = c_.EditFieldLog = own(new DesktopTextArea(this, QStringLiteral("EditFieldLog")));
  texte->setBackgroundColor(kWhite);
  texte->setTextColor(kBlack);
  Place(texte, 20, 14, 730, 439, "LTRB", 1);
  texte->setFontSize(11);
  texte->setReadOnly(true);
  texte->setHasBorder(true);
  texte->setHasVerticalScrollbar(true);
  texte->setHasHorizontalScrollbar(false);
  texte->setAllowTabs(false);
  texte->setHideSelectionWhenInactive(true);
  texte->AllowSpellChecking = true;

  auto* effacer = c_.BoutonEffacer = button("BoutonEffacer", Localisation::Menu_EditClear());
  Place(effacer, 376, 465, 100, 20, "RB", 4);
  effacer->Pressed = [this, effacer] { BoutonEffacer_Pressed(effacer); };

  // 5: the size limit, one step for 100 kilobytes
  auto* slider = c_.SliderHistMaxTaille = own(new DesktopSlider(this, QStringLiteral("SliderHistMaxTaille")));
  Place(slider, 20, 465, 118, 23, "LB", 5);
  slider->setMinimumValue(kPasMin);
  slider->setMaximumValue(kPasMax);
  slider->setValue(1);
  slider->setLineStep(1);
  slider->setPageStep(1);
  slider->setLiveScroll(true);
  slider->ValueChanged = [this, slider] { SliderHistMaxTaille_ValueChanged(slider); };

  // 6: the export encoding; the opening puts in the list of encodings
  auto* popup = c_.PopupEncodSrc = own(new DesktopPopupMenu(this, QStringLiteral("PopupEncodSrc")));
  Place(popup, 164, 465, 200, 20, "RB", 6);
  popup->setInitialValue(QStringLiteral("MacRoman"));
  popup->setSelectedRowIndex(0);

  // 7, 8: the invisible control that holds the keyboard focus, and its timer
  auto* canv = c_.CanvFocus = own(new DesktopCanvas(this, QStringLiteral("CanvFocus")));
  Place(canv, 754, 0, 16, 20, "TR", 0);
  canv->setTransparent(true);
  canv->setAllowFocus(true);
  canv->setTabStop(false);

  auto* timer = c_.TimerFocus = new Timer(this);
  timer->setObjectName(QStringLiteral("TimerFocus"));
  registerMember(QStringLiteral("TimerFocus"), timer);
  timer->setRunMode(Timer::RunModes::Off);
  timer->setPeriod(10);
  timer->Action = [this, timer] { TimerFocus_Action(timer); };

  // 9: element 0 of the blocking label
  CreerLabBlockUI(7);
}

DesktopMenuItem* WinLog::WinLogMenu() const {
  DesktopMenuBar* bar = MenuBar();
  return bar ? bar->FindItem(QStringLiteral("WinLogMenu")) : nullptr;
}

void WinLog::InitHelpTagStore() { MemRctCtrlNomHlpTgTxt.clear(); }

void WinLog::AffMasqHelpTag(const QString& controlName, const QString& text) {
  MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, controlName, text);
}

void WinLog::Event_Opening() {
  App& app = App::instance();
  WinMain* main = WinMain::existing();
  Fncts::DecPosCtrl(this);

  // The remembered frame, when it is whole on the first screen and not below the minimum.
  WindowFrame& f = app.WinLogC;
  const QRect screen = platform::ScreenRect();
  const int left = f[0], top = f[1], width = f[2], height = f[3];
  if (left < 0 || top < 68 || width < MinimumWidth() || height < MinimumHeight() ||
      screen.x() + screen.width() < left + width || screen.y() + screen.height() < top + height)
    f = kCadreDefaut;
  setLeft(f[0]);
  setTop(f[1]);
  setWidth(f[2]);
  setHeight(f[3]);

  if (main) {
    if (auto* popup = main->PopupTailleTextEdField()) EditFieldLog()->setFontSize(nombreEnTete(popup->SelectedRowText()));
    if (auto* seg = main->SegButtAffLog(); seg && seg->SegmentAt(0) && !seg->SegmentAt(0)->Selected())
      seg->SegmentAt(0)->setSelected(true);
  }

  // A limit beyond the slider's range shows at the nearest end; the limit itself stays.
  SliderHistMaxTaille()->setValue(std::clamp(app.HistMaxTaille / kKoParPas, kPasMin, kPasMax));
  SliderHistMaxTaille()->setTooltip(WinLogTooltipTaille(app.HistMaxTaille));

  app.CreerEncodPopup(PopupEncodSrc());
  PopupEncodSrc()->setSelectedRowIndex(app.HistEncIndex);

  AffMasqHelpTag(QString(), QString());

  const Fncts::AfterWait wait(this);
  attendreEcriture();
  if (!wait.GoOn()) return;
  EditFieldLog()->setText(app.HistMessSupp);
  AffFinTexte();
  InitLog = true;
  TimerFocus()->setRunMode(Timer::RunModes::Single);
}

void WinLog::AffFinTexte() {
  // A line past the last shows the end, and the view keeps to it as records are added
  // (until the user scrolls away).
  EditFieldLog()->setSelectionStart(std::numeric_limits<int>::max());
  EditFieldLog()->setVerticalScrollPosition(std::numeric_limits<int>::max());
}

void WinLog::AjouterHist(const QString& records) {
  if (TampClose) return;
  EditFieldLog()->AddText(records);
  AffFinTexte();
  EditFieldLog()->Refresh();
}

bool WinLog::Event_CancelClosing(bool appQuitting) {
  App& app = App::instance();
  WinMain* main = WinMain::existing();
  if (appQuitting) {
    if (!app.DrapOkQuit) {
      // Every quit goes through the main window's saving close.
      if (main && main->TimerQuit()) main->TimerQuit()->setRunMode(Timer::RunModes::Single);
      return true;
    }
  } else {
    const bool runEnCours = main && (main->BtnReleverMessOn || main->BtnSupprMessOn);
    if (!runEnCours && !Fncts::DrapMenu) {
      Fncts::BeepNbT(1);
      return true;
    }
  }
  app.WinLogC = {std::int16_t(Left()), std::int16_t(Top()), std::int16_t(Width()), std::int16_t(Height())};
  if (app.DrapOkQuit) {
    Fncts::WAcrashWinClose(this);
    return false;
  }

  TampClose = true;
  attendreEcriture();
  // Developer check: a limit the slider can show must be the one it set.
  const int pas = SliderHistMaxTaille()->Value();
  const bool dansLaPlage = app.HistMaxTaille >= kPasMin * kKoParPas && app.HistMaxTaille <= kPasMax * kKoParPas &&
                           app.HistMaxTaille % kKoParPas == 0;
  if (dansLaPlage && app.HistMaxTaille != pas * kKoParPas)
    platform::MessageBox(Fncts::kErreurAuteurs + Hist::kFinDeLigne + QStringLiteral("WinLog.Close") + Hist::kFinDeLigne +
                         QStringLiteral("HistMaxTaille = ") + QString::number(app.HistMaxTaille) + Hist::kFinDeLigne +
                         QStringLiteral("SliderHistMaxTaille = ") + QString::number(pas));
  app.HistEncIndex = std::int16_t(PopupEncodSrc()->SelectedRowIndex());
  if (main)
    if (auto* seg = main->SegButtAffLog(); seg && seg->SegmentAt(0) && seg->SegmentAt(0)->Selected())
      seg->SegmentAt(0)->setSelected(false);
  Fncts::WAcrashWinClose(this);
  return false;
}

void WinLog::Event_Activated() {
  if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) App::instance().NomFenetrFront = QStringLiteral("WinLog");
}

bool WinLog::Event_KeyDown(const QString& key) {
  WinMain* main = WinMain::existing();
  if (main && (main->BtnReleverMessOn || main->BtnSupprMessOn) && key == QString(QChar(27))) main->TraitArretUrg();
  return !(key == QString(QChar(9)) || key == QString(QChar(13)) || key == QString(QChar(3)));
}

void WinLog::Event_Minimized() {
  if (auto* item = WinLogMenu()) item->setHasCheckMark(false);
}

void WinLog::TimerFocus_Action(Timer*) { CanvFocus()->SetFocus(); }

void WinLog::BoutonFermer_Pressed(DesktopButton*) { Close(); }

void WinLog::BoutonEnreg_Pressed(DesktopButton*) {
  App& app = App::instance();
  const platform::FileType* text = FileTypes::QueText();
  const FolderItem f = Fncts::MyDialogSave(app.FichLog, Localisation::Txt_SelectDossSauv(), text ? text->text() : QString(),
                                           QStringLiteral("Log Kestrelgate.txt"), nullptr, true);
  if (f.isNull()) return;
  // The export replaces an existing file in one step; a folder, or a file that may not be
  // replaced, is left as it is.
  if (f.Exists()) {
    const QFileInfo info(f.NativePath());
    if (f.IsFolder() || !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
      Fncts::BeepNbT(1);
      Fncts::MyDialogBox(Localisation::Txt_Rempl_Imposs(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                         nullptr, true);
      return;
    }
  }
  app.FichLog = f;
  const int row = PopupEncodSrc()->SelectedRowIndex();
  const TextEncoding enc = row >= 0 && row < int(app.EncodFich.size()) ? app.EncodFich[std::size_t(row)]
                                                                        : TextEncoding::UTF8();
  qsizetype replaced = 0;
  app.HistSauver(f, enc, &replaced);
  if (replaced > 0) {
    // The file holds "?" where the history had characters that encoding lacks.
    Fncts::BeepNbT(1);
    const QString text = Localisation::Txt_CarRemplaces();
    Fncts::MyDialogBox(Fncts::FracTexte(text, 1) + QString::number(replaced) + Fncts::FracTexte(text, 2), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
  }
}

void WinLog::BoutonEffacer_Pressed(DesktopButton*) {
  Fncts::BeepNbT(1);
  if (Fncts::MyDialogBox(Localisation::Txt_Etes_vous_sur_supprimer_hist(), QString(), Localisation::Btn_Supp(),
                         Localisation::Btn_Annuler(), QString(), 0, nullptr, true) != 1)
    return;
  App& app = App::instance();
  app.HistMessSupp.clear();
  EditFieldLog()->setText(app.HistMessSupp);
}

void WinLog::SliderHistMaxTaille_ValueChanged(DesktopSlider* control) {
  if (!InitLog) return;
  App& app = App::instance();
  app.HistMaxTaille = control->Value() * kKoParPas;
  AffMasqHelpTag(control->Name(), WinLogTooltipTaille(app.HistMaxTaille));
}

bool App::_WinLogMenu_Action() {
  if (auto* item = ::WinLogMenu(); item && item->Enabled()) WinLog::instance().Show();
  return true;
}
