#include "platform/mail/POP3SecureSocket.h"

#include "platform/mail/MailErrors.h"
#include "platform/mail/SecureConnection.h"
#include "platform/mail/SocketEvents.h"

#include <algorithm>
#include <utility>
#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSslSocket>

namespace platform {

namespace {

// A status line longer than this is no POP3 (RFC 1939 allows 512 octets).
constexpr qsizetype kMaxStatusLine = 64 * 1024;
// What is kept of the top lines of one message: the header up to its own room, whatever
// the line count, so that every session reads one header alike; then room for long lines
// of the body asked for. Never more than the absolute cap. A longer reply is read to its
// end, the rest dropped.
constexpr qsizetype kReplyHeaderRoom = 4 * 1024 * 1024;
constexpr qsizetype kReplyBodyRoom = 2 * 1024 * 1024;
constexpr qsizetype kReplyRoomPerLine = 8 * 1024;
constexpr qsizetype kMaxReply = 64 * 1024 * 1024;

qsizetype BodyCap(qsizetype headerSize, int lines) {
  return std::min(kMaxReply, headerSize + kReplyBodyRoom + qsizetype(std::max(0, lines)) * kReplyRoomPerLine);
}

// A line of a UIDL listing (RFC 1939): the message number, one blank, and the unique id,
// 1 to 70 characters from 0x21 to 0x7E.
bool parseUidLine(QByteArrayView line, std::int64_t& number, QByteArrayView& id) {
  const qsizetype blank = line.indexOf(' ');
  if (blank < 1 || blank > 18 || line.at(0) == '0') return false;
  number = 0;
  for (qsizetype i = 0; i < blank; ++i) {
    const char c = line.at(i);
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  id = line.sliced(blank + 1);
  if (id.isEmpty() || id.size() > 70) return false;
  for (const char c : id)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

// "+OK" or "-ERR", alone or followed by a blank and a text.
enum class Status { Ok, Err, Bad };
Status statusOf(const QByteArray& line, QByteArray& text) {
  auto is = [&](const char* word, int n) {
    return line.startsWith(word) && (line.size() == n || line.at(n) == ' ');
  };
  if (is("+OK", 3)) {
    text = line.mid(4).trimmed();
    return Status::Ok;
  }
  if (is("-ERR", 4)) {
    text = line.mid(5).trimmed();
    return Status::Err;
  }
  return Status::Bad;
}

}  // namespace

POP3SecureSocket::POP3SecureSocket(QObject* parent) : QObject(parent), events_(new SocketEvents(this)) {}

POP3SecureSocket::~POP3SecureSocket() {
  dropConnection();
  releaseRetired();
}

void POP3SecureSocket::Connect() {
  dropConnection();
  if (address_.trimmed().isEmpty() || port_ < 1 || port_ > 65535) {
    serverError(MailError::InvalidSetting, QStringLiteral("No server address or port"));
    return;
  }
  if (hasLineBreak(username_) || hasLineBreak(password_) || hasLineBreak(address_)) {
    serverError(MailError::InvalidSetting, QStringLiteral("A line break in the server, user name or password"));
    return;
  }
  // A plain connection goes without the TLS layer, which would copy every byte once more.
  QSslSocket* tls = sslEnabled_ ? new QSslSocket(this) : nullptr;
  socket_ = tls ? tls : new QTcpSocket(this);
  connect(socket_, &QTcpSocket::connected, this, &POP3SecureSocket::onConnected);
  connect(socket_, &QTcpSocket::readyRead, this, &POP3SecureSocket::onReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &POP3SecureSocket::onDisconnected);
  connect(socket_, &QTcpSocket::errorOccurred, this, &POP3SecureSocket::onError);
  phase_ = Phase::Connecting;
  if (tls) {
    tls->setSslConfiguration(SecureConfiguration(sslType_));
    connect(tls, &QSslSocket::encrypted, this, &POP3SecureSocket::onEncrypted);
    connect(tls, &QSslSocket::sslErrors, this, &POP3SecureSocket::onSslErrors);
    tls->connectToHostEncrypted(address_.trimmed(), quint16(port_));
  } else {
    socket_->connectToHost(address_.trimmed(), quint16(port_));
  }
}

void POP3SecureSocket::CountMessages() {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) {
    serverError(MailError::NotConnected, QStringLiteral("Not connected"));
    return;
  }
  queue_.push_back({Command::Stat});
  sendNext();
}

void POP3SecureSocket::ListUniqueIds(std::int64_t upTo) {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) {
    serverError(MailError::NotConnected, QStringLiteral("Not connected"));
    return;
  }
  queue_.push_back({Command::Uidl, std::max<std::int64_t>(0, upTo)});
  sendNext();
}

void POP3SecureSocket::RetrieveLines(std::int64_t number, int lines) {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) {
    serverError(MailError::NotConnected, QStringLiteral("Not connected"), number);
    return;
  }
  queue_.push_back({Command::Top, number, std::max(0, lines)});
  sendNext();
}

