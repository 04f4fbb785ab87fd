// The account message-count window in both variants: as built, its frame, its close in
// every case, keys, resizing, activation, the count list and its requests, the blinking
// marker, the buttons, App::AffCpteMess and App::RefreshCpteMess; pictures in French and
// English.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "common/Fncts.h"
#include "countwindows/WinCpteMess.h"
#include "mainwindow/WinMain.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "texts/Localisation.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using platform::testing::DialogRequest;

namespace {

QRect Bounds(const DesktopControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }
WindowFrame Frame(const DesktopWindow& w) {
  return {std::int16_t(w.Left()), std::int16_t(w.Top()), std::int16_t(w.Width()), std::int16_t(w.Height())};
}

class CountWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
    app_->WinCpteMessC = {-1, -1, 0, 0};
    Fncts::DrapMenu = true;
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    platform::testing::ResetBeepCount();
    WinMain::instance();
  }
  void TearDown() override {
    Fncts::DrapMenu = true;
    platform::testing::SetModifiers(std::nullopt);
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
    platform::testing::SetScreenRect(std::nullopt);
  }
  App& app() { return *app_; }
  WinMain& main() { return WinMain::instance(); }
  bool toggle() { return main().SegButtCpteMess()->SegmentAt(0)->Selected(); }
  // The user's press on the bottom bar's count toggle.
  void pressToggle(bool on) {
    DesktopSegmentedButton* t = main().SegButtCpteMess();
    t->SegmentAt(0)->setSelected(on);
    main().SegButtCpteMess_Pressed(t, 0);
  }
  void accounts(const QStringList& names, const QList<int>& counts) {
    main().UserCpte = names;
    main().NbMessage = counts;
  }
  // Lets the list timer of the count window shown run its request.
  void settle() {
    WinCpteMess* w = CurrentCountWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(kgtest::WaitFor([w] { return !w->TimerList()->isCounting(); }, 10000)) << "the list timer never ran";
  }
  WinCpteMess& open(bool global = false) {
    app().AffCpteMess(global, false, true, false);
    WinCpteMess* w = CurrentCountWindow();
    EXPECT_TRUE(w);
    settle();
    return *w;
  }
  QStringList rows(WinCpteMess& w) {
    QStringList out;
    for (int i = 0; i < w.ListBoxCpteMess()->RowCount(); ++i)
      out << w.ListBoxCpteMess()->CellTextAt(i, 0) + "|" + w.ListBoxCpteMess()->CellTextAt(i, 1);
    return out;
  }
  std::unique_ptr<App> app_;
};

TEST_F(CountWindowTest, BothVariantsAsBuilt) {
  for (bool global : {false, true}) {
    WinCpteMess& w = open(global);
    EXPECT_EQ(w.Global(), global);
    EXPECT_EQ(w.Name(), global ? "WinCpteMessG" : "WinCpteMessN");
    EXPECT_EQ(w.Type(), global ? DesktopWindow::Types::GlobalFloating : DesktopWindow::Types::Floating);
    EXPECT_EQ(w.Title(), "Kestrelgate");
    EXPECT_EQ(w.MinimumWidth(), 50);
    EXPECT_EQ(w.MinimumHeight(), 50);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(Bounds(w.ListBoxCpteMess()), QRect(11, 11, 188, 126));
    EXPECT_EQ(Bounds(w.PushButtRel()), QRect(11, 141, 56, 16));
    EXPECT_EQ(Bounds(w.PushButtShow()), QRect(143, 141, 56, 16));
    EXPECT_EQ(w.PushButtRel()->Caption(), Localisation::Btn_Relever());
    EXPECT_EQ(w.PushButtShow()->Caption(), Localisation::Btn_Afficher());
    EXPECT_EQ(w.Label1()->Text(), global ? "Global Floating" : "Normal Floating");
    EXPECT_FALSE(w.Label1()->Visible());
    EXPECT_EQ(w.ListBoxCpteMess()->ColumnCount(), 2);
    EXPECT_FALSE(w.ListBoxCpteMess()->HasHeader());
    EXPECT_EQ(w.ListBoxCpteMess()->ColumnAlignmentAt(0), DesktopListBox::Alignments::Right);
    EXPECT_EQ(w.TimerList()->Period(), 1);
    EXPECT_EQ(w.TimerBounceRect()->Period(), 250);
    EXPECT_EQ(w.CouleurMarque(), QColor(255, 0, 0, 255 - 0x55));
    // The blocking label: element 0 and exactly one "LabBlockUI1", both " ".
    ASSERT_TRUE(w.LabBlockUI(0) && w.LabBlockUI(1));
    EXPECT_FALSE(w.LabBlockUI(2));
    EXPECT_EQ(w.LabBlockUI(1)->Text(), " ");
    EXPECT_EQ(Bounds(w.LabBlockUI(1)), QRect(0, 0, 16, 16));
    // The marker is parked after the opening's single run.
    kgtest::WaitFor([&] { return w.TimerBounceRect()->RunMode() == Timer::RunModes::Off; }, 10000);
    EXPECT_FALSE(w.RectangleBounce()->Visible());
    EXPECT_EQ(Bounds(w.RectangleBounce()), QRect(0, 11, 10, 28));
    EXPECT_TRUE(toggle()) << "the opening selects the count toggle";
    pressToggle(false);
    EXPECT_FALSE(CurrentCountWindow());
  }
}

