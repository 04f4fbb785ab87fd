/*
 * Runs a private D-Bus daemon and a gnome-keyring daemon as child processes, so that tests can put
 * a real keyring into a chosen state. The first session starts the bus, which later sessions
 * share; each session then clears the old keyring files, starts its own daemon and turns the
 * keychain on. Methods that change keyring files stop the daemon, edit its folder and start it
 * again. Queries reach the keyring over one named Qt connection, opened by startBus. Many failures
 * leave a text in error_, which nothing clears, so ok() stays false from then on. KeyringCalls
 * watches the same bus by searching the text a dbus-monitor child prints.
 */
#include "tests/storage/SecretServiceSession.h"

#include "platform/core/Testing.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

namespace kgtest {

namespace {
const char* const kConnection = "kgtest-secrets";
const char* const kSecrets = "org.freedesktop.secrets";
const QByteArray kTestPassword = "kestrel-test-keyring";

// Asks with SIGTERM, then kills after three seconds. It leaves p null, which is how the other
// methods tell that no daemon is there; a null p is accepted.
void Stop(std::unique_ptr<QProcess>& p) {
  if (!p) return;
  if (p->state() != QProcess::NotRunning) {
    p->terminate();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
  p.reset();
}

// The bus outlives the sessions: GLib keeps the process's session connection for good,
// so a bus that went would leave the next session's keychain calls on a dead connection.
// It is stopped when the process ends.
struct SharedBus {
  // The SharedBus is never deleted, so QTemporaryDir's own clean-up does not run; StopSharedBus
  // removes the folder.
  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kgbus-XXXXXX")};
  // Empty until the daemon has printed its address; startBus and stopKeyring take an empty one to
  // mean that there is no usable bus.
  QString address;
  QProcess* process = nullptr;
};
SharedBus* g_bus = nullptr;

// The daemon takes its socket out of the folder as it ends: the folder is removed once it
// has ended, or the removal, meeting a file gone under it, leaves the folder behind.
void StopSharedBus() {
  if (!g_bus) return;
  if (g_bus->process && g_bus->process->state() != QProcess::NotRunning) {
    g_bus->process->terminate();
    if (!g_bus->process->waitForFinished(3000)) {
      g_bus->process->kill();
      g_bus->process->waitForFinished(3000);
    }
  }
  g_bus->dir.remove();
}
// The keyring's answer to a search of the items whose "service" attribute is service:
// the unlocked ones, then the locked ones.
QDBusMessage SearchItems(const QString& service) {
  // QtDBus can only marshal a map type it has been told of, and this must come before the map goes
  // into a message. Registering it again changes nothing.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QDBusConnection bus(QString::fromLatin1(kConnection));
  QDBusMessage search = QDBusMessage::createMethodCall(QString::fromLatin1(kSecrets), QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("SearchItems"));
  search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("service"), service}});
  // Blocks until the reply. A failure comes back as a message of another type than ReplyMessage,
  // so callers check type() before they read the arguments.
  return bus.call(search);
}
}  // namespace

SecretServiceSession::SecretServiceSession() {
  if (!startBus()) return;
  // Each session starts from a new keyring, as a new user's would be.
  QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/keyrings")).removeRecursively();
  // Which folder the daemon uses depends on XDG_DATA_HOME (see KeyringFolder). The clearing must
  // come before startKeyring: a login keyring left from an earlier session would bring its items
  // along.
  QDir(QDir::homePath() + QStringLiteral("/.local/share/keyrings")).removeRecursively();
  if (!startKeyring()) return;
  // Last, so the keychain is on only once the Secret Service has its name on the bus. After a
  // failed start it is not turned on here, and the test has to look at ok().
  platform::testing::SetKeychainEnabled(true);
}

SecretServiceSession::~SecretServiceSession() {
  // Turned off before the daemon goes, the reverse of the constructor's order.
  platform::testing::SetKeychainEnabled(false);
  stopKeyring();
}

