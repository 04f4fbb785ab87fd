// The launch-password window.

#include "about/WinPassword.h"

#include "storage/Storage.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "common/WindowKit.h"
#include "mainwindow/WinMain.h"
#include "platform/core/System.h"
#include "preferences/FieldFilters.h"
#include "texts/Localisation.h"

#include <QLineEdit>
#include <cmath>

using namespace platform;

namespace {
const QChar kTab(u'\t');
}

bool WinPassword::Demander() {
  App& app = App::instance();
  if (app.AppPassW.isEmpty())
    app.AppPassW = kTab;
  else
    WinPassword::instance().ShowModal();
  if (!app.AppPassW.startsWith(kTab)) return false;
  app.AppPassW = app.AppPassW.mid(1);
  return true;
}

WinPassword::WinPassword() : FenetreModale(QStringLiteral("WinPassword")) {
  Layout();
  CreateControls();
}

WinPassword::~WinPassword() = default;

void WinPassword::Layout() {
  setTitle(QString());
  setWidth(320);
  setHeight(116);
  setType(Types::ModalDialog);
  widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setResizeable(false);
  // The end of start-up shows it modally.
  setDefaultVisible(false);
}

void WinPassword::CreateControls() {
  using WindowKit::Place;

  auto* ok = c_.PushButtOk = own(new DesktopButton(this, QStringLiteral("PushButtOk")));
  ok->setCaption(Localisation::Btn_Ok());
  Place(ok, 220, 76, 80, 20, "RB", 0);
  ok->setDefault(true);
  ok->setEnabled(false);
  ok->Pressed = [this, ok] { PushButtOk_Pressed(ok); };

  auto* quit = c_.PushButtQuit = own(new DesktopButton(this, QStringLiteral("PushButtQuit")));
  quit->setCaption(Localisation::Btn_Quit());
  Place(quit, 88, 76, 120, 20, "RB", 1);
  quit->setCancel(true);
  quit->Pressed = [this, quit] { PushButtQuit_Pressed(quit); };

  auto* label = c_.LabelPass = own(new DesktopLabel(this, QStringLiteral("LabelPass")));
  label->setText(Localisation::StText_AppPass());
  label->setTextColor(QColor(0, 0, 0));
  Place(label, 20, 14, 280, 20, "LTR", 3);
  label->setMultiline(false);
  label->setSelectable(false);

  auto* field = c_.EditFieldAppPassW = own(new DesktopTextField(this, QStringLiteral("EditFieldAppPassW")));
  field->setTextColor(QColor(0, 0, 0));
  field->setBackgroundColor(QColor(255, 255, 255));
  Place(field, 80, 37, 220, 22, "TR", 4);
  field->lineEdit()->setEchoMode(QLineEdit::Password);
  field->setHasBorder(true);
  field->setTextAlignment(DesktopTextField::TextAlignments::Left);
  field->TextChanged = [this, field] { EditFieldAppPassW_TextChanged(field); };

  CreerLabBlockUI(5);
}

void WinPassword::Event_Opening() {
  Fncts::DecPosCtrl(this);
  // Centred on the main window's width, 30 below its top, kept on the first screen.
  if (WinMain* main = WinMain::existing()) {
    setTop(main->Top() + 30);
    double x = main->Left() + (main->Width() - Width()) / 2.0;
    x = std::max(0.0, x);
    x = std::min(x, double(platform::ScreenRect().width() - Width()));
    setLeft(int(std::trunc(x)));
  }
  EssNo = 1;
  OuvrirModale();
  // Typing goes to the only field at once.
  EditFieldAppPassW()->SetFocus();
}

void WinPassword::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinPassword::EditFieldAppPassW_TextChanged(DesktopTextField* control) {
  // No launch password holds a TAB or a line end (the Preferences refuse them): a pasted
  // line is refused the same way, with a message, and costs no try.
  const Fncts::AfterWait wait(this);
  FieldFilters::Password(control, 0);
  if (!wait.GoOn()) return;
  PushButtOk()->setEnabled(!control->Text().isEmpty());
}

void WinPassword::PushButtOk_Pressed(DesktopButton*) {
  App& app = App::instance();
  // Exactly as typed: a change of letter case is another password.
  if (EditFieldAppPassW()->Text() == app.AppPassW) {
    app.AppPassW = kTab + app.AppPassW;
    FermeFentr();
    return;
  }
  if (EssNo == 3) {
    app.AppPassW = kTab;
    if (WinMain* main = WinMain::existing()) {
      for (auto& p : main->UserPassIn) p.clear();
      for (auto& p : main->UserPassOut) p.clear();
    }
    // What is stored stays as it is: only the passwords in memory are gone.
    Storage::HoldStoredPasswords();
    FermeFentr();
    return;
  }
  ++EssNo;
  Fncts::BeepNbT(1);
  const Fncts::AfterWait wait(this);
  Fncts::MyDialogBox(Localisation::Txt_AppPassWpasBon() + QString::number(EssNo), QString(), Localisation::Btn_Ok(),
                     QString(), QString(), 1, nullptr, true);
  if (!wait.GoOn()) return;
  EditFieldAppPassW()->setText(QString());
}

void WinPassword::PushButtQuit_Pressed(DesktopButton*) { FermeFentr(); }
