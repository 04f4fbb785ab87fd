// The count and details windows float above the program's own windows under a real
// window manager (openbox, metacity and xfwm4, each on an X server of the test's own) and
// with none, whatever window the user clicks, and they show without taking the keyboard
// from the window in use. Other programs' windows go above them, but for the global count
// window; a modal window stands above them, never hides on its own, and gives the
// keyboard back to the window it came from.

#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/servers/ScriptedPop3Server.h"

namespace {

using kgtest::WindowManager;
using kgtest::XDisplay;
using Window = XDisplay::Window;

// One account, nothing fetched by itself unless asked, no help tags (a tooltip would be
// one more window on the display), the floating windows as asked.
QByteArray Prefs(bool floatingShown, bool hideOnClose = false, quint16 port = 110, bool autoFetch = false) {
  const QByteArray shown = floatingShown ? "True" : "False";
  const QByteArray base = QByteArray("Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\n"
                                     "Afficher HelpTag :@: False\nRelever Auto :@: ") +
                          (autoFetch ? "True" : "False") +
                          "\nPurger Auto :@: False\nVerifier Destinataires :@: False\n"
                          "Utiliser Trousseau d'acces :@: False\nAff CpteMess :@: " + shown +
                          "\nAff Details :@: " + shown + "\nPas Quit quand Close :@: " +
                          (hideOnClose ? "True" : "False") +
                          // The details window clear of the main window's bottom bar, which
                          // some window managers would put it over.
                          "\nFenetre Details :@: 900,700,292,134\n";
  kgtest::ProgramAccount ann{"Ann", "ann@kg.test", "ann", "ann-pw", port, false};
  ann.server = "127.0.0.1";
  return kgtest::WithAccounts(base, {}, {ann});
}

bool IsMain(const Window& w) { return w.title == "Kestrelgate" && w.width >= 700; }
bool IsCounts(const Window& w) { return w.width == 210 && w.height == 160; }
bool IsDetails(const Window& w) { return w.title == QStringLiteral("✓"); }
bool IsHistory(const Window& w) { return w.width == 770; }
bool IsPrefs(const Window& w) { return w.width == 560 && w.height == 632; }
bool IsComposer(const Window& w) { return w.width == 590 && w.height == 500; }

// Places in the main window: the toggles of the bottom bar from its bottom corners, the
// reply button from its bottom right one, and a place in the empty message text that no
// other window covers here.
constexpr int kToggleFromBottom = 17, kDetailsToggle = 29, kCountsToggle = 58;
constexpr int kHistoryToggleFromRight = 57;
constexpr int kReplyFromRight = 35, kReplyFromBottom = 53;
constexpr int kQuietX = 100, kQuietFromBottom = 120;
// In the Preferences: OK; in the composer: Cancel.
constexpr int kPrefsOkX = 500, kPrefsOkY = 602;
constexpr int kComposerCancelX = 423, kComposerCancelY = 470;

// What the tests share with and without a window manager.
class OnAnXServer : public kgtest::ProgramRun {
protected:
  // The count and details windows (and the main window if asked) are on the display.
  bool Mapped(bool withMain) {
    return kgtest::WaitFor(
        [&] {
          if (withMain) main = display.window(IsMain);
          counts = display.window(IsCounts);
          details = display.window(IsDetails);
          return (!withMain || !main.id.isEmpty()) && !counts.id.isEmpty() && !details.id.isEmpty();
        },
        10000);
  }
  bool Shown(const Window& w) const {
    return !display.window([&](const Window& x) { return x.id == w.id; }).id.isEmpty();
  }
  // The floating windows (the count window alone when asked) stand above window w.
  ::testing::AssertionResult FloatAbove(const Window& w, bool countsOnly = false) {
    const QStringList floating = countsOnly ? QStringList{counts.id} : QStringList{counts.id, details.id};
    if (display.stackedAbove(floating, w.id)) return ::testing::AssertionSuccess();
    return Stacking(::testing::AssertionFailure());
  }
  ::testing::AssertionResult Stacking(::testing::AssertionResult result) const {
    result << "stacking, bottom first:";
    for (const QString& id : display.stacking()) result << " " << Name(id);
    return result;
  }
  std::string Name(const QString& id) const {
    const std::pair<const Window*, const char*> known[] = {{&main, "main"},       {&counts, "count"},
                                                           {&details, "details"}, {&history, "history"},
                                                           {&modal, "modal"},     {&other, "other program"}};
    for (const auto& [w, name] : known)
      if (w->id == id) return name;
    return id.toStdString() + " '" + display.xdotool({QStringLiteral("getwindowname"), id}).toStdString() + "'";
  }
  void ClickToggle(int fromLeft) { display.click(main, fromLeft, main.height - kToggleFromBottom); }
  void ClickMain() { display.click(main, kQuietX, main.height - kQuietFromBottom); }
  // Window > Bring All to Front from the main window's menu bar, by the keyboard (Alt, the
  // third menu, its first item).
  void BringAllToFront() {
    display.keys(main, {QStringLiteral("alt")});
    display.keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
  }
  void ShowHistory() {
    display.click(main, main.width - kHistoryToggleFromRight, main.height - kToggleFromBottom);
    history = display.waitWindow(IsHistory);
  }