void POP3SecureSocket::RemoveMessageAt(std::int64_t number) {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) {
    serverError(MailError::NotConnected, QStringLiteral("Not connected"), number);
    return;
  }
  queue_.push_back({Command::Dele, number});
  sendNext();
}

void POP3SecureSocket::DisconnectFromServer() {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) return;
  quitAsked_ = true;
  queue_.push_back({Command::Quit});
  sendNext();
}

void POP3SecureSocket::Disconnect() {
  if (!socket_) return;
  const bool wasEstablished = established_;
  dropConnection();
  if (wasEstablished) {
    events_->post([this] {
      if (Disconnected) Disconnected();
    });
  }
}

void POP3SecureSocket::Close() {
  dropConnection();
  events_->clear();
}

bool POP3SecureSocket::IsConnected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

bool POP3SecureSocket::SSLConnected() const {
  const auto* tls = qobject_cast<const QSslSocket*>(socket_);
  return tls && tls->isEncrypted();
}

void POP3SecureSocket::dropConnection() {
  QAbstractSocket* socket = socket_;
  if (socket && inReadSignal_ > 0) {
    // Its own signal is below us (a handler of what it read waits in a nested event
    // loop): it goes only once that signal has returned.
    socket->disconnect(this);
    socket->abort();
    socket->setParent(nullptr);
    retired_ << socket;
    socket = nullptr;
  }
  DiscardSocket(socket, this);
  socket_ = nullptr;
  phase_ = Phase::Idle;
  established_ = false;
  certificateFailed_ = false;
  certificateText_.clear();
  queue_.clear();
  awaiting_ = multiLine_ = overCap_ = cutLine_ = quitAsked_ = quitSent_ = quitConfirmed_ = false;
  buffer_.clear();
  body_.clear();
  uids_.clear();
  scanned_ = 0;
}

void POP3SecureSocket::onConnected() {
  if (!sslEnabled_) established();
}

void POP3SecureSocket::onEncrypted() { established(); }

void POP3SecureSocket::established() {
  established_ = true;
  phase_ = Phase::Greeting;
  events_->post([this] {
    if (ConnectionEstablished) ConnectionEstablished();
  });
}

void POP3SecureSocket::onSslErrors(const QList<QSslError>& errors) {
  // Never ignored: the handshake fails and onError reports it.
  certificateFailed_ = true;
  certificateText_ = CertificateErrorsText(errors);
}

void POP3SecureSocket::onError(QAbstractSocket::SocketError error) {
  if (!socket_ || established_) return;  // once started, onDisconnected reports
  failBeforeStart(error);
}

