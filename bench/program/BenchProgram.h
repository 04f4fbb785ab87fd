#pragma once
// What the program benchmarks share: the real program's environment in a home of the
// bench's own, and the CPU time a process has used.

#include "bench/program/BenchWait.h"
#include "tests/e2e/ProgramPrefs.h"
#include "tests/support/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>
#include <unistd.h>

namespace kgbench {

// The program's environment in home: its own XDG folders and data folder, offscreen, no
// session bus, a ready file written once its start-up has ended.
struct ProgramEnvironment {
  QProcessEnvironment env;
  QString ready;   // the ready file
  QString folder;  // the data folder
  QString prefs() const { return folder + QStringLiteral("/Kestrelgate Prefs.txt"); }

  explicit ProgramEnvironment(const QString& home) : env(kgtest::ProgramHomeEnvironment(home)) {
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + "/none");
    ready = home + QStringLiteral("/started");
    env.insert(QStringLiteral("KESTRELGATE_READY_FILE"), ready);
    folder = home + QStringLiteral("/xdg_data_home/org.kestrelgate.Kestrelgate Datas");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

// The program run in a ProgramEnvironment: started until its start-up has ended, stopped
// by one SIGTERM, as the desktop sends. A look every 20 ms keeps the bench's own work out
// of the program's figures.
struct Program {
  QProcessEnvironment env;
  QString ready, folder;
  QProcess p;

  explicit Program(const ProgramEnvironment& e) : env(e.env), ready(e.ready), folder(e.folder) {}
  bool start() {
    QFile::remove(ready);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KG_BINARY_DIR "/kestrelgate"), {});
    return p.waitForStarted(10000) && WaitFor([&] { return QFile::exists(ready); }, 20000, 20);
  }
  bool stop(int timeoutMs = 20000) {
    if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), SIGTERM);
    return WaitFor([&] { return p.waitForFinished(500); }, timeoutMs, 20);
  }
  QString prefs() const { return folder + QStringLiteral("/Kestrelgate Prefs.txt"); }
};

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The preferences of a first run, from which the program writes its full file.
inline const QByteArray kBarePrefs = "Date Launch :@: 2025-01-01 10:00:00\nAuto Check Update :@: False\n"
                                     "Nom Compte :@: First\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n";

// The full file a bare run wrote, with one account "Ann" on the POP3 server at port of
// 127.0.0.1, fetched automatically at 1000 lines, nothing purged, no recipient check, no
// keyring and no update check.
inline QByteArray AutoFetchPrefs(const QByteArray& fullFile, quint16 port) {
  kgtest::ProgramAccount account{"Ann", "ann@kg.test", "ann", "ann-pw", port, false};
  account.server = "127.0.0.1";
  return kgtest::WithAccounts(
      fullFile,
      {{"Relever Auto", "True"}, {"Purger Auto", "False"}, {"Verifier Destinataires", "False"},
       {"Nbre Ligne a Charger", "1000"}, {"Auto Check Update", "False"}, {"Utiliser Trousseau d'acces", "False"}},
      {account});
}

// Resident memory of a process, in kB (-1: unknown).
inline long RssKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// User and system CPU time of a process, in ms; of its main thread alone with mainThread.
inline double CpuMs(qint64 pid, bool mainThread = false) {
  QFile f(mainThread ? QStringLiteral("/proc/%1/task/%1/stat").arg(pid) : QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();  // utime, stime
  return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace kgbench
