/*
 * Runs a Python SMTP server as a child process and turns the options into its command line.
 * Results come back through files in one folder: a numbered pair for each message, logs of lines,
 * and a marker for a stall. The readers open these files anew at each call and do not need the
 * process to be running. Control after the start is by signal.
 */
#include "tests/servers/SmtpServer.h"

#include "tests/servers/ServerProcess.h"
#include "tests/servers/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

namespace kgtest {

SmtpServer::SmtpServer() = default;

SmtpServer::~SmtpServer() { stop(); }

bool SmtpServer::start(const Options& options) {
  // Lets start() be called again with other options; the new process is given the same folder.
  stop();
  QStringList args = {QStringLiteral(KG_TEST_SERVERS_DIR "/smtp_server.py"), QStringLiteral("--out"), dir_.path()};
  if (options.tls != Tls::None) {
    const TestCertificates& certs = TestCertificates::get();
    if (!certs.ok) {
      error_ = certs.error;
      return false;
    }
    args << QStringLiteral("--tls") << (options.tls == Tls::StartTls ? QStringLiteral("starttls") : QStringLiteral("direct"))
         << QStringLiteral("--cert") << certs.certFile << QStringLiteral("--key") << certs.keyFile;
  }
  // The password is passed along with a user name; without one it is ignored.
  if (!options.user.isEmpty()) args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
  if (!options.mechanism.isEmpty()) args << QStringLiteral("--mechanism") << options.mechanism;
  if (!options.refuse.isEmpty()) args << QStringLiteral("--refuse") << options.refuse;
  // Numbers of 0 or less are left out here and below, which leaves the script to its own default.
  if (options.readRate > 0) args << QStringLiteral("--read-rate") << QString::number(options.readRate);
  if (options.stallAfter > 0) args << QStringLiteral("--stall-after") << QString::number(options.stallAfter);
  if (options.dataDelay > 0) args << QStringLiteral("--data-delay") << QString::number(options.dataDelay);
  if (options.answerDelay > 0) args << QStringLiteral("--answer-delay") << QString::number(options.answerDelay);
  if (options.holdEnd > 0) args << QStringLiteral("--hold-end") << QString::number(options.holdEnd);
  if (options.dropAfterEnd) args << QStringLiteral("--drop-after-end");
  if (!options.afterEnd.isEmpty()) args << QStringLiteral("--after-end") << options.afterEnd;
  if (options.afterEndDelay > 0) args << QStringLiteral("--after-end-delay") << QString::number(options.afterEndDelay);
  if (options.dropStalled) args << QStringLiteral("--drop-stalled");
  if (!options.afterData.isEmpty()) args << QStringLiteral("--after-data") << options.afterData;
  if (options.resetOnResume) args << QStringLiteral("--reset-on-resume");
  if (!options.refuseEnd.isEmpty()) args << QStringLiteral("--refuse-end") << options.refuseEnd;
  if (options.holdFirstEnd) args << QStringLiteral("--hold-first-end");

  // On failure process_ is null and error_ holds the reason, so a later stop() or resume() does
  // nothing.
  process_ = StartPythonServer(args, QStringLiteral("SMTP"), port_, error_);
  return process_ != nullptr;
}

void SmtpServer::stop() {
  if (!process_) return;
  StopServerProcess(*process_, 5000);
  process_.reset();
}

QList<SmtpServer::Received> SmtpServer::received() const {
  QList<Received> all;
  // Messages are numbered from 1 and the first missing number ends the list. A message whose .eml
  // cannot be opened is still listed, with empty data.
  for (int n = 1;; ++n) {
    QFile json(dir_.path() + QStringLiteral("/%1.json").arg(n));
    if (!json.open(QIODevice::ReadOnly)) break;
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    Received r;
    r.sender = o.value(QStringLiteral("from")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("to")).toArray()) r.recipients << v.toString();
    QFile eml(dir_.path() + QStringLiteral("/%1.eml").arg(n));
    if (eml.open(QIODevice::ReadOnly)) r.data = eml.readAll();
    all << r;
  }
  return all;
}

namespace {
QStringList logLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Latin-1 maps each byte to one character, so logins() gets the exact bytes back with toLatin1()
  // before parsing them as JSON. A log that cannot be opened reads as no lines.
  return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}  // namespace

QStringList SmtpServer::commands() const { return logLines(dir_.path() + QStringLiteral("/commands.log")); }

QList<SmtpServer::Login> SmtpServer::logins() const {
  QList<Login> out;
  for (const QString& line : logLines(dir_.path() + QStringLiteral("/logins.log"))) {
    // A line that is not a JSON array gives an empty one, and so a login with both strings empty.
    const QJsonArray pair = QJsonDocument::fromJson(line.toLatin1()).array();
    out.push_back({pair.at(0).toString(), pair.at(1).toString()});
  }
  return out;
}

QStringList SmtpServer::connectionEnds() const { return logLines(dir_.path() + QStringLiteral("/connections.log")); }

bool SmtpServer::stalled() const { return QFile::exists(dir_.path() + QStringLiteral("/stalled")); }

void SmtpServer::resume() {
  // A process id of 0 would send the signal to the test's own process group. SIGUSR1 ends a
  // process that does not handle it, so this relies on the script having its handler in place.
  if (process_ && process_->processId() > 0) ::kill(pid_t(process_->processId()), SIGUSR1);
}

}  // namespace kgtest
