/*
 * Runs dovecot as a child process and manages its mailboxes straight on disk. The constructor
 * picks the accounts to run under, and start() then chooses two ports, writes the configuration,
 * launches the server and polls until both ports accept a connection. Users and mail are plain
 * files below the temporary folder, so addUser(), deliver() and the methods that read or remove
 * messages never talk to the server and work whether or not it is running. A user must be added
 * before mail is delivered to it, since only addUser() makes the Maildir folders.
 */
#include "tests/servers/DovecotServer.h"

#include "tests/servers/ServerProcess.h"
#include "tests/servers/TestCertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kgtest {

// Listening on port 0 lets the system pick an unused port. Nothing holds the port after close(),
// so another process can take it before the caller binds it; 0 means that none was found.
quint16 FreeLoopbackPort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
  const quint16 port = s.serverPort();
  s.close();
  return port;
}

namespace {

bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Makes a real connection and drops it at once, so the server sees a client that leaves without a
// command. The wait is limited to 200 ms.
bool portOpen(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  const bool ok = s.waitForConnected(200);
  s.abort();
  return ok;
}

}  // namespace

DovecotServer::DovecotServer() {
  // As root dovecot runs mail as its own user and logins as dovenull; otherwise all runs as
  // the current user.
  if (::geteuid() == 0) {
    // Without a dovecot account mailUid_ stays -1, which start() reports as an error.
    const passwd* pw = ::getpwnam("dovecot");
    if (pw) {
      mailUid_ = int(pw->pw_uid);
      mailGid_ = int(pw->pw_gid);
    }
    loginUser_ = QStringLiteral("dovenull");
    internalUser_ = QStringLiteral("dovecot");
  } else {
    const passwd* pw = ::getpwuid(::geteuid());
    mailUid_ = int(::geteuid());
    mailGid_ = int(::getegid());
    // A uid may have no passwd entry, as can happen in a container, so the lookup can give null.
    loginUser_ = internalUser_ = QString::fromLocal8Bit(pw ? pw->pw_name : "nobody");
    const group* gr = ::getgrgid(::getegid());
    internalGroup_ = QString::fromLocal8Bit(gr ? gr->gr_name : "nogroup");
  }
  // dovecot's users must reach the folder.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  QDir(dir_.path()).mkpath(QStringLiteral("home"));
  // writeFile() makes no folders, so this one must exist before addUser() writes a passwd file
  // into it.
  QDir(dir_.path()).mkpath(QStringLiteral("users"));
}

// Defined here because the unique_ptr needs the complete QProcess to delete it. stop() runs before
// the members go, so the server is stopped before dir_ removes its folder.
DovecotServer::~DovecotServer() { stop(); }

