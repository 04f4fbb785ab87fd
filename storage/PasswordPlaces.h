#pragma once
// What the preferences file reads and writes of the stored passwords. PrefsFile.cpp
// handles the lines; PasswordPlaces.cpp says where each password belongs.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class App;

namespace Storage {

// The lines of the file that store passwords or say where they stand, as read.
struct StoredLinesRead {
  // The file held no account: the default one was made.
  bool firstRun = false;
  // The passwords' home is the keychain (chosen, and the folder is not the portable one).
  bool keychainHome = false;
  // The launch line read names no launch password (it does not read as three fields).
  bool unknownKey = false;
  QString launchLine;  // as read
  bool passwordLines = false;
  QString keys, passwords;
  QString asideKeys, asidePasswords;
  bool placesLine = false;
  QString places;
  QString freedLogins;
  bool ownLinesLine = false;
  QString ownLines;
  bool setAsideLine = false;
  QString setAside;
  // The logins of the accounts the read left out past the table's limit (POP3, then
  // sending, for each), and the file's line of the item lines kept for such accounts.
  QStringList pastLogins;
  QString keptItemLogins;
};

// Gives each account its stored passwords (App::AppPassW is the launch password read)
// and keeps what the saves must know of them.
void ReadStoredPasswords(App& app, const StoredLinesRead& read);

// The lines the save writes (each only when set), the keychain item recorded on the way
// when alsoKeychain and the keychain is the passwords' home. passwordsInTheFile: the
// passwords the item would take and does not hold yet (those typed since it gave them)
// stand in the lines instead, as after a refused record (for a copy of the file; the item
// is left alone).
struct StoredLinesToWrite {
  std::optional<std::pair<QString, QString>> lines, aside;
  std::optional<QString> places, freedLogins, ownLines, setAside, keptItemLogins;
};
StoredLinesToWrite StoredLinesToSave(App& app, bool alsoKeychain, bool portable, bool passwordsInTheFile = false);

// The last save asked to record the item put the passwords in the file instead: the item
// refused them, or no keychain could take them.
bool ItemRefusedAtLastSave();

// The item keeps lines of accounts a read left out past the table's limit: it is not
// erased when the keychain is turned off.
bool ItemKeepsLinesOfAccountsLeftOut();

// The launch line to write back as read, while passwords scrambled with its password are
// held; none otherwise.
std::optional<QString> HeldLaunchLine(const App& app);

}  // namespace Storage
