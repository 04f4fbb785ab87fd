// Every test program starts here: a private temporary HOME and XDG folders (no test
// touches the user's files), Qt offscreen, and the platform's test seams on.

#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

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

  QApplication app(argc, argv);
  platform::testing::Enable();
  platform::testing::SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
  ::testing::UnitTest::GetInstance()->listeners().Append(new QuitReset);
  return RUN_ALL_TESTS();
}
