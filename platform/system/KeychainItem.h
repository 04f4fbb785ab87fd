#pragma once
// One generic password item of the desktop keychain (the Secret Service: gnome-keyring,
// KWallet, KeePassXC), found by its service name in the default collection, or where it
// is not there, in the others; always written to the default collection.
//
// Every call returns when the keychain has answered, or gives up at its time limit, a
// quit, or once the keychain's service leaves the bus; a locked collection is unlocked through the desktop's own prompt, and what is read
// is read after the unlock. A call given up is left to the keychain, never cancelled: the
// prompt it may have up stays the user's. Failures are kept as a code and a text for the
// caller to report (a call given up is Locked, as a cancelled unlock, and says whether
// its prompt was left open); secrets never appear in them.

#include <QString>
#include <memory>

namespace platform {

struct KeychainError {
  enum class Code {
    None,
    NoKeychain,  // no Secret Service reachable
    NotFound,    // no item of that service name
    Locked,      // the collection stayed locked (prompt dismissed, impossible or given up)
    NoAnswer,    // the service left the bus during the call, or stopped answering
    Failed,      // any other refusal of the keychain
  };
  Code code = Code::None;
  QString message;
  // Locked because the call was given up at its time limit while the keychain's prompt
  // was up: that prompt is still the user's, and answering it unlocks the keychain.
  bool promptLeftOpen = false;
  // The call was given up without the keychain's answer (its time limit, a quit, a
  // service that stopped answering): a prompt of it may still be up, and a later call
  // would wait behind it.
  bool givenUp = false;
};

class KeychainItem {
public:
  KeychainItem();
  ~KeychainItem();
  KeychainItem(const KeychainItem&) = delete;
  KeychainItem& operator=(const KeychainItem&) = delete;

  // Set before a search or an addition. The label is what the keychain shows.
  QString ServiceName;
  QString AccountName;
  QString Label;

  // Keychains that can be used now: 1 when the Secret Service answers, else 0, with error
  // saying why: none on the bus (NoKeychain), or a service there that does not answer
  // (NoAnswer, given up: a daemon stopped or hung), said within a few seconds instead of
  // the bus's time-outs. Every call below asks this first.
  static int KeychainCount();
  static int KeychainCount(KeychainError& error);

  // Whether the keychain answers with a default collection, the one items are stored in.
  // A keyring whose files are gone answers with none (error None); one that cannot be
  // asked says why in error.
  static bool HasDefaultCollection();
  static bool HasDefaultCollection(KeychainError& error);

  // Finds the stored item whose service name is ServiceName in the default collection,
  // and only where that holds none, in the other collections (a copy elsewhere, locked or
  // older, neither hides nor stands for the default's item; a collection that holds no
  // such item is not asked to unlock). Binds this description to it: Label and
  // AccountName take the stored values, and AddPassword then moves it to the default
  // collection. Returns false when there is none or the keychain refused (LastError says
  // which).
  bool FindPassword(QString& password);

  // Stores an item with ServiceName, AccountName, Label and the password, in the default
  // collection, made first (the desktop's prompt for a new keyring) or unlocked first
  // when it has to be: nothing is stored until then. When this description is bound to a
  // stored item, the new item is written first and the old one is removed only once that
  // succeeded, so a refused write leaves the old item in place.
  bool AddPassword(const QString& password);

  // Removes the stored item this description is bound to.
  bool Remove();

  bool IsBound() const;

  // The password of a network-password item another program stored (the desktop's
  // "user on server" entries): matched on the user exactly, on the server host when it
  // is not empty, and on the port when port is not 0. The newest match wins. False when there is none or the
  // keychain refused (error says which).
  static bool FindNetworkPassword(const QString& user, const QString& server, int port, QString& password,
                                  KeychainError& error);
  const KeychainError& LastError() const { return error_; }

  // Tests: the call under way on the main thread reaches its time limit now (a prompt it
  // has up is then left open), whatever the limit.
  static void ReachTheTimeLimitNow();

private:
  struct Bound;
  std::unique_ptr<Bound> bound_;
  KeychainError error_;
};

}  // namespace platform
