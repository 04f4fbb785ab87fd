#pragma once
// An HTTPS server for tests: Python's http.server over TLS (tests/servers/https_server.py)
// on a free loopback port, serving the files of a temporary folder with the test
// certificate for "localhost". Stopped when the object goes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace kgtest {

class HttpsServer {
public:
  HttpsServer();
  ~HttpsServer();
  // gzip: every file goes out compressed (Content-Encoding: gzip).
  bool start(bool gzip = false);
  void stop();
  QString error() const { return error_; }
  // "https://localhost:<port>"
  QString base() const;
  // Puts a file at that path (e.g. "/Vorn/NtVers/Kestrelgate_V.txt"), or removes it.
  void setFile(const QString& path, const QByteArray& content);
  void removeFile(const QString& path);
  // Puts at that path, for a server started with gzip, head then the line repeated to
  // about totalBytes, compressed beforehand: a large reply that takes neither disk nor
  // memory here.
  bool setCompressedRepeats(const QString& path, const QByteArray& head, const QByteArray& line, qint64 totalBytes);
  // The paths asked so far.
  QStringList requests();

private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
  QString error_;
  QStringList requests_;
};

}  // namespace kgtest
