// The account message-count window: construction, opening at the remembered frame, keys,
// closing, resizing, activation, the count list, the blinking marker and the buttons.

#include "countwindows/WinCpteMess.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsSystem.h"
#include "mainwindow/WinMain.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "platform/core/System.h"
#include "texts/Localisation.h"

#include <QPainter>
#include <QTreeView>
#include <algorithm>

using namespace platform;

namespace {

// Below this width the two buttons share the window's width.
constexpr int kLargeurEtroite = 136;
constexpr int kLargeurBouton = 56;
// The parked marker: a strip at the left of the list's top.
constexpr int kMarqueLargeur = 10;
constexpr int kMarqueHauteur = 28;

DesktopSegment* segmentComptes() {
  WinMain* main = WinMain::existing();
  DesktopSegmentedButton* seg = main ? main->SegButtCpteMess() : nullptr;
  return seg ? seg->SegmentAt(0) : nullptr;
}

bool runEnCours() {
  WinMain* main = WinMain::existing();
  return main && (main->BtnReleverMessOn || main->BtnSupprMessOn);
}

}  // namespace

WinCpteMess::WinCpteMess(bool global)
    : Fenetre(global ? QStringLiteral("WinCpteMessG") : QStringLiteral("WinCpteMessN")), global_(global) {
  Layout();
  CreateControls();
}

WinCpteMess::~WinCpteMess() = default;

void WinCpteMess::Layout() {
  setTitle(QStringLiteral("Kestrelgate"));
  setWidth(210);
  setHeight(160);
  setMinimumSize(50, 50);
  setMaximumSize(32000, 32000);
  setType(global_ ? Types::GlobalFloating : Types::Floating);
  setResizeable(true);
  setDefaultVisible(true);
}

void WinCpteMess::CreateControls() {
  using WindowKit::Place;

  auto* list = c_.ListBoxCpteMess = own(new DesktopListBox(this, QStringLiteral("ListBoxCpteMess")));
  Place(list, 11, 11, 188, 126, "LTRB", 0);
  list->setColumnCount(2);
  list->setColumnWidths(QStringLiteral("30,*"));
  list->setHasHeader(false);
  list->setFontSize(11);
  list->setHasBorder(true);
  list->setHasVerticalScrollbar(true);
  // The scroll bar shows only when the accounts do not fit.
  list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHasHorizontalScrollbar(false);
  list->setRowSelectionType(DesktopListBox::RowSelectionTypes::Single);
  list->setColumnsResizable(false);
  list->setAllowRowReordering(false);
  list->Opening = [this, list] { ListBoxCpteMess_Opening(list); };

  auto* timerList = c_.TimerList = WindowKit::NewTimer(this, "TimerList", 1);
  timerList->Action = [this, timerList] { TimerList_Action(timerList); };

  auto button = [&](const char* name, const QString& caption, int left, const char* locks, int tabIndex) {
    auto* b = own(new DesktopButton(this, QString::fromLatin1(name)));
    b->setCaption(caption);
    Place(b, left, 141, kLargeurBouton, 16, locks, tabIndex);
    b->setFontSize(10);
    b->setDefault(false);
    b->setCancel(false);
    return b;
  };
  auto* rel = c_.PushButtRel = button("PushButtRel", Localisation::Btn_Relever(), 11, "LB", 1);
  rel->Pressed = [this, rel] { PushButtRel_Pressed(rel); };
  auto* show = c_.PushButtShow = button("PushButtShow", Localisation::Btn_Afficher(), 143, "RB", 2);
  show->Pressed = [this, show] { PushButtShow_Pressed(show); };

  // Which variant this is, for the one who looks (never shown).
  auto* label = c_.Label1 = own(new DesktopLabel(this, QStringLiteral("Label1")));
  Place(label, 0, -2, 210, 14, "LTR", 3);
  label->setText(global_ ? QStringLiteral("Global Floating") : QStringLiteral("Normal Floating"));
  label->setFontSize(9);
  label->setTextAlignment(DesktopLabel::TextAlignments::Center);
  label->setTextColor(QColor(255, 0, 255));
  label->setTransparent(true);
  label->setVisible(false);

  // The marker: a red, partly see-through rounded rectangle above the list.
  auto makeMarker = [this] {
    auto* marker = c_.RectangleBounce = own(new DesktopCanvas(this, QStringLiteral("RectangleBounce")));
    Place(marker, 0, 11, kMarqueLargeur, kMarqueHauteur, "LTB", 4);
    marker->setTransparent(true);
    marker->setVisible(false);
    marker->Paint = [this, marker](QPainter& g) {
      g.setRenderHint(QPainter::Antialiasing);
      g.setPen(Qt::NoPen);
      g.setBrush(couleurMarque_);
      g.drawRoundedRect(QRectF(0, 0, marker->Width(), marker->Height()), 8, 8);
    };
  };
  auto makeBlinkTimer = [this] {
    auto* t = c_.TimerBounceRect = WindowKit::NewTimer(this, "TimerBounceRect", 250);
    t->Action = [this, t] { TimerBounceRect_Action(t); };
  };
  if (global_) {
    makeMarker();
    makeBlinkTimer();
  } else {
    makeBlinkTimer();
    makeMarker();
  }

  CreerLabBlockUI(5);
}

