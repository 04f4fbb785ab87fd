/*
 * Runs one POP3 session at a time as a state machine driven by socket signals. Connect opens the
 * socket, the phase then moves through the greeting and the login, and commands asked meanwhile
 * wait in a queue. sendNext sends the front command only when no other is pending; onReadyRead
 * feeds the reader, whose items go to handleStatus or finishMultiLine, which remove the command,
 * post its event and call sendNext again. dropConnection resets the session state, and a null
 * socket_ tells the other methods that there is no session.
 */
#include "platform/mail/POP3SecureSocket.h"

#include "platform/core/System.h"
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

// What is kept of the top lines of one message: the header up to its own room, whatever
// the line count, so that every session reads one header alike; then room for long lines
// of the body asked for. Never more than the absolute cap. A longer reply is read on, the
// rest dropped (up to the reader's bound).
constexpr qsizetype kReplyHeaderRoom = 4 * 1024 * 1024;
constexpr qsizetype kReplyBodyRoom = 2 * 1024 * 1024;
constexpr qsizetype kReplyRoomPerLine = 8 * 1024;
constexpr qsizetype kMaxReply = 64 * 1024 * 1024;

// The room grows with the lines asked until header and body together reach the absolute cap. For
// 100 lines it is 2 MiB + 800 KiB; from 7424 lines on it stays at 64 - 4 = 60 MiB. A negative
// count is taken as 0.
qsizetype BodyRoom(int lines) {
  return std::min(kMaxReply - kReplyHeaderRoom, kReplyBodyRoom + qsizetype(std::max(0, lines)) * kReplyRoomPerLine);
}

// However it trickles in, no reply holds the session longer than this after its command.
constexpr std::int64_t kReplyTimeLimitTicks = 10 * 60 * 60;

// Said of a QUIT that was not answered +OK in a session that deleted messages.
constexpr char kDeletionsInDoubt[] = ": the deletions of this session may or may not have been made";

// The reply held the whole message when nothing was left out and the server did not stop
// at the count, body lines counted as it counts them: fewer than asked (the message ended)
// or more (all of it is header to the server, or it ignores the count). Exactly as many
// may be a part of it.
bool WholeMessage(const Pop3ReplyReader::Item& reply, const EmailMessage& message, int asked) {
  // With 20 lines asked, 19 or 25 body lines mean a whole message and 20 leave it open. With 0
  // asked, a message without body lines also counts as possibly partial, since 0 equals 0.
  return !reply.cut && message.BodyLineCount() != asked;
}

// A command ends at its line break, so a break inside a user name or password would make the
// server read the rest as another command. NUL is refused as well.
bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

}  // namespace

POP3SecureSocket::POP3SecureSocket(QObject* parent) : QObject(parent), events_(new SocketEvents(this)) {}

// When a handler deletes this object during a read, dropConnection sets the socket aside without a
// parent, so releaseRetired must come second to hand it over for deletion.
POP3SecureSocket::~POP3SecureSocket() {
  dropConnection();
  releaseRetired();
}

// The old session is dropped before the settings are checked, so a refused setting also leaves no
// connection. The refusal is posted as an event and the phase stays Idle; commands asked after it
// get NotConnected.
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
    // The configuration has to be in place before connectToHostEncrypted, because the handshake it
    // starts uses it.
    tls->setSslConfiguration(SecureConfiguration(sslType_));
    connect(tls, &QSslSocket::encrypted, this, &POP3SecureSocket::onEncrypted);
    connect(tls, &QSslSocket::sslErrors, this, &POP3SecureSocket::onSslErrors);
    tls->connectToHostEncrypted(address_.trimmed(), quint16(port_));
  } else {
    socket_->connectToHost(address_.trimmed(), quint16(port_));
  }
}

// May be asked before the login is over: the command then stays in the queue, as sendNext sends
// nothing until the login has ended. Once QUIT is asked new commands are refused, so nothing can
// queue behind it.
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
  // The limit travels in the number field but is not sent: UIDL goes out without an argument and
  // the limit is given to the reader when the reply starts. Code that reports a message number
  // must therefore use 0 for this command.
  queue_.push_back({Command::Uidl, std::max<std::int64_t>(0, upTo)});
  sendNext();
}

void POP3SecureSocket::RetrieveLines(std::int64_t number, int lines, int roomOf) {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) {
    serverError(MailError::NotConnected, QStringLiteral("Not connected"), number);
    return;
  }
  lines = std::max(0, lines);
  queue_.push_back({Command::Top, number, lines, roomOf < 0 ? lines : std::min(lines, roomOf)});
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

// QUIT takes its place behind the commands already queued. A second call, or one without a
// connection, does nothing and raises no error.
void POP3SecureSocket::DisconnectFromServer() {
  if (!socket_ || phase_ == Phase::Quitting || quitAsked_) return;
  quitAsked_ = true;
  queue_.push_back({Command::Quit});
  sendNext();
}

