#include "tests/servers/ServerProcess.h"

#include <QProcess>

namespace kgtest {

void StopServerProcess(QProcess& process, int graceMs) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(graceMs)) {
    process.kill();
    process.waitForFinished(2000);
  }
}

}  // namespace kgtest
