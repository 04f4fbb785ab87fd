#pragma once
// An SMTP client (RFC 5321) over QSslSocket: EHLO, STARTTLS or TLS from the start, AUTH
// PLAIN or LOGIN, then MAIL, RCPT and DATA for each queued message.
//
// With SSLEnabled, SMTPConnectionType 1 asks for TLS from the start and any other value
// for STARTTLS (a server that does not offer it is an Error, nothing is sent in clear). Certificates and
// host names are verified. A login is sent only when Username is not empty, and only
// after the handshake when TLS is asked.
//
// Each message goes out whole or not at all: a refused sender or recipient ends that
// message before DATA (RSET), reported by ServerError, and the next one follows. When
// the queue is done, MailSent. A refusal of the whole session (greeting, EHLO, login)
// is reported once and counts as a refusal of every queued message. A connection that
// cannot go on is reported by Error, with no MailSent. Events come later from the event
// loop on the main thread, never inside the asking call. No time-out of its own: the
// composer has one, fed by Progress and told by EndOfDataTaken when the server may hold
// the whole of a message. A session dropped before its QUIT ends with a reset, so that
// nothing of it reaches the server afterwards.

#include "platform/mail/EmailMessage.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QSslSocket;
class QTimer;

namespace platform {

class SocketEvents;

// What Error carries.
struct RuntimeException {
  int ErrorNumber = 0;  // a code of platform/mail/MailErrors.h
  QString Message;
};

class SMTPSecureSocket : public QObject {
  Q_OBJECT
public:
  explicit SMTPSecureSocket(QObject* parent = nullptr);
  ~SMTPSecureSocket() override;

  QString Address() const { return address_; }
  void setAddress(const QString& address) { address_ = address; }
  int Port() const { return port_; }
  void setPort(int port) { port_ = port; }
  bool SSLEnabled() const { return sslEnabled_; }
  void setSSLEnabled(bool enabled) { sslEnabled_ = enabled; }
  // The stored connection-type code; see platform/mail/SecureConnection.h.
  int SSLConnectionType() const { return sslType_; }
  void setSSLConnectionType(int code) { sslType_ = code; }
  // 0: a plain connection upgraded with STARTTLS; 1: TLS from the start.
  int SMTPConnectionType() const { return mode_; }
  void setSMTPConnectionType(int mode) { mode_ = mode; }
  // An empty user name: no login.
  QString Username() const { return username_; }
  void setUsername(const QString& name) { username_ = name; }
  QString Password() const { return password_; }
  void setPassword(const QString& password) { password_ = password; }

  // The messages still to send. A message leaves the queue when its sending starts.
  QList<EmailMessage>& Messages() { return queue_; }
  const QList<EmailMessage>& Messages() const { return queue_; }

  // Connects and sends every queued message. While a send runs, messages added to the
  // queue go in the same session.
  void SendMail();
  void RemoveAllMessages() { queue_.clear(); }
  // Discards what is not yet sent: the session is dropped at once, without an event.
  void Purge();
  // Looks at the kernel's queue at once, as the client does every 250 ms while written
  // bytes wait there, and tells what it finds (Progress, EndOfDataTaken) before it returns:
  // a send given up goes by what the server has taken until that instant.
  void Poll();
  // Closes the connection, without an event.
  void Close();

  std::function<void(const EmailMessage& message)> MessageSent;
  // code: the server's reply code, or a code of platform/mail/MailErrors.h for a message that
  // could not be sent as it stands. text: the server's reply, its bytes read as UTF-8.
  std::function<void(std::int64_t code, const QString& text, const EmailMessage& message)> ServerError;
  std::function<void(const RuntimeException& error)> Error;
  std::function<void()> MailSent;
  // The session moved on: bytes went out, the server took some of those waiting in the
  // kernel's queue, or it answered. A watcher of silence restarts its count on it.
  std::function<void()> Progress;
  // The server may hold the whole of the message being sent, its final dot included, and
  // its answer may take minutes (RFC 5321 4.5.3.2.6): its kernel has acknowledged every
  // byte of it. A session broken by the server tells it before its Error once the message
  // has left our side (every byte of it as it goes on the wire in the kernel, none of it
  // unsent there): its last acknowledgement may be late, or lost in a reset.
  std::function<void(const EmailMessage& message)> EndOfDataTaken;

private:
  enum class Step {
    Idle, Connecting, Greeting, Ehlo, Helo, StartTls, EhloTls, AuthPlain, AuthLogin, AuthUser, AuthPass,
    Mail, Rcpt, Data, Body, Rset, Quit
  };

  void onConnected();
  void onEncrypted();
  void onReadyRead();
  void onDisconnected();
  void onError(QAbstractSocket::SocketError error);
  void onSslErrors(const QList<QSslError>& errors);

  void handleReply(int code, const QByteArray& text);
  void writeBody();
  void afterHello(const QByteArray& text, bool extended);
  void startLogin();
  void nextMessage();
  void sendRecipient();
  void refuseMessage(int code, const QString& text);
  void refuseSession(int code, const QByteArray& text);
  void finish();
  void fail(int code, const QString& text);
  void drop();
  void send(const QByteArray& line);
  void watchQueue();
  void sampleQueue();
  qint64 qtHolds() const;
  void noteHandedOver();
  void notePeerFirst();
  void noteEndTaken(qint64 left);
  QByteArray helloName() const;

  QString address_;
  int port_ = 25;
  bool sslEnabled_ = false;
  int sslType_ = 1;
  int mode_ = 1;
  QString username_;
  QString password_;
  QList<EmailMessage> queue_;

  QSslSocket* socket_ = nullptr;
  SocketEvents* events_ = nullptr;
  // Samples the kernel's send queue while written bytes wait there: once Qt has handed
  // over the last of a large message, the server taking it shows only as that queue
  // shrinking.
  QTimer* queueTimer_ = nullptr;
  int held_ = -1;  // our own descriptor on the connection (HoldConnection)
  qint64 queued_ = -1;  // at the last sample; -1: none yet
  bool handedOver_ = false;  // Qt has handed the whole current message, as encrypted, to the kernel
  // The server ended the session, or spoke, before the whole current message was in the
  // kernel: it did not wait for the message, which it cannot hold, whatever left afterwards.
  bool peerFirst_ = false;
  bool endTaken_ = false;  // EndOfDataTaken told for the current message
  Step step_ = Step::Idle;
  bool started_ = false;  // connected (and encrypted when TLS comes first)
  bool certificateFailed_ = false;
  QString certificateText_;
  QByteArray buffer_;
  QByteArray replyText_;  // lines of a reply spread over several lines
  QStringList capabilities_;
  EmailMessage current_;
  QStringList recipients_;
  int nextRecipient_ = 0;
};

namespace testing {
// How often the client looks at the kernel's queue while written bytes wait there, in ms
// (0: its own 250). Only with the test seams enabled: a long one leaves any instant after
// a message's end between two looks.
void SetQueueSampleInterval(int milliseconds);
// While set, the kernel's acknowledgement of a message's last bytes is never seen, as when
// the line goes down once they have left.
void LoseLastAcknowledgement(bool lost);
// Called while a message's body goes out, before the event loop moves on: once as DATA is
// answered (none of it written yet), once as it is written to the socket, then each time
// Qt hands some of it to the kernel; with our own descriptor on the connection and what Qt
// still holds of it. A test breaks the session there, at an instant no event can pass.
// Empty: none.
void SetBodyHandOverHook(std::function<void(int descriptor, qint64 held)> hook);
}  // namespace testing

}  // namespace platform
