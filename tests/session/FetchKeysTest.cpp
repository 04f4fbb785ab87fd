// The keys that class a fetch's messages on their source form (Alt) count only when the
// user pressed them in the program's window: on an X server of the test's own, with
// another client's window (xmessage) to have the keyboard and the keys sent by xdotool as
// a keyboard sends them. The block word stands only in a field the view does not show, so
// a message is spam only when classed on its source, and then its record holds the field.

#include "platform/core/Application.h"
#include "platform/core/System.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/session/SessionFixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace {

using kgtest::ScriptedPop3Server;

constexpr int kMessages = 6;

QByteArray Organised(int i) {
  const QByteArray n = QByteArray::number(i);
  return "From: <colleague" + n + "@kg.test>\r\nTo: me@kg.test\r\nSubject: Minutes " + n +
         "\r\nOrganization: University of Essex\r\nDate: Mon, 7 Apr 2025 10:00:00 +0000\r\nMessage-ID: <org" + n +
         "@kg.test>\r\n\r\nThe minutes of the meeting.\r\n";
}

class FetchKeys : public SessionTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs on an X server of its own";
    for (const char* tool : {"xdotool", "xmessage"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << "needs " << tool;
    SessionTest::SetUp();
    started = true;
    WinMain& w = win();
    w.ListBoxMotsBloquer()->RemoveAllRows();
    w.ListBoxMotsBloquer()->AddRow(QStringLiteral("sex"));
    w.NbBloquer = 1;
    for (int i = 1; i <= kMessages; ++i) server.messages << Organised(i);
    ASSERT_TRUE(server.listen());
    addAccount({.name = QStringLiteral("Box"), .port = server.port(), .include = true});

    other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("kgother"), QStringLiteral("-geometry"),
                                             QStringLiteral("+600+600"), QStringLiteral("another program")});
    ASSERT_TRUE(other.waitForStarted(10000));
    otherId = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--classname"), QStringLiteral("kgother")})
                  .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(otherId.isEmpty()) << "no xmessage window";
    w.Show();
    ASSERT_TRUE(kgtest::WaitFor([&] { return w.widget()->isVisible() && w.widget()->windowHandle()->isExposed(); }, 10000));
    ownId = QString::number(w.widget()->winId());
  }
  void TearDown() override {
    if (!held.isEmpty()) xdotool({QStringLiteral("keyup"), held});
    if (other.state() != QProcess::NotRunning) {
      other.kill();
      other.waitForFinished(5000);
    }
    if (started) SessionTest::TearDown();
  }

  static QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(60000);  // "ends" from "hangs" only
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // The keyboard goes to the window (no window manager runs: the X server is told).
  void focus(const QString& id, Qt::ApplicationState state) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    ASSERT_TRUE(kgtest::WaitFor([&] { return QGuiApplication::applicationState() == state; }, 10000))
        << "the program did not hear the keyboard go";
  }
  void keyDown(const QString& key) {
    xdotool({QStringLiteral("keydown"), key});
    held = key;
    // The X server holds it down from then on.
    ASSERT_TRUE(kgtest::WaitFor([] { return QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier; }, 10000));
  }
  bool purge() {
    win().BevBtnPurgAct(true);
    return kgtest::WaitFor([&] { return !win().BtnSupprMessOn && Fncts::DrapMenu; }, 30000);
  }
  QList<QByteArray> deletions() const {
    QList<QByteArray> out;
    for (const QByteArray& l : server.lines())
      if (l.startsWith("DELE")) out << l;
    return out;
  }

  ScriptedPop3Server server;
  QProcess other;
  QString otherId, ownId, held;
  bool started = false;
};

// Alt held down before the program had the keyboard (pressed in another program's window
// and still held as the program's window takes the keyboard), or pressed in the program's
// window and then held through a switch to another window and back (Alt+Tab): the fetch
// classes on the view, every message is kept.
TEST_F(FetchKeys, AltHeldForAnotherWindowChangesNoClass) {
  for (const bool pressedHere : {false, true}) {
    SCOPED_TRACE(pressedHere ? "pressed in the program, then another window and back" : "pressed in another window");
    focus(pressedHere ? ownId : otherId, pressedHere ? Qt::ApplicationActive : Qt::ApplicationInactive);
    if (HasFatalFailure()) return;
    keyDown(QStringLiteral("alt"));
    if (HasFatalFailure()) return;
    if (pressedHere) {
      ASSERT_TRUE(kgtest::WaitFor([] { return platform::OptionKey(); }, 10000)) << "the press in the program counts";
      focus(otherId, Qt::ApplicationInactive);
    }
    focus(ownId, Qt::ApplicationActive);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(platform::OptionKey());
    ASSERT_TRUE(fetch(0, true));
    ASSERT_EQ(rows(), kMessages);
    // Nothing for a purge to delete.
    for (int r = 0; r < rows(); ++r) EXPECT_EQ(cell(r, 10), QStringLiteral("inco")) << cell(r, 5).toStdString();
    EXPECT_EQ(win().NbSpam, 0);
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    held.clear();
  }
}

// Alt pressed in the program's window and held while the fetch lists: the messages are
// classed on their source, the purge deletes them, and each record holds the source with
// the field the word was found in.
TEST_F(FetchKeys, AltPressedInTheProgramClassesOnTheSourceAndTheRecordHoldsIt) {
  focus(ownId, Qt::ApplicationActive);
  if (HasFatalFailure()) return;
  keyDown(QStringLiteral("alt"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(kgtest::WaitFor([] { return platform::OptionKey(); }, 10000)) << "the press in the program counts";
  ASSERT_TRUE(fetch(0, true));
  ASSERT_EQ(rows(), kMessages);
  for (int r = 0; r < rows(); ++r) EXPECT_EQ(cell(r, 10), QStringLiteral("spam")) << cell(r, 5).toStdString();
  ASSERT_TRUE(purge());
  EXPECT_EQ(deletions().size(), kMessages);
  const QString history = app().HistMessSupp;
  for (int i = 1; i <= kMessages; ++i) {
    const QString subject = QStringLiteral("Minutes %1").arg(i);
    const qsizetype at = history.indexOf(subject);
    ASSERT_GE(at, 0) << "no record of " << subject.toStdString() << "\n" << history.toStdString();
    const qsizetype end = history.indexOf(QString(89, QLatin1Char('*')), at);
    EXPECT_TRUE(history.mid(at, end - at).contains(QStringLiteral("\nOrganization: University of Essex\n")))
        << history.toStdString();
  }
}

}  // namespace