std::int16_t& WinCpteMess::TampNbre() {
  static std::int16_t steps[2] = {0, 0};
  return steps[global_ ? 1 : 0];
}

QString WinCpteMess::TexteNombre(int count) {
  return count < 0 ? QStringLiteral(" ") : QString::number(count);
}

// ----- window events

void WinCpteMess::Event_Opening() {
  App& app = App::instance();
  Fncts::DecPosCtrl(this);

  // The remembered frame, when it lies whole on the main screen, below the menu bar
  // zone and not below the minimum size; else the default place at the top right.
  WindowFrame& f = app.WinCpteMessC;
  const QRect screen = platform::ScreenRect();
  const int left = f[0], top = f[1], width = f[2], height = f[3];
  if (left < 0 || top < 68 || width < MinimumWidth() || height < MinimumHeight() || screen.width() < left + width ||
      screen.height() < top + height)
    f = {std::int16_t(screen.width() - 220), 60, 210, 160};
  setLeft(f[0]);
  setTop(f[1]);
  setWidth(f[2]);
  setHeight(f[3]);

  // Red, about one third see-through.
  couleurMarque_ = QColor(255, 0, 0, 255 - 0x55);
  app.RefreshCpteMess(-1, -1, true);
  TimerBounceRect()->setRunMode(Timer::RunModes::Single);

  if (DesktopSegment* seg = segmentComptes(); seg && !seg->Selected()) seg->setSelected(true);
}

bool WinCpteMess::Event_KeyDown(const QString& key) {
  if (key == QString(QChar(27)) && runEnCours()) WinMain::existing()->TraitArretUrg();
  return key != QString(QChar(9));
}

bool WinCpteMess::Event_CancelClosing(bool appQuitting) {
  App& app = App::instance();
  if (appQuitting) {
    if (!app.DrapOkQuit) {
      // Every quit goes through the main window's saving close.
      WinMain* main = WinMain::existing();
      if (main && main->TimerQuit()) main->TimerQuit()->setRunMode(Timer::RunModes::Single);
      return true;
    }
  } else if (!runEnCours() && !Fncts::DrapMenu) {
    Fncts::BeepNbT(1);
    return true;
  }
  app.WinCpteMessC = {std::int16_t(Left()), std::int16_t(Top()), std::int16_t(Width()), std::int16_t(Height())};
  if (DesktopSegment* seg = segmentComptes(); seg && seg->Selected()) seg->setSelected(false);
  Fncts::WAcrashWinClose(this);
  return false;
}

