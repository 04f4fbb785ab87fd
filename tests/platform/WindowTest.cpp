#include "platform/core/Application.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/System.h"
#include "platform/core/Thread.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct TestApp : platform::DesktopApplication {
  QStringList events;
  bool Event_AppleEventReceived(const QString& c, const QString& id) override {
    events << c + "/" + id;
    return true;
  }
};

class Probe : public platform::DesktopWindow, public platform::ImplicitInstance<Probe> {
public:
  static inline int constructed = 0;
  static inline QStringList log;
  bool refuse = false;
  Probe() : DesktopWindow("Probe") { ++constructed; }
  void Event_Opening() override {
    log << "opening";
    // Reaching the instance from its own opening must not build a second one.
    EXPECT_EQ(&Probe::instance(), this);
  }
  bool Event_CancelClosing(bool quitting) override {
    log << (quitting ? "cancel-quit" : "cancel");
    return refuse;
  }
  void Event_Closing() override { log << "closing"; }
};

}  // namespace

TEST(Window, ImplicitInstanceIsCreatedOnceAndRecreatedAfterClose) {
  TestApp app;
  Probe::constructed = 0;
  Probe::log.clear();
  EXPECT_EQ(Probe::existing(), nullptr);
  Probe& p = Probe::instance();
  EXPECT_EQ(&Probe::instance(), &p);
  EXPECT_EQ(Probe::constructed, 1);
  EXPECT_TRUE(p.Visible());
  EXPECT_EQ(app.WindowCount(), 1);

  p.refuse = true;
  EXPECT_FALSE(p.Close());
  EXPECT_EQ(Probe::existing(), &p);
  p.refuse = false;
  EXPECT_TRUE(p.Close());
  EXPECT_EQ(Probe::existing(), nullptr);
  EXPECT_EQ(Probe::log, QStringList({"opening", "cancel", "cancel", "closing"}));
  Probe::instance();
  EXPECT_EQ(Probe::constructed, 2);
  Probe::instance().Close();
  kgtest::WaitFor([&] { return app.WindowCount() == 0; });
}

TEST(Window, OrderlyQuitStopsAtTheFirstRefusal) {
  TestApp app;
  Probe::log.clear();
  Probe& p = Probe::instance();
  p.refuse = true;
  int exitCalls = 0;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { ++exitCalls; });
  app.RequestQuit();
  EXPECT_EQ(Probe::existing(), &p);
  EXPECT_EQ(Probe::log.last(), "cancel-quit");
  p.refuse = false;
  p.Close();
}

TEST(Window, ShowModalReturnsWhenTheWindowHides) {
  TestApp app;
  Probe& p = Probe::instance();
  QTimer::singleShot(10, [&] { p.Hide(); });
  p.ShowModal();
  EXPECT_FALSE(p.Visible());
  p.Close();
}

TEST(Window, SecondLaunchArrivesAsReopen) {
  TestApp app;
  ASSERT_TRUE(platform::DesktopApplication::ClaimSingleInstance("kg-test-instance"));
  // The claim is held: a second claimant hands over instead.
  EXPECT_FALSE(platform::DesktopApplication::ClaimSingleInstance("kg-test-instance"));
  EXPECT_TRUE(kgtest::WaitFor([&] { return !app.events.isEmpty(); }));
  EXPECT_EQ(app.events, QStringList({"aevt/rapp"}));
}

// ---- Events of a window that wait in a loop of their own (a question, a popup menu, a
// modal window, a pause), and what may happen meanwhile.

