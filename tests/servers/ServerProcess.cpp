/*
 * Starts and stops the child processes that tests use as servers, with bounded waits. A started
 * script counts as ready once its first output line has named a port other than 0.
 */
#include "tests/servers/ServerProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace kgtest {

void StopServerProcess(QProcess& process, int graceMs) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(graceMs)) {
    process.kill();
    process.waitForFinished(2000);
  }
}

std::unique_ptr<QProcess> StartPythonServer(const QStringList& args, const QString& what, quint16& port,
                                            QString& error) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->start(QStringLiteral(KG_PYTHON3), args);
  if (!process->waitForStarted(5000)) {
    error = QStringLiteral("python did not start: ") + process->errorString();
    return nullptr;
  }
  QByteArray out;
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired() && process->state() == QProcess::Running) {
    // A line already buffered is taken without waiting, as waitForReadyRead() would wait for newer
    // data.
    if (process->canReadLine() || process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
      // May return part of a line, so pieces add up: "PORT 40" and then "25\n" give 4025. Other
      // output before the port line would keep the test below from matching.
      out += process->readLine();
      if (out.startsWith("PORT ") && out.endsWith('\n')) {
        port = quint16(out.mid(5).trimmed().toUInt());
        if (port != 0) return process;
        break;
      }
    }
  }
  error = QStringLiteral("the %1 server did not start: ").arg(what) + QString::fromLocal8Bit(out + process->readAllStandardError());
  StopServerProcess(*process, 5000);
  return nullptr;
}

}  // namespace kgtest
