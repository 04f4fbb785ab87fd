#pragma once
// Stopping a server process a test started.

class QProcess;

namespace kgtest {

// Asks the process to end, and ends it when it has not within graceMs.
void StopServerProcess(QProcess& process, int graceMs);

}  // namespace kgtest
