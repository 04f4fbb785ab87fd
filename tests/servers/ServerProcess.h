#pragma once
// Stopping a server process a test started.

#include <QByteArray>
#include <QtGlobal>

class QProcess;

namespace kgtest {

// Asks the process to end, and ends it when it has not within graceMs.
void StopServerProcess(QProcess& process, int graceMs);

// Waits for the line "PORT <n>" that a started server prints once it listens; answers the
// port, or 0 when it did not come within timeoutMs (output then holds what was read).
quint16 ReadPortLine(QProcess& process, int timeoutMs, QByteArray& output);

}  // namespace kgtest
