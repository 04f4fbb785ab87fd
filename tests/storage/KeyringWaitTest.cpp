// A keychain call whose answer the keyring holds back (its daemon stopped where it is),
// on an X server: the call waits with the event loop running, so the windows repaint and
// timers fire, while the user's clicks and keys wait for the call's end (nothing re-enters
// the program under it); deleting an item waits the same way.

#include "platform/system/KeychainItem.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using platform::KeychainItem;

namespace {

const QString kService = QStringLiteral("Kestrelgate Wait Test");

class KeyringWait : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the test needs its X server";
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    KeychainItem item;
    item.ServiceName = kService;
    item.AccountName = QStringLiteral("org.example.account");
    item.Label = QStringLiteral("label");
    ASSERT_TRUE(item.AddPassword(QStringLiteral("secret"))) << item.LastError().message.toStdString();
  }

  // Runs call with the keyring's answers held back. Meanwhile, from the event loop,
  // during() is asked every few milliseconds whether its part is done: then the answers
  // go. Answers whether that happened while the call waited (a guard lets them go after
  // 15 s whatever happens, so that a call that shuts the loop out still ends).
  bool WhileTheAnswerIsHeld(const std::function<void()>& call, const std::function<bool()>& during) {
    bool inCall = false, releasedInCall = false, released = false;
    QTimer poll, guard;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (released || !inCall || !during()) return;
      releasedInCall = released = true;
      session.releaseAnswers();
    });
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      released = true;
      session.releaseAnswers();
    });
    if (!session.holdAnswers()) {
      ADD_FAILURE() << "the keyring could not be held";
      return false;
    }
    poll.start();
    guard.start(15000);
    inCall = true;
    call();
    inCall = false;
    if (!released) session.releaseAnswers();
    return releasedInCall;
  }

  // xdotool against the test's X server; false when it failed.
  static bool Xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
  }

  kgtest::SecretServiceSession session;
};

class PaintCounter : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(KeyringWait, TheWindowsRepaint) {
  PaintCounter window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int before = -1;
  KeychainItem item;
  item.ServiceName = kService;
  QString password;
  bool found = false;
  const bool repainted = WhileTheAnswerIsHeld([&] { found = item.FindPassword(password); },
                                              [&] {
                                                if (before < 0) {
                                                  before = window.paints;
                                                  window.update();
                                                  return false;
                                                }
                                                return window.paints > before;
                                              });
  EXPECT_TRUE(repainted) << "the window did not repaint while the keyring was asked";
  EXPECT_TRUE(found) << item.LastError().message.toStdString();
  EXPECT_EQ(password, QStringLiteral("secret"));
}

// A click, then a change of the window's size, both on the X server while the call waits:
// the size change is taken (the window follows it) while the click waits for the call's
// end, though it came first.
TEST_F(KeyringWait, ClicksWaitForTheCallsEnd) {
  QPushButton button(QStringLiteral("Press"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  button.resize(200, 100);
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  const QString window = QString::number(button.winId());
  int clicksDuringTheWait = -1;
  bool sent = false;
  KeychainItem item;
  item.ServiceName = kService;
  QString password;
  const bool held = WhileTheAnswerIsHeld([&] { item.FindPassword(password); },
                                         [&] {
                                           if (!sent) {
                                             sent = true;
                                             EXPECT_TRUE(Xdotool({"mousemove", "--window", window, "100", "50", "click",
                                                                  "1", "windowsize", window, "300", "120"}));
                                             return false;
                                           }
                                           if (button.width() != 300) return false;
                                           clicksDuringTheWait = clicks;
                                           return true;
                                         });
  ASSERT_TRUE(held) << "the size change was not taken while the keyring was asked";
  EXPECT_EQ(clicksDuringTheWait, 0) << "the click was taken inside the wait";
  EXPECT_TRUE(kgtest::WaitFor([&] { return clicks == 1; })) << "the click was lost";
}

TEST_F(KeyringWait, ADeleteWaitsWithTheLoopRunning) {
  KeychainItem item;
  item.ServiceName = kService;
  QString password;
  ASSERT_TRUE(item.FindPassword(password));
  bool removed = false;
  EXPECT_TRUE(WhileTheAnswerIsHeld([&] { removed = item.Remove(); }, [] { return true; }))
      << "the delete shut the event loop out";
  EXPECT_TRUE(removed) << item.LastError().message.toStdString();
  KeychainItem gone;
  gone.ServiceName = kService;
  EXPECT_FALSE(gone.FindPassword(password));
  EXPECT_EQ(gone.LastError().code, platform::KeychainError::Code::NotFound);
}

}  // namespace
