// The real program binary, started offscreen with a temporary HOME.

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Copies the surroundings of the test process, then points HOME and four XDG variables into the
// temporary home. Each folder takes its variable's name in lower case, so XDG_RUNTIME_DIR becomes
// home/xdg_runtime_dir, the path that listening() looks into.
QProcessEnvironment programEnv(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  for (const char* sub : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = home + "/" + QString(sub).toLower();
    QDir().mkpath(path);
    // The XDG base directory rules ask for a runtime folder that only its owner can enter, so the
    // mode is set explicitly instead of being left to the umask.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(sub, path);
  }
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

QString programPath() { return QStringLiteral(KG_BINARY_DIR "/kestrelgate"); }

// Qt lists sockets only under the QDir::System filter; without it the entry would not be found and
// the waits below would run out.
bool listening(const QString& home) {
  return !QDir(home + "/xdg_runtime_dir").entryList({"org.kestrelgate.Kestrelgate-*"}, QDir::System).isEmpty();
}

}  // namespace

TEST(Program, EndsWithExitCodeZeroOnSigtermAndSigint) {
  for (int sig : {SIGTERM, SIGINT}) {
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(programEnv(home.path()));
    p.start(programPath(), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(kgtest::WaitFor([&] { return listening(home.path()); }, 15000)) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), sig);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
}

TEST(Program, ASecondLaunchHandsOverAndEnds) {
  QTemporaryDir home;
  QProcess first;
  first.setProcessEnvironment(programEnv(home.path()));
  first.start(programPath(), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The first program's socket has to be there before the second starts, or the second could find
  // nobody to hand over to.
  ASSERT_TRUE(kgtest::WaitFor([&] { return listening(home.path()); }, 15000));

  QProcess second;
  second.setProcessEnvironment(programEnv(home.path()));
  second.start(programPath(), {});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(15000));
  EXPECT_EQ(first.exitCode(), 0);
}