  XDisplay display;
  Window main, counts, details, history, modal, other;
};

class FloatingWindows : public OnAnXServer, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    const QString name = QString::fromLatin1(GetParam());
    if (!XDisplay::Available() || !XDisplay::CanReadStacking() || !WindowManager::Available(name))
      GTEST_SKIP() << "needs Xvfb, xdotool, xprop, xwininfo and " << GetParam();
    ProgramRun::SetUp();
    ASSERT_TRUE(display.start()) << "no X server";
    wm = std::make_unique<WindowManager>(name);
    ASSERT_TRUE(wm->start(display)) << "the window manager did not start: " << wm->output();
    OnDisplay(display.name());
  }
  void TearDown() override {
    ProgramRun::TearDown();
    wm.reset();
  }

  // The window manager has handled everything so far and window w has the keyboard.
  ::testing::AssertionResult Active(const Window& w) {
    if (!kgtest::WaitFor([&] { return display.activeWindow() == w.id; }, 10000))
      return ::testing::AssertionFailure() << "the active window is " << Name(display.activeWindow());
    if (!display.syncWithWindowManager()) return ::testing::AssertionFailure() << "the window manager does not answer";
    if (display.activeWindow() != w.id)
      return ::testing::AssertionFailure() << "then the active window became " << Name(display.activeWindow());
    return ::testing::AssertionSuccess();
  }

  // Starts the program on these preferences: the floating windows show, and the main
  // window, with the keyboard.
  void StartShown(const QByteArray& prefs) {
    Write(PrefsPath(), prefs);
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Mapped(true)) << "main " << main.id.toStdString() << ", count " << counts.id.toStdString()
                              << ", details " << details.id.toStdString();
    ASSERT_TRUE(Active(main));
  }

  std::unique_ptr<WindowManager> wm;
};