bool SecretServiceSession::startBus() {
  // A later session takes over the running bus. If the first start gave no address, it is not
  // tried again: g_bus is already set and its address is empty, so this session fails too.
  if (g_bus) {
    address_ = g_bus->address;
    if (address_.isEmpty()) error_ = QStringLiteral("the private bus did not start");
    return !address_.isEmpty();
  }
  g_bus = new SharedBus;
  if (!g_bus->dir.isValid()) {
    error_ = QStringLiteral("no temporary folder");
    return false;
  }
  // Our own configuration: a socket in the temporary folder and no service files, so
  // nothing is started on demand and a stopped keyring stays stopped.
  const QString config = g_bus->dir.filePath(QStringLiteral("bus.conf"));
  QFile f(config);
  if (!f.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("cannot write the bus configuration");
    return false;
  }
  f.write(QStringLiteral(
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=%1</listen>\n  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n")
              .arg(g_bus->dir.path())
              .toUtf8());
  f.close();

  QProcess* bus = g_bus->process = new QProcess;
  // Standard output then carries the address alone, and standard error is kept for the message
  // below.
  bus->setProcessChannelMode(QProcess::SeparateChannels);
  // With --nofork the daemon stays our direct child, so StopSharedBus can end it through this
  // QProcess. --print-address=1 writes the address to descriptor 1, its standard output.
  bus->start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + config});
  if (!bus->waitForStarted(5000)) {
    error_ = QStringLiteral("dbus-daemon did not start");
    return false;
  }
  QByteArray line;
  // The address may arrive in pieces, so they are joined until a newline is there. A daemon that
  // has ended stops the wait early.
  WaitFor([&] {
    line += bus->readAllStandardOutput();
    return line.contains('\n') || bus->state() == QProcess::NotRunning;
  });
  address_ = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
  if (address_.isEmpty()) {
    error_ = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus->readAllStandardError());
    return false;
  }
  g_bus->address = address_;
  // Reached at most once in a process, since later calls return at the top once g_bus is set.
  std::atexit(StopSharedBus);
  // Child processes such as secret-tool inherit this, and KeyringCalls reads it back to find the
  // bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  // The connection is registered under kConnection for the whole process; the other functions get
  // it back by that name alone.
  if (!QDBusConnection::connectToBus(address_, QString::fromLatin1(kConnection)).isConnected()) {
    error_ = QStringLiteral("cannot connect to the private bus");
    return false;
  }
  return true;
}

bool SecretServiceSession::waitForSecrets(bool present) {
  QDBusConnection bus(QString::fromLatin1(kConnection));
  // Asks the bus daemon who owns the name, not the keyring itself, so it gets an answer even while
  // the keyring is stopped. False after ten seconds without the wanted state.
  return WaitFor([&] { return bus.interface()->isServiceRegistered(QString::fromLatin1(kSecrets)).value() == present; },
                 10000);
}

bool SecretServiceSession::restartWithoutKeyring() {
  stopKeyring();
  QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/keyrings")).removeRecursively();
  QDir(QDir::homePath() + QStringLiteral("/.local/share/keyrings")).removeRecursively();
  // Without --unlock the daemon gets no password, so it makes no login keyring of its own.
  return startKeyring(false);
}

QString SecretServiceSession::KeyringFolder() {
  const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  // With HOME=/tmp/h and XDG_DATA_HOME unset or empty this is /tmp/h/.local/share/keyrings; with
  // XDG_DATA_HOME=/tmp/d it is /tmp/d/keyrings.
  return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg) + QStringLiteral("/keyrings");
}

bool SecretServiceSession::moveCollectionAway(bool replacement) {
  stopKeyring();
  // Beside the keyring folder, in the test's own data folder.
  const QString away = KeyringFolder() + QStringLiteral("-away");
  // A folder left from an earlier move would make the rename fail.
  QDir(away).removeRecursively();
  if (!QDir().rename(KeyringFolder(), away)) {
    error_ = QStringLiteral("cannot move the keyring folder ") + KeyringFolder();
    return false;
  }
  return startKeyring(replacement);
}

bool SecretServiceSession::bringCollectionBack() {
  stopKeyring();
  // The daemon may have made a new folder meanwhile, which would block the rename. Call this only
  // after moveCollectionAway succeeded: the present folder is gone before the rename is tried.
  QDir(KeyringFolder()).removeRecursively();
  if (!QDir().rename(KeyringFolder() + QStringLiteral("-away"), KeyringFolder())) {
    error_ = QStringLiteral("cannot bring the keyring folder back");
    return false;
  }
  return startKeyring();
}

bool SecretServiceSession::startKeyring(bool unlock) {
  // The former daemon must have been stopped by now, as the callers here do with stopKeyring: its
  // name has to be free for the new one.
  keyring_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  keyring_->setProcessEnvironment(env);
  keyring_->setStandardOutputFile(QProcess::nullDevice());
  QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
  // Gives --foreground --unlock --components=secrets.
  if (unlock) arguments.insert(1, QStringLiteral("--unlock"));
  keyring_->start(QStringLiteral("gnome-keyring-daemon"), arguments);
  if (!keyring_->waitForStarted(5000)) {
    error_ = QStringLiteral("gnome-keyring-daemon did not start");
    return false;
  }
  // With --unlock the daemon reads the password from its standard input up to the end, so it is
  // written without a newline and the channel is closed after it.
  if (unlock) keyring_->write(kTestPassword);
  keyring_->closeWriteChannel();
  // A started process does not own its bus name yet; calls made before it does would find no
  // service.
  if (!waitForSecrets(true)) {
    error_ = QStringLiteral("the Secret Service did not appear: ") + QString::fromUtf8(keyring_->readAllStandardError());
    return false;
  }
  return true;
}