// Reads the ports and accounts already stored in the object, so start() sets both ports before
// each call; the file of an earlier attempt is overwritten.
bool DovecotServer::writeConfig() {
  const TestCertificates& certs = TestCertificates::get();
  if (!certs.ok) {
    error_ = certs.error;
    return false;
  }
  QDir(dir_.path()).mkpath(QStringLiteral("run"));
  QDir(dir_.path()).mkpath(QStringLiteral("state"));
  const QString d = dir_.path();
  QByteArray conf;
  conf += "protocols = pop3\n";
  conf += "listen = 127.0.0.1\n";
  conf += "base_dir = " + (d + "/run").toUtf8() + "\n";
  conf += "state_dir = " + (d + "/state").toUtf8() + "\n";
  conf += "log_path = " + (d + "/dovecot.log").toUtf8() + "\n";
  conf += "default_login_user = " + loginUser_.toUtf8() + "\n";
  conf += "default_internal_user = " + internalUser_.toUtf8() + "\n";
  if (!internalGroup_.isEmpty()) conf += "default_internal_group = " + internalGroup_.toUtf8() + "\n";
  // dovecot refuses mail users below this uid, and its own account usually has a low one. For uid
  // 113 the line gives 1, for uid 0 it gives 0.
  conf += "first_valid_uid = " + QByteArray::number(std::min(mailUid_, 1)) + "\n";
  conf += "first_valid_gid = 0\n";
  conf += "mail_location = maildir:~/Maildir\n";
  conf += "disable_plaintext_auth = no\n";
  // A refused login answers at once and does not slow the next tests down.
  conf += "auth_failure_delay = 0\n";
  conf += "login_trusted_networks = 127.0.0.0/8\n";
  conf += "auth_mechanisms = plain apop\n";
  conf += "ssl = yes\n";
  // The "<" makes dovecot take the value from the contents of the file, not from the path itself.
  conf += "ssl_cert = <" + certs.certFile.toUtf8() + "\n";
  conf += "ssl_key = <" + certs.keyFile.toUtf8() + "\n";
  conf += "ssl_min_protocol = TLSv1.2\n";
  // One passwd file per user: dovecot notices a new file at once, where a grown file
  // could be missed within the second of its last change.
  conf += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + (d + "/users/%u").toUtf8() + "\n}\n";
  conf += "userdb {\n  driver = passwd-file\n  args = " + (d + "/users/%u").toUtf8() + "\n";
  // addUser() leaves the uid, gid and home fields of its passwd line empty, so these defaults fill
  // them. For the user anna, %u makes the home folder home/anna, the one addUser() creates.
  conf += "  default_fields = uid=" + QByteArray::number(mailUid_) + " gid=" + QByteArray::number(mailGid_) +
          " home=" + (d + "/home/%u").toUtf8() + "\n}\n";
  // An empty chroot keeps the login processes out of a chroot, which only root could enter; the
  // anvil service below needs the same when all runs as the current user.
  conf += "service pop3-login {\n  chroot =\n";
  conf += "  inet_listener pop3 {\n    port = " + QByteArray::number(pop3Port_) + "\n  }\n";
  // With ssl = yes the listener speaks TLS from the first byte, while the pop3 listener above
  // starts in plain text.
  conf += "  inet_listener pop3s {\n    port = " + QByteArray::number(pop3sPort_) + "\n    ssl = yes\n  }\n}\n";
  conf += "service anvil {\n  chroot =\n}\n";
  return writeFile(path(QStringLiteral("dovecot.conf")), conf);
}

// Each launch chooses new ports, so callers must read pop3Port() and pop3sPort() again after a
// restart. A dovecot that cannot be executed ends the attempts at once, since other ports would
// not help.
bool DovecotServer::start() {
  if (running()) return true;
  if (mailUid_ < 0) {
    error_ = QStringLiteral("no dovecot user on this machine");
    return false;
  }
  // A port taken between the choice and dovecot's bind: try again with others.
  for (int attempt = 0; attempt < 3; ++attempt) {
    pop3Port_ = FreeLoopbackPort();
    pop3sPort_ = FreeLoopbackPort();
    // The first port is already released when the second is chosen, so both calls can return the
    // same number. Such a round launches nothing but still uses up an attempt.
    if (!pop3Port_ || !pop3sPort_ || pop3Port_ == pop3sPort_ || !writeConfig()) continue;
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps dovecot in the foreground. Otherwise it would detach, and process_ would show an
    // exit while the server went on.
    process_->start(QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), path(QStringLiteral("dovecot.conf"))});
    if (!process_->waitForStarted(5000)) {
      error_ = QStringLiteral("dovecot did not start: ") + process_->errorString();
      process_.reset();
      return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
      if (portOpen(pop3Port_) && portOpen(pop3sPort_)) return true;
      process_->waitForFinished(10);  // a pause that also notices an early exit
    }
    // The output and the log must be collected before stop(), which destroys the QProcess.
    error_ = QStringLiteral("dovecot did not listen: ") + QString::fromLocal8Bit(process_->readAll()) + log();
    stop();
  }
  return false;
}

void DovecotServer::stop() {
  if (!process_) return;
  // dovecot takes about a second to stop, more when a login process has just been
  // started; its processes end by themselves once the master is gone.
  StopServerProcess(*process_, 1500);
  process_.reset();
}

bool DovecotServer::running() const { return process_ && process_->state() == QProcess::Running; }