// Shown at the start, the floating windows stand above the main window, which shows and
// takes the keyboard after them; then above whichever window of the program the user
// clicks and after "Bring All to Front". Their title bars offer no minimise or maximise,
// and a request to minimise them leaves them shown. They stay while the main window is
// minimised or hidden, and stand above it again when their Show brings it back with the
// keyboard.
TEST_P(FloatingWindows, StandAboveEveryWindowOfTheProgram) {
  StartShown(Prefs(true, true));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(FloatAbove(main)) << "at the start";
  for (const Window* w : {&counts, &details}) {
    const QString actions = display.allowedActions(w->id);
    for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
      EXPECT_FALSE(actions.contains(QLatin1String(action))) << Name(w->id) << ": " << actions.toStdString();
  }

  // The count window over the main window; the count window clicked, then the main one.
  const QString mainAt = display.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), main.id});
  const auto value = [&](const char* key) {
    return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key))).match(mainAt).captured(1).toInt();
  };
  display.xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), counts.id, QString::number(value("X") + 450),
                   QString::number(value("Y") + 150)});
  display.click(counts, 100, 60);
  ASSERT_TRUE(Active(counts));
  ClickMain();
  ASSERT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main)) << "after a click in the main window";

  // The history window, shown from its toggle, then clicked.
  ShowHistory();
  ASSERT_FALSE(history.id.isEmpty()) << "the history window did not show";
  display.click(history, 300, 200);
  ASSERT_TRUE(Active(history));
  EXPECT_TRUE(FloatAbove(history)) << "after a click in the history window";

  // Bring All to Front while the main window has the keyboard but stands under the history
  // window, and the count window is minimised where the window manager lets a program ask
  // it (no button offers it): the main window comes above the history window, the
  // floating ones above it, and the count window comes back without the keyboard.
  ClickMain();
  ASSERT_TRUE(Active(main));
  display.xdotool({QStringLiteral("windowraise"), history.id});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.stackedAbove({history.id}, main.id); }, 10000));
  display.xdotool({QStringLiteral("windowminimize"), counts.id});
  ASSERT_TRUE(display.syncWithWindowManager());
  BringAllToFront();
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.stackedAbove({main.id}, history.id) && Shown(counts); }, 10000))
      << "Bring All to Front did not raise the main window and bring back the count window";
  ASSERT_TRUE(display.syncWithWindowManager());
  EXPECT_NE(display.activeWindow(), counts.id) << "the count window took the keyboard";
  EXPECT_TRUE(FloatAbove(main)) << "after Bring All to Front";
  EXPECT_TRUE(FloatAbove(history)) << "after Bring All to Front";

  // The main window minimised, then hidden by its close (the user asked to keep the
  // program running): the floating windows stay where they are.
  const auto floatingStay = [&] {
    ASSERT_TRUE(display.syncWithWindowManager());
    EXPECT_FALSE(display.window(IsCounts).id.isEmpty()) << "the count window went with the main window";
    EXPECT_FALSE(display.window(IsDetails).id.isEmpty()) << "the details window went with the main window";
  };
  // The count window's Show button (right and bottom of the window) brings it back.
  const auto pressShow = [&] { display.clickFromBottomRight(counts, 11 + 28, 11); };
  display.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), main.id});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(IsMain).id.isEmpty(); }, 10000)) << "not minimised";
  floatingStay();
  pressShow();
  ASSERT_FALSE(display.waitWindow([&](const Window& w) { return w.id == main.id; }).id.isEmpty())
      << "Show left the main window minimised";
  ASSERT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main)) << "after the main window came back from the minimised state";

  display.keys(main, {QStringLiteral("ctrl+w")});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(IsMain).id.isEmpty(); }, 10000)) << "Close did not hide";
  floatingStay();
  pressShow();
  ASSERT_FALSE(display.waitWindow([&](const Window& w) { return w.id == main.id; }).id.isEmpty())
      << "Show did not bring the main window back";
  EXPECT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main)) << "after the main window came back from hiding";

  Terminate();
}

// The floating windows show without taking the keyboard. At a start with the main window
// left hidden, nothing else of the program can take it, and a window manager gives it to a
// new window unless told not to (openbox does so for these windows only then). Later,
// shown by their toggles (✓ and ☰), they leave it to the main window.
TEST_P(FloatingWindows, ShowWithoutTakingTheKeyboard) {
  Write(PrefsPath(), Prefs(true, true) + "Fenetr Main Visibl :@: False\n");
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Mapped(false));
  ASSERT_TRUE(display.syncWithWindowManager());
  for (const Window* w : {&counts, &details})
    EXPECT_NE(display.activeWindow(), w->id) << Name(w->id) << " took the keyboard at the start";
  EXPECT_TRUE(display.window(IsMain).id.isEmpty()) << "the main window showed";

  // The count window's Show button brings the main window; the user clicks in it.
  display.clickFromBottomRight(counts, 11 + 28, 11);
  main = display.waitWindow(IsMain);
  ASSERT_FALSE(main.id.isEmpty()) << "Show did not bring the main window";
  ClickMain();
  ASSERT_TRUE(Active(main));

  struct Toggle {
    const char* name;
    int fromLeft;
    bool (*fits)(const Window&);
    Window* shown;
  };
  for (const Toggle& t : {Toggle{"details", kDetailsToggle, IsDetails, &details}, Toggle{"count", kCountsToggle, IsCounts, &counts}}) {
    SCOPED_TRACE(t.name);
    ClickToggle(t.fromLeft);  // hidden
    ASSERT_TRUE(kgtest::WaitFor([&] { return display.window(t.fits).id.isEmpty(); }, 10000)) << "the toggle hid nothing";
    ClickToggle(t.fromLeft);  // shown again
    Window* shown = t.shown;
    *shown = display.waitWindow(t.fits);
    ASSERT_FALSE(shown->id.isEmpty()) << "the toggle showed no window";
    EXPECT_TRUE(Active(main));
  }
  EXPECT_TRUE(FloatAbove(main));
  Terminate();
}

