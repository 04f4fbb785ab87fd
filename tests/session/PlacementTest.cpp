// Where the connection and details windows stand, and how they close.

#include "tests/session/SessionFixture.h"
#include "texts/Localisation.h"

namespace {

// Drives the main, connection and details windows on a simulated screen of known size and compares
// their exact positions. A test sets the screen first, then the main window through mainAt, then
// calls RePosFenetr, since the expected places derive from both. RePosFenetr(false, true) gives
// the first place, (true, false) follows the main window, and (false, false) accepts a place set
// by hand, pulled back on screen if needed. The last two tests cover closing and the sign
// comparing two numbers.
class Placement : public SessionTest {
protected:
  void mainAt(int left, int top, int width, int height) {
    WinMain& w = win();
    w.setWidth(width);
    w.setHeight(height);
    w.setLeft(left);
    w.setTop(top);
  }
  static QPoint at(const platform::DesktopWindow& w) { return {w.Left(), w.Top()}; }
};

TEST_F(Placement, FirstPlaceIsUnderTheMainWindow) {
  platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
  mainAt(100, 100, 800, 600);
  // The main window ends at 100 + 600 = 700 and both windows stand 26 below it. The screen is tall
  // enough that no clamping interferes.
  WinSocket::instance().RePosFenetr(false, true);
  WinDetails::instance().RePosFenetr(false, true);
  EXPECT_EQ(at(WinSocket::instance()), QPoint(836, 726));  // right edges aligned
  EXPECT_EQ(at(WinDetails::instance()), QPoint(100, 726));  // left edges aligned
}

// Each account's session ends with a fresh connection window: it stands where the last one
// stood, and that is where the preferences keep it.
TEST_F(Placement, TheFreshConnectionWindowKeepsThePlace) {
  platform::testing::SetScreenRect(QRect(0, 0, 800, 600));
  mainAt(10, 68, 700, 600);
  WinSocket* old = &WinSocket::instance();
  old->setLeft(646);
  old->setTop(500);
  // Polls existing() and checks it for null before reading the position, so a moment without a
  // connection window only prolongs the wait.
  const auto placedAt = [&](QPoint p) {
    return kgtest::WaitFor([&] { return WinSocket::existing() && at(*WinSocket::existing()) == p; }, 10000);
  };
  win().PostThr(13, QStringLiteral("Close"));
  placedAt(QPoint(646, 500));
  ASSERT_NE(WinSocket::existing(), nullptr);
  EXPECT_EQ(at(WinSocket::instance()), QPoint(646, 500));
  // Kept on the screen.
  WinSocket::instance().setTop(694);
  win().PostThr(13, QStringLiteral("Close"));
  // The window was just put at 694, so this place can only come from the clamp: 600 - 64 = 536.
  placedAt(QPoint(646, 536));
  EXPECT_EQ(at(WinSocket::instance()), QPoint(646, 536));
}

TEST_F(Placement, NeverOffASmallScreen) {
  platform::testing::SetScreenRect(QRect(0, 0, 800, 600));
  mainAt(10, 68, 700, 500);
  WinSocket& s = WinSocket::instance();
  WinDetails& d = WinDetails::instance();
  // Under the main window would be 68 + 500 + 26 = 594, too low for either window, so each rises
  // until its bottom meets the screen's.
  s.RePosFenetr(false, true);
  d.RePosFenetr(false, true);
  EXPECT_EQ(at(s), QPoint(646, 600 - 64));
  EXPECT_EQ(at(d), QPoint(10, 600 - 134));

  struct Case {
    QPoint given, placed;
  };
  // One edge per case: left, top, just inside the top, right, bottom. A top of 67 goes to 60, not
  // to 68, while 68 itself is left alone.
  for (const Case& c : {Case{{-30, 200}, {0, 200}}, Case{{100, 67}, {100, 60}}, Case{{100, 68}, {100, 68}},
                        Case{{700, 300}, {800 - 292, 300}}, Case{{100, 590}, {100, 600 - 134}}}) {
    // Packs the point into one number for the failure message: (100, 67) gives 100067.
    SCOPED_TRACE(c.given.x() * 1000 + c.given.y());
    d.setLeft(c.given.x());
    d.setTop(c.given.y());
    d.RePosFenetr(false, false);
    EXPECT_EQ(at(d), c.placed);
  }
}

TEST_F(Placement, FollowingKeepsTheDistanceToTheNearEdge) {
  platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
  mainAt(100, 100, 800, 500);
  WinSocket& s = WinSocket::instance();
  WinDetails& d = WinDetails::instance();
  s.RePosFenetr(false, true);  // right half of the main window
  d.RePosFenetr(false, true);  // left half
  const QPoint socketBefore = at(s);
  const QPoint detailsBefore = at(d);
  // The right edge goes from 900 to 1020, hence 120 for the connection window; the left edge moves
  // by only 20.
  mainAt(120, 100, 900, 500);  // moved right by 20 and widened by 100
  s.RePosFenetr(true, false);
  d.RePosFenetr(true, false);
  EXPECT_EQ(at(s), socketBefore + QPoint(120, 0));
  EXPECT_EQ(at(d), detailsBefore + QPoint(20, 0));
  // Moving by hand records the new offset, which following then keeps.
  d.setLeft(300);
  // Records 300 - 120 = 180 from the left edge, so a main window at 140 puts it at 320.
  d.RePosFenetr(false, false);
  mainAt(140, 100, 900, 500);
  d.RePosFenetr(true, false);
  EXPECT_EQ(d.Left(), 320);
}

TEST_F(Placement, AWindowManagerCloseOnlyHidesAndDeselectsTheToggle) {
  WinMain& w = win();
  // Selected beforehand, so that the deselection checked below can only come from the close.
  w.SegButtDetails()->SegmentAt(0)->setSelected(true);
  w.SegButtConnect()->SegmentAt(0)->setSelected(true);
  WinDetails& d = WinDetails::instance();
  WinSocket& s = WinSocket::instance();
  d.Show();
  s.Show();
  // False means the close was refused: the same object must survive, merely hidden.
  EXPECT_FALSE(d.requestClose(false));
  EXPECT_FALSE(s.requestClose(false));
  EXPECT_EQ(WinDetails::existing(), &d);
  EXPECT_EQ(WinSocket::existing(), &s);
  EXPECT_FALSE(d.Visible());
  EXPECT_FALSE(s.Visible());
  EXPECT_FALSE(w.SegButtDetails()->SegmentAt(0)->Selected());
  EXPECT_FALSE(w.SegButtConnect()->SegmentAt(0)->Selected());
}

TEST_F(Placement, TheMatchSignComparesNumbersByValue) {
  WinDetails& d = WinDetails::instance();
  struct Case {
    const char* sent;
    const char* received;
    const char* sign;
    QColor colour;
  };
  // With both numbers empty there is nothing to compare, and the waiting text replaces the sign.
  d.AffIDs(QString(), QString());
  EXPECT_EQ(d.StaticTextTest()->Text(), Localisation::Txt_Attente());
  // "7" and "007" differ as text but are equal as numbers; one empty side counts as a mismatch.
  for (const Case& c : {Case{"7", "007", "=", QColor(0, 200, 0)}, Case{"12", "13", "≠", QColor(255, 0, 0)},
                        Case{"", "13", "≠", QColor(255, 0, 0)}, Case{"5", "", "≠", QColor(255, 0, 0)}}) {
    SCOPED_TRACE(c.sent);
    d.AffIDs(QString::fromUtf8(c.sent), QString::fromUtf8(c.received));
    EXPECT_EQ(d.EditFieldIDenv()->Text(), QString::fromUtf8(c.sent));
    EXPECT_EQ(d.EditFieldIDrecu()->Text(), QString::fromUtf8(c.received));
    EXPECT_EQ(d.StaticTextTest()->Text(), QString::fromUtf8(c.sign));  // an empty field keeps the sign
    EXPECT_EQ(d.StaticTextTest()->TextColor(), c.colour);
  }
}

}  // namespace
