#pragma once
// A POP3 client (RFC 1939) over a Qt socket (QSslSocket when TLS is asked): USER/PASS or
// APOP login, STAT, UIDL, TOP, DELE, QUIT. With SSLEnabled the connection is TLS from the start (POP3S), the certificate
// and the host name are verified, and nothing is sent before the handshake succeeds.
//
// Commands may be asked from a worker fiber or the main thread; they are sent one after
// the other, each after the reply to the one before. Every event is delivered later from
// the event loop on the main thread (see SocketEvents), never inside the asking call.
// Failures arrive as ServerError with a code of platform/mail/MailErrors.h, or, when the
// connection closes while nothing is awaited or during the login, as Disconnected alone.
// The socket has no silence time-out: the session engine watches the server's activity.
// A TOP reply longer than what is kept of it (see RetrieveLines) is read on, and the message
// made of what was kept, as long as what is passed over stays under 64 MiB; a reply past
// that, or one still coming 10 minutes after its command, is refused (MalformedReply) and
// the connection dropped. Replies are cut by a Pop3ReplyReader.

#include "platform/mail/EmailMessage.h"
#include "platform/mail/Pop3ReplyReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

class QTcpSocket;

namespace platform {

class SocketEvents;

class POP3SecureSocket : public QObject {
  Q_OBJECT
public:
  explicit POP3SecureSocket(QObject* parent = nullptr);
  ~POP3SecureSocket() override;

  // Settings, read by Connect.
  QString Address() const { return address_; }
  void setAddress(const QString& address) { address_ = address; }
  int Port() const { return port_; }
  void setPort(int port) { port_ = port; }
  QString Username() const { return username_; }
  void setUsername(const QString& name) { username_ = name; }
  QString Password() const { return password_; }
  void setPassword(const QString& password) { password_ = password; }
  // APOP login: the password goes only as a digest of the server's timestamp.
  bool IsEncryptPassword() const { return apop_; }
  void setIsEncryptPassword(bool apop) { apop_ = apop; }
  bool SSLEnabled() const { return sslEnabled_; }
  void setSSLEnabled(bool enabled) { sslEnabled_ = enabled; }
  // The stored connection-type code; see platform/mail/SecureConnection.h for what it selects.
  int SSLConnectionType() const { return sslType_; }
  void setSSLConnectionType(int code) { sslType_ = code; }

  // Opens the connection and logs in: ConnectionEstablished, then LoginSuccessful (or a
  // ServerError). A connection still open is dropped first, without an event.
  void Connect();
  // STAT: MessageCount.
  void CountMessages();
  // UIDL: UniqueIdsListed with the unique id of each message numbered 1 to upTo (the
  // rest of the listing is read and passed over, so memory stays bounded). UIDL is
  // optional and its ids serve only as proof: a server that refuses it, or a listing
  // with a line out of RFC 1939's form, a number listed twice or one id given to two
  // numbers, gives offered false and no ids, not an error.
  void ListUniqueIds(std::int64_t upTo);
  // TOP number lines: TopLinesRetrieved with the parsed message. The header is kept up to
  // a room of its own (4 MiB) whatever the line count, the body lines after it up to 2 MiB
  // and 8 KiB a line; a message of which lines were left out has Cut(), and HeaderCut()
  // when they were lines of its header. With roomOf, the body keeps no more than a read
  // of roomOf lines would (when fewer).
  void RetrieveLines(std::int64_t number, int lines, int roomOf = -1);
  // DELE number: MessageDeleted. The server removes it only once QUIT is confirmed.
  void RemoveMessageAt(std::int64_t number);
  // QUIT after the commands already asked: QuitConfirmed when the server answers +OK
  // (it has committed the deletions), then Disconnected once it has closed. When the
  // connection closes before QUIT is confirmed, a ServerError (206) comes first.
  void DisconnectFromServer();
  // QUIT has gone out (it waits behind the replies to the commands asked before it).
  bool QuitSent() const { return quitSent_; }
  // Drops the connection at once; Disconnected follows when it was established.
  void Disconnect();
  // Drops the connection and every event not yet delivered, without an event.
  void Close();

  bool IsConnected() const;
  bool SSLConnected() const;

  // Events, on the main thread.
  std::function<void()> ConnectionEstablished;
  std::function<void()> LoginSuccessful;
  std::function<void(std::int64_t count)> MessageCount;
  std::function<void(bool offered, const QHash<std::int64_t, QByteArray>& ids)> UniqueIdsListed;
  std::function<void(std::int64_t number, const EmailMessage& message)> TopLinesRetrieved;
  std::function<void(std::int64_t number)> MessageDeleted;
  std::function<void()> QuitConfirmed;
  // The text is the server's (its bytes read as Latin 1) or, for a local failure, ours.
  // The message number is that of the command refused, 0 when none.
  std::function<void(std::int64_t code, const QString& text, std::int64_t number)> ServerError;
  std::function<void()> Disconnected;
  // Called straight from the read whenever bytes arrive, even in the middle of a reply
  // (the server is not silent); it must only take note.
  std::function<void()> DataReceived;

private:
  enum class Phase { Idle, Connecting, Greeting, User, Pass, Apop, Authorized, LoggedIn, Quitting };
  struct Command {
    enum Kind { Stat, Uidl, Top, Dele, Quit } kind;
    std::int64_t number = 0;  // UIDL: the highest number kept
    int lines = 0;
    int roomOf = 0;  // TOP: the body room is that of a read of so many lines
  };

  void reset();
  void onConnected();
  void onEncrypted();
  void onReadyRead();
  void readReplies();
  void onDisconnected();
  void onError(QAbstractSocket::SocketError error);
  void onSslErrors(const QList<QSslError>& errors);
  void failBeforeStart(QAbstractSocket::SocketError error);

  void established();
  bool replyAwaited() const;
  bool handleStatus(const QByteArray& line);  // false: stop reading (connection dropped)
  void finishMultiLine(Pop3ReplyReader::Item& reply);
  void sendLine(const QByteArray& line);
  void sendNext();
  void dropConnection();
  void releaseRetired();
  void failProtocol(const QString& what);
  void serverError(int code, const QString& text, std::int64_t number = 0);

  QString address_;
  int port_ = 110;
  QString username_;
  QString password_;
  bool apop_ = false;
  bool sslEnabled_ = false;
  int sslType_ = 1;

  QTcpSocket* socket_ = nullptr;  // a QSslSocket when TLS is asked
  SocketEvents* events_ = nullptr;
  Phase phase_ = Phase::Idle;
  bool established_ = false;
  bool certificateFailed_ = false;
  QString certificateText_;
  std::deque<Command> queue_;
  bool awaiting_ = false;       // a command of the queue is sent, its reply not complete
  bool quitAsked_ = false;
  bool quitSent_ = false;
  bool quitConfirmed_ = false;
  bool deleted_ = false;        // a DELE of this session was accepted
  std::int64_t sentAt_ = 0;     // ticks when the reply now awaited was asked for
  Pop3ReplyReader reader_;
  int inReadSignal_ = 0;                       // depth of onReadyRead on the stack
  QList<QPointer<QAbstractSocket>> retired_;   // dropped under their own signal
};

}  // namespace platform
