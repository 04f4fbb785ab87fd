#pragma once
// What the preferences file reads and writes of the stored passwords. PrefsFile.cpp
// handles the lines; PasswordPlaces.cpp says where each password belongs.

#include <QString>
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
};

// Gives each account its stored passwords (App::AppPassW is the launch password read)
// and keeps what the saves must know of them.
void ReadStoredPasswords(App& app, const StoredLinesRead& read);

// The lines the save writes (each only when set), the keychain item recorded on the way
// when alsoKeychain and the keychain is the passwords' home.
struct StoredLinesToWrite {
  std::optional<std::pair<QString, QString>> lines, aside;
  std::optional<QString> places, freedLogins, ownLines, setAside;
};
StoredLinesToWrite StoredLinesToSave(App& app, bool alsoKeychain, bool portable);

// The launch line to write back as read, while passwords scrambled with its password are
// held; none otherwise.
std::optional<QString> HeldLaunchLine(const App& app);

}  // namespace Storage
