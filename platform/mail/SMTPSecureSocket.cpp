#include "platform/mail/SMTPSecureSocket.h"

#include "platform/core/Testing.h"
#include "platform/mail/MailErrors.h"
#include "platform/mail/SecureConnection.h"
#include "platform/mail/SocketEvents.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

#include <cctype>

namespace platform {

namespace {

constexpr qsizetype kMaxReplyLine = 64 * 1024;
constexpr int kQueueSampleMs = 250;
int testSampleMs = 0;
bool testAckLost = false;
std::function<void(int, qint64)> testBodyHook;

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

// An address that can stand between angle brackets in MAIL or RCPT.
bool usableAddress(const QString& a) {
  if (a.isEmpty()) return false;
  for (const QChar c : a) {
    const char16_t u = c.unicode();
    if (u < 33 || u > 126 || u == '<' || u == '>') return false;
  }
  return true;
}

// The message text for DATA: CR LF line ends, lines that begin with "." doubled, a
// final line end.
QByteArray dataBlock(const QByteArray& source) {
  QByteArray out;
  out.reserve(source.size() + source.size() / 32 + 8);
  bool lineStart = true;
  const char* p = source.constData();
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '\r' || c == '\n') {
      out.append("\r\n");
      if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
      lineStart = true;
      continue;
    }
    if (lineStart && c == '.') out.append('.');
    out.append(c);
    lineStart = false;
  }
  if (!lineStart) out.append("\r\n");
  out.append(".\r\n");
  return out;
}

}  // namespace

SMTPSecureSocket::SMTPSecureSocket(QObject* parent)
    : QObject(parent), events_(new SocketEvents(this)), queueTimer_(new QTimer(this)) {
  connect(queueTimer_, &QTimer::timeout, this, &SMTPSecureSocket::sampleQueue);
}

SMTPSecureSocket::~SMTPSecureSocket() { drop(); }

void SMTPSecureSocket::SendMail() {
  if (socket_ && step_ != Step::Quit) return;  // a session runs; it takes the new messages too
  drop();  // a finished session still waiting for the server to close
  if (queue_.isEmpty()) {
    events_->post([this] {
      if (MailSent) MailSent();
    });
    return;
  }
  if (address_.trimmed().isEmpty() || port_ < 1 || port_ > 65535) {
    fail(MailError::InvalidSetting, QStringLiteral("No server address or port"));
    return;
  }
  if (hasLineBreak(address_) || hasLineBreak(username_) || hasLineBreak(password_)) {
    fail(MailError::InvalidSetting, QStringLiteral("A line break in the server, user name or password"));
    return;
  }
  socket_ = new QSslSocket(this);
  socket_->setSslConfiguration(SecureConfiguration(sslType_));
  connect(socket_, &QSslSocket::connected, this, &SMTPSecureSocket::onConnected);
  connect(socket_, &QSslSocket::encrypted, this, &SMTPSecureSocket::onEncrypted);
  connect(socket_, &QSslSocket::readyRead, this, &SMTPSecureSocket::onReadyRead);
  connect(socket_, &QSslSocket::disconnected, this, &SMTPSecureSocket::onDisconnected);
  connect(socket_, &QSslSocket::errorOccurred, this, &SMTPSecureSocket::onError);
  connect(socket_, &QSslSocket::sslErrors, this, &SMTPSecureSocket::onSslErrors);
  // Under TLS, bytesWritten tells that the TLS layer has the text, before Qt has written it
  // on to the kernel: only encryptedBytesWritten tells what reached the kernel.
  connect(socket_, &QSslSocket::encryptedBytesWritten, this, [this] {
    noteHandedOver();
    if (Progress) Progress();
  });
  connect(socket_, &QSslSocket::bytesWritten, this, [this] {
    if (socket_ && socket_->mode() == QSslSocket::UnencryptedMode) noteHandedOver();
    if (Progress) Progress();
  });
  step_ = Step::Connecting;
  if (sslEnabled_ && mode_ == 1) {
    socket_->connectToHostEncrypted(address_.trimmed(), quint16(port_));
  } else {
    socket_->connectToHost(address_.trimmed(), quint16(port_));
  }
}

