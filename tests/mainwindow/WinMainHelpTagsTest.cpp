// The user's help-tag option applies to the main window: the end of start-up hides or
// shows every help tag, and a help tag changed while they are hidden comes back changed.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "texts/Localisation.h"

TEST_F(MainWindowTest, TheHelpTagOptionHidesAndShowsEveryHelpTag) {
  kgtest::ScriptedDialogs dialogs;  // a developer message fails the test
  WinMain& w = window();
  ASSERT_EQ(w.PushButtPurger()->Tooltip(), Localisation::Btn_Purger_HT());
  Fncts::AffHelpTag = false;
  w.FinWMopen();
  for (int i = 0; i < w.ControlCount(); ++i)
    EXPECT_EQ(w.ControlAt(i)->Tooltip(), QString()) << w.ControlAt(i)->Name().toStdString();

  // The hidden test button's change is kept while help tags are off.
  w.PushButtTest()->Pressed();
  EXPECT_EQ(w.PushButtRelever()->Tooltip(), QString());

  Fncts::AffHelpTag = true;
  w.AffMasqHelpTag(QString(), QString());
  EXPECT_EQ(w.PushButtPurger()->Tooltip(), Localisation::Btn_Purger_HT());
  EXPECT_EQ(w.CheckBoxAutoRel()->Tooltip(), Localisation::ChBoxAutoRel_HT());
  EXPECT_EQ(w.PushButtRelever()->Tooltip(), "ce texte helptag");
  EXPECT_EQ(w.StTextPourTest()->Tooltip(), QString());
  Fncts::AffHelpTag = false;
}
