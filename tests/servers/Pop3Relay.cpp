/*
 * Stands between a mail client and a server port on loopback, opening one onward connection for
 * each client accepted. Client bytes are gathered into lines, which are noted, shown to onLine and
 * then passed on or answered here; server bytes go back without being split. listen() comes first,
 * since port() is 0 until it has run.
 */
#include "tests/servers/Pop3Relay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kgtest {

Pop3Relay::Pop3Relay(quint16 serverPort, QObject* parent) : QObject(parent), serverPort_(serverPort) {}

Pop3Relay::~Pop3Relay() = default;

bool Pop3Relay::listen() {
  listener_ = new QTcpServer(this);
  connect(listener_, &QTcpServer::pendingConnectionAvailable, this, &Pop3Relay::accept);
  return listener_->listen(QHostAddress::LocalHost, 0);
}

quint16 Pop3Relay::port() const { return listener_ ? listener_->serverPort() : 0; }

void Pop3Relay::accept() {
  while (QTcpSocket* client = listener_->nextPendingConnection()) {
    ++open_;
    client->setParent(this);
    // A child of the client socket, so the client's deleteLater() takes it along and neither
    // outlives the pair.
    auto* server = new QTcpSocket(client);
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    // Whichever side closes, the other follows once what it was given has gone out.
    connect(server, &QTcpSocket::disconnected, client, [client, server] {
      client->write(server->readAll());
      client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::readyRead, this, [this, client, server] { read(client, server); });
    connect(client, &QTcpSocket::disconnected, this, [this, client, server] {
      --open_;
      buffers_.remove(client);
      server->disconnectFromHost();
      client->deleteLater();
    });
    server->connectToHost(QHostAddress::LocalHost, serverPort_);
  }
}

void Pop3Relay::read(QTcpSocket* client, QTcpSocket* server) {
  QByteArray& b = buffers_[client];
  b += client->readAll();
  qsizetype nl;
  // One read may hold several lines or half of one: "STAT\r\nUI" handles STAT and leaves "UI" for
  // the next read.
  while ((nl = b.indexOf('\n')) >= 0) {
    QByteArray line = b.left(nl + 1);
    b.remove(0, nl + 1);
    const QByteArray bare = line.trimmed();
    lines_ << bare;
    if (onLine) onLine(bare);
    if (bare.split(' ').value(0).toUpper() == "UIDL")
      client->write("-ERR no unique ids here\r\n");
    else
      server->write(line);
  }
}

}  // namespace kgtest
