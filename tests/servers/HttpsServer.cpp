/*
 * Serves a temporary folder over HTTPS from a Python child process. The file methods change that
 * folder directly, so they can be used before or after start(). The port in base() is meant for
 * use after a successful start(), and requests() gathers the paths from the lines the child
 * prints.
 */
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

// Ends a running server first, so a second call can switch gzip on or off. The files and the
// requests gathered so far stay.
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

// The path is appended to the folder as it is, so it must begin with a slash; missing parent
// folders are made.
void HttpsServer::setFile(const QString& path, const QByteArray& content) {
  const QString file = dir_.path() + path;
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

void HttpsServer::removeFile(const QString& path) {
  QFile::remove(dir_.path() + path);
  // Also removes the compressed file that setCompressedRepeats() leaves beside the path.
  QFile::remove(dir_.path() + path + ".gz");
}

bool HttpsServer::setCompressedRepeats(const QString& path, const QByteArray& head, const QByteArray& line,
                                       qint64 totalBytes) {
  // Compresses in blocks of whole lines of about 1 MiB, so the full text is never held in memory.
  // With a 100-byte line and a total of 10000000, a block is 10485 lines (1048500 bytes); 9 blocks
  // and then 5635 single lines follow the head, which is not counted in the total. An empty line
  // makes the script fail on a division by zero, and the call returns false. The value 31 selects
  // the gzip format.
  static const char* script = R"(
import sys, zlib
out, head, line, total = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode(), int(sys.argv[4])
block = line * max(1, (1 << 20) // len(line))
z = zlib.compressobj(9, zlib.DEFLATED, 31)
with open(out, "wb") as f:
    f.write(z.compress(head))
    for _ in range(total // len(block)):
        f.write(z.compress(block))
    f.write(z.compress(line * ((total % len(block)) // len(line))))
    f.write(z.flush())
)";
  const QString file = dir_.path() + path;
  QDir().mkpath(QFileInfo(file).path());
  QProcess python;
  python.start(QStringLiteral(KG_PYTHON3), {QStringLiteral("-c"), QString::fromLatin1(script), file + ".gz",
                                             QString::fromUtf8(head), QString::fromUtf8(line), QString::number(totalBytes)});
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
    error_ = QStringLiteral("the compressed file was not made: ") + QString::fromLocal8Bit(python.readAllStandardError());
    return false;
  }
  return true;
}

// Takes only complete lines; the start of an unfinished one waits for the next call. Output not
// yet read when stop() runs is lost, but paths gathered before stay.
QStringList HttpsServer::requests() {
  if (process_)
    while (process_->canReadLine()) {
      const QByteArray line = process_->readLine().trimmed();
      if (line.startsWith("GET ")) requests_ << QString::fromUtf8(line.mid(4));
    }
  return requests_;
}

}  // namespace kgtest