void SMTPSecureSocket::Purge() { drop(); }

void SMTPSecureSocket::Close() { drop(); }

void SMTPSecureSocket::drop() {
  QAbstractSocket* socket = socket_;
  // Only a session that got as far as its QUIT may let the kernel finish sending.
  DiscardSocket(socket, this, step_ != Step::Quit);
  ReleaseConnection(held_, step_ != Step::Quit);
  queueTimer_->stop();
  queued_ = -1;
  handedOver_ = false;
  peerFirst_ = false;
  endTaken_ = false;
  socket_ = nullptr;
  step_ = Step::Idle;
  started_ = false;
  certificateFailed_ = false;
  certificateText_.clear();
  buffer_.clear();
  replyText_.clear();
  capabilities_.clear();
  current_ = EmailMessage();
  recipients_.clear();
  nextRecipient_ = 0;
}

void SMTPSecureSocket::onConnected() {
  held_ = HoldConnection(socket_);
  if (sslEnabled_ && mode_ == 1) return;  // the session starts once encrypted
  started_ = true;
  step_ = Step::Greeting;
}

void SMTPSecureSocket::onEncrypted() {
  if (step_ == Step::Connecting) {
    started_ = true;
    step_ = Step::Greeting;
  } else if (step_ == Step::StartTls) {
    // A new session over TLS: what the server said before counts no more.
    capabilities_.clear();
    step_ = Step::EhloTls;
    send("EHLO " + helloName());
  }
}

void SMTPSecureSocket::onSslErrors(const QList<QSslError>& errors) {
  certificateFailed_ = true;
  certificateText_ = CertificateErrorsText(errors);
}

void SMTPSecureSocket::onError(QAbstractSocket::SocketError error) {
  if (!socket_ || step_ == Step::Quit) return;
  const bool handshake = !started_ || step_ == Step::StartTls;
  if (handshake && certificateFailed_) {
    fail(MailError::CertificateRejected, certificateText_);
  } else if (handshake) {
    fail(MailErrorForSocketError(error, sslEnabled_), socket_->errorString());
  } else {
    const int code = error == QAbstractSocket::RemoteHostClosedError ? MailError::ConnectionLost : MailError::NetworkFailure;
    fail(code, socket_->errorString());
  }
}

void SMTPSecureSocket::onDisconnected() {
  if (!socket_) return;
  if (step_ == Step::Quit || step_ == Step::Idle) {
    drop();
    return;
  }
  onError(socket_->error() == QAbstractSocket::UnknownSocketError ? QAbstractSocket::RemoteHostClosedError : socket_->error());
}

void SMTPSecureSocket::onReadyRead() {
  if (!socket_) return;
  buffer_.append(socket_->readAll());
  if (Progress) Progress();
  if (!started_) return;
  QSslSocket* const socket = socket_;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype nl = buffer_.indexOf('\n', pos);
    if (nl < 0) break;
    qsizetype end = nl;
    if (end > pos && buffer_.at(end - 1) == '\r') --end;
    const QByteArray line(buffer_.constData() + pos, end - pos);
    pos = nl + 1;
    // "ddd", "ddd text" or "ddd-text" (a line of a longer reply).
    const bool digits = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
                        std::isdigit(uchar(line[2]));
    const char separator = line.size() > 3 ? line[3] : ' ';
    if (!digits || (separator != ' ' && separator != '-')) {
      fail(MailError::MalformedReply, QStringLiteral("Not an SMTP reply: ") + QString::fromUtf8(line.left(200)));
      return;
    }
    const QByteArray text = line.size() > 4 ? line.mid(4) : QByteArray();
    if (separator == '-') {
      replyText_.append(text).append('\n');
      continue;
    }
    const QByteArray whole = replyText_ + text;
    replyText_.clear();
    const Step before = step_;
    handleReply(line.left(3).toInt(), whole);
    if (socket_ != socket || !socket_) return;  // dropped
    if (before == Step::StartTls && step_ == Step::StartTls) {
      // Nothing sent in clear after the server agreed to STARTTLS may be believed.
      buffer_.clear();
      return;
    }
  }
  buffer_.remove(0, pos);
  if (buffer_.size() + replyText_.size() > kMaxReplyLine) fail(MailError::MalformedReply, QStringLiteral("A reply is too long"));
}

