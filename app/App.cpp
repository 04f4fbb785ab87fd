#include "app/App.h"

#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/core/AppServices.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"

App::App() = default;
App::~App() = default;

App& App::instance() { return *static_cast<App*>(platform::DesktopApplication::current()); }

App* App::existing() { return dynamic_cast<App*>(platform::DesktopApplication::current()); }

void App::Event_Opening() {
  Fncts::DefAppEncod = platform::TextEncoding::UTF8();
  Fncts::AlocaleProg.reset();
  DrapEventEnCours = false;
  DefMailEncod = platform::TextEncoding::UTF16();
  // The main window's opening reads the preferences, which index EncodFich, and every
  // fetched message is decoded with the code table: both come first.
  CreerEncodTab();
  CreerTabCodes();
  CreerEncodPopup(nullptr);
  // The tray icon stands for the dock icon: it is there from the start.
  DessBadgeIcDock(QString());
  // Taking the main window creates it and runs its opening, which reads the preferences
  // and posts the end of start-up; writing its visibility back changes nothing.
  auto& main = WinMain::instance();
  main.setVisible(main.Visible());
}

bool App::StartupFinished() const { return Fncts::AinitProg; }

void App::Event_Activated() {
  AppIsFront = true;
  auto* main = WinMain::existing();
  // New mail that came while the program was in the background stops blinking.
  if (main && main->SegButtCpteMess()->SegmentAt(0)->Selected()) RefreshCpteMess(1, -1, false);
  if (main && Fncts::AinitProg && !main->Visible() && AutoActivWin) main->Show();
  DerAppTicks = platform::Ticks();
}

void App::Event_Deactivated() { AppIsFront = false; }

bool App::Event_AppleEventReceived(const QString& eventClass, const QString& eventID) {
  // The reopen request: a click on the tray icon or a second launch.
  auto* main = WinMain::existing();
  if (!main || !Fncts::AinitProg || eventClass.compare(QLatin1String("aevt"), Qt::CaseInsensitive) != 0 ||
      eventID.compare(QLatin1String("rapp"), Qt::CaseInsensitive) != 0 || platform::Ticks() <= DerAppTicks + 10)
    return false;
  if (main->Visible() && main->Minimized()) {
    // Minimised, it is not shown to the user: it comes back and takes the keyboard, as
    // the count window's Show brings it, whichever window holds the keyboard now.
    main->BringToFront();
    platform::BringModalDialogToFront();
  } else if (main->Visible()) {
    if (!AppIsFront) {
      // Behind another program: the reopen brings the program forward, as the activation
      // that comes with a click on the program's icon does. A modal dialog up goes in
      // front of the main window and is the active one: it alone takes input.
      main->BringToFront();
      platform::BringModalDialogToFront();
      return false;
    }
    if (PasQuitQdClose && AutoHideWin) {
      main->Hide();
      WMvisible = false;
      if (main->SegButtAffLog()->SegmentAt(0)->Selected()) main->CloseLogWindow();
    }
  } else if (AutoActivWin) {
    main->Show();
  }
  return false;
}

void App::MngFenetr(const QString& windowName, bool show) {
  auto& main = WinMain::instance();
  if (windowName.compare(QLatin1String("WinMain"), Qt::CaseInsensitive) == 0) {
    if (show)
      main.Show();
    else
      main.Close();
  } else if (windowName.compare(QLatin1String("WinLog"), Qt::CaseInsensitive) == 0) {
    if (show)
      main.ShowLogWindow();
    else
      main.CloseLogWindow();
  } else {
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nMngFenetr, which Window ? : ") + windowName);
  }
}
