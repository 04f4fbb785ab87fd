#pragma once
// A POP3 relay on loopback in front of a real server, for what the server will not do on
// demand: it answers UIDL itself with -ERR, as a server without unique ids would, and
// passes every other command line on; the server's replies come back as they are.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace kgtest {

class Pop3Relay : public QObject {
public:
  explicit Pop3Relay(quint16 serverPort, QObject* parent = nullptr);
  ~Pop3Relay() override;

  bool listen();
  quint16 port() const;

  // Sees each command line (without its line end) before it goes on.
  std::function<void(const QByteArray& line)> onLine;
  // Every command line received.
  const QList<QByteArray>& lines() const { return lines_; }
  // Client connections still open.
  int openConnections() const { return open_; }

private:
  void accept();
  void read(QTcpSocket* client, QTcpSocket* server);

  quint16 serverPort_;
  QTcpServer* listener_ = nullptr;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<QByteArray> lines_;
  int open_ = 0;
};

}  // namespace kgtest