// Another program's window, once active, goes above the floating windows, which float
// above this program's windows only; the global count window ("Keep the accounts window in
// front") stays above it. The other program is an X client of the test's own.
class OtherProgram : public FloatingWindows {
protected:
  // xmessage shown, clicked by the user.
  void ShowAndClickOtherProgram() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display.name());
    xmessage.setProcessEnvironment(e);
    xmessage.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("500x300+760+300"),
                                                QStringLiteral("Another program")});
    ASSERT_TRUE(xmessage.waitForStarted(10000)) << "xmessage did not start";
    ASSERT_TRUE(kgtest::WaitFor(
        [&] {
          other.id = display.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--class"), QStringLiteral("xmessage")});
          return !other.id.isEmpty() && !other.id.contains(QLatin1Char('\n'));
        },
        10000))
        << "the other program's window did not show";
    display.click(other, 250, 150);
    ASSERT_TRUE(Active(other));
  }
  void TearDown() override {
    if (xmessage.state() != QProcess::NotRunning) {
      xmessage.kill();
      xmessage.waitForFinished(5000);
    }
    FloatingWindows::TearDown();
  }
  QProcess xmessage;
};

TEST_P(OtherProgram, GoesAboveTheFloatingWindowsAndUnderTheMainWindowOnceClicked) {
  StartShown(Prefs(true));
  ASSERT_FALSE(HasFatalFailure());
  ShowAndClickOtherProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(display.stackedAbove({other.id}, counts.id) && display.stackedAbove({other.id}, details.id))
      << Stacking(::testing::AssertionFailure()).message();
  ClickMain();
  EXPECT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main));
  Terminate();
}

TEST_P(OtherProgram, StaysUnderTheGlobalCountWindow) {
  StartShown(Prefs(true) + "Fenetre CpteMess Globale :@: True\n");
  ASSERT_FALSE(HasFatalFailure());
  ShowAndClickOtherProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(FloatAbove(other, true)) << "the global count window went under another program's window";
  Terminate();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OtherProgram, ::testing::Values("openbox", "metacity", "xfwm4"),
                         [](const auto& info) { return std::string(info.param); });

// A modal window (the Preferences, the composer) stands above the floating windows with the
// keyboard. Minimised, it comes straight back: it blocks every other window, and hidden it
// would leave a program that takes no click and says nothing of why. Closed, it gives the
// keyboard back to the main window it came from, not to a floating window.
TEST_P(FloatingWindows, AModalWindowStandsAboveThemNeverHidesAndGivesTheKeyboardBack) {
  kgtest::ScriptedPop3Server pop;
  pop.messages = {kgtest::Mail("m1", "Friend <friend@example.com>", "Ann <ann@kg.test>", "Lunch",
                               "Content-Type: text/plain\r\n", "See you at noon.\r\n")};
  ASSERT_TRUE(pop.listen());
  StartShown(Prefs(true, false, pop.port(), true));
  ASSERT_FALSE(HasFatalFailure());
  // The fetch at start lists the message and leaves it selected.
  ASSERT_TRUE(kgtest::WaitFor([&] { return pop.lines().contains("QUIT") && pop.openConnections() == 0; }, 20000))
      << pop.lines().join(' ').toStdString();
  const auto modalAbove = [&] {
    if (display.stackedAbove({modal.id}, counts.id) && display.stackedAbove({modal.id}, details.id))
      return ::testing::AssertionSuccess();
    return Stacking(::testing::AssertionFailure());
  };

  // The menu and the reply button answer once the fetch's wrap-up is over.
  for (int attempt = 0; attempt < 3 && modal.id.isEmpty(); ++attempt) {
    display.keys(main, {QStringLiteral("ctrl+comma")});
    modal = display.waitWindow(IsPrefs);
  }
  ASSERT_FALSE(modal.id.isEmpty()) << "the Preferences did not open";
  ASSERT_TRUE(Active(modal));
  EXPECT_TRUE(modalAbove());
  display.xdotool({QStringLiteral("windowminimize"), modal.id});
  ASSERT_TRUE(display.syncWithWindowManager());
  EXPECT_TRUE(kgtest::WaitFor([&] { return Shown(modal); }, 10000)) << "the Preferences stayed minimised";
  EXPECT_TRUE(Active(modal));
  display.click(modal, kPrefsOkX, kPrefsOkY);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Shown(modal); }, 10000)) << "OK did not close the Preferences";
  EXPECT_TRUE(Active(main)) << "after the Preferences closed";

  modal = {};
  for (int attempt = 0; attempt < 3 && modal.id.isEmpty(); ++attempt) {
    display.clickFromBottomRight(main, kReplyFromRight, kReplyFromBottom);
    modal = display.waitWindow(IsComposer);
  }
  ASSERT_FALSE(modal.id.isEmpty()) << "the composer did not open";
  ASSERT_TRUE(Active(modal));
  EXPECT_TRUE(modalAbove());
  display.click(modal, kComposerCancelX, kComposerCancelY);
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Shown(modal); }, 10000)) << "Cancel did not close the composer";
  EXPECT_TRUE(Active(main)) << "after the composer closed";
  Terminate();
}

