#include "platform/system/URLConnection.h"

#include "platform/mail/SecureConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {

URLConnection::URLConnection(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), timeout_(new QTimer(this)) {
  timeout_->setSingleShot(true);
  connect(timeout_, &QTimer::timeout, this, [this] {
    if (!reply_) return;
    timedOut_ = true;
    reply_->abort();
  });
}

URLConnection::~URLConnection() { Disconnect(); }

void URLConnection::Send(const QString& method, const QString& url, int timeoutSeconds) {
  Disconnect();
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // TLS 1.2 or later, the peer verified, and the authorities trusted for tests.
  if (request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
    request.setSslConfiguration(SecureConfiguration(1));
  timedOut_ = false;
  tooLarge_ = false;
  QNetworkReply* reply = manager_->sendCustomRequest(request, method.toUpper().toLatin1());
  reply_ = reply;
  if (MaxContentBytes > 0) {
    // Checked as the reply comes in, not by capping Qt's read buffer: with a compressed
    // reply that cap stalls Qt's decompression until the time-out.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { checkSize(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { checkSize(reply); });
  }
  connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
  if (timeoutSeconds > 0) timeout_->start(timeoutSeconds * 1000);
}

void URLConnection::Disconnect() {
  timeout_->stop();
  if (!reply_) return;
  QNetworkReply* r = reply_;
  reply_ = nullptr;
  r->disconnect(this);
  r->abort();
  r->deleteLater();
}

void URLConnection::checkSize(QNetworkReply* reply) {
  if (reply != reply_ || tooLarge_) return;
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  if (reply->bytesAvailable() > MaxContentBytes || (announced.isValid() && announced.toLongLong() > MaxContentBytes)) {
    tooLarge_ = true;
    reply->abort();
  }
}

void URLConnection::finished(QNetworkReply* reply) {
  if (reply != reply_) return;
  reply_ = nullptr;
  timeout_->stop();
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A body that failed after a success status (cut off, or past what Qt decompresses) is
  // no content; an error status is the server's own answer.
  const bool bodyFailed = reply->error() != QNetworkReply::NoError && status.toInt() < 400;
  if (!timedOut_ && !tooLarge_ && status.isValid() && !bodyFailed) {
    if (ContentReceived) ContentReceived(reply->url().toString(), status.toInt(), reply->readAll());
    return;
  }
  if (!Error) return;
  if (timedOut_)
    Error(TimeoutError, tr("The server did not answer in time."));
  else if (tooLarge_)
    Error(TooLargeError, tr("The reply is longer than %1 bytes.").arg(MaxContentBytes));
  else
    Error(int(reply->error()), reply->errorString());
}

}  // namespace platform
