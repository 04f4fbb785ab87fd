#pragma once
// A dovecot POP3 server for tests: its own configuration, run and state folders in a
// temporary directory, a plain and a TLS listener on free loopback ports, users in a
// passwd file (plain passwords, so that APOP works) and Maildir mailboxes. Stopped when
// the object goes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace kgtest {

class DovecotServer {
public:
  DovecotServer();
  ~DovecotServer();
  DovecotServer(const DovecotServer&) = delete;
  DovecotServer& operator=(const DovecotServer&) = delete;

  // Starts the server; false with a reason in error() when it could not.
  bool start();
  void stop();
  bool running() const;
  QString error() const { return error_; }

  quint16 pop3Port() const { return pop3Port_; }
  quint16 pop3sPort() const { return pop3sPort_; }

  // Adds a user whose mailbox holds these messages, numbered 1, 2, ... in this order.
  // Users can be added while the server runs.
  bool addUser(const QString& name, const QString& password, const QList<QByteArray>& messages);
  // Delivers one more message to the user's mailbox: it takes the next number.
  bool deliver(const QString& name, const QByteArray& message);
  // Removes the user's messages that contain text, as another client's expunge would.
  bool removeMessages(const QString& name, const QByteArray& text);
  // Messages left in the user's mailbox.
  int mailboxSize(const QString& name) const;
  // The messages left in the user's mailbox, as stored (in no particular order).
  QList<QByteArray> mailboxMessages(const QString& name) const;
  // The server's log, for failure messages.
  QString log() const;

private:
  bool writeConfig();
  QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  quint16 pop3Port_ = 0;
  quint16 pop3sPort_ = 0;
  QString error_;
  int mailUid_ = -1;
  int mailGid_ = -1;
  int delivered_ = 0;
  QString loginUser_, internalUser_, internalGroup_;  // the group only when not root
};

// A free port on the loopback interface (bound and released at once).
quint16 FreeLoopbackPort();

// One dovecot for a whole test suite: the suite's class derives from
// WithSuiteDovecot<its base>; each test adds users of its own, so mailboxes never mix.
template <class Base>
class WithSuiteDovecot : public Base {
protected:
  static void SetUpTestSuite() {
    server_ = new DovecotServer;
    if (!server_->start()) setupError_ = server_->error();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static inline DovecotServer* server_ = nullptr;
  static inline QString setupError_;
};

}  // namespace kgtest
