/*
 * Serves POP3 from inside the test's event loop, over plain TCP or TLS. Received bytes are cut
 * into lines per connection; each line is noted with its arrival time, then offered to the
 * handler, and standardReply() answers when the handler gives nothing. A reply may go out at once,
 * in timed parts or without end, the last two driven by timers that belong to the socket. The
 * counters, logs and deletion marks are shared by the connections, not kept for each.
 */
#include "tests/servers/ScriptedPop3Server.h"

#include "tests/servers/TestCertificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kgtest {

ScriptedPop3Server::ScriptedPop3Server(QObject* parent) : QObject(parent) { clock_.start(); }

ScriptedPop3Server::~ScriptedPop3Server() = default;

QSslConfiguration ScriptedPop3Server::TlsConfiguration(QSsl::SslProtocol protocol) {
  const TestCertificates& certs = TestCertificates::get();
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  QFile cert(certs.certFile), key(certs.keyFile);
  if (cert.open(QIODevice::ReadOnly)) config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
  // The key is read as an elliptic curve key; a file with another kind would leave the
  // configuration without a private key.
  if (key.open(QIODevice::ReadOnly)) config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  config.setProtocol(protocol);
  return config;
}

bool ScriptedPop3Server::listen(const std::optional<QSslConfiguration>& tls) {
  if (tls) {
    auto* s = new QSslServer(this);
    s->setSslConfiguration(*tls);
    server_ = s;
  } else {
    server_ = new QTcpServer(this);
  }
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, &ScriptedPop3Server::accept);
  return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedPop3Server::port() const { return server_ ? server_->serverPort() : 0; }

void ScriptedPop3Server::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    ++connections_;
    ++open_;
    // Marks left by a session that ended without QUIT are dropped here, as POP3 wants. The list is
    // shared, so a second client connecting also clears the marks of the first.
    pending_.clear();
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      --open_;
      buffers_.remove(socket);
      socket->deleteLater();
    });
    if (!greeting.isEmpty()) socket->write(greeting);
  }
}

void ScriptedPop3Server::read(QTcpSocket* socket) {
  const QByteArray data = socket->readAll();
  raw_ += data;
  QByteArray& b = buffers_[socket];
  b += data;
  qsizetype nl;
  while ((nl = b.indexOf('\n')) >= 0) {
    QByteArray line = b.left(nl);
    b.remove(0, nl + 1);
    if (line.endsWith('\r')) line.chop(1);
    lines_ << line;
    lineTimes_ << double(clock_.nsecsElapsed()) / 1e6;
    std::optional<Reply> reply;
    // No value means the default answer, while an empty Reply means silence. A DELE or QUIT
    // answered by the handler does not reach standardReply(), so it marks or commits nothing.
    if (handler) reply = handler(line);
    const Reply r = reply ? *reply : standardReply(line);
    replySizes_ << r.bytes.size();
    if (!r.bytes.isEmpty()) socket->write(r.bytes);
    if (!r.later.isEmpty()) drip(socket, r.later, r.intervalMs);
    if (!r.endless.isEmpty()) stream(socket, r.endless, r.intervalMs);
    // What was written still goes out before the close. The disconnected handler may run inside
    // this call and remove the buffer b refers to, so b must not be touched afterwards; lines left
    // in it go unanswered.
    if (r.close) {
      socket->disconnectFromHost();
      return;
    }
  }
}

