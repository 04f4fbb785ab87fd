#pragma once
// A Secret Service of our own for one test process: a private D-Bus session bus and
// gnome-keyring's secrets component on it, unlocked with a test password, in the test's
// temporary HOME. The first session of the process starts the bus and points
// DBUS_SESSION_BUS_ADDRESS at it, so it must run before anything in the process touches
// D-Bus; the bus stays until the process ends. Each session starts its keyring daemon on a
// new keyring; the destructor stops it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <utility>

namespace kgtest {

class SecretServiceSession {
public:
  SecretServiceSession();
  ~SecretServiceSession();

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  // The keyring daemon alone; its keyring files stay, so a restart finds the items again.
  // Started without unlocking, it holds them locked as a desktop does before the user
  // unlocks the keyring: it knows nothing of the items but that they are there.
  bool startKeyring(bool unlock = true);
  void stopKeyring();
  // The daemon killed where it stands (SIGKILL), as a crash leaves it: gone from the bus.
  bool killKeyring();
  // A network password as the desktop's mail and web programs store it (secret-tool).
  bool storeNetworkPassword(const QString& user, const QString& server, int port, const QByteArray& password);
  // The daemon still runs (it did not abort).
  bool keyringRunning() const;
  // The password its keyring is locked with.
  static QByteArray KeyringPassword();

  // A new user's keyring: the daemon restarted with no keyring at all, so a store must
  // first make one, through the desktop's prompt.
  bool restartWithoutKeyring();

  // The keyring's files moved aside (a home restored without them, a disk not mounted):
  // the daemon restarted with only its session collection, or, with replacement, with a
  // new empty login keyring in their place. The next call puts them back.
  bool moveCollectionAway(bool replacement = false);
  bool bringCollectionBack();

  // A second keyring beside the default one, a copy of it (its items and password) named
  // name: the daemon restarted with both, the default one unlocked, the copy locked.
  bool addLockedCopyOfTheKeyring(const QString& name);
  // The default alias moved to the keyring name (a keyring manager's "set as default"): the
  // daemon restarted, the login keyring unlocked or not, every other one locked.
  bool setDefaultKeyring(const QString& name, bool unlockLogin);
  // A keyring's file removed (the default alias back to login), the daemon restarted with
  // login unlocked.
  bool removeKeyring(const QString& name);
  // The keyrings holding items whose "service" attribute is service, one name per item.
  QStringList keyringsOfService(const QString& service) const;
  // The items whose "service" attribute is service, in every collection: how many are
  // unlocked and how many locked ({-1, -1}: the keyring did not answer).
  std::pair<int, int> itemsOfService(const QString& service) const;

  // Locks the default collection: writes are refused until the daemon is restarted, or
  // its prompt is answered (a KeyringPrompter on the bus).
  bool lockDefaultCollection();

  // Holds the keyring's answers back (the daemon stopped where it is: every call waits),
  // and lets them go again.
  bool holdAnswers();
  void releaseAnswers();

private:
  bool startBus();
  static QString KeyringFolder();
  bool waitForSecrets(bool present);

  QString address_;
  QString error_;
  std::unique_ptr<QProcess> keyring_;
};

// The time limit of a keychain call that has a prompt up, in this process, while it lives.
class KeychainPromptLimit {
public:
  explicit KeychainPromptLimit(int seconds) { qputenv("KESTRELGATE_KEYCHAIN_TIMEOUT", QByteArray::number(seconds)); }
  ~KeychainPromptLimit() { qunsetenv("KESTRELGATE_KEYCHAIN_TIMEOUT"); }
  KeychainPromptLimit(const KeychainPromptLimit&) = delete;
  KeychainPromptLimit& operator=(const KeychainPromptLimit&) = delete;
};

// The calls the keyring is asked, as the test's bus carries them (dbus-monitor), from the
// moment this is made: how many of one method went to it, every call made before count()
// included.
class KeyringCalls {
public:
  KeyringCalls();
  ~KeyringCalls();
  KeyringCalls(const KeyringCalls&) = delete;
  KeyringCalls& operator=(const KeyringCalls&) = delete;

  bool ok() const { return ok_; }
  // Every method of the Secret Service when method is empty; -1: the monitor stopped.
  int count(const QString& method = {});
  // Whether a call of this method, of any of the interfaces watched, was seen so far (a
  // program's ping of the keyring before its first call, say).
  bool saw(const QString& method);
  // Run each time a program has the keyring show a prompt (a Prompt call, which may wait
  // behind a prompt up), with how many it has been asked so far, from the event loop once
  // the monitor saw the call.
  std::function<void(int)> whenPrompted;

private:
  void take();

  std::unique_ptr<QProcess> monitor_;
  QByteArray seen_;
  int prompts_ = 0;
  bool ok_ = false;
};

}  // namespace kgtest