void WinCpteMess::Event_Resized() {
  // Narrower than both buttons side by side: Ctrl snaps it back, else the buttons shrink.
  bool etroite = Width() < kLargeurEtroite;
  if (etroite && Fncts::KbAsyncShCutKey()) {
    setWidth(kLargeurEtroite);
    etroite = false;
  }
  int largeur = kLargeurBouton;
  if (etroite)
    largeur = std::min(kLargeurBouton, int(double(Width()) / 2.0 - PushButtRel()->Left() - 2));
  DesktopListBox* list = ListBoxCpteMess();
  PushButtRel()->setWidth(largeur);
  PushButtShow()->setBounds(list->Left() + list->Width() - largeur, PushButtShow()->Top(), largeur,
                            PushButtShow()->Height());
  widget()->update();
}

void WinCpteMess::Event_Activated() {
  App& app = App::instance();
  if (app.DrapOkQuit) return;
  if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) app.NomFenetrFront.clear();
}

// ----- the count list

void WinCpteMess::ListBoxCpteMess_Opening(DesktopListBox* control) {
  control->setColumnAlignmentAt(0, DesktopListBox::Alignments::Right);
}

void WinCpteMess::DemanderListe(int row, int count) {
  if (TimerList()->isCounting()) {
    Ligne = -1;
  } else {
    Ligne = std::int16_t(row);
    NbMessLigne = std::int16_t(count);
  }
  TimerList()->setRunMode(Timer::RunModes::Single);
}

void WinCpteMess::TimerList_Action(Timer*) {
  DesktopListBox* list = ListBoxCpteMess();
  if (Ligne == -1) {
    WinMain* main = WinMain::existing();
    const int selected = list->SelectedRowIndex();
    const int scroll = list->ScrollPosition();
    std::vector<QStringList> rows;
    if (main) {
      const QStringList& names = main->UserCpte;
      for (int i = 0; i < names.size(); ++i)
        rows.push_back({TexteNombre(i < main->NbMessage.size() ? main->NbMessage[i] : -1), names[i]});
    }
    list->RemoveAllRows();
    list->AddRows(rows);
    if (selected >= 0 && selected < list->RowCount()) list->setSelectedRowIndex(selected);
    list->setScrollPosition(scroll);
  } else if (Ligne >= 0 && Ligne < list->RowCount()) {
    // A row the list does not have is dropped: a rebuild brings every row.
    list->setCellTextAt(Ligne, 0, TexteNombre(NbMessLigne));
  }
}

// ----- the marker

void WinCpteMess::Clignoter(bool start) {
  Timer* timer = TimerBounceRect();
  const Timer::RunModes mode = timer->RunMode();
  if (start ? mode != Timer::RunModes::Off : mode != Timer::RunModes::Multiple) return;
  DesktopListBox* list = ListBoxCpteMess();
  DesktopCanvas* marker = RectangleBounce();
  marker->setBounds(list->Left(), list->Top(), list->Width(), list->Height());
  marker->setLocks(true, true, true, true);
  timer->Reset();
  timer->setRunMode(start ? Timer::RunModes::Multiple : Timer::RunModes::Single);
}

void WinCpteMess::TimerBounceRect_Action(Timer* sender) {
  DesktopCanvas* marker = RectangleBounce();
  std::int16_t& step = TampNbre();
  if (sender->RunMode() == Timer::RunModes::Multiple) {
    marker->setVisible(step == 0 || step == 2);
    step = std::int16_t((step + 1) % 6);
    return;
  }
  step = 0;
  marker->setVisible(false);
  marker->setBounds(0, ListBoxCpteMess()->Top(), kMarqueLargeur, kMarqueHauteur);
  marker->setLocks(true, true, false, true);
}

// ----- the buttons

void WinCpteMess::PushButtRel_Pressed(DesktopButton*) {
  // The accounts marked as included, as the user's fetch.
  if (WinMain* main = WinMain::existing()) main->BevBtnRelAct(0, false);
}

void WinCpteMess::PushButtShow_Pressed(DesktopButton*) {
  if (!App::instance().AppIsFront) Fncts::AppliAuPplan();
  // Shown and brought to the front: the main window takes the keyboard from this one,
  // which the window manager may leave it in.
  WinMain::instance().BringToFront();
}

WinCpteMess* CurrentCountWindow() {
  if (App::instance().WinCptMessGlobal) return WinCpteMessG::existing();
  return WinCpteMessN::existing();
}
