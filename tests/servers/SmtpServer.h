#pragma once
// An SMTP server for tests: aiosmtpd (tests/servers/smtp_server.py) on a free loopback
// port, plain, with STARTTLS or with TLS from the start, with or without login, keeping
// what it receives for the test to read back. Stopped when the object goes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace kgtest {

class SmtpServer {
public:
  enum class Tls { None, StartTls, Direct };
  struct Options {
    Tls tls = Tls::None;
    QString user;      // empty: no login offered
    QString password;
    QString refuse;    // recipients containing this text get 550
    QString mechanism; // offer only this login mechanism (PLAIN or LOGIN)
    int readRate = 0;  // bytes a second the server reads at most (0: as fast as it can)
    int stallAfter = 0;  // bytes after which a connection stops reading until resume() (0: never)
    // Slow answers, in seconds (0: none): DATA answered late; a message stored at once
    // but its final dot answered late; the part carrying the final dot taken in late,
    // reading stopped meanwhile.
    double dataDelay = 0;
    double answerDelay = 0;
    double holdEnd = 0;
    bool dropAfterEnd = false;  // a message stored, then on resume() the connection closed unanswered
    // Right after the final dot, the message stored: "drop" closes the connection at once,
    // unanswered; "reset" resets it (a zero-linger close); "garbage" answers outside the
    // protocol. Empty: a normal answer. afterEndDelay: seconds before that action.
    QString afterEnd;
    double afterEndDelay = 0;
    bool dropStalled = false;  // resume() drops a stalled connection instead (a reset)
    // "close", "drop" or "reset": the first DATA is answered 354, then its connection
    // closed (under TLS with a close alert), dropped (no alert) or reset at once, none of
    // the message read. Empty: none.
    QString afterData;
    bool resetOnResume = false;  // resume() resets every open connection
    // The first message's final dot answered with this reply (4xx or 5xx), the message not
    // kept; those after it are taken. Empty: none refused.
    QString refuseEnd;
    bool holdFirstEnd = false;  // the first message's final dot answered only on resume()
  };
  struct Received {
    QString sender;
    QStringList recipients;
    QByteArray data;
  };

  SmtpServer();
  ~SmtpServer();
  bool start(const Options& options);
  void stop();
  QString error() const { return error_; }
  quint16 port() const { return port_; }

  QList<Received> received() const;
  // The command lines the server read (AUTH data included, so do not log real secrets).
  QStringList commands() const;
  // Each login a client tried (any mechanism), in order: the password as the wire carried it.
  struct Login {
    QString user, password;
  };
  QList<Login> logins() const;
  // How each finished connection ended: "reset" (by the client) or "closed", followed by
  // ", message end seen" when a final dot came in on it.
  QStringList connectionEnds() const;
  // A connection has stopped reading (stallAfter), or holds a message unanswered
  // (dropAfterEnd, holdFirstEnd); resume() makes it read again, answer, or close
  // (dropStalled, dropAfterEnd, resetOnResume).
  bool stalled() const;
  void resume();

private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  quint16 port_ = 0;
  QString error_;
};

}  // namespace kgtest
