// The real program, offscreen: a count window shown at the last quit is shown again at
// the next start, at its place, and both survive the quit's save.

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QByteArray kAccount = "Nom Compte :@: Ann\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";

TEST(CountWindowProgram, ShownAtTheQuitShownAgainAtItsPlace) {
  QTemporaryDir home;
  QProcessEnvironment env = kgtest::ProgramEnvironment(home.path());
  const QString ready = home.path() + "/started";
  env.insert(QStringLiteral("KESTRELGATE_READY_FILE"), ready);
  const QString folder = home.path() + "/xdg_data_home/org.kestrelgate.Kestrelgate Datas";
  const QString prefs = folder + "/Kestrelgate Prefs.txt";
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray prepared = "Fenetr Main Visibl :@: False\nAuto Check Update :@: False\n"
                              "Aff CpteMess :@: True\nFenetre CpteMess :@: 300,100,210,160\n" +
                              kAccount;
  auto read = [&] {
    QFile f(prefs);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // Two runs: each ends with SIGTERM once start-up has finished (the file is then written).
  QByteArray saved = prepared;
  for (int run = 1; run <= 2; ++run) {
    QFile f(prefs);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Without its launch date, so that the save shows even when both runs fall in one second.
    QByteArray start = saved;
    const qsizetype date = start.indexOf("Date Launch :@: ");
    if (date >= 0) start.remove(date, start.indexOf('\n', date) + 1 - date);
    f.write(start);
    f.close();
    QFile::remove(ready);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const QByteArray before = read();
    // The end of start-up rewrites nothing: the program says when it is there.
    ASSERT_TRUE(kgtest::WaitFor([&] { return QFile::exists(ready) || p.state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(QFile::exists(ready)) << "start-up did not finish: " << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    saved = read();
    ASSERT_NE(saved, before) << "run " << run << ": the quit saved the preferences";
    EXPECT_TRUE(saved.contains("Date Launch :@: ")) << "run " << run;
    EXPECT_TRUE(saved.contains("\nAff CpteMess :@: True\n")) << "run " << run;
    EXPECT_TRUE(saved.contains("\nFenetre CpteMess :@: 300,100,210,160\n")) << "run " << run;
  }
}

}  // namespace