// The connection or its handshake failed: nothing was established, so no Disconnected.
void POP3SecureSocket::failBeforeStart(QAbstractSocket::SocketError error) {
  const int code = certificateFailed_ ? MailError::CertificateRejected : MailErrorForSocketError(error, sslEnabled_);
  const QString text = certificateFailed_ ? certificateText_ : socket_->errorString();
  dropConnection();
  serverError(code, text);
}

void POP3SecureSocket::onDisconnected() {
  if (!socket_) return;
  if (!established_) {
    failBeforeStart(socket_->error());
    return;
  }
  if (quitSent_ && !quitConfirmed_) {
    serverError(MailError::QuitNotConfirmed,
                QStringLiteral("The connection closed before QUIT was confirmed: the deletions may not have been made"));
  } else if (awaiting_ && !queue_.empty() && queue_.front().kind != Command::Quit) {
    const Command& c = queue_.front();
    serverError(MailError::ConnectionLost, QStringLiteral("The connection closed during the reply"),
                c.kind == Command::Uidl ? 0 : c.number);
  }
  dropConnection();
  events_->post([this] {
    if (Disconnected) Disconnected();
  });
}

void POP3SecureSocket::onReadyRead() {
  if (DataReceived) DataReceived();
  const QPointer<POP3SecureSocket> alive(this);
  ++inReadSignal_;
  events_->beginBatch();
  readReplies();
  events_->endBatch();  // may delete this
  if (alive && --inReadSignal_ == 0) releaseRetired();
}

void POP3SecureSocket::releaseRetired() {
  for (const QPointer<QAbstractSocket>& socket : std::exchange(retired_, {}))
    if (socket) socket->deleteLater();
}

void POP3SecureSocket::readReplies() {
  if (!socket_) return;
  // Read straight into the buffer: no second copy of what arrived.
  if (const qint64 available = socket_->bytesAvailable(); available > 0) {
    const qsizetype had = buffer_.size();
    buffer_.resize(had + qsizetype(available));
    const qint64 got = socket_->read(buffer_.data() + had, available);
    buffer_.resize(had + qsizetype(std::max<qint64>(got, 0)));
  }
  if (!established_) return;  // nothing is read before the connection is ready
  qsizetype pos = 0;
  for (;;) {
    const qsizetype nl = buffer_.indexOf('\n', std::max(pos, scanned_));
    if (nl < 0) break;
    qsizetype end = nl;
    if (end > pos && buffer_.at(end - 1) == '\r') --end;
    const QByteArrayView line(buffer_.constData() + pos, end - pos);
    pos = nl + 1;
    if (!handleLine(line)) return;  // the connection was dropped
  }
  buffer_.remove(0, pos);
  scanned_ = buffer_.size();
  if ((!multiLine_ || queue_.front().kind == Command::Uidl) && buffer_.size() > kMaxStatusLine) {
    failProtocol(QStringLiteral("A reply line is too long"));
  } else if (multiLine_ && queue_.front().kind != Command::Uidl && buffer_.size() > 2 &&
             (overCap_ || body_.size() + buffer_.size() > keep_)) {
    // Past what is kept, an unfinished line is dropped as it comes (longer than ".\r",
    // it is not the end mark); the rest of it, when its line end comes, too.
    overCap_ = true;
    cutLine_ = true;
    buffer_.clear();
    scanned_ = 0;
  }
}

bool POP3SecureSocket::handleLine(QByteArrayView line) {
  if (!multiLine_) return handleStatus(line.toByteArray());
  if (cutLine_) {
    cutLine_ = false;  // the end of a line dropped before
    return true;
  }
  if (line.size() == 1 && line.at(0) == '.') {
    finishMultiLine();
    return socket_ != nullptr;
  }
  if (queue_.front().kind == Command::Uidl) return handleUidLine(line);
  // A line that starts with the end mark was stuffed with one more.
  if (line.startsWith('.')) line = line.sliced(1);
  if (overCap_ || body_.size() + line.size() + 2 > keep_) {
    overCap_ = true;  // what was kept stands for the message
    return true;
  }
  body_.append(line.data(), line.size());
  body_.append("\r\n", 2);
  if (inHeader_ && line.isEmpty()) {
    inHeader_ = false;
    keep_ = BodyCap(body_.size(), queue_.front().lines);
  }
  return true;
}

