#pragma once
// A small POP3 server inside the test process, for the faults a real server will not
// make on demand. By default it behaves: any login is accepted, STAT, UIDL, TOP, DELE
// and QUIT work on the messages given. A handler can answer any command line instead:
// with bytes, bytes then a closed connection, or silence.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace kgtest {

class ScriptedPop3Server : public QObject {
public:
  struct Reply {
    QByteArray bytes;    // sent as they are (give the CR LF)
    bool close = false;  // then close the connection
    QList<QByteArray> later;  // then sent one by one, intervalMs apart
    int intervalMs = 0;
    QByteArray endless;  // then sent again and again, intervalMs apart (0: as fast as it goes)
    static Reply Send(const QByteArray& b) { return {b, false, {}, 0, {}}; }
    static Reply SendAndClose(const QByteArray& b) { return {b, true, {}, 0, {}}; }
    static Reply Silence() { return {}; }
    static Reply Drip(const QList<QByteArray>& parts, int intervalMs) { return {{}, false, parts, intervalMs, {}}; }
    static Reply Endless(const QByteArray& first, const QByteArray& chunk, int intervalMs) {
      return {first, false, {}, intervalMs, chunk};
    }
  };
  // The command line without its line end; nothing: the default answer.
  using Handler = std::function<std::optional<Reply>(const QByteArray& line)>;

  explicit ScriptedPop3Server(QObject* parent = nullptr);
  ~ScriptedPop3Server() override;

  // Listens on a free loopback port; with tls, each connection starts with a handshake.
  bool listen(const std::optional<QSslConfiguration>& tls = std::nullopt);
  quint16 port() const;

  // Sent on each connection; empty: the server never greets.
  QByteArray greeting = "+OK ready <1896.697170952@kg.test>\r\n";
  QList<QByteArray> messages;
  // The unique id of message n is uids[n - 1] when given, else one made from its text
  // (so a message changed on the server gets another). Without offersUidl, UIDL is
  // refused as by a server that does not have it.
  QList<QByteArray> uids;
  bool offersUidl = true;
  // TOP sends the whole message, whatever count it asks, as a server that ignores it.
  bool topIgnoresCount = false;
  // TOP of a message without an empty line sends one after it, as a server that takes
  // all of it for the header.
  bool addsEmptyLine = false;
  Handler handler;
  // Called after each part of a dripped reply is sent.
  std::function<void()> dripped;

  // Every command line received, and every byte (for checking what never went out).
  const QList<QByteArray>& lines() const { return lines_; }
  // When each of lines() arrived, in ms since the server was made (sub-ms precision).
  const QList<double>& lineTimes() const { return lineTimes_; }
  // The bytes sent at once in answer to each of lines().
  const QList<qsizetype>& replySizes() const { return replySizes_; }
  const QByteArray& rawReceived() const { return raw_; }
  int connections() const { return connections_; }
  // Chunks of endless replies written so far.
  int streamedChunks() const { return streamed_; }
  // Connections still open.
  int openConnections() const { return open_; }
  // Messages deleted by DELE and committed by QUIT.
  const QList<int>& committedDeletions() const { return committed_; }

  // A server configuration with the test certificate, at most this protocol version.
  static QSslConfiguration TlsConfiguration(QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater);

private:
  void accept();
  void read(QTcpSocket* socket);
  Reply standardReply(const QByteArray& line);
  void drip(QTcpSocket* socket, QList<QByteArray> parts, int intervalMs);
  void stream(QTcpSocket* socket, const QByteArray& chunk, int intervalMs);

  QTcpServer* server_ = nullptr;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<QByteArray> lines_;
  QList<double> lineTimes_;
  QList<qsizetype> replySizes_;
  QElapsedTimer clock_;
  QByteArray raw_;
  int connections_ = 0;
  int open_ = 0;
  int streamed_ = 0;
  QList<int> pending_;
  QList<int> committed_;
};

}  // namespace kgtest
