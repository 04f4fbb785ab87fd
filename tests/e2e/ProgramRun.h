#pragma once
// The real program as a user runs it: its own HOME and XDG folders, offscreen, started
// from a preferences file and word lists written beforehand, ended by SIGTERM.

#include "tests/e2e/ProgramPrefs.h"
#include "tests/servers/TestCertificates.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace kgtest {

// A message as a POP3 server holds it.
inline QByteArray Mail(const QByteArray& id, const QByteArray& from, const QByteArray& to, const QByteArray& subject,
                       const QByteArray& headers, const QByteArray& body) {
  return "Message-ID: <" + id + "@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nFrom: " + from + "\r\nTo: " + to +
         "\r\nSubject: " + subject + "\r\nMIME-Version: 1.0\r\n" + headers + "\r\n" + body;
}

class ProgramRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    env = ProgramEnvironment(home.path());
    const TestCertificates& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok) << certs.error.toStdString();
    // The test authority, for this run of the program only.
    env.insert(QStringLiteral("KESTRELGATE_TEST_CA_FILE"), certs.caFile);
    ready = home.path() + QStringLiteral("/started");
    env.insert(QStringLiteral("KESTRELGATE_READY_FILE"), ready);
  }
  void TearDown() override {
    if (program && program->state() != QProcess::NotRunning) {
      program->kill();
      program->waitForFinished(5000);
    }
  }

  QString Folder() const { return home.path() + QStringLiteral("/xdg_data_home/org.kestrelgate.Kestrelgate Datas"); }
  QString FilePath(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
  QString PrefsPath() const { return FilePath(QStringLiteral("Kestrelgate Prefs.txt")); }
  QString HistoryPath() const { return FilePath(QStringLiteral("Historic Removed Mess.txt")); }
  QByteArray Read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Write(const QString& path, const QByteArray& content) {
    QDir().mkpath(Folder());
    QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }

  // Starts the program and waits for the end of its start-up.
  void Start() {
    QFile::remove(ready);
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    ASSERT_TRUE(program->waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(ready) || program->state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(QFile::exists(ready)) << "start-up did not finish: " << program->readAllStandardError().toStdString();
  }
  // One SIGTERM, as the desktop sends at logout: the program ends by itself, exit code 0.
  void Terminate() {
    ASSERT_TRUE(program);
    const bool ended = kgtest::TerminateOnce(*program);
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  }
  bool Running() const { return program && program->state() == QProcess::Running; }

  // The full file a run leaves from a bare one, so that later runs start from exactly
  // what the program writes.
  QByteArray Bootstrap() {
    Write(PrefsPath(), "Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\nNom Compte :@: First\n"
                       "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
    Start();
    Terminate();
    return Read(PrefsPath());
  }

  // The lines of a preferences file but those a run always rewrites (its launch date).
  static std::string Stable(const QByteArray& prefs) {
    QByteArray out;
    for (const QByteArray& line : prefs.split('\n'))
      if (!line.startsWith("Date Launch :@: ") && !line.startsWith("Lancement Passe v4 :@: ")) out += line + '\n';
    return out.toStdString();
  }

  // The program runs on the X server named (":N") instead of offscreen.
  void OnDisplay(const QString& name) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), name);
  }

  QTemporaryDir home;
  QProcessEnvironment env;
  QString ready;
  std::unique_ptr<QProcess> program;
};

}  // namespace kgtest
