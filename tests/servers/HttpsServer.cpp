#include "tests/servers/HttpsServer.h"

#include "tests/servers/ServerProcess.h"
#include "tests/servers/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kgtest {

HttpsServer::HttpsServer() = default;

HttpsServer::~HttpsServer() { stop(); }

bool HttpsServer::start(bool gzip) {
  stop();
  const TestCertificates& certs = TestCertificates::get();
  if (!certs.ok) {
    error_ = certs.error;
    return false;
  }
  QStringList arguments{QStringLiteral(KG_TEST_SERVERS_DIR "/https_server.py"), QStringLiteral("--root"), dir_.path(),
                        QStringLiteral("--cert"), certs.certFile, QStringLiteral("--key"), certs.keyFile};
  if (gzip) arguments << QStringLiteral("--gzip");
  process_ = StartPythonServer(arguments, QStringLiteral("HTTPS"), port_, error_);
  return process_ != nullptr;
}

void HttpsServer::stop() {
  if (!process_) return;
  StopServerProcess(*process_, 5000);
  process_.reset();
}

QString HttpsServer::base() const { return QStringLiteral("https://localhost:%1").arg(port_); }

void HttpsServer::setFile(const QString& path, const QByteArray& content) {
  const QString file = dir_.path() + path;
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

void HttpsServer::removeFile(const QString& path) { QFile::remove(dir_.path() + path); }

QStringList HttpsServer::requests() {
  if (process_)
    while (process_->canReadLine()) {
      const QByteArray line = process_->readLine().trimmed();
      if (line.startsWith("GET ")) requests_ << QString::fromUtf8(line.mid(4));
    }
  return requests_;
}

}  // namespace kgtest