TEST_F(CountWindowTest, OpensAtItsRememberedFrameOrTheDefault) {
  struct Case {
    const char* what;
    WindowFrame stored;
    WindowFrame used;
  };
  const WindowFrame byDefault{1220, 60, 210, 160};
  const Case cases[] = {
      {"none stored", {-1, -1, 0, 0}, byDefault},
      {"top 68", {300, 68, 210, 160}, {300, 68, 210, 160}},
      {"top 67", {300, 67, 210, 160}, byDefault},
      {"right edge on the screen's edge", {1230, 100, 210, 160}, {1230, 100, 210, 160}},
      {"one point further", {1231, 100, 210, 160}, byDefault},
      {"bottom edge on the screen's edge", {300, 740, 210, 160}, {300, 740, 210, 160}},
      {"one point lower", {300, 741, 210, 160}, byDefault},
      {"width 50", {300, 100, 50, 160}, {300, 100, 50, 160}},
      {"width 49", {300, 100, 49, 160}, byDefault},
      {"height 49", {300, 100, 210, 49}, byDefault},
      {"left of the screen", {-5, 100, 210, 160}, byDefault},
      // Closed at its default place, it comes back at the default size.
      {"the default place, resized", {1220, 60, 300, 300}, byDefault},
  };
  for (const Case& c : cases) {
    app().WinCpteMessC = c.stored;
    WinCpteMess& w = open();
    EXPECT_EQ(Frame(w), c.used) << c.what;
    EXPECT_EQ(app().WinCpteMessC, c.used) << c.what;
    ASSERT_TRUE(w.Close()) << c.what;
    EXPECT_EQ(app().WinCpteMessC, c.used) << c.what << ": the close stores the frame";
    kgtest::WaitFor([] { return !WinCpteMessN::existing(); }, 10000);
  }
}

TEST_F(CountWindowTest, ClosingInEveryState) {
  // Idle: closes, stores its frame, unselects the toggle.
  {
    WinCpteMess& w = open();
    w.setLeft(400);
    w.setTop(200);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(app().WinCpteMessC[0], 400);
    EXPECT_EQ(app().WinCpteMessC[1], 200);
    EXPECT_FALSE(toggle());
  }
  // A dialog is open (not idle) and nothing runs: one beep, it stays open.
  {
    WinCpteMess& w = open();
    Fncts::DrapMenu = false;
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(platform::testing::BeepCount(), 1);
    EXPECT_TRUE(CurrentCountWindow());
    EXPECT_TRUE(toggle());
    // During a fetch it closes all the same.
    main().BtnReleverMessOn = true;
    ASSERT_TRUE(w.Close());
    EXPECT_FALSE(toggle());
    main().BtnReleverMessOn = false;
    Fncts::DrapMenu = true;
  }
  // The application quitting before the main window's saving close: it stays and hands
  // over to TimerQuit; after it, it closes.
  {
    WinCpteMess& w = open();
    app().DrapOkQuit = false;
    main().TimerQuit()->setRunMode(Timer::RunModes::Off);
    const WindowFrame before = app().WinCpteMessC;
    w.setLeft(500);
    EXPECT_FALSE(w.requestClose(true));
    EXPECT_EQ(main().TimerQuit()->RunMode(), Timer::RunModes::Single);
    main().TimerQuit()->setRunMode(Timer::RunModes::Off);
    EXPECT_EQ(app().WinCpteMessC, before) << "nothing saved";
    app().DrapOkQuit = true;
    EXPECT_TRUE(w.requestClose(true));
    app().DrapOkQuit = false;
  }
}

