// The count window during real fetches against dovecot: its fetch button fetches the
// included accounts, the rows follow each account's count, and new mail that comes while
// the program is in the background blinks the marker until the program is activated.

#include "app/Startup.h"
#include "countwindows/WinCpteMess.h"
#include "platform/controls/DesktopSegmentedButton.h"
#include "tests/servers/DovecotServer.h"
#include "tests/session/SessionFixture.h"

#include <QTest>

namespace {

class CountWindowFetch : public kgtest::WithSuiteDovecot<SessionTest> {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    prefix_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    platform::testing::SetScreenRect(QRect(0, 0, 1440, 900));
    app().WinCpteMessC = {-1, -1, 0, 0};
  }
  void account(const QString& name, int n, bool include) {
    const QString user = prefix_ + QLatin1Char('_') + name.toLower();
    QList<QByteArray> messages;
    for (int i = 1; i <= n; ++i)
      messages << Message("<s" + QByteArray::number(i) + "@kg.test>", name.toUtf8() + " " + QByteArray::number(i));
    ASSERT_TRUE(server_->addUser(user, QStringLiteral("s3cret"), messages));
    addAccount({.name = name, .port = server_->pop3Port(), .user = user, .include = include});
  }
  WinCpteMess& openCounts() {
    win().SegButtCpteMess()->SegmentAt(0)->setSelected(true);
    win().SegButtCpteMess_Pressed(win().SegButtCpteMess(), 0);
    WinCpteMess* w = CurrentCountWindow();
    EXPECT_TRUE(w);
    kgtest::WaitFor([&] { return w->TimerBounceRect()->RunMode() == platform::Timer::RunModes::Off; }, 10000);
    return *w;
  }
  QStringList shown(WinCpteMess& w) {
    QStringList out;
    for (int i = 0; i < w.ListBoxCpteMess()->RowCount(); ++i)
      out << w.ListBoxCpteMess()->CellTextAt(i, 0) + "|" + w.ListBoxCpteMess()->CellTextAt(i, 1);
    return out;
  }
  QString prefix_;
};

TEST_F(CountWindowFetch, TheFetchButtonFetchesTheIncludedAccountsAndTheRowsFollow) {
  account(QStringLiteral("Work"), 2, true);
  account(QStringLiteral("Home"), 3, false);
  account(QStringLiteral("Club"), 1, true);
  WinCpteMess& w = openCounts();
  EXPECT_EQ(shown(w), (QStringList{" |Work", " |Home", " |Club"}));

  app().BounceDock = true;
  app().AppIsFront = false;
  w.PushButtRel()->Press();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(win().CpteArelever, -3) << "the included accounts, as asked by the user";
  kgtest::WaitFor([&] { return shown(w) == QStringList{"2|Work", " |Home", "1|Club"}; }, 10000);
  EXPECT_EQ(shown(w), (QStringList{"2|Work", " |Home", "1|Club"}));
  EXPECT_TRUE(w.PushButtRel()->Enabled()) << "idle again";

  // New mail in the background: the marker blinks until the program comes to the front.
  EXPECT_EQ(w.TimerBounceRect()->RunMode(), platform::Timer::RunModes::Multiple);
  app().Event_Activated();
  EXPECT_EQ(w.TimerBounceRect()->RunMode(), platform::Timer::RunModes::Single);
  ASSERT_TRUE(kgtest::WaitFor([&] { return w.TimerBounceRect()->RunMode() == platform::Timer::RunModes::Off; }, 10000));
  EXPECT_FALSE(w.RectangleBounce()->Visible());

  // A fetch of every account fills every row; nothing blinks with the program in front.
  ASSERT_TRUE(fetch(1));
  kgtest::WaitFor([&] { return shown(w) == QStringList{"2|Work", "3|Home", "1|Club"}; }, 10000);
  EXPECT_EQ(shown(w), (QStringList{"2|Work", "3|Home", "1|Club"}));
  EXPECT_EQ(w.TimerBounceRect()->RunMode(), platform::Timer::RunModes::Off);
}

// The menu bar serves every window: Ctrl+N fetches from the floating windows as from the
// main window, while Ctrl+W there finds no window of the program in front and does
// nothing (no report box).
TEST_F(CountWindowFetch, MenuKeysActFromTheFloatingWindows) {
  account(QStringLiteral("Work"), 2, true);
  account(QStringLiteral("Home"), 3, false);
  Startup::_ApplicationAddMenuHandlers();
  win().Show();
  WinCpteMess& counts = openCounts();
  // Each session gets a connection window of its own: each window is asked for anew.
  const std::pair<const char*, std::function<platform::DesktopWindow*()>> windows[] = {
      {"count", [] { return CurrentCountWindow(); }},
      {"details", [] { return &WinDetails::instance(); }},
      {"connection", [] { return &WinSocket::instance(); }}};
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    platform::DesktopWindow* w = window();
    w->BringToFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->widget()));
    QTest::keyClick(w->widget(), Qt::Key_W, Qt::ControlModifier);
    kgtest::WaitFor([] { return false; }, 20);
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(win().Visible()) << "the main window closed";
    EXPECT_EQ(platform::testing::BeepCount(), 0);

    win().CpteArelever = 0;
    QTest::keyClick(w->widget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(win().BtnReleverMessOn) << "Ctrl+N started no fetch";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(win().CpteArelever, -3) << "the included accounts, as the menu asks";
  }
  kgtest::WaitFor([&] { return shown(counts) == QStringList{"2|Work", " |Home"}; }, 10000);
  EXPECT_EQ(shown(counts), (QStringList{"2|Work", " |Home"}));
}

}  // namespace