namespace {

// A modal window that an event of Probe shows.
class Modal : public platform::DesktopWindow, public platform::ImplicitInstance<Modal> {
public:
  Modal() : DesktopWindow("Modal") { setDefaultVisible(false); }
};

enum class Wait { Question, TwoQuestions, ThreeQuestions, PopupMenu, ModalWindow, Pause, Yield };

// Waits as the case says, inside the event that calls it; returns once the wait is over.
void WaitInsideTheEvent(Wait wait, QWidget* over) {
  switch (wait) {
    case Wait::Question: {
      QDialog question(over);
      question.setModal(true);
      question.exec();
      break;
    }
    case Wait::TwoQuestions:
    case Wait::ThreeQuestions:
      // The second, and the third, come up after the signal.
      for (int i = 0; i < (wait == Wait::TwoQuestions ? 2 : 3); ++i) {
        QDialog question(over);
        question.setModal(true);
        question.exec();
      }
      break;
    case Wait::PopupMenu: {
      QMenu menu;
      menu.addAction(QStringLiteral("Item"));
      menu.exec(over->mapToGlobal(QPoint(10, 10)));
      break;
    }
    case Wait::ModalWindow:
      Modal::instance().ShowModal();
      break;
    case Wait::Pause:
      platform::Thread::SleepCurrent(300);
      break;
    case Wait::Yield: {
      // A launcher waiting on the main thread for a worker to end turns the loop by hand.
      bool over = false;
      QTimer::singleShot(300, [&] { over = true; });
      while (!over) platform::Thread::YieldToNext();
      break;
    }
  }
}

// Should a wait stay up, it is put away so that the test fails instead of hanging.
void EndStrayWaitsAfter(int ms, QObject* context) {
  QTimer::singleShot(ms, context, [] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
  });
}

struct WaitCase {
  const char* name;
  Wait wait;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class ForcedQuitInsideAnEvent : public ::testing::TestWithParam<WaitCase> {};

}  // namespace