bool SecretServiceSession::storeNetworkPassword(const QString& user, const QString& server, int port,
                                                const QByteArray& password) {
  QProcess store;
  // The password goes through standard input, not the arguments. Attributes are strings, so port
  // 993 is stored as "993".
  store.start(QStringLiteral("secret-tool"),
              {QStringLiteral("store"), QStringLiteral("--label=") + user, QStringLiteral("user"), user,
               QStringLiteral("server"), server, QStringLiteral("port"), QString::number(port)});
  store.write(password);
  store.closeWriteChannel();
  // The exit code means something only after a normal exit, so a crash and a timeout are ruled out
  // first.
  if (store.waitForFinished(10000) && store.exitStatus() == QProcess::NormalExit && store.exitCode() == 0) return true;
  error_ = QStringLiteral("secret-tool could not store: ") + QString::fromUtf8(store.readAllStandardError());
  return false;
}

bool SecretServiceSession::keyringRunning() const {
  if (!keyring_ || keyring_->state() != QProcess::Running) return false;
  // A daemon that aborted leaves the bus at once; its process object hears of it later.
  QDBusConnection bus(QString::fromLatin1(kConnection));
  return bus.interface()->isServiceRegistered(QString::fromLatin1(kSecrets)).value();
}

QByteArray SecretServiceSession::KeyringPassword() { return kTestPassword; }

bool SecretServiceSession::holdAnswers() {
  if (!keyring_ || keyring_->state() != QProcess::Running || ::kill(pid_t(keyring_->processId()), SIGSTOP) != 0)
    return false;
  // Stopped once the kernel says so: not a message of the daemon's goes out after this.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(keyring_->processId()));
  // The file is opened anew each round, because the kernel writes its text afresh for each
  // reading.
  return WaitFor([&] {
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // From "1234 (a (b) c) T 1200" the last ')' plus two skips the parenthesis and the blank and
    // lands on "T", the state of a stopped process.
    const QByteArray line = stat.readAll();
    stat.close();
    // pid (name) state ...: the name may hold blanks and parentheses.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
  });
}

void SecretServiceSession::releaseAnswers() {
  if (keyring_ && keyring_->state() == QProcess::Running) ::kill(pid_t(keyring_->processId()), SIGCONT);
}

void SecretServiceSession::stopKeyring() {
  if (!keyring_) return;
  // A process held by SIGSTOP does not act on SIGTERM until it is continued; Stop would wait its
  // three seconds and then kill it.
  releaseAnswers();
  Stop(keyring_);
  // Waits for the name to go, so that the next waitForSecrets(true) sees the new daemon and not
  // the old one. Without a bus address there is nothing to ask.
  if (g_bus && !g_bus->address.isEmpty()) waitForSecrets(false);
}

bool SecretServiceSession::killKeyring() {
  if (!keyring_ || keyring_->state() != QProcess::Running) return false;
  releaseAnswers();
  ::kill(pid_t(keyring_->processId()), SIGKILL);
  keyring_->waitForFinished(10000);
  // With keyring_ null, the destructor's stopKeyring returns at once and keyringRunning says
  // false.
  keyring_.reset();
  return waitForSecrets(false);
}

bool SecretServiceSession::addLockedCopyOfTheKeyring(const QString& name) {
  stopKeyring();
  // QFile::copy does not overwrite, so an earlier copy of this name has to go first.
  QFile::remove(KeyringFolder() + QLatin1Char('/') + name + QStringLiteral(".keyring"));
  if (!QFile::copy(KeyringFolder() + QStringLiteral("/login.keyring"),
                   KeyringFolder() + QLatin1Char('/') + name + QStringLiteral(".keyring"))) {
    error_ = QStringLiteral("cannot copy the login keyring in ") + KeyringFolder();
    return false;
  }
  return startKeyring();
}

KeyringCalls::KeyringCalls() : monitor_(std::make_unique<QProcess>()) {
  const QString address = QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
  monitor_->start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), address, QStringLiteral("--monitor"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.DBus.Peer'"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt'")});
  QObject::connect(monitor_.get(), &QProcess::readyReadStandardOutput, [this] { take(); });
  // A monitor is one once the bus took its name back (it is told so first).
  ok_ = monitor_->waitForStarted(5000) && WaitFor([&] {
          take();
          // The wait also ends when the monitor has died, which is why its state is checked once
          // more afterwards.
          return seen_.contains("NameLost") || monitor_->state() == QProcess::NotRunning;
        }) && monitor_->state() == QProcess::Running;
}