void SMTPSecureSocket::handleReply(int code, const QByteArray& text) {
  const bool positive = code >= 200 && code < 300;
  switch (step_) {
    case Step::Greeting:
      if (code == 220) {
        step_ = Step::Ehlo;
        send("EHLO " + helloName());
      } else {
        refuseSession(code, text);
      }
      break;
    case Step::Ehlo:
      if (code == 250) {
        afterHello(text, true);
      } else {
        step_ = Step::Helo;
        send("HELO " + helloName());
      }
      break;
    case Step::Helo:
      if (code == 250) afterHello(text, false);
      else refuseSession(code, text);
      break;
    case Step::StartTls:
      if (code == 220) {
        socket_->startClientEncryption();
      } else {
        fail(MailError::StartTlsUnavailable, QStringLiteral("STARTTLS refused: ") + QString::fromUtf8(text));
      }
      break;
    case Step::EhloTls:
      if (code == 250) afterHello(text, true);
      else refuseSession(code, text);
      break;
    case Step::AuthPlain:
    case Step::AuthPass:
      if (code == 235) nextMessage();
      else refuseSession(code, text);
      break;
    case Step::AuthLogin:
      if (code == 334) {
        step_ = Step::AuthUser;
        send(username_.toUtf8().toBase64());
      } else {
        refuseSession(code, text);
      }
      break;
    case Step::AuthUser:
      if (code == 334) {
        step_ = Step::AuthPass;
        send(password_.toUtf8().toBase64());
      } else {
        refuseSession(code, text);
      }
      break;
    case Step::Mail:
      if (positive) sendRecipient();
      else refuseMessage(code, QString::fromUtf8(text));
      break;
    case Step::Rcpt:
      if (positive) sendRecipient();
      else refuseMessage(code, QString::fromUtf8(text));
      break;
    case Step::Data:
      if (code == 354) {
        step_ = Step::Body;
        if (testBodyHook && testing::Enabled()) testBodyHook(held_, 0);
        // At the next turn: a server that ends the session at once after its 354 has its end
        // read first, as before any of the message went.
        QTimer::singleShot(0, this, [this, socket = socket_] {
          if (socket_ == socket && step_ == Step::Body) writeBody();
        });
        if (Progress) Progress();
      } else {
        refuseMessage(code, QString::fromUtf8(text));
      }
      break;
    case Step::Body: {
      const EmailMessage done = current_;
      if (positive) {
        events_->post([this, done] {
          if (MessageSent) MessageSent(done);
        });
      } else {
        events_->post([this, code, t = QString::fromUtf8(text), done] {
          if (ServerError) ServerError(code, t, done);
        });
      }
      nextMessage();
      break;
    }
    case Step::Rset:
      nextMessage();
      break;
    case Step::Quit:
      drop();
      break;
    default:
      break;
  }
}

void SMTPSecureSocket::writeBody() {
  socket_->write(dataBlock(current_.Source()));
  if (testBodyHook && testing::Enabled()) testBodyHook(held_, qtHolds());
  // Handed to the kernel right after a look for the server's end or word: one that came
  // before did not wait for the message.
  notePeerFirst();
  socket_->flush();
  if (!socket_) return;  // refused by the kernel: the server had reset the connection
  watchQueue();
  // Preparing a large message is our own time, not the server's silence.
  if (Progress) Progress();
}

