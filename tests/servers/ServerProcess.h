#pragma once
// Stopping a server process a test started.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QProcess;

namespace kgtest {

// Asks the process to end, and ends it when it has not within graceMs.
void StopServerProcess(QProcess& process, int graceMs);

// Starts one of our Python servers (script and arguments) and waits for the line
// "PORT <n>" it prints once it listens. Answers the running process and sets port, or
// answers none and sets error (what names the server in the message).
std::unique_ptr<QProcess> StartPythonServer(const QStringList& args, const QString& what, quint16& port,
                                            QString& error);

}  // namespace kgtest
