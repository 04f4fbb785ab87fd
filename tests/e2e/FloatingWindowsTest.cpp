// The count and details windows float above the program's own windows under a real
// window manager (openbox on an X server of the test's own), whatever window the user
// clicks, and they show without taking the keyboard from the window in use.

#include "tests/e2e/ProgramRun.h"
#include "tests/e2e/XDisplay.h"

namespace {

using kgtest::WindowManager;
using kgtest::XDisplay;
using Window = XDisplay::Window;

// One account, nothing fetched by itself, no help tags (a tooltip would be one more
// window on the display), the floating windows as asked.
QByteArray Prefs(bool floatingShown, bool hideOnClose = false) {
  const QByteArray shown = floatingShown ? "True" : "False";
  const QByteArray base = "Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\n"
                          "Afficher HelpTag :@: False\nRelever Auto :@: False\nPurger Auto :@: False\n"
                          "Utiliser Trousseau d'acces :@: False\nAff CpteMess :@: " + shown +
                          "\nAff Details :@: " + shown + "\nPas Quit quand Close :@: " +
                          (hideOnClose ? "True" : "False") + '\n';
  return kgtest::WithAccounts(base, {}, {{"Ann", "ann@kg.test", "ann", "ann-pw", 110, false}});
}

bool IsMain(const Window& w) { return w.title == "Kestrelgate" && w.width >= 700; }
bool IsCounts(const Window& w) { return w.width == 210 && w.height == 160; }
bool IsDetails(const Window& w) { return w.title == QStringLiteral("✓"); }
bool IsHistory(const Window& w) { return w.width == 770; }

// Places in the main window: the toggles of the bottom bar from its bottom corners, and a
// place in the empty message text that no other window covers here.
constexpr int kToggleFromBottom = 17, kDetailsToggle = 29, kCountsToggle = 58;
constexpr int kHistoryToggleFromRight = 57;
constexpr int kQuietX = 100, kQuietFromBottom = 120;

class FloatingWindows : public kgtest::ProgramRun {
protected:
  void SetUp() override {
    if (!XDisplay::Available() || !WindowManager::Available() || !XDisplay::CanReadStacking())
      GTEST_SKIP() << "needs Xvfb, xdotool, xprop and a window manager (openbox)";
    ProgramRun::SetUp();
    ASSERT_TRUE(display.start()) << "no X server";
    ASSERT_TRUE(wm.start(display)) << "the window manager did not start";
    OnDisplay(display.name());
  }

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
  // The window manager has handled everything so far and window w has the keyboard.
  ::testing::AssertionResult Active(const Window& w) {
    if (!kgtest::WaitFor([&] { return display.activeWindow() == w.id; }, 10000))
      return ::testing::AssertionFailure() << "the active window is " << Name(display.activeWindow());
    if (!display.syncWithWindowManager()) return ::testing::AssertionFailure() << "the window manager does not answer";
    if (display.activeWindow() != w.id)
      return ::testing::AssertionFailure() << "then the active window became " << Name(display.activeWindow());
    return ::testing::AssertionSuccess();
  }
  // The count and details windows stand above window w.
  ::testing::AssertionResult FloatAbove(const Window& w) {
    if (display.stackedAbove({counts.id, details.id}, w.id)) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "stacking, bottom first:";
    for (const QString& id : display.stacking()) failure << " " << Name(id);
    return failure;
  }
  std::string Name(const QString& id) const {
    const std::pair<const Window*, const char*> known[] = {
        {&main, "main"}, {&counts, "count"}, {&details, "details"}, {&history, "history"}};
    for (const auto& [w, name] : known)
      if (w->id == id) return name;
    return id.toStdString() + " '" + display.xdotool({QStringLiteral("getwindowname"), id}).toStdString() + "'";
  }
  void ClickToggle(int fromLeft) { display.click(main, fromLeft, main.height - kToggleFromBottom); }
  void ClickMain() { display.click(main, kQuietX, main.height - kQuietFromBottom); }

  XDisplay display;
  WindowManager wm;
  Window main, counts, details, history;
};

// Shown at the start, the floating windows stand above the main window, which shows and
// takes the keyboard after them; then above whichever window of the program the user
// clicks and after "Bring All to Front". They stay while the main window is minimised or
// hidden, and stand above it again when it comes back.
TEST_F(FloatingWindows, StandAboveEveryWindowOfTheProgram) {
  Write(PrefsPath(), Prefs(true, true));
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Mapped(true))
      << "main " << main.id.toStdString() << ", count " << counts.id.toStdString() << ", details "
      << details.id.toStdString();
  ASSERT_TRUE(Active(main));
  EXPECT_TRUE(FloatAbove(main)) << "at the start";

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
  display.click(main, main.width - kHistoryToggleFromRight, main.height - kToggleFromBottom);
  history = display.waitWindow(IsHistory);
  ASSERT_FALSE(history.id.isEmpty()) << "the history window did not show";
  display.click(history, 300, 200);
  ASSERT_TRUE(Active(history));
  EXPECT_TRUE(FloatAbove(history)) << "after a click in the history window";

  // Window > Bring All to Front from the main window's menu bar, by the keyboard (Alt, the
  // third menu, its first item), while the main window has the keyboard but stands under
  // the history window: it comes above the history window, and the floating ones above it.
  ClickMain();
  ASSERT_TRUE(Active(main));
  display.xdotool({QStringLiteral("windowraise"), history.id});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.stackedAbove({history.id}, main.id); }, 10000));
  display.keys(main, {QStringLiteral("alt")});
  display.keys({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
  ASSERT_TRUE(kgtest::WaitFor([&] { return display.stackedAbove({main.id}, history.id); }, 10000))
      << "Bring All to Front did not raise the main window";
  ASSERT_TRUE(display.syncWithWindowManager());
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
  ASSERT_TRUE(display.syncWithWindowManager());
  EXPECT_TRUE(FloatAbove(main)) << "after the main window came back from hiding";

  Terminate();
}

// The floating windows show without taking the keyboard. At a start with the main window
// left hidden, nothing else of the program can take it, and a window manager gives it to a
// new window unless told not to (openbox does so for these windows only then). Later,
// shown by their toggles (✓ and ☰), they leave it to the main window.
TEST_F(FloatingWindows, ShowWithoutTakingTheKeyboard) {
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

}  // namespace