bool POP3SecureSocket::handleUidLine(QByteArrayView line) {
  std::int64_t number = 0;
  QByteArrayView id;
  if (!parseUidLine(line, number, id)) {
    failProtocol(QStringLiteral("Not a UIDL line: ") + QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 200))));
    return false;
  }
  if (number > queue_.front().number) return true;
  if (uids_.contains(number)) {
    failProtocol(QStringLiteral("UIDL lists message %1 twice").arg(number));
    return false;
  }
  uids_.insert(number, id.toByteArray());
  return true;
}

void POP3SecureSocket::finishMultiLine() {
  const Command command = queue_.front();
  queue_.pop_front();
  const bool headerCut = overCap_ && inHeader_;
  multiLine_ = false;
  awaiting_ = false;
  overCap_ = false;
  if (command.kind == Command::Uidl) {
    events_->post([this, ids = std::exchange(uids_, {})] {
      if (UniqueIdsListed) UniqueIdsListed(true, ids);
    });
    sendNext();
    return;
  }
  EmailMessage message = EmailMessage::Parse(body_);
  message.setHeaderCut(headerCut);
  body_.clear();
  events_->post([this, number = command.number, message] {
    if (TopLinesRetrieved) TopLinesRetrieved(number, message);
  });
  sendNext();
}

bool POP3SecureSocket::handleStatus(const QByteArray& line) {
  QByteArray textBytes;
  const Status status = statusOf(line, textBytes);
  if (status == Status::Bad) {
    failProtocol(QStringLiteral("Not a POP3 reply: ") + QString::fromLatin1(line.left(200)));
    return false;
  }
  const QString text = QString::fromLatin1(textBytes);
  const bool ok = status == Status::Ok;

  switch (phase_) {
    case Phase::Greeting: {
      if (!ok) {
        phase_ = Phase::Authorized;
        serverError(MailError::GreetingRefused, text);
        sendNext();
        return true;
      }
      if (apop_) {
        static const QRegularExpression stamp(QStringLiteral("<[^<>@\\s]+@[^<>\\s]+>"));  // a msg-id
        const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(line));
        if (!m.hasMatch()) {
          // Without a timestamp the password could only go in clear: not sent at all.
          phase_ = Phase::Authorized;
          serverError(MailError::NoApopTimestamp, QStringLiteral("The server offers no APOP timestamp"));
          sendNext();
          return true;
        }
        const QByteArray digest = QCryptographicHash::hash(m.captured(0).toLatin1() + password_.toUtf8(), QCryptographicHash::Md5).toHex();
        phase_ = Phase::Apop;
        sendLine("APOP " + username_.toUtf8() + ' ' + digest);
      } else {
        phase_ = Phase::User;
        sendLine("USER " + username_.toUtf8());
      }
      return true;
    }
    case Phase::User:
      if (!ok) {
        phase_ = Phase::Authorized;
        serverError(MailError::LoginRefused, text);
        sendNext();
      } else {
        phase_ = Phase::Pass;
        sendLine("PASS " + password_.toUtf8());
      }
      return true;
    case Phase::Pass:
    case Phase::Apop:
      if (!ok) {
        phase_ = Phase::Authorized;
        serverError(MailError::LoginRefused, text);
      } else {
        phase_ = Phase::LoggedIn;
        events_->post([this] {
          if (LoginSuccessful) LoginSuccessful();
        });
      }
      sendNext();
      return true;
    case Phase::Authorized:
    case Phase::LoggedIn:
      break;
    default:
      return true;
  }

  if (!awaiting_ || queue_.empty()) {
    failProtocol(QStringLiteral("A reply nobody asked for: ") + QString::fromLatin1(line.left(200)));
    return false;
  }
  const Command command = queue_.front();
  if ((command.kind == Command::Top || command.kind == Command::Uidl) && ok) {
    multiLine_ = true;
    body_.clear();
    uids_.clear();
    inHeader_ = true;
    keep_ = kReplyHeaderRoom;
    return true;
  }
  queue_.pop_front();
  awaiting_ = false;
  switch (command.kind) {
    case Command::Stat: {
      static const QRegularExpression counts(QStringLiteral("^(\\d{1,18}) (\\d{1,18})(?: |$)"));
      const QRegularExpressionMatch m = counts.match(text);
      if (!ok) {
        serverError(MailError::StatRefused, text);
      } else if (!m.hasMatch()) {
        serverError(MailError::MalformedReply, QStringLiteral("STAT reply without two numbers: ") + text);
      } else {
        const std::int64_t count = m.captured(1).toLongLong();
        events_->post([this, count] {
          if (MessageCount) MessageCount(count);
        });
      }
      break;
    }
    case Command::Uidl:
      // Optional in POP3: refused means not offered.
      events_->post([this] {
        if (UniqueIdsListed) UniqueIdsListed(false, {});
      });
      break;
    case Command::Top:
      serverError(MailError::TopRefused, text, command.number);
      break;
    case Command::Dele:
      if (ok) {
        events_->post([this, number = command.number] {
          if (MessageDeleted) MessageDeleted(number);
        });
      } else {
        serverError(MailError::DeleRefused, text, command.number);
      }
      break;
    case Command::Quit:
      if (ok) {
        quitConfirmed_ = true;
        events_->post([this] {
          if (QuitConfirmed) QuitConfirmed();
        });
      } else {
        serverError(MailError::QuitNotConfirmed, text);
        quitConfirmed_ = true;  // reported already; the close that follows is expected
      }
      phase_ = Phase::Quitting;
      socket_->disconnectFromHost();
      return socket_ != nullptr;
  }
  sendNext();
  return true;
}