// SIGTERM while an event of a window waits: what holds the wait is put away as its Cancel,
// the event ends with its window still there, and only then, from the main loop, do the
// windows close and the program end.
TEST_P(ForcedQuitInsideAnEvent, ClosesTheWindowsOnlyOnceTheEventHasEnded) {
  const WaitCase& c = GetParam();
  TestApp app;
  Probe::log.clear();
  QPointer<Probe> probe = &Probe::instance();
  bool windowThere = false;
  QElapsedTimer signalled;
  QTimer::singleShot(30, &app, [&] {
    signalled.start();
    app.SignalQuit();
  });
  EndStrayWaitsAfter(20000, &app);
  // An event of the window, from the main loop.
  QTimer::singleShot(0, probe, [&] {
    WaitInsideTheEvent(c.wait, probe->widget());
    Probe::log << "event ended";
    windowThere = probe && !probe->IsClosed();
  });
  QEventLoop mainLoop;
  QTimer::singleShot(40000, &mainLoop, &QEventLoop::quit);
  mainLoop.exec();
  EXPECT_LT(signalled.elapsed(), 15000) << "the quit waited for a wait to be put away by the test";
  EXPECT_TRUE(windowThere) << "the window closed under its event";
  EXPECT_EQ(Probe::log, QStringList({"opening", "event ended", "cancel-quit", "closing"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(probe) << "the closed window goes";
  EXPECT_EQ(Modal::existing(), nullptr) << "the modal window closed as its Cancel";
}

INSTANTIATE_TEST_SUITE_P(Waits, ForcedQuitInsideAnEvent,
                         ::testing::Values(WaitCase{"question", Wait::Question},
                                           WaitCase{"question_after_the_signal", Wait::TwoQuestions},
                                           WaitCase{"two_questions_after_the_signal", Wait::ThreeQuestions},
                                           WaitCase{"popup_menu", Wait::PopupMenu},
                                           WaitCase{"modal_window", Wait::ModalWindow},
                                           WaitCase{"pause", Wait::Pause},
                                           WaitCase{"loop_turned_by_hand", Wait::Yield}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window closed while one of its events waits is deleted once that event has ended, not
// by the loop of the wait.
TEST(Window, AWindowClosedDuringAWaitOfItsEventGoesAfterTheEvent) {
  TestApp app;
  QPointer<Probe> probe = &Probe::instance();
  bool thereAfterTheWait = false;
  QTimer::singleShot(0, probe, [&] {
    QTimer::singleShot(20, [&] { probe->Close(); });
    platform::Thread::SleepCurrent(200);
    thereAfterTheWait = probe;
  });
  kgtest::WaitFor([&] { return !probe; }, 10000);
  EXPECT_TRUE(thereAfterTheWait);
  EXPECT_FALSE(probe);
}

TEST(Dialogs, ScriptedAnswersReachTheCaller) {
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(3, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, "Question");
    EXPECT_EQ(r.alternateCaption, "Other");
  });
  platform::MessageDialog d;
  d.Message = "Question";
  d.AlternateActionButton.Caption = "Other";
  d.AlternateActionButton.Visible = true;
  EXPECT_EQ(d.ShowModal(), 3);
  EXPECT_EQ(dialogs.pending(), 0);
}

TEST(System, SeamsForBeepsClockScreenKeysAndLinks) {
  platform::testing::ResetBeepCount();
  platform::Beep();
  platform::Beep();
  EXPECT_EQ(platform::testing::BeepCount(), 2);

  const auto t0 = platform::Ticks();
  platform::testing::AdvanceClock(1000);
  EXPECT_GE(platform::Ticks() - t0, 60);
  platform::testing::SetNow(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(platform::Now().date(), QDate(2030, 1, 2));
  platform::testing::ResetClock();

  platform::testing::SetScreenRect(QRect(0, 0, 800, 600));
  EXPECT_EQ(platform::ScreenRect().width(), 800);
  platform::testing::SetModifiers(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(platform::ControlKey());
  EXPECT_TRUE(platform::ShiftKey());
  EXPECT_FALSE(platform::OptionKey());

  platform::testing::ClearOpenedUrls();
  EXPECT_TRUE(platform::ShowURL("https://example.org/a"));
  EXPECT_TRUE(platform::ShowURL("mailto:someone@example.org"));
  EXPECT_FALSE(platform::ShowURL("file:///etc/passwd"));
  EXPECT_FALSE(platform::ShowURL("javascript:alert(1)"));
  EXPECT_EQ(platform::testing::OpenedUrls(),
            QStringList({"https://example.org/a", "mailto:someone@example.org"}));
}

#include "platform/controls/DesktopControl.h"

TEST(Controls, LocksKeepTheirMarginsWhenTheWindowIsResized) {
  TestApp app;
  platform::DesktopWindow w("Anchors");
  w.setBounds(10, 10, 400, 300);
  platform::DesktopLabel fixed(&w, "Fixed"), right(&w, "Right"), stretch(&w, "Stretch"), bottom(&w, "Bottom", nullptr, 0);
  fixed.setBounds(10, 10, 50, 20);
  right.setBounds(330, 10, 50, 20);
  right.setLocks(false, true, true, false);
  stretch.setBounds(10, 40, 380, 200);
  stretch.setLocks(true, true, true, true);
  bottom.setBounds(10, 270, 50, 20);
  bottom.setLocks(true, false, false, true);

  w.setBounds(10, 10, 500, 350);
  EXPECT_EQ(QRect(fixed.Left(), fixed.Top(), fixed.Width(), fixed.Height()), QRect(10, 10, 50, 20));
  EXPECT_EQ(QRect(right.Left(), right.Top(), right.Width(), right.Height()), QRect(430, 10, 50, 20));
  EXPECT_EQ(QRect(stretch.Left(), stretch.Top(), stretch.Width(), stretch.Height()), QRect(10, 40, 480, 250));
  EXPECT_EQ(QRect(bottom.Left(), bottom.Top(), bottom.Width(), bottom.Height()), QRect(10, 320, 50, 20));

  EXPECT_EQ(w.Control("fixed"), &fixed);
  EXPECT_EQ(w.Control("Bottom", 0), &bottom);
  EXPECT_EQ(w.Control("Bottom"), nullptr);
  EXPECT_EQ(w.ControlCount(), 4);
}

// The place of a locked control depends only on the window's final size, whatever sizes
// came before: squeezing a control to nothing and growing the window back restores it.
TEST(Controls, LocksGiveTheSameLayoutAfterAnySequenceOfResizes) {
  TestApp app;
  auto frames = [](const std::vector<QSize>& sizes) {
    platform::DesktopWindow w("Anchors");
    w.setBounds(10, 10, 400, 300);
    platform::DesktopLabel fixed(&w, "Fixed"), right(&w, "Right"), stretch(&w, "Stretch"), bottom(&w, "Bottom"),
        corner(&w, "Corner"), wide(&w, "Wide");
    fixed.setBounds(10, 10, 50, 20);
    right.setBounds(330, 10, 50, 20);
    right.setLocks(false, true, true, false);
    stretch.setBounds(10, 40, 380, 200);
    stretch.setLocks(true, true, true, true);
    bottom.setBounds(10, 270, 50, 20);
    bottom.setLocks(true, false, false, true);
    corner.setBounds(300, 260, 90, 30);
    corner.setLocks(false, false, true, true);
    wide.setBounds(20, 250, 360, 10);
    wide.setLocks(true, false, true, true);
    for (QSize s : sizes) w.setBounds(10, 10, s.width(), s.height());
    std::vector<QRect> out;
    for (auto* c : {&fixed, &right, &stretch, &bottom, &corner, &wide})
      // What shows: a squeezed control's own size may be below zero until the window grows.
      out.emplace_back(c->Left(), c->Top(), c->widget()->width(), c->widget()->height());
    return out;
  };
  const struct {
    const char* name;
    std::vector<QSize> sizes;
  } cases[] = {
      {"shrink below every control and back", {{50, 30}, {400, 300}}},
      {"narrow, then low, then back", {{100, 300}, {100, 60}, {400, 300}}},
      {"grow, squeeze, grow", {{900, 700}, {20, 20}, {400, 300}}},
      {"zero size and back", {{0, 0}, {400, 300}}},
      {"many small steps down and up",
       {{350, 250}, {300, 200}, {200, 100}, {120, 50}, {200, 100}, {300, 200}, {400, 300}}},
  };
  const std::vector<QRect> opened = frames({});
  ASSERT_EQ(opened[2], QRect(10, 40, 380, 200));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frames(c.sizes), opened);
    // Ending at another size gives what a single resize to it gives.
    std::vector<QSize> thenLarger = c.sizes;
    thenLarger.push_back({640, 480});
    EXPECT_EQ(frames(thenLarger), frames({{640, 480}}));
  }
  // A control squeezed to nothing has no negative size.
  const std::vector<QRect> tiny = frames({{20, 20}});
  for (const QRect& r : tiny) EXPECT_TRUE(r.width() >= 0 && r.height() >= 0);
  EXPECT_EQ(tiny[2].width(), 0);
}

#include "platform/controls/DesktopListBox.h"
#include "tests/support/HeldKeys.h"

#include <QTreeView>

namespace {
// A question with a list: each key pressed in it reads whether Alt is down, and answers.
class Question : public platform::DesktopWindow {
public:
  Question() : DesktopWindow("Question") {}
  std::optional<bool> altRead;
  bool Event_KeyDown(const QString&) override {
    altRead = platform::OptionKey();
    Hide();
    return true;
  }
};
}  // namespace

// Alt+Down held, Alt let go during the hold: each repeat of Down reads Alt as its press
// did, so it does what the press did. A question its handler asks runs a loop of its own,
// where the keys read as they are: Alt is up there.
TEST(Keys, ARepeatReadsTheKeysOfItsPressAndAQuestionItAsksReadsThemAsTheyAre) {
  TestApp app;
  platform::DesktopWindow w("Keys");
  w.setBounds(10, 10, 300, 200);
  platform::DesktopListBox list(&w, "List");
  list.setBounds(10, 10, 200, 150);
  Question question;
  question.setBounds(50, 50, 200, 100);
  w.Show();
  QWidget* target = list.view();
  kgtest::HeldKeys keys;
  const kgtest::HeldKeys::Key down{Qt::Key_Down, QString(), 116};
  std::vector<bool> altInHandler;
  constexpr int kAsksAt = 4;  // the press and three repeats
  list.KeyDown = [&](const QString&) {
    altInHandler.push_back(platform::OptionKey());
    if (altInHandler.size() == kAsksAt) {
      // The user answers with a key of its own: Down is no longer held.
      QTimer::singleShot(0, &question, [&] {
        keys.press(question.widget(), {Qt::Key_Return, QStringLiteral("\r"), 36});
        keys.release(question.widget(), {Qt::Key_Return, QStringLiteral("\r"), 36});
      });
      question.ShowModal(&w);
      EXPECT_TRUE(platform::OptionKey()) << "back in the handler, the press's keys hold again";
    }
    return true;
  };
  keys.pressModifier(target, Qt::Key_Alt);
  keys.press(target, down);
  keys.releaseModifier(target, Qt::Key_Alt);
  keys.repeats(target, down, false, kAsksAt - 1);
  ASSERT_EQ(altInHandler.size(), std::size_t(kAsksAt));
  EXPECT_EQ(altInHandler, std::vector<bool>(kAsksAt, true)) << "a repeat read Alt as up";
  ASSERT_TRUE(question.altRead.has_value()) << "the question was not answered";
  EXPECT_FALSE(*question.altRead) << "the question read the held key's press";
  EXPECT_FALSE(platform::OptionKey());
}
