/*
 * Runs the start-up steps inside the test process and checks the state each one leaves.
 * InitModules clears the shared flags of Fncts, _EarlyStartup makes the App available without a
 * window, Event_Opening sets the encodings and creates the main window, and _LateStartup must keep
 * that same window. The steps build on one another, so their order is part of what is tested. A
 * second test looks at an App that has been through none of them.
 */
#include "app/App.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "pop3/WinDetails.h"
#include "pop3/WinSocket.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Startup, FollowsTheStartOrderAndMakesOneMainWindow) {
  // Both flags are raised first, so finding them false afterwards shows that InitModules resets
  // them and not that they were never touched.
  Fncts::DrapMenu = true;
  Fncts::AinitProg = true;
  Startup::InitModules();
  EXPECT_FALSE(Fncts::DrapMenu);
  EXPECT_FALSE(Fncts::AinitProg);
  EXPECT_FALSE(Fncts::DrapDiagBox);
  EXPECT_FALSE(Fncts::ArretUrg);
  EXPECT_FALSE(Fncts::AffHelpTag);
  EXPECT_TRUE(Fncts::TexteVerMaJ.isEmpty());
  EXPECT_TRUE(Fncts::DossierPref.isNull());
  EXPECT_TRUE(Fncts::DefAppEncod.isNull());

  Startup::_EarlyStartup();
  App& app = App::instance();
  EXPECT_EQ(app.Version, "3.3.1");
  EXPECT_EQ(app.MajorVersion, 3);
  EXPECT_EQ(app.MinorVersion, 3);
  EXPECT_EQ(app.BugVersion, 1);
  EXPECT_EQ(app.StageCode, 3);
  EXPECT_EQ(app.PackageInfo, "Kestrelgate");
  EXPECT_EQ(WinMain::existing(), nullptr) << "no main window before the opening handler";

  app.Event_Opening();
  EXPECT_EQ(Fncts::DefAppEncod, platform::TextEncoding::UTF8());
  EXPECT_EQ(app.DefMailEncod, platform::TextEncoding::UTF16());
  EXPECT_FALSE(Fncts::AlocaleProg.has_value());
  ASSERT_NE(WinMain::existing(), nullptr);
  // Kept to compare after the late step, which must go on with this window and not make another.
  WinMain* first = WinMain::existing();

  Startup::_LateStartup();
  EXPECT_EQ(WinMain::existing(), first);
  // One main window; the preferences placed the details and connection windows, hidden.
  EXPECT_EQ(app.WindowCount(), 3);
  ASSERT_NE(WinDetails::existing(), nullptr);
  ASSERT_NE(WinSocket::existing(), nullptr);
  EXPECT_FALSE(WinDetails::existing()->Visible());
  EXPECT_FALSE(WinSocket::existing()->Visible());
  EXPECT_FALSE(Fncts::DrapMenu) << "start-up is not finished yet";
  Startup::Shutdown();
}

TEST(AppObject, StartsWithItsDesignedValues) {
  App app;
  for (const WindowFrame& f : {app.WinCpteMessC, app.WinLogC, app.WinMessC}) EXPECT_EQ(f, (WindowFrame{0, 0, 0, 0}));
  // Three empty entries, not an empty list.
  EXPECT_EQ(app.MemParamSauv, QStringList({"", "", ""}));
  EXPECT_TRUE(app.Mime.isEmpty());
  EXPECT_TRUE(app.EncodFich.empty());
  EXPECT_TRUE(app.WmessDestEmail.isEmpty());
  EXPECT_TRUE(app.WmessPJ.isEmpty());
  EXPECT_FALSE(app.WlogEcrEnCours);
  EXPECT_FALSE(app.MotsGras);
  EXPECT_EQ(app.HistMaxTaille, 0);
  EXPECT_TRUE(app.DefMailEncod.isNull());
  EXPECT_FALSE(app.DateDuJour.isValid());
}
