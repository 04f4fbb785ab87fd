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

quint16 ReadPortLine(QProcess& process, int timeoutMs, QByteArray& output) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired() && process.state() == QProcess::Running) {
    if (process.canReadLine() || process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
      output += process.readLine();
      if (output.startsWith("PORT ") && output.endsWith('\n')) return quint16(output.mid(5).trimmed().toUInt());
    }
  }
  return 0;
}

}  // namespace kgtest