void POP3SecureSocket::sendNext() {
  if (!socket_ || awaiting_) return;
  if (phase_ != Phase::Authorized && phase_ != Phase::LoggedIn) return;  // the login goes first
  while (!queue_.empty()) {
    const Command& c = queue_.front();
    // Without a login only QUIT can still be sent; what was asked for the session is dropped.
    if (phase_ == Phase::Authorized && c.kind != Command::Quit) {
      queue_.pop_front();
      continue;
    }
    awaiting_ = true;
    switch (c.kind) {
      case Command::Stat: sendLine("STAT"); break;
      case Command::Uidl: sendLine("UIDL"); break;
      case Command::Top: sendLine("TOP " + QByteArray::number(c.number) + ' ' + QByteArray::number(c.lines)); break;
      case Command::Dele: sendLine("DELE " + QByteArray::number(c.number)); break;
      case Command::Quit:
        quitSent_ = true;
        sendLine("QUIT");
        break;
    }
    return;
  }
}

void POP3SecureSocket::sendLine(const QByteArray& line) {
  if (!socket_) return;
  socket_->write(line + "\r\n");
  socket_->flush();  // now rather than on the next pass of the event loop
}

void POP3SecureSocket::failProtocol(const QString& what) {
  const bool wasEstablished = established_;
  const std::int64_t number =
      (!queue_.empty() && awaiting_ && queue_.front().kind != Command::Uidl) ? queue_.front().number : 0;
  serverError(MailError::MalformedReply, what, number);
  dropConnection();
  if (wasEstablished) {
    events_->post([this] {
      if (Disconnected) Disconnected();
    });
  }
}

void POP3SecureSocket::serverError(int code, const QString& text, std::int64_t number) {
  events_->post([this, code, text, number] {
    if (ServerError) ServerError(code, text, number);
  });
}

}  // namespace platform
