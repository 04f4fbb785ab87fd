#pragma once
// Names shared by the preferences file and the password storage.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace platform {
struct KeychainError;
}

namespace Storage {

// The program's keychain item holding the account passwords.
inline const QString kKeychainService = QStringLiteral("Kestrelgate AccountsPasswords");
// The item's label begins with this; the packed logins follow it.
inline const QString kKeychainLabelPrefix = QStringLiteral("Kestrelgate\t");
// The item's account name.
inline const QString kKeychainAccount = QStringLiteral("org.kestrelgate.Kestrelgate");

// The placeholders of the default account and of a new account: an address pair, a POP
// user name and a POP server.
inline const QString kSampleEmails = QStringLiteral("jean.dupont@example.com jdupont@example.com");
inline const QString kSampleUser = QStringLiteral("jean.dupont");
inline const QString kSampleServer = QStringLiteral("pop.example.com");

// The signature of the default account and of a new one, in the interface language.
QString DefaultSignature();

inline const QString kPrefsFileName = QStringLiteral("Kestrelgate Prefs.txt");
// The most accounts the table holds: a file is not read past them.
inline constexpr int kMaxAccounts = 1000;

// What the last reading of the preferences file must tell the user once start-up has
// ended (accounts past kMaxAccounts, kept in a copy).
QStringList PrefsNotices();
// Beside the application, a folder (or a link) of one of these names means portable use.
inline const QString kPortableFolder = QStringLiteral("KestrelgatePrefs");
inline const QString kPortableLink = QStringLiteral("KestrelgatePrefs.lnk");

// The page the beta-version notice offers: the note on keychain access.
inline const QString kKeychainNoteUrl = QStringLiteral("https://www.kestrelgate.org/keychain-note.html");

// A file or keychain failure: three beeps, then a plain message naming the routine.
void ReportFailure(const QString& routine, const QString& detail);

// Every keychain call of a run goes through here. Once one was given up without the
// keychain's answer (its time limit, the quit, a service that stopped answering), its
// prompt may still be up and a later call would wait behind it: that counts as a refusal
// for the rest of the run, and the later calls get the same answer without asking the
// keychain. A new run begins when the stored passwords are read.
bool AskKeychain(platform::KeychainError& error, const std::function<bool(platform::KeychainError&)>& call);
void KeychainRunBegins();
// Whether there is a keychain to ask, asked through AskKeychain from the run's first
// connection on: false when there is none; true when it answers, and when it is there but
// refuses (a service that does not answer, given up for the run), so that the caller's
// calls get the refusal. Asked only while the keychain is chosen, or to erase the item.
bool KeychainPresent();
// Whether the keychain has its default collection, through AskKeychain; true when it
// could not say.
bool KeychainHasDefaultCollection();

// The preferences folder of this run: the portable folder beside the program when there
// is a usable one (DossierPref then keeps the folder or the link unresolved; readers
// resolve it), else the data folder, made when missing. False when neither can be had.
bool ChoosePrefsFolder();

// The passwords in memory were dropped (the launch password was not given): the stored
// lines of the last reading, and the launch line they are bound to, are written back as
// they were until the user types new passwords.
void HoldStoredPasswords();

// Some stored passwords could not be read at all (keychain refused or out of reach), or the
// item holds passwords whose accounts cannot be told (its lines stand where nothing says,
// and several accounts share their logins): the keychain item must be neither rewritten
// nor erased until a start reads it.
bool StoredPasswordsUnread();

// Records the passwords to store in the program's keychain item and gives the keychain's
// answer (App::CreerAppKey); "#" without asking it while StoredPasswordsUnread() or once
// it refused in this run (one prompt per refusal). After a "#" every App::PrefsSauver of
// the run puts the typed passwords in the file instead (only those while the item stays
// their home: it may still hold the others).
QString RecordPasswordsInKeychain();

// Whether the launch password may change now. While stored passwords are held for a
// launch password this start did not prove or whose line it could not read (and not every
// one was typed again), or could not be read at all (the keychain refused, or answered
// without the item), a new one would leave them scrambled with a key nobody gives.
enum class LaunchPasswordChange { Allowed, OldOneNotGiven, LaunchLineUnreadable, KeychainUnread, KeychainItemMissing };
LaunchPasswordChange LaunchPasswordChangeAllowed();

// What the last reading must tell the user once start-up has ended, each a text of its
// own: the launch line could not be read, the keychain answered without the item.
QStringList StartNotices();
// The same as the end of start-up says them: a keychain read given up at its time limit
// is said as a prompt still open, not as a refusal.
QStringList StartNoticesAsSaid();

// A login or password can be packed: the packed lines separate fields with TAB and lines
// with a line feed, so a value holding either (or CR) would shift every later field.
bool Packable(const QString& value);

// Password lines as one place stores them (the file, the keychain item): the logins, the
// passwords, whether these are scrambled (with the launch password, else the built-in key)
// and whether an empty one stands for none stored.
struct PasswordLines {
  QString keys, passwords;
  bool scrambled = false;
  bool emptyStoresNothing = false;
};

// Whether stored logins stand where the account table's logins stand (place 2i: the POP3
// login of account i, 2i + 1: its sending login), letter case ignored; an empty one, a
// place left free, stands for any. Lines shorter or longer than the table may be so.
bool LoginsInPlace(const QStringList& storedLogins);

// Gives each login of the account table its stored password, by the rule stated at the
// top of PasswordPlaces.cpp: the one at its own place (account and kind) in the first
// lines that hold one there; from lines written for other accounts than these, the one
// line of its login and kind, when no other account holds that login; else the first of
// an equal login and kind in lines that stand at their places; else it keeps its own.
// ownPlacesOnly: other stored passwords may stand where these lines leave a place empty
// (the keychain item could not be read), so no login takes an equal one's.
void UnpackPasswords(const std::vector<PasswordLines>& sources, const QString& launchPassword,
                     bool ownPlacesOnly = false);

// How the places of stored lines move in a change of the account table: place q of the
// table after it takes what place from[q] held before (-1: nothing, a free place).
using PlaceMoves = std::vector<qsizetype>;

// Stored lines written for a table of `before` places, put where the places stand after
// a change. Places past that table (logins no account had) stay after the new ones.
std::pair<QString, QString> MoveStoredPlaces(const QString& keys, const QString& passwords, const PlaceMoves& from,
                                             qsizetype before);

// The Preferences changed the account table once it was read: account i now is account
// from[i] of the table before, which had `before` accounts (-1: one that is new). Stored
// passwords held back, and the places of the keychain item's (which may be unread), go
// with their accounts, so that no login is left to take an equal one's at the next start;
// a removed account's are freed, and an account added takes none of them, whatever its
// logins.
void AccountsMoved(const std::vector<qsizetype>& from, qsizetype before);

// The logins of an account were edited: those given are the ones before. A password held
// back or kept in the item for a login that changed was typed for the other one: its place
// becomes free, until the same account's login is edited back, which takes that very line
// again (and no other freed line of its login).
void LoginsEdited(qsizetype account, const QString& userIn, const QString& serverIn, const QString& userOut,
                  const QString& serverOut);

}  // namespace Storage
