// The main window's shared state as the opened window holds it.

#include "mainwindow/WinMain.h"
#include "app/App.h"
#include "app/Resources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The window is the process's one instance: each case starts from a new one.
class WinMainState : public ::testing::Test {
protected:
  void TearDown() override { delete WinMain::existing(); }
  App app;
};

// What the opened window shows before any fetch: an empty list, no counts, the grey dot
// of "no message" at the top left of the message text, and no developer text.
TEST_F(WinMainState, TheOpenedWindowShowsAnEmptyListTruthfully) {
  WinMain& w = WinMain::instance();
  EXPECT_EQ(w.ListBoxMessages()->RowCount(), 0);
  EXPECT_EQ(w.NbTousMess, 0);
  EXPECT_EQ(w.NbSpam, 0);
  EXPECT_EQ(w.NbConnu, 0);
  EXPECT_EQ(w.NbInconnu, 0);
  EXPECT_TRUE(w.EmailNo.isEmpty() && w.EmailDate.isEmpty() && w.EmailPJ.isEmpty());
  EXPECT_TRUE(w.TxtAreaSource()->Text().isEmpty());
  EXPECT_EQ(w.StTextPourTest()->Text(), QString());
  EXPECT_FALSE(w.BtnReleverMessOn || w.BtnSupprMessOn || w.Connecte);
  EXPECT_EQ(w.TabPanelMessFiltr()->SelectedPanelIndex(), 0);

  EXPECT_EQ(w.PtitRond, 1) << "grey: no message shown";
  EXPECT_EQ(w.CanvPtitRond()->Left(), w.BevButtTouchEsp()->Left());
  w.Show();
  const QRect dot = w.CanvPtitRond()->widget()->geometry();
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.widget()->isVisible(); }));
  const QColor shown = w.contentWidget()->grab(dot).toImage().pixelColor(dot.width() / 2, dot.height() / 2);
  EXPECT_EQ(shown, PtitPointGris().toImage().pixelColor(5, 5));
}

TEST_F(WinMainState, HoldsCountsBeyondSixteenBitsOnTheMainWindow) {
  WinMain& w = WinMain::instance();
  // A mailbox of 40000 messages on a port above 32767.
  w.NbMessage.append(40000);
  w.PortIn.append(50995);
  w.NbTousMess = 40000;
  w.NoMessage = w.NbTousMess;
  EXPECT_EQ(WinMain::instance().NbMessage.last(), 40000);
  EXPECT_EQ(WinMain::instance().PortIn.last(), 50995);
  EXPECT_EQ(WinMain::instance().NoMessage, 40000);
}

}  // namespace
