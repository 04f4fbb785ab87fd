#include "app/App.h"
// The buttons around the message list: the fetch button's two looks and its account
// menu, the touch buttons and the dot button refusing without a selection, the
// bottom-bar toggles giving up the keyboard focus, and the help tags switched off and on.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "platform/core/Testing.h"
#include "texts/Localisation.h"

#include <QTest>
#include <QToolButton>

using platform::DesktopMenuItem;
namespace pt = platform::testing;

TEST_F(MainWindowTest, TheFetchButtonLooksIdleOrRunning) {
  WinMain& w = window();
  w.CpteArelever = 2;
  w.InitBevButtRel(false);
  EXPECT_EQ(w.PushButtRelever()->Caption(), Localisation::Btn_Arreter());
  EXPECT_EQ(w.LabPopArwRelever()->TextColor(), QColor(0, 0, 0, 63));
  EXPECT_EQ(w.CpteArelever, 2);
  w.InitBevButtRel(true);
  EXPECT_EQ(w.PushButtRelever()->Caption(), Localisation::Btn_Relever());
  EXPECT_EQ(w.LabPopArwRelever()->TextColor(), QColor(0, 0, 0, 255));
  EXPECT_EQ(w.CpteArelever, -3);
}

TEST_F(MainWindowTest, TheFetchMenuListsTheAccountsWithTheIncludedOnesChecked) {
  WinMain& w = window();
  w.UserCpte = {"Home", "Work", "Club"};
  w.Include = {true, false, true};
  w.CpteArelever = 1;
  w.InitBevButtRel(true);
  w.CpteArelever = 1;

  DesktopMenuItem base;
  EXPECT_TRUE(w.PushButtRelever_ConstructContextualMenu(w.PushButtRelever(), &base, 0, 0));
  EXPECT_EQ(w.CpteArelever, -3);  // even when the menu is dismissed
  struct Item {
    QString text;
    int tag;
    bool checked;
  };
  const Item expected[] = {{Localisation::Txt_CpteInclus(), 0, false}, {Localisation::Txt_CpteTous(), 1, false},
                           {"-", 2, false},
                           {"  Home", 3, true},
                           {"  Work", 4, false},
                           {"  Club", 5, true}};
  ASSERT_EQ(base.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(base.MenuAt(i)->Text(), expected[i].text) << i;
    EXPECT_EQ(base.MenuAt(i)->Tag.toInt(), expected[i].tag) << i;
    EXPECT_EQ(base.MenuAt(i)->HasCheckMark(), expected[i].checked) << i;
  }

  // While a fetch runs the menu offers nothing; a look that does not match the run is
  // reported to the developer.
  w.BtnReleverMessOn = true;
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors, ConstrucContextualMenu\nShould be : "));
  });
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_TRUE(r.message.endsWith("LabPopArwRelever should look disabled !"));
  });
  DesktopMenuItem running;
  EXPECT_TRUE(w.PushButtRelever_ConstructContextualMenu(w.PushButtRelever(), &running, 0, 0));
  EXPECT_EQ(running.Count(), 0);
  EXPECT_EQ(dialogs.pending(), 0);
  w.InitBevButtRel(false);
  DesktopMenuItem quiet;
  EXPECT_TRUE(w.PushButtRelever_ConstructContextualMenu(w.PushButtRelever(), &quiet, 0, 0));
  EXPECT_EQ(quiet.Count(), 0);
  EXPECT_TRUE(w.PushButtRelever_ContextualMenuItemSelected(w.PushButtRelever(), nullptr));
}

TEST_F(MainWindowTest, TouchButtonsAndTheDotRefuseWithoutARow) {
  WinMain& w = window();
  Fncts::DrapMenu = true;
  pt::ResetBeepCount();
  w.ListBoxMessages()->setSelectedRowIndex(-1);
  for (auto* b : {w.PushButtTouchFd(), w.PushButtTouchFg(), w.PushButtTouchV(), w.PushButtTouchB()})
    QTest::mouseClick(b->widget(), Qt::LeftButton);
  EXPECT_EQ(pt::BeepCount(), 4);

  // Shift asks for every row, and there is none.
  pt::SetModifiers(Qt::ShiftModifier);
  QTest::mouseClick(w.PushButtTouchFd()->widget(), Qt::LeftButton, Qt::ShiftModifier);
  pt::SetModifiers(std::nullopt);
  EXPECT_EQ(pt::BeepCount(), 5);

  // The dot: repainted, then one beep.
  w.TimerPtitRond()->setRunMode(platform::Timer::RunModes::Off);
  w.BevButtTouchEsp_Pressed(w.BevButtTouchEsp());
  EXPECT_EQ(pt::BeepCount(), 6);
  EXPECT_EQ(w.TimerPtitRond()->RunMode(), platform::Timer::RunModes::Single);
}

TEST_F(MainWindowTest, TogglesNeverKeepTheKeyboardFocus) {
  WinMain& w = window();
  // The log toggle opens the history window, whose encoding popup needs the list.
  App::instance().CreerEncodTab();
  for (auto* toggle : {w.SegButtDetails(), w.SegButtCpteMess(), w.SegButtAffLog(), w.SegButtConnect()}) {
    SCOPED_TRACE(toggle->Name().toStdString());
    QToolButton* b = toggle->SegmentAt(0)->button();
    b->setFocus();
    const bool before = toggle->SegmentAt(0)->Selected();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_NE(toggle->SegmentAt(0)->Selected(), before);
    EXPECT_FALSE(b->hasFocus());
  }
}

TEST_F(MainWindowTest, HelpTagsGoAndComeBackWithTheirChanges) {
  WinMain& w = window();
  const QString asBuilt = w.PushButtPurger()->Tooltip();
  ASSERT_FALSE(asBuilt.isEmpty());

  Fncts::AffHelpTag = false;
  w.AffMasqHelpTag("", "");
  EXPECT_TRUE(w.PushButtPurger()->Tooltip().isEmpty());
  EXPECT_TRUE(w.SegButtDetails()->Tooltip().isEmpty());
  // The hidden test button changes the fetch button's tag, shown only once tags are on.
  w.PushButtTest_Pressed(w.PushButtTest());
  EXPECT_TRUE(w.PushButtRelever()->Tooltip().isEmpty());

  Fncts::AffHelpTag = true;
  w.AffMasqHelpTag("", "");
  EXPECT_EQ(w.PushButtPurger()->Tooltip(), asBuilt);
  EXPECT_EQ(w.SegButtDetails()->Tooltip(), Localisation::BevBtn_Details_HT());
  EXPECT_EQ(w.PushButtRelever()->Tooltip(), "ce texte helptag");
}
