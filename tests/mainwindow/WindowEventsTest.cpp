// The main window's own events: the Filtres controls hidden below 700 x 600 (or the
// window snapped to that size with Ctrl held), the splitter kept between its limits
// while the list and the text share the height, and the keys no control takes.

#include "tests/mainwindow/MainWindowFixture.h"

#include "common/Fncts.h"
#include "platform/core/Testing.h"

#include <QTest>

namespace pt = platform::testing;

namespace {

// Visibility of every control of the Filtres tab but the notice, all alike or not.
std::optional<bool> filtresShown(WinMain& w) {
  std::optional<bool> shown;
  for (int i = 0; i < w.ControlCount(); ++i) {
    platform::DesktopControl* c = w.ControlAt(i);
    if (!c || c->PanelParent() != w.TabPanelMessFiltr() || c->PanelIndex() != 1 || c == w.StTextCtrlFiltInv())
      continue;
    if (shown && *shown != c->Visible()) return std::nullopt;
    shown = c->Visible();
  }
  return shown;
}

int sharedHeight(WinMain& w) { return w.ListBoxMessages()->Height() + w.TxtAreaSource()->Height(); }

}  // namespace

TEST_F(MainWindowTest, TheFiltresControlsHideWhenTheWindowIsTooSmall) {
  WinMain& w = window();
  w.setWidth(699);
  EXPECT_EQ(filtresShown(w), std::optional<bool>(false));
  EXPECT_TRUE(w.StTextCtrlFiltInv()->Visible());
  EXPECT_TRUE(w.ListBoxMessages()->Visible());
  EXPECT_TRUE(w.PushButtRelever()->Visible());

  w.setWidth(700);
  w.setHeight(600);
  EXPECT_EQ(filtresShown(w), std::optional<bool>(true));
  EXPECT_FALSE(w.StTextCtrlFiltInv()->Visible());

  // With Ctrl held a too small window snaps to the smallest size that shows them.
  pt::SetModifiers(Qt::ControlModifier);
  w.setBounds(w.Left(), w.Top(), 900, 500);
  pt::SetModifiers(std::nullopt);
  EXPECT_EQ(w.Width(), 700);
  EXPECT_EQ(w.Height(), 600);
  EXPECT_EQ(filtresShown(w), std::optional<bool>(true));
}

TEST_F(MainWindowTest, TheSplitterStaysInItsLimitsAndSharesTheHeight) {
  WinMain& w = window();
  w.setWidth(800);
  w.setHeight(660);
  const int shared = sharedHeight(w);
  platform::DesktopLabel* sep = w.StaticTextSep();

  w.SeparFenetres(40);
  EXPECT_EQ(sep->Top(), 100);
  w.SeparFenetres(900);
  EXPECT_EQ(sep->Top(), 500);
  EXPECT_EQ(sharedHeight(w), shared);
  // The dot and its button stay on the top corner of the message text.
  EXPECT_EQ(w.CanvPtitRond()->Top(), w.TxtAreaSource()->Top() + 2);
  EXPECT_EQ(w.BevButtTouchEsp()->Top(), w.TxtAreaSource()->Top() + 2);

  // Dragged with the mouse: the point grabbed stays under it.
  w.SeparFenetres(300);
  QWidget* label = sep->widget();
  QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
  QMouseEvent drag(QEvent::MouseMove, QPointF(200, 45), label->mapToGlobal(QPointF(200, 45)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(label, &drag);
  QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(200, 45));
  EXPECT_EQ(sep->Top(), 340);
  EXPECT_EQ(sharedHeight(w), shared);

  // Shrinking the window pulls the splitter up; enlarging it again leaves it there.
  w.SeparFenetres(400);
  const int list = w.ListBoxMessages()->Height();
  const int text = w.TxtAreaSource()->Height();
  w.setHeight(500);
  EXPECT_EQ(sep->Top(), 340);
  EXPECT_EQ(w.ListBoxMessages()->Height(), list - 60);
  EXPECT_EQ(w.TxtAreaSource()->Height(), text - 160 + 60);
  w.setHeight(660);
  EXPECT_EQ(sep->Top(), 340);
  EXPECT_EQ(w.TxtAreaSource()->Height(), text + 60);
}

TEST_F(MainWindowTest, TheWindowTakesEveryKeyButTab) {
  WinMain& w = window();
  EXPECT_FALSE(w.Event_KeyDown(QString(QChar(9))));
  // Escape with nothing running stops nothing (and says nothing).
  for (QChar c : {QChar(27), QChar('a'), QChar(13), QChar(30)}) EXPECT_TRUE(w.Event_KeyDown(QString(c)));
}

TEST_F(MainWindowTest, ActivationAfterStartUpMarksTheWindowShown) {
  WinMain& w = window();
  app().WMvisible = false;
  Fncts::AinitProg = false;
  w.Event_Activated();
  EXPECT_FALSE(app().WMvisible);
  Fncts::AinitProg = true;
  w.Event_Activated();
  EXPECT_TRUE(app().WMvisible);
  EXPECT_EQ(app().NomFenetrFront, "WinMain");
  Fncts::AinitProg = false;
}

TEST_F(MainWindowTest, AutomaticPurgeIsOfferedOnlyWithAutomaticFetching) {
  WinMain& w = window();
  w.TabPanelMessFiltr()->setSelectedPanelIndex(1);
  w.CheckBoxAutoPurg()->setValue(true);

  // Set by the preferences during start-up: nothing follows.
  Fncts::AinitProg = false;
  w.CheckBoxAutoPurg()->setEnabled(true);
  w.CheckBoxAutoRel()->setValue(false);
  EXPECT_TRUE(w.CheckBoxAutoPurg()->Enabled());

  Fncts::AinitProg = true;
  QTest::mouseClick(w.CheckBoxAutoRel()->widget(), Qt::LeftButton);
  ASSERT_TRUE(w.CheckBoxAutoRel()->Value());
  EXPECT_TRUE(w.CheckBoxAutoPurg()->Enabled());
  QTest::mouseClick(w.CheckBoxAutoRel()->widget(), Qt::LeftButton);
  EXPECT_FALSE(w.CheckBoxAutoPurg()->Enabled());
  EXPECT_TRUE(w.CheckBoxAutoPurg()->Value());  // its own tick stays
  Fncts::AinitProg = false;
}