TEST_F(CountWindowTest, KeysResizingAndActivation) {
  WinCpteMess& w = open();
  EXPECT_TRUE(w.Event_KeyDown(QString(QChar(27)))) << "Escape with nothing running is handled";
  EXPECT_TRUE(w.Event_KeyDown("a"));
  EXPECT_FALSE(w.Event_KeyDown(QString(QChar(9)))) << "Tab is left to the window system";

  struct Case {
    int width;
    bool ctrl;
    int expectedWidth, buttons, showLeft;
  };
  const Case cases[] = {
      {100, false, 100, 37, 52},  // 100 / 2 - 11 - 2
      {50, false, 50, 12, 27},    // 25 - 13; the list is 28 wide
      {120, true, 136, 56, 69},   // Ctrl snaps it back to 136
      {300, false, 300, 56, 233},
  };
  for (const Case& c : cases) {
    platform::testing::SetModifiers(c.ctrl ? std::optional(Qt::KeyboardModifiers(Qt::ControlModifier)) : std::nullopt);
    w.setWidth(c.width);
    settle();
    EXPECT_EQ(w.Width(), c.expectedWidth) << c.width;
    EXPECT_EQ(w.PushButtRel()->Width(), c.buttons) << c.width;
    EXPECT_EQ(w.PushButtShow()->Width(), c.buttons) << c.width;
    EXPECT_EQ(w.PushButtShow()->Left(), c.showLeft) << c.width;
    EXPECT_EQ(w.PushButtShow()->Left() + w.PushButtShow()->Width(),
              w.ListBoxCpteMess()->Left() + w.ListBoxCpteMess()->Width())
        << c.width;
  }
  platform::testing::SetModifiers(std::nullopt);

  // Activation: no program window counts as the front one while the count window is.
  app().NomFenetrFront = "WinMain";
  w.Event_Activated();
  EXPECT_TRUE(app().NomFenetrFront.isEmpty());
  app().NomFenetrFront = "WinMain";
  app().DrapOkQuit = true;
  w.Event_Activated();
  EXPECT_EQ(app().NomFenetrFront, "WinMain") << "nothing while quitting";
  app().DrapOkQuit = false;
}

TEST_F(CountWindowTest, CountListRebuildsAndRows) {
  EXPECT_EQ(WinCpteMess::TexteNombre(-1), " ");
  EXPECT_EQ(WinCpteMess::TexteNombre(0), "0");
  EXPECT_EQ(WinCpteMess::TexteNombre(7), "7");
  EXPECT_EQ(WinCpteMess::TexteNombre(12345), "12345");

  accounts({"A", "B", "C"}, {3, -1, 0});
  WinCpteMess& w = open();
  EXPECT_EQ(rows(w), (QStringList{"3|A", " |B", "0|C"}));
  w.ListBoxCpteMess()->setSelectedRowIndex(2);

  // One row: only its count changes, the selection stays.
  app().RefreshCpteMess(1, 5, true);
  EXPECT_EQ(rows(w), (QStringList{"3|A", " |B", "0|C"})) << "nothing before the timer runs";
  settle();
  EXPECT_EQ(rows(w), (QStringList{"3|A", "5|B", "0|C"}));
  EXPECT_EQ(w.ListBoxCpteMess()->SelectedRowIndex(), 2);

  // A row the list does not have is dropped.
  app().RefreshCpteMess(3, 9, true);
  settle();
  EXPECT_EQ(rows(w), (QStringList{"3|A", "5|B", "0|C"}));

  // A rebuild takes the accounts as they are now, keeping the selection.
  accounts({"A", "B", "C", "D"}, {1, 2, 3, 4});
  app().AffCpteMess(false, true, true, true);
  settle();
  EXPECT_EQ(rows(w), (QStringList{"1|A", "2|B", "3|C", "4|D"}));
  EXPECT_EQ(w.ListBoxCpteMess()->SelectedRowIndex(), 2);

  // An empty account table leaves the list empty.
  accounts({}, {});
  app().RefreshCpteMess(-1, -1, true);
  settle();
  EXPECT_EQ(w.ListBoxCpteMess()->RowCount(), 0);
}