// Searches all the text gathered so far, so a line split between two reads is counted once it is
// whole. With prompts_ at 1 and three Prompt lines seen, whenPrompted gets 2, then 3. The number
// is raised before the callback, so a callback that leads back here does not get the same one
// again.
void KeyringCalls::take() {
  seen_ += monitor_->readAllStandardOutput();
  const int prompts = int(seen_.count("interface=org.freedesktop.Secret.Prompt; member=Prompt\n"));
  while (prompts_ < prompts) {
    ++prompts_;
    if (whenPrompted) whenPrompted(prompts_);
  }
}

KeyringCalls::~KeyringCalls() { Stop(monitor_); }

bool KeyringCalls::saw(const QString& method) {
  take();
  // The newline makes the match exact at its end: "Search" does not match a SearchItems call. For
  // "Ping", the call sent by count() matches as well.
  return seen_.contains(("; member=" + method + "\n").toUtf8());
}

int KeyringCalls::count(const QString& method) {
  if (!ok_ || monitor_->state() != QProcess::Running) return -1;
  // A call of the test's own, after every call counted: once the monitor printed it, it
  // printed those before it.
  QDBusConnection bus(QString::fromLatin1(kConnection));
  bus.call(QDBusMessage::createMethodCall(QString::fromLatin1(kSecrets), QStringLiteral("/"),
                                          QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
  const int pings = int(seen_.count("member=Ping"));
  if (!WaitFor([&] {
        take();
        return seen_.count("member=Ping") > pings;
      }))
    return -1;
  // The semicolon right after the interface name keeps other interfaces out, among them the Ping
  // sent above, which is a Peer call.
  if (method.isEmpty()) return int(seen_.count("interface=org.freedesktop.Secret.Service;"));
  return int(seen_.count(("interface=org.freedesktop.Secret.Service; member=" + method + "\n").toUtf8()));
}

bool SecretServiceSession::setDefaultKeyring(const QString& name, bool unlockLogin) {
  stopKeyring();
  QFile alias(KeyringFolder() + QStringLiteral("/default"));
  // Truncated so that a shorter name leaves no tail of the former one; a short write counts as a
  // failure.
  if (!alias.open(QIODevice::WriteOnly | QIODevice::Truncate) || alias.write(name.toUtf8()) != name.toUtf8().size()) {
    error_ = QStringLiteral("cannot write the default keyring's name in ") + KeyringFolder();
    return false;
  }
  // Closing writes out what is buffered, before the daemon starts and reads the file.
  alias.close();
  return startKeyring(unlockLogin);
}

bool SecretServiceSession::removeKeyring(const QString& name) {
  stopKeyring();
  QFile::remove(KeyringFolder() + QLatin1Char('/') + name + QStringLiteral(".keyring"));
  // Removed whichever keyring it names, not only when it names this one.
  QFile::remove(KeyringFolder() + QStringLiteral("/default"));
  return startKeyring();
}

QStringList SecretServiceSession::keyringsOfService(const QString& service) const {
  const QDBusMessage reply = SearchItems(service);
  QStringList names;
  if (reply.type() != QDBusMessage::ReplyMessage) return names;
  // An item's path is /org/freedesktop/secrets/collection/<keyring>/<number>.
  for (const QVariant& list : reply.arguments())
    for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(list))
      names << item.path().section(QLatin1Char('/'), 5, 5);
  // Sorted, so tests can compare without relying on the order of the reply. Duplicates stay; an
  // empty list can also mean that the keyring gave no reply.
  names.sort();
  return names;
}

std::pair<int, int> SecretServiceSession::itemsOfService(const QString& service) const {
  const QDBusMessage reply = SearchItems(service);
  // The size is checked because count() reads arguments 0 and 1 without looking. Two unlocked
  // items and one locked give {2, 1}.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return {-1, -1};
  const auto count = [&](int k) { return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(k)).size()); };
  return {count(0), count(1)};
}

bool SecretServiceSession::lockDefaultCollection() {
  QDBusConnection bus(QString::fromLatin1(kConnection));
  const QString service = QString::fromLatin1(kSecrets);
  const QString path = QStringLiteral("/org/freedesktop/secrets");
  const QString iface = QStringLiteral("org.freedesktop.Secret.Service");
  // Lock takes object paths, not aliases, so the path behind "default" is asked for first.
  QDBusMessage alias = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("ReadAlias"));
  alias << QStringLiteral("default");
  const QDBusMessage aliasReply = bus.call(alias);
  if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty()) return false;
  const auto collection = qvariant_cast<QDBusObjectPath>(aliasReply.arguments().first());
  QDBusMessage lock = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("Lock"));
  lock << QVariant::fromValue(QList<QDBusObjectPath>{collection});
  return bus.call(lock).type() == QDBusMessage::ReplyMessage;
}

}  // namespace kgtest