// The passwd file is written last, so a login can succeed only once the mailbox is complete. The
// name becomes a folder, a file and a passwd field, so it must contain no slash or colon.
bool DovecotServer::addUser(const QString& name, const QString& password, const QList<QByteArray>& messages) {
  const QString home = path(QStringLiteral("home/") + name);
  const QString maildir = home + QStringLiteral("/Maildir");
  QDir().mkpath(maildir + QStringLiteral("/new"));
  QDir().mkpath(maildir + QStringLiteral("/cur"));
  QDir().mkpath(maildir + QStringLiteral("/tmp"));
  // chown does not reach into folders, so every level is listed: dovecot has to create and move
  // files in them as the mail user.
  QStringList made = {home, maildir, maildir + QStringLiteral("/new"), maildir + QStringLiteral("/cur"),
                      maildir + QStringLiteral("/tmp")};
  // File names that sort in the order given: dovecot numbers new mail by them.
  for (int i = 0; i < messages.size(); ++i) {
    // Messages 0 and 1 become 1000000000.M0P1.kgtest and 1000000001.M1P1.kgtest. The numbers keep
    // ten digits, so sorting them as text gives the numeric order.
    const QString file = maildir + QStringLiteral("/new/%1.M%2P1.kgtest").arg(1000000000 + i).arg(i);
    if (!writeFile(file, messages[i])) return false;
    made << file;
  }
  for (const QString& f : made) {
    // A failed chown matters only as root; otherwise the files already belong to the user dovecot
    // runs as.
    if (::chown(QFile::encodeName(f).constData(), uid_t(mailUid_), gid_t(mailGid_)) != 0 && ::geteuid() == 0) return false;
  }
  return writeFile(path(QStringLiteral("users/") + name), name.toUtf8() + ":{PLAIN}" + password.toUtf8() + "::::::\n");
}

// The names start at 1900000000, above those of addUser(), so a delivered message sorts after the
// first ones. delivered_ counts over all users and goes up even when the write fails, so no name
// is used twice.
bool DovecotServer::deliver(const QString& name, const QByteArray& message) {
  const QString file = path(QStringLiteral("home/") + name +
                            QStringLiteral("/Maildir/new/%1.M%2P2.kgtest").arg(1900000000 + delivered_).arg(delivered_));
  ++delivered_;
  if (!writeFile(file, message)) return false;
  return ::chown(QFile::encodeName(file).constData(), uid_t(mailUid_), gid_t(mailGid_)) == 0 || ::geteuid() != 0;
}

// Compares the raw bytes of the stored file, headers included and case-sensitive; an empty text
// matches every message. Both folders are searched because dovecot moves mail from new to cur once
// a session has seen it.
bool DovecotServer::removeMessages(const QString& name, const QByteArray& text) {
  const QString maildir = path(QStringLiteral("home/") + name + QStringLiteral("/Maildir"));
  bool removed = false;
  for (const QString& sub : {QStringLiteral("/new"), QStringLiteral("/cur")}) {
    const QDir dir(maildir + sub);
    for (const QString& file : dir.entryList(QDir::Files)) {
      QFile f(dir.filePath(file));
      // remove() stands left of the || so that it runs for each match, even after one has been
      // removed.
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) removed = QFile::remove(dir.filePath(file)) || removed;
    }
  }
  return removed;
}

// A folder that does not exist lists no files, so an unknown user counts as 0.
int DovecotServer::mailboxSize(const QString& name) const {
  const QString maildir = path(QStringLiteral("home/") + name + QStringLiteral("/Maildir"));
  return int(QDir(maildir + QStringLiteral("/new")).entryList(QDir::Files).size() +
             QDir(maildir + QStringLiteral("/cur")).entryList(QDir::Files).size());
}

// A file that cannot be opened is left out, so the list can be shorter than mailboxSize().
QList<QByteArray> DovecotServer::mailboxMessages(const QString& name) const {
  const QString maildir = path(QStringLiteral("home/") + name + QStringLiteral("/Maildir"));
  QList<QByteArray> out;
  for (const QString& sub : {QStringLiteral("/new"), QStringLiteral("/cur")}) {
    const QDir dir(maildir + sub);
    for (const QString& file : dir.entryList(QDir::Files)) {
      QFile f(dir.filePath(file));
      if (f.open(QIODevice::ReadOnly)) out << f.readAll();
    }
  }
  return out;
}

QString DovecotServer::log() const {
  QFile f(path(QStringLiteral("dovecot.log")));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace kgtest
