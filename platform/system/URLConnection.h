#pragma once
// An HTTP(S) connection for one asynchronous request at a time. The server's certificate
// and host name are always verified; redirects are not followed (a 3xx answer arrives as
// content). A reply with an HTTP status, an error status included, arrives in
// ContentReceived; a failure with no HTTP answer (no network, refused, TLS failure,
// time-out), or a body that failed after a success status, arrives in Error. Both run on
// the main thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace platform {

class URLConnection : public QObject {
  Q_OBJECT
public:
  explicit URLConnection(QObject* parent = nullptr);
  ~URLConnection() override;

  // Error numbers of Error besides Qt's network error codes.
  static constexpr int TimeoutError = 4;
  // The reply was longer than MaxContentBytes: a malformed reply (Qt's protocol failure).
  static constexpr int TooLargeError = 399;

  // A reply longer than this (counted after any decompression) is not read further and
  // arrives as TooLargeError (0: no limit). Set before Send.
  qint64 MaxContentBytes = 0;

  // Sends the request ("GET", "HEAD", ...). A request still waiting is dropped first.
  // timeoutSeconds 0: no time-out of our own.
  void Send(const QString& method, const QString& url, int timeoutSeconds = 0);
  // Drops the request in hand without any event.
  void Disconnect();
  bool IsWaiting() const { return reply_ != nullptr; }

  std::function<void(const QString& url, int httpStatus, const QByteArray& content)> ContentReceived;
  std::function<void(int errorNumber, const QString& message)> Error;

private:
  void finished(QNetworkReply* reply);
  // Aborts the reply in hand once it is known to exceed MaxContentBytes.
  void checkSize(QNetworkReply* reply);

  QNetworkAccessManager* manager_;
  QNetworkReply* reply_ = nullptr;
  QTimer* timeout_;
  bool timedOut_ = false;
  bool tooLarge_ = false;
};

}  // namespace platform