void SMTPSecureSocket::afterHello(const QByteArray& text, bool extended) {
  capabilities_.clear();
  if (extended) {
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) capabilities_.append(QString::fromLatin1(lines[i]).trimmed().toUpper());
  }
  // TLS asked in any mode but TLS from the start means STARTTLS: never a login in clear.
  if (sslEnabled_ && mode_ != 1 && !socket_->isEncrypted()) {
    if (!capabilities_.contains(QStringLiteral("STARTTLS"))) {
      fail(MailError::StartTlsUnavailable, QStringLiteral("The server does not offer STARTTLS"));
      return;
    }
    step_ = Step::StartTls;
    send("STARTTLS");
    return;
  }
  startLogin();
}

void SMTPSecureSocket::startLogin() {
  if (username_.isEmpty()) {
    nextMessage();
    return;
  }
  QStringList mechanisms;
  for (const QString& c : capabilities_) {
    if (c.startsWith(QStringLiteral("AUTH ")) || c.startsWith(QStringLiteral("AUTH="))) {
      mechanisms += c.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
  }
  if (mechanisms.contains(QStringLiteral("PLAIN"))) {
    step_ = Step::AuthPlain;
    const QByteArray token = '\0' + username_.toUtf8() + '\0' + password_.toUtf8();
    send("AUTH PLAIN " + token.toBase64());
  } else if (mechanisms.contains(QStringLiteral("LOGIN"))) {
    step_ = Step::AuthLogin;
    send("AUTH LOGIN");
  } else {
    fail(MailError::NoAuthMechanism, QStringLiteral("The server offers no PLAIN or LOGIN login"));
  }
}

void SMTPSecureSocket::nextMessage() {
  while (!queue_.isEmpty()) {
    current_ = queue_.takeFirst();
    handedOver_ = false;
    peerFirst_ = false;
    endTaken_ = false;
    recipients_ = current_.AllRecipients();
    nextRecipient_ = 0;
    const QString sender = current_.SenderAddress();
    int code = 0;
    QString why;
    if (recipients_.isEmpty()) {
      code = MailError::NoRecipient;
      why = QStringLiteral("The message has no recipient");
    } else if (!usableAddress(sender)) {
      code = MailError::InvalidAddress;
      why = QStringLiteral("Unusable sender address: ") + sender;
    } else {
      for (const QString& r : recipients_) {
        if (!usableAddress(r)) {
          code = MailError::InvalidAddress;
          why = QStringLiteral("Unusable recipient address: ") + r;
          break;
        }
      }
    }
    if (code == 0) {
      step_ = Step::Mail;
      send("MAIL FROM:<" + sender.toLatin1() + '>');
      return;
    }
    events_->post([this, code, why, m = current_] {
      if (ServerError) ServerError(code, why, m);
    });
  }
  finish();
}

void SMTPSecureSocket::sendRecipient() {
  if (nextRecipient_ < recipients_.size()) {
    step_ = Step::Rcpt;
    send("RCPT TO:<" + recipients_.at(nextRecipient_++).toLatin1() + '>');
  } else {
    step_ = Step::Data;
    send("DATA");
  }
}

void SMTPSecureSocket::refuseMessage(int code, const QString& text) {
  events_->post([this, code, text, m = current_] {
    if (ServerError) ServerError(code, text, m);
  });
  step_ = Step::Rset;
  send("RSET");
}

void SMTPSecureSocket::refuseSession(int code, const QByteArray& text) {
  // Every queued message is refused with the session.
  const EmailMessage concerned = queue_.isEmpty() ? current_ : queue_.first();
  events_->post([this, code, t = QString::fromUtf8(text), concerned] {
    if (ServerError) ServerError(code, t, concerned);
  });
  queue_.clear();
  finish();
}

void SMTPSecureSocket::finish() {
  step_ = Step::Quit;
  send("QUIT");
  events_->post([this] {
    if (MailSent) MailSent();
  });
}

void SMTPSecureSocket::fail(int code, const QString& reason) {
  // The reason may be a member that drop() clears (the certificate's text).
  const QString text = reason;
  // Broken once the whole message had left our side: the server may hold it, even with
  // its last bytes unacknowledged (a reset never brings a delayed acknowledgement).
  noteEndTaken(UnsentBytes(held_));
  drop();
  events_->post([this, code, text] {
    if (Error) Error(RuntimeException{code, text});
  });
}

void SMTPSecureSocket::send(const QByteArray& line) {
  if (!socket_) return;
  socket_->write(line + "\r\n");
  watchQueue();
}

void SMTPSecureSocket::watchQueue() {
  if (!queueTimer_->isActive())
    queueTimer_->start(testSampleMs > 0 && testing::Enabled() ? testSampleMs : kQueueSampleMs);
}

void SMTPSecureSocket::Poll() {
  if (socket_) sampleQueue();
}

void SMTPSecureSocket::sampleQueue() {
  qint64 queued = UnacknowledgedBytes(held_);
  if (queued < 0) {  // no connection (yet): Qt's own writes are all there is to see
    if (!socket_) queueTimer_->stop();
    return;
  }
  if (queued == 0 && step_ == Step::Body && testAckLost && testing::Enabled()) queued = 1;
  if (qtHolds() > 0) notePeerFirst();
  const bool taken = queued_ >= 0 && queued < queued_;
  queued_ = queued;
  if (queued == 0 && qtHolds() == 0) {
    queueTimer_->stop();
    queued_ = -1;
  }
  if (taken && Progress) Progress();
  // Only the server's acknowledgement of the whole message starts the long wait for its
  // answer: bytes sent may still be lost on the way.
  noteEndTaken(queued);
}

// What Qt holds of what was written, in the socket's buffer and, under TLS, encrypted in
// the plain socket's. The TLS layer itself never keeps any between two events: Qt moves
// what it encrypts on to the plain socket at once.
qint64 SMTPSecureSocket::qtHolds() const {
  return socket_ ? socket_->bytesToWrite() + socket_->encryptedBytesToWrite() : 0;
}

// The whole message goes in one write once DATA is answered: once a write to the kernel
// leaves Qt's buffers empty after it, the kernel has all of it. Looked at as Qt hands bytes
// over, not when the session breaks, so that what Qt's buffers say once it has given up on
// them never counts.
void SMTPSecureSocket::noteHandedOver() {
  if (step_ != Step::Body || !socket_) return;
  const qint64 held = qtHolds();
  if (held == 0) handedOver_ = true;
  else notePeerFirst();
  if (testBodyHook && testing::Enabled()) testBodyHook(held_, held);
}

// Looked at only while some of the message is still to be handed over: once the last of it
// is in the kernel, a fast server may read it and end the session before we look.
void SMTPSecureSocket::notePeerFirst() {
  if (step_ != Step::Body || !socket_ || peerFirst_) return;
  peerFirst_ = PeerEndedOrSpoke(held_) || socket_->bytesAvailable() > 0 || socket_->encryptedBytesAvailable() > 0;
}

// With the whole message handed to the kernel, Qt's buffers empty still (looked at again,
// not trusted from the hand-over alone), and none of it left in the kernel's count (unsent,
// or unacknowledged), its final dot has left our side.
void SMTPSecureSocket::noteEndTaken(qint64 left) {
  if (step_ != Step::Body || endTaken_ || !handedOver_ || peerFirst_ || qtHolds() != 0 || left != 0) return;
  endTaken_ = true;
  if (EndOfDataTaken) EndOfDataTaken(current_);
}

QByteArray SMTPSecureSocket::helloName() const {
  if (!socket_) return "localhost";
  const QHostAddress local = socket_->localAddress();
  if (local.protocol() == QAbstractSocket::IPv4Protocol) return '[' + local.toString().toLatin1() + ']';
  if (local.protocol() == QAbstractSocket::IPv6Protocol) return "[IPv6:" + local.toString().toLatin1() + ']';
  return "localhost";
}

namespace testing {
void SetQueueSampleInterval(int milliseconds) { testSampleMs = milliseconds; }
void LoseLastAcknowledgement(bool lost) { testAckLost = lost; }
void SetBodyHandOverHook(std::function<void(int descriptor, qint64 held)> hook) { testBodyHook = std::move(hook); }
}  // namespace testing

}  // namespace platform