// A second launch while the main window is minimised brings it back with the keyboard, as
// the count window's Show does, and ends with exit code 0.
TEST_P(FloatingWindows, ASecondLaunchBringsBackTheMinimisedMainWindow) {
  StartShown(Prefs(true));
  ASSERT_FALSE(HasFatalFailure());
  display.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), main.id});
  ASSERT_TRUE(kgtest::WaitFor([&] { return !Shown(main); }, 10000)) << "not minimised";
  ASSERT_TRUE(display.syncWithWindowManager());

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
  ASSERT_TRUE(second.waitForFinished(20000)) << "the second launch did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(kgtest::WaitFor([&] { return Shown(main); }, 10000)) << "the main window stayed minimised";
  EXPECT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main));
  Terminate();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FloatingWindows, ::testing::Values("openbox", "metacity", "xfwm4"),
                         [](const auto& info) { return std::string(info.param); });

// With no window manager nothing but the program keeps the floating windows up: they stand
// above the main window at the start, and above the main and history windows after Bring
// All to Front.
class FloatingWithoutWindowManager : public OnAnXServer {
protected:
  void SetUp() override {
    if (!XDisplay::Available() || !XDisplay::CanReadStacking())
      GTEST_SKIP() << "needs Xvfb, xdotool, xprop and xwininfo";
    ProgramRun::SetUp();
    ASSERT_TRUE(display.start()) << "no X server";
    OnDisplay(display.name());
  }
};

// Each look reads the stack once (two X clients started on a busy machine): the relations
// it tells hold at one moment, and the bound only tells "happens" from "never happens".
TEST_F(FloatingWithoutWindowManager, StandAboveTheProgramsWindowsAtStartAndAfterBringAllToFront) {
  constexpr int kBoundMs = 60000;
  const auto stacked = [&](const std::function<bool(const QStringList&)>& holds) {
    return kgtest::WaitFor([&] { return holds(display.stacking()); }, kBoundMs);
  };
  Write(PrefsPath(), Prefs(true));
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Mapped(true));
  EXPECT_TRUE(stacked([&](const QStringList& order) { return XDisplay::Above(order, {counts.id, details.id}, main.id); }))
      << Stacking(::testing::AssertionFailure()).message();

  ShowHistory();
  ASSERT_FALSE(history.id.isEmpty()) << "the history window did not show";
  display.xdotool({QStringLiteral("windowraise"), history.id});
  ASSERT_TRUE(stacked([&](const QStringList& order) {
    return XDisplay::Above(order, {history.id}, main.id) && !XDisplay::Above(order, {counts.id, details.id}, history.id);
  })) << Stacking(::testing::AssertionFailure()).message();
  BringAllToFront();
  EXPECT_TRUE(stacked([&](const QStringList& order) {
    return XDisplay::Above(order, {main.id}, history.id) && XDisplay::Above(order, {counts.id, details.id}, main.id) &&
           XDisplay::Above(order, {counts.id, details.id}, history.id);
  })) << Stacking(::testing::AssertionFailure()).message();
  Terminate();
}

// The tests' X server never starts over when its last client leaves: a start over drops the
// connections that come in meanwhile, and a window manager that connects as one of the
// tests' short X clients ends is turned away. What that client left on the root window is
// still there for the next one.
TEST(TestXServer, KeepsWhatItHoldsWhenItsLastClientLeaves) {
  if (!XDisplay::Available() || !XDisplay::CanReadStacking()) GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
  XDisplay display;
  ASSERT_TRUE(display.start()) << "no X server";
  display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("KG_LEFT"),
                                        QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("KG_LEFT"),
                                        QStringLiteral("kept")});
  const QString left = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("KG_LEFT")});
  EXPECT_TRUE(left.contains(QStringLiteral("\"kept\""))) << left.toStdString();
}

}  // namespace
