// Every test program starts here: a private temporary HOME and XDG folders (no test
// touches the user's files), Qt offscreen (or on an X server of its own), and the
// platform's test seams on.

#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString g_home;

// A test that ended the program (the platform's quit exits the event loop) leaves Qt
// refusing to run any loop until the application's own loop starts again: one short
// pass of it lets the next test of the same process run its loops.
class QuitReset : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!platform::testing::TakeQuit()) return;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

// A test program that works the keyboard as on the desktop (the key bindings of Qt's X11
// theme, which offscreen lacks) asks for an X server of its own with KG_TEST_X_SERVER:
// Xvfb, on the display it picks, until the program ends. Answers its process, or 0.
pid_t StartXServer() {
  int ready[2];
  if (::pipe(ready) != 0) return 0;
  const pid_t pid = ::fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::close(ready[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    const std::string fd = std::to_string(ready[1]);
    // Never reset: an X server starts over when its last client leaves, and drops the
    // connections that came in meanwhile.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1400x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Xvfb writes its display number once it takes connections.
  std::string number;
  pollfd p{ready[0], POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  if (number.empty() || c != '\n') {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return 0;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Qt's plain X11 bindings, whatever desktop the tests are started from.
  for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                              "QT_QPA_PLATFORMTHEME"})
    unsetenv(desktop);
  return pid;
}
}

namespace kgtest {
QString TempHome() { return g_home; }
}  // namespace kgtest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kgtest-XXXXXX"));
  if (!home.isValid()) return 2;
  g_home = home.path();
  const QByteArray h = home.path().toUtf8();
  setenv("HOME", h.constData(), 1);
  for (const char* sub : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const QByteArray path = h + "/" + QByteArray(sub).toLower();
    QDir().mkpath(QString::fromUtf8(path));
    ::chmod(path.constData(), 0700);
    setenv(sub, path.constData(), 1);
  }
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // No test, and no program a test starts, reaches the desktop's session bus (the user's
  // keychain among others): a test that needs a bus starts its own.
  setenv("DBUS_SESSION_BUS_ADDRESS", (QByteArray("unix:path=") + h + "/no-session-bus").constData(), 1);

  pid_t xserver = 0;
  if (getenv("KG_TEST_X_SERVER")) {
    xserver = StartXServer();
    if (!xserver) {
      std::fprintf(stderr, "KG_TEST_X_SERVER: Xvfb did not start\n");
      return 2;
    }
  }

  int result = 0;
  {
    QApplication app(argc, argv);
    platform::testing::Enable();
    platform::testing::SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitReset);
    result = RUN_ALL_TESTS();
  }
  // The X server goes after the application that holds a connection to it.
  if (xserver) {
    ::kill(xserver, SIGTERM);
    ::waitpid(xserver, nullptr, 0);
  }
  return result;
}
