// The real program, offscreen, from prepared preferences files: a quit during start-up
// saves nothing and still ends with exit code 0; a quit after it keeps what the user left.

#include "tests/support/NotAFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QByteArray kAccount = "Nom Compte :@: Ann\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";

class StartupProgram : public ::testing::Test {
protected:
  void SetUp() override {
    env = kgtest::ProgramEnvironment(home.path());
  }

  QString Folder() const { return home.path() + "/xdg_data_home/org.kestrelgate.Kestrelgate Datas"; }
  QString PrefsPath() const { return Folder() + "/Kestrelgate Prefs.txt"; }
  QByteArray Prefs() const {
    QFile f(PrefsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WritePrefs(const QByteArray& content) {
    QDir().mkpath(Folder());
    QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(PrefsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }

  // Starts the program and, once it runs, sends SIGTERM settleMs later, or with
  // settleMs < 0 once its start-up has finished; answers the exit code.
  int RunAndTerminate(int settleMs) {
    const QString ready = home.path() + "/started";
    QFile::remove(ready);
    env.insert(QStringLiteral("KESTRELGATE_READY_FILE"), ready);
    QProcess p;
    p.setProcessEnvironment(env);
    // A program that reads without end fails here instead of taking the machine's memory.
    p.setChildProcessModifier([] {
      const rlimit cap{rlim_t(8) << 30, rlim_t(8) << 30};
      ::setrlimit(RLIMIT_AS, &cap);
    });
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    if (!p.waitForStarted(10000)) return -1;
    const bool running = kgtest::WaitFor(
        [&] {
          return !QDir(home.path() + "/xdg_runtime_dir").entryList({"org.kestrelgate.Kestrelgate-*"}, QDir::System).isEmpty();
        },
        15000);
    EXPECT_TRUE(running);
    if (settleMs < 0) {
      EXPECT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || p.state() == QProcess::NotRunning; }, 30000))
          << "the start-up did not finish";
    } else {
      kgtest::WaitFor([] { return false; }, settleMs);  // the moment the signal comes
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(15000)) {
      p.kill();
      p.waitForFinished(5000);
      return -2;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return p.exitCode();
  }

  QTemporaryDir home;
  QProcessEnvironment env;
};

TEST_F(StartupProgram, AQuitDuringTheFirstRunWalkThroughSavesNothingAndEndsWithZero) {
  // A first run stops at the purge warning, which nobody answers here.
  EXPECT_EQ(RunAndTerminate(1500), 0);
  EXPECT_TRUE(QDir(Folder()).exists()) << "the data folder is made at the opening";
  EXPECT_FALSE(QFile::exists(PrefsPath())) << "start-up never finished: nothing is written";
}

TEST_F(StartupProgram, AQuitAfterStartUpKeepsTheWindowHiddenAsTheUserLeftIt) {
  const QByteArray prepared = "Fenetr Main Visibl :@: False\nAuto Check Update :@: False\n" + kAccount;
  WritePrefs(prepared);
  ASSERT_EQ(RunAndTerminate(-1), 0);
  const QByteArray saved = Prefs();
  ASSERT_NE(saved, prepared) << "the program never finished its start-up";
  EXPECT_TRUE(saved.startsWith("Date Launch :@: "));
  EXPECT_TRUE(saved.contains("\nFenetr Main Visibl :@: False\n"));
  EXPECT_TRUE(saved.contains("\nNom Compte :@: Ann\n"));
}

// A FIFO or a link to /dev/zero in place of a data file holds neither the start (a FIFO
// waited on for a writer, a device read without end) nor the quit: SIGTERM still ends the
// program with 0, and what stood at the name is left as it was.
TEST_F(StartupProgram, WhatIsNoFileInADataFilesPlaceHoldsNeitherTheStartNorTheQuit) {
  const QByteArray prepared = "Fenetr Main Visibl :@: False\nAuto Check Update :@: False\n" + kAccount;
  for (const char* name : {"Kestrelgate Prefs.txt", "Dico Block Word.txt", "Historic Removed Mess.txt"}) {
    for (const kgtest::NotAFile kind : {kgtest::NotAFile::Fifo, kgtest::NotAFile::LinkToDevZero}) {
      SCOPED_TRACE(std::string(name) + ", " + kgtest::Describe(kind));
      QDir(Folder()).removeRecursively();
      WritePrefs(prepared);
      const QString path = Folder() + "/" + QString::fromLatin1(name);
      kgtest::MakeNotAFile(kind, path);
      EXPECT_EQ(RunAndTerminate(1500), 0);
      struct stat left {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &left), 0);
      EXPECT_EQ(left.st_mode & S_IFMT, kind == kgtest::NotAFile::Fifo ? S_IFIFO : S_IFLNK);
    }
  }
}

}  // namespace