void ScriptedPop3Server::drip(QTcpSocket* socket, QList<QByteArray> parts, int intervalMs) {
  auto* timer = new QTimer(socket);
  timer->setInterval(intervalMs);
  // The lambda owns its copy of parts and uses it up, the first part going out after one interval.
  // The list must not be empty at the start, which read() checks.
  connect(timer, &QTimer::timeout, socket, [this, socket, timer, parts]() mutable {
    socket->write(parts.takeFirst());
    if (dripped) dripped();
    if (parts.isEmpty()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

void ScriptedPop3Server::stream(QTcpSocket* socket, const QByteArray& chunk, int intervalMs) {
  auto* timer = new QTimer(socket);
  // At 0 the timer fires on every pass of the event loop, so the limit on waiting bytes is what
  // bounds the memory used.
  timer->setInterval(intervalMs);
  connect(timer, &QTimer::timeout, socket, [this, socket, chunk] {
    // Never more than a few chunks wait to go: a client that stops reading stops it.
    if (socket->bytesToWrite() < 4 * chunk.size()) {
      socket->write(chunk);
      ++streamed_;
    }
  });
  timer->start();
}

ScriptedPop3Server::Reply ScriptedPop3Server::standardReply(const QByteArray& line) {
  const QList<QByteArray> words = line.split(' ');
  const QByteArray verb = words.value(0).toUpper();
  // Message numbers count from 1. A missing or unreadable number becomes 0 through toInt() and so
  // finds no message.
  auto message = [&](int n) -> const QByteArray* { return n >= 1 && n <= messages.size() ? &messages[n - 1] : nullptr; };
  if (verb == "USER" || verb == "PASS" || verb == "APOP") return Reply::Send("+OK\r\n");
  if (verb == "STAT") {
    qsizetype size = 0;
    for (const QByteArray& m : messages) size += m.size();
    return Reply::Send("+OK " + QByteArray::number(messages.size()) + ' ' + QByteArray::number(size) + "\r\n");
  }
  // With a message number there are two words, and the command falls through to the refusal at the
  // end.
  if (verb == "UIDL" && words.size() == 1) {
    if (!offersUidl) return Reply::Send("-ERR unknown command\r\n");
    QByteArray out = "+OK\r\n";
    for (int n = 1; n <= messages.size(); ++n) {
      const QByteArray id = n <= uids.size() ? uids[n - 1]
                                             : QCryptographicHash::hash(messages[n - 1], QCryptographicHash::Sha1).toHex().left(20);
      out += QByteArray::number(n) + ' ' + id + "\r\n";
    }
    return Reply::Send(out + ".\r\n");
  }
  if (verb == "TOP") {
    const QByteArray* m = message(words.value(1).toInt());
    if (!m) return Reply::Send("-ERR no such message\r\n");
    const int wanted = words.value(2).toInt();
    QByteArray out = "+OK\r\n";
    bool inBody = false;
    int bodyLines = 0;
    QList<QByteArray> source = m->split('\n');
    // Text ending in a line feed splits into one empty piece too many, which would go out as an
    // extra line.
    if (m->endsWith('\n')) source.removeLast();
    for (QByteArray l : source) {
      if (l.endsWith('\r')) l.chop(1);
      // Tested before the empty line switches to the body, so that line is not counted: a count of
      // 0 still sends the header and the empty line, and a count of 2 stops at the third body
      // line.
      if (inBody && bodyLines++ >= wanted && !topIgnoresCount) break;
      if (!inBody && l.isEmpty()) inBody = true;
      // A leading dot is doubled, so a line of one dot in the message cannot be taken for the end
      // of the reply.
      if (l.startsWith('.')) l.prepend('.');
      out += l + "\r\n";
    }
    if (addsEmptyLine && !inBody) out += "\r\n";
    return Reply::Send(out + ".\r\n");
  }
  if (verb == "DELE") {
    const int n = words.value(1).toInt();
    if (!message(n)) return Reply::Send("-ERR no such message\r\n");
    // The message stays in messages, so STAT and UIDL go on counting it and the numbers do not
    // shift.
    pending_ << n;
    return Reply::Send("+OK deleted\r\n");
  }
  if (verb == "QUIT") {
    committed_ += pending_;
    pending_.clear();
    return Reply::SendAndClose("+OK bye\r\n");
  }
  return Reply::Send("-ERR unknown command\r\n");
}

}  // namespace kgtest