TEST_F(CountWindowTest, RequestsMadeBeforeTheTimerRunsAreNotLost) {
  accounts({"A", "B", "C"}, {3, 4, 5});
  WinCpteMess& w = open();
  // The reset of the message list blanks every account, one request per row.
  main().NbMessage = {-1, -1, -1};
  for (int i = 0; i < 3; ++i) app().RefreshCpteMess(i, -1, true);
  settle();
  EXPECT_EQ(rows(w), (QStringList{" |A", " |B", " |C"})) << "every row blanked, not only the last";

  // A row request arriving before the opening's rebuild has run still finds its rows.
  ASSERT_TRUE(w.Close());
  main().NbMessage = {1, 2, 3};
  app().AffCpteMess(false, false, true, false);
  app().RefreshCpteMess(2, 3, true);
  settle();
  EXPECT_EQ(rows(*CurrentCountWindow()), (QStringList{"1|A", "2|B", "3|C"}));
}

TEST_F(CountWindowTest, MarkerBlinksAndParks) {
  accounts({"A"}, {1});
  WinCpteMess& w = open();
  kgtest::WaitFor([&] { return w.TimerBounceRect()->RunMode() == Timer::RunModes::Off; }, 10000);
  Timer* t = w.TimerBounceRect();
  DesktopCanvas* marker = w.RectangleBounce();

  // An end while parked: nothing.
  app().RefreshCpteMess(1, -1, false);
  EXPECT_EQ(t->RunMode(), Timer::RunModes::Off);

  // A start covers the list and repeats; a second start changes nothing.
  app().RefreshCpteMess(2, -1, false);
  EXPECT_EQ(t->RunMode(), Timer::RunModes::Multiple);
  EXPECT_EQ(Bounds(marker), Bounds(w.ListBoxCpteMess()));
  w.TampNbre() = 0;
  // The steps, run by hand: shown, hidden, shown, hidden, hidden, hidden, shown.
  const bool shown[] = {true, false, true, false, false, false, true};
  for (bool expected : shown) {
    w.TimerBounceRect_Action(t);
    EXPECT_EQ(marker->Visible(), expected);
  }
  app().RefreshCpteMess(2, -1, false);
  EXPECT_EQ(w.TampNbre(), 1) << "a second start does not restart the cycle";

  // The marker follows the list when the window grows.
  w.setWidth(400);
  settle();
  EXPECT_EQ(marker->Width(), w.ListBoxCpteMess()->Width());

  // An end: one last run 250 ms later parks it, whatever the window's width.
  app().RefreshCpteMess(1, -1, false);
  EXPECT_EQ(t->RunMode(), Timer::RunModes::Single);
  app().RefreshCpteMess(2, -1, false);
  EXPECT_EQ(t->RunMode(), Timer::RunModes::Single) << "a start during the last run is ignored";
  ASSERT_TRUE(kgtest::WaitFor([&] { return t->RunMode() == Timer::RunModes::Off; }, 10000));
  EXPECT_FALSE(marker->Visible());
  EXPECT_EQ(Bounds(marker), QRect(0, 11, 10, 28));
  EXPECT_EQ(w.TampNbre(), 0);

  // A mode other than 1 or 2: the developer message, the window untouched.
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const DialogRequest& r) {
    EXPECT_EQ(r.message, "Error ! Please contact the authors, RefreshCpteMess\nWrong LigneOuBounc = 3");
  });
  app().RefreshCpteMess(3, -1, false);
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(t->RunMode(), Timer::RunModes::Off);
}