void POP3SecureSocket::Disconnect() {
  if (!socket_) return;
  // Read before dropConnection, which clears the flag. A connection that was never established
  // ends without a Disconnected event.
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

// Posted events are left alone, so an error posted just before the drop is still delivered; Close
// clears them itself.
void POP3SecureSocket::dropConnection() {
  QAbstractSocket* socket = socket_;
  if (socket && inReadSignal_ > 0) {
    // Its own signal is below us (a handler of what it read waits in a nested event
    // loop): it goes only once that signal has returned.
    socket->disconnect(this);
    // The signals are cut off first, otherwise the abort could call onDisconnected in the middle
    // of this reset.
    socket->abort();
    // Without a parent the socket outlives this object, which a handler may delete while the
    // socket's signal is still on the stack.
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
  awaiting_ = quitAsked_ = quitSent_ = quitConfirmed_ = deleted_ = false;
  reader_.clear();
}

// With TLS the TCP connection comes before the handshake, so the session starts only at
// onEncrypted.
void POP3SecureSocket::onConnected() {
  if (!sslEnabled_) established();
}

void POP3SecureSocket::onEncrypted() { established(); }

// The server speaks first in POP3, so nothing is sent here. The clock starts now because the time
// limit covers the greeting too.
void POP3SecureSocket::established() {
  established_ = true;
  phase_ = Phase::Greeting;
  sentAt_ = Ticks();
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
  // Code and text are taken before dropConnection, which clears the certificate state and the
  // socket they come from. A certificate failure wins over the socket's own error, which would
  // name the cause less exactly.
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
  // Once QUIT has gone out, the earlier commands have had their replies, so only QUIT can be in
  // doubt. After a confirmed QUIT the close is expected and gives Disconnected alone.
  if (quitSent_ && !quitConfirmed_) {
    serverError(MailError::QuitNotConfirmed, QStringLiteral("The connection closed before QUIT was answered") +
                                                 (deleted_ ? QLatin1String(kDeletionsInDoubt) : QLatin1String()));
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

// The depth counter makes dropConnection set the socket aside instead of discarding it under its
// own signal. Handlers can run a nested event loop and enter here again, so the sockets set aside
// are released only when the outermost call ends. If this object was deleted meanwhile, the
// counter must not be touched.
void POP3SecureSocket::onReadyRead() {
  if (DataReceived) DataReceived();
  const QPointer<POP3SecureSocket> alive(this);
  ++inReadSignal_;
  events_->beginBatch();
  readReplies();
  events_->endBatch();  // may delete this
  if (alive && --inReadSignal_ == 0) releaseRetired();
}

// The list is emptied before the loop, and deleteLater leaves the deletion to the event loop. A
// socket already gone shows as a null pointer and is skipped.
void POP3SecureSocket::releaseRetired() {
  for (const QPointer<QAbstractSocket>& socket : std::exchange(retired_, {}))
    if (socket) socket->deleteLater();
}

// The greeting and the login steps are not commands of the queue, so awaiting_ does not cover them
// and their phases are tested as well.
bool POP3SecureSocket::replyAwaited() const {
  return awaiting_ || phase_ == Phase::Greeting || phase_ == Phase::User || phase_ == Phase::Pass ||
         phase_ == Phase::Apop;
}

void POP3SecureSocket::readReplies() {
  if (!socket_) return;
  reader_.readFrom(*socket_);
  if (!established_) return;  // nothing is read before the connection is ready
  // Arriving bytes do not move sentAt_, so a slow trickle still runs into the limit. The test is
  // made only when data arrives; a silent server does not trigger it.
  if (replyAwaited() && Ticks() - sentAt_ > kReplyTimeLimitTicks) {
    failProtocol(QStringLiteral("A reply still coming 10 minutes after its command"));
    return;
  }
  // One read may bring part of a reply or several items, so the loop runs until the reader has no
  // complete one. A handled status line may also set the reader to expect text, which the next
  // pass then looks for.
  while (socket_) {
    Pop3ReplyReader::Item reply = reader_.next();
    switch (reply.kind) {
      case Pop3ReplyReader::Item::None:
        return;
      case Pop3ReplyReader::Item::TooLong:
        failProtocol(reply.what);
        return;
      case Pop3ReplyReader::Item::Status:
        if (!handleStatus(reply.line)) return;
        break;
      case Pop3ReplyReader::Item::Text:
      case Pop3ReplyReader::Item::Listing:
        finishMultiLine(reply);
        break;
    }
  }
}

// Called when the text or listing after a +OK is complete. Its command has stayed at the front of
// the queue until now, and must be removed and awaiting_ cleared before sendNext can send another.
void POP3SecureSocket::finishMultiLine(Pop3ReplyReader::Item& reply) {
  const Command command = queue_.front();
  queue_.pop_front();
  awaiting_ = false;
  if (command.kind == Command::Uidl) {
    events_->post([this, offered = reply.inForm, ids = std::move(reply.ids)] {
      if (UniqueIdsListed) UniqueIdsListed(offered, ids);
    });
    sendNext();
    return;
  }
  EmailMessage message = EmailMessage::Parse(reply.text);
  message.setHeaderCut(reply.headerCut);
  message.setCut(reply.cut);
  // The comparison needs the count sent to the server, not roomOf, which only limits what is kept.
  message.setWholeBody(WholeMessage(reply, message, command.lines));
  message.setLinesAsked(command.lines);
  reply.text.clear();
  events_->post([this, number = command.number, message] {
    if (TopLinesRetrieved) TopLinesRetrieved(number, message);
  });
  sendNext();
}

// During the login the phase decides what a status line answers; afterwards it answers the front
// command of the queue. Returning false makes readReplies stop, as the connection is gone.
bool POP3SecureSocket::handleStatus(const QByteArray& line) {
  QByteArray textBytes;
  const Pop3Status status = ParsePop3Status(line, &textBytes);
  if (status == Pop3Status::Bad) {
    failProtocol(QStringLiteral("Not a POP3 reply: ") + QString::fromLatin1(line.left(200)));
    return false;
  }
  const QString text = QString::fromLatin1(textBytes);
  const bool ok = status == Pop3Status::Ok;

  switch (phase_) {
    case Phase::Greeting: {
      if (!ok) {
        // Authorized here means that the login is over without success. It lets sendNext send a
        // waiting QUIT and discard the other commands.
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
        // The digest covers the timestamp with its angle brackets, directly followed by the
        // password. From "+OK ready <12.34@mail>" the hashed text is "<12.34@mail>" plus the
        // password, and 32 hex digits are sent.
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
    // Reached while Quitting, for instance: further status lines after the answer to QUIT are
    // ignored.
    default:
      return true;
  }

  // With no command pending, replies and commands are out of step, and a later reply could be
  // credited to the wrong command.
  if (!awaiting_ || queue_.empty()) {
    failProtocol(QStringLiteral("A reply nobody asked for: ") + QString::fromLatin1(line.left(200)));
    return false;
  }
  const Command command = queue_.front();
  // A +OK to TOP only opens the reply, so the command stays in the queue and awaiting_ stays set
  // until finishMultiLine. A refusal has no text after it and is completed below like a one-line
  // reply.
  if (command.kind == Command::Top && ok) {
    reader_.expectText(kReplyHeaderRoom, BodyRoom(command.roomOf));
    return true;
  }
  if (command.kind == Command::Uidl && ok) {
    reader_.expectListing(command.number);
    return true;
  }
  queue_.pop_front();
  awaiting_ = false;
  switch (command.kind) {
    case Command::Stat: {
      const std::optional<std::int64_t> count = ParseStatCount(textBytes);
      if (!ok) {
        serverError(MailError::StatRefused, text);
      } else if (!count) {
        serverError(MailError::MalformedReply, QStringLiteral("STAT reply without two numbers: ") + text);
      } else {
        events_->post([this, count = *count] {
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
        // Only changes the wording of a later QUIT failure, which then warns that the deletions
        // are in doubt.
        deleted_ = true;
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
        serverError(MailError::QuitNotConfirmed, QStringLiteral("QUIT refused (") + text + QLatin1Char(')') +
                                                     (deleted_ ? QLatin1String(kDeletionsInDoubt) : QLatin1String()));
        quitConfirmed_ = true;  // reported already; the close that follows is expected
      }
      phase_ = Phase::Quitting;
      socket_->disconnectFromHost();
      // Closing may run onDisconnected at once, which drops the connection; the reading loop must
      // then stop.
      return socket_ != nullptr;
  }
  sendNext();
  return true;
}

// Safe to call after any change of state, since it does nothing while a reply is pending or the
// login is under way.
void POP3SecureSocket::sendNext() {
  if (!socket_ || awaiting_) return;
  if (phase_ != Phase::Authorized && phase_ != Phase::LoggedIn) return;  // the login goes first
  while (!queue_.empty()) {
    const Command& c = queue_.front();
    // Without a login only QUIT can still be sent; what was asked for the session is dropped.
    if (phase_ == Phase::Authorized && c.kind != Command::Quit) {
      // Dropped without an event. After a refused login, a queue of STAT, TOP, QUIT sends QUIT
      // alone.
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
        // Set before the write, so that a close from here on is reported as an unconfirmed QUIT.
        quitSent_ = true;
        sendLine("QUIT");
        break;
    }
    return;
  }
}

void POP3SecureSocket::sendLine(const QByteArray& line) {
  if (!socket_) return;
  // Each line sent, USER and PASS included, starts the time limit afresh for its own reply.
  sentAt_ = Ticks();
  socket_->write(line + "\r\n");
  socket_->flush();  // now rather than on the next pass of the event loop
}

void POP3SecureSocket::failProtocol(const QString& what) {
  const bool wasEstablished = established_;
  // Worked out before dropConnection empties the queue. During the login awaiting_ is false, so a
  // command merely waiting does not lend its number to the error.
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

// The text is copied into the event, and the handler is looked up only at delivery, so one set
// after the failure still receives it.
void POP3SecureSocket::serverError(int code, const QString& text, std::int64_t number) {
  events_->post([this, code, text, number] {
    if (ServerError) ServerError(code, text, number);
  });
}

}  // namespace platform