TEST_F(CountWindowTest, ActivationEndsTheBlinkingWhileTheWindowIsShown) {
  WinCpteMess& w = open();
  kgtest::WaitFor([&] { return w.TimerBounceRect()->RunMode() == Timer::RunModes::Off; }, 10000);
  app().RefreshCpteMess(2, -1, false);
  app().Event_Activated();
  EXPECT_EQ(w.TimerBounceRect()->RunMode(), Timer::RunModes::Single);
  ASSERT_TRUE(w.Close());
  app().Event_Activated();
  EXPECT_FALSE(CurrentCountWindow()) << "no window is made for it";
}

TEST_F(CountWindowTest, ShowButtonBringsTheMainWindowBack) {
  WinCpteMess& w = open();
  main().Hide();
  app().AppIsFront = true;
  w.PushButtShow()->Press();
  EXPECT_TRUE(main().Visible());
}

TEST_F(CountWindowTest, ToggleAndVariantSwitch) {
  // The toggle on shows the current variant, off closes it.
  pressToggle(true);
  ASSERT_TRUE(WinCpteMessN::existing());
  EXPECT_FALSE(WinCpteMessG::existing());
  pressToggle(false);
  EXPECT_FALSE(WinCpteMessN::existing());
  EXPECT_FALSE(toggle());

  // A change of variant while none is shown only records it.
  app().AffCpteMess(true, toggle(), toggle(), true);
  EXPECT_TRUE(app().WinCptMessGlobal);
  EXPECT_FALSE(WinCpteMessG::existing() || WinCpteMessN::existing());

  // A change while shown swaps the windows.
  pressToggle(true);
  ASSERT_TRUE(WinCpteMessG::existing());
  app().AffCpteMess(false, toggle(), toggle(), true);
  EXPECT_FALSE(WinCpteMessG::existing());
  ASSERT_TRUE(WinCpteMessN::existing());
  EXPECT_TRUE(toggle());
  EXPECT_FALSE(app().WinCptMessGlobal);

  // The fetch button follows idle while the window is shown.
  Fncts::DrapMenu = false;
  app().EnableMenuBoutons();
  EXPECT_FALSE(WinCpteMessN::existing()->PushButtRel()->Enabled());
  Fncts::DrapMenu = true;
  app().EnableMenuBoutons();
  EXPECT_TRUE(WinCpteMessN::existing()->PushButtRel()->Enabled());
}

TEST_F(CountWindowTest, PicturesInFrenchAndEnglish) {
  accounts({"work@example.org", "home@example.net", "club"}, {12, -1, 0});
  const QString folder = QStringLiteral(KG_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* lang : {"fr", "en"}) {
    Localisation::SetLanguage(lang);
    WinCpteMess& w = open();
    EXPECT_FALSE(w.PushButtRel()->Caption().startsWith(u'‡')) << lang;
    const QString path = folder + "/count-window-" + lang + ".png";
    ASSERT_TRUE(w.widget()->grab().toImage().save(path));
    // The marker at its first step of a blink, over the whole list.
    kgtest::WaitFor([&] { return w.TimerBounceRect()->RunMode() == Timer::RunModes::Off; }, 10000);
    app().RefreshCpteMess(2, -1, false);
    w.TampNbre() = 0;
    w.TimerBounceRect_Action(w.TimerBounceRect());
    settle();
    ASSERT_TRUE(w.widget()->grab().toImage().save(folder + "/count-window-blinking-" + lang + ".png"));
    ASSERT_TRUE(w.Close());
    kgtest::WaitFor([] { return !WinCpteMessN::existing(); }, 10000);
  }
  Localisation::SetLanguage(QString());
}

}  // namespace
