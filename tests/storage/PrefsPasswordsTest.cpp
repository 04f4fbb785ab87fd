// Where the account passwords go when the preferences are saved, and how they come back:
// the two lines of the file, or the program's keychain item in a real gnome-keyring.

#include "common/Settings.h"
#include "storage/PrefsText.h"
#include "platform/mail/SMTPSecureSocket.h"
#include "platform/system/KeychainItem.h"
#include "storage/SharedState.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/servers/SmtpServer.h"
#include "tests/storage/PrefsTestSupport.h"
#include "tests/storage/SecretServiceSession.h"
#include "texts/Localisation.h"

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <set>
#include <memory>

using kgtest::AddAccount;
using kgtest::ClearAccounts;
using kgtest::L;
using kgtest::Lines;
using kgtest::PassIn;
using kgtest::PassOut;

namespace {

const QString kService = Storage::kKeychainService;

class PrefsPasswords : public kgtest::PrefsTest {
protected:
  // Two accounts with passwords, as after the user typed them.
  void Accounts() {
    kgtest::ClearAccounts();
    AddAccount({"A", "ann", "pop.a.org", "ann-pop", "ann", "smtp.a.org", "ann-smtp"});
    AddAccount({"B", "bob", "pop.b.org", "bob-pop", "bob", "smtp.b.org", "bob-smtp"});
  }
  // Saves, then starts again from the file as the next launch does.
  void SaveAndReload(bool alsoKeychain) {
    app.PrefsSauver(alsoKeychain);
    const QByteArray file = ReadBack();
    app.AppPassW.clear();
    Load(file);
  }
  void ExpectPasswords(const char* a, const char* b) {
    ASSERT_EQ(Storage::Count(Storage::Accounts().UserCpte), 2);
    EXPECT_EQ(PassIn(0), a);
    EXPECT_EQ(PassOut(0), QString::fromUtf8(a).replace("pop", "smtp"));
    EXPECT_EQ(PassIn(1), b);
  }
  // The two accounts stored in the file under the launch password "clé", then read back.
  void StoreUnderLaunchPassword() {
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.UtilTroussAcces = false;
    app.AppPassW = QStringLiteral("clé");
    SaveAndReload(true);
    ExpectPasswords("ann-pop", "bob-pop");
  }
  // Logins equal to one another with passwords of their own: account A sends with its
  // POP3 login, account B's logins are A's (letter case aside).
  void EqualLogins() {
    kgtest::ClearAccounts();
    AddAccount({"A", "ann", "mail.a.org", "a-pop", "ann", "mail.a.org", "a-smtp"});
    AddAccount({"B", "Ann", "mail.a.org", "b-pop", "ann", "Mail.A.org", "b-smtp"});
  }
  void ExpectEqualLogins(const char* bSmtp = "b-smtp") {
    ASSERT_EQ(Storage::Count(Storage::Accounts().UserCpte), 2);
    EXPECT_EQ(PassIn(0), "a-pop");
    EXPECT_EQ(PassOut(0), "a-smtp");
    EXPECT_EQ(PassIn(1), "b-pop");
    EXPECT_EQ(PassOut(1), bSmtp);
  }
  // Every account's POP3 and sending passwords, in the table's order.
  static QStringList Passwords() {
    QStringList out;
    for (qsizetype i = 0; i < Storage::Count(Storage::Accounts().UserCpte); ++i) out << PassIn(int(i)) << PassOut(int(i));
    return out;
  }
  QString Line(const QByteArray& key) const {
    for (const QByteArray& l : ReadBack().split('\n'))
      if (l.startsWith(key + " :@: ")) return QString::fromUtf8(l.mid(key.size() + 5));
    return {};
  }
};

TEST_F(PrefsPasswords, InTheFileAlwaysScrambledAndBack) {
  for (const QString& launchPassword : {QString(), QStringLiteral("clé")}) {
    SCOPED_TRACE(launchPassword.toStdString());
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.UtilTroussAcces = false;
    app.AppPassW = launchPassword;
    SaveAndReload(true);
    EXPECT_EQ(Line("TousLesCptes"), "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org");
    EXPECT_FALSE(Line("TousLesMdPs").contains("ann"));
    EXPECT_EQ(app.AppPassW, launchPassword);
    ExpectPasswords("ann-pop", "bob-pop");
  }
}

TEST_F(PrefsPasswords, WithTheKeychainChosenButNoneReachableThePasswordsStayInTheFile) {
  // No Secret Service runs in this test: writing only to the keychain would lose them.
  ASSERT_LE(platform::KeychainItem::KeychainCount(), 0);
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.UtilTroussAcces = true;
  SaveAndReload(true);
  EXPECT_FALSE(Line("TousLesMdPs").isEmpty());
  EXPECT_FALSE(Line("TousLesMdPs").contains("ann"));
  EXPECT_TRUE(app.UtilTroussAcces);
  ExpectPasswords("ann-pop", "bob-pop");
}

// A launch line that "Date Launch" does not confirm (a file edited by hand or damaged)
// still names the launch password the start asks: with it every password comes back, and
// the next save binds the line to this launch. A line that does not read at all names
// none: the passwords it guards stay stored as they were.
TEST_F(PrefsPasswords, AnUnconfirmedLaunchLineStillNamesTheLaunchPassword) {
  const struct {
    const char* what;
    QByteArray from, to;  // the edit made to the saved file
    bool readable;
  } edits[] = {
      {"date changed by a second", "Date Launch :@: 2025-03-07 14:05:09", "Date Launch :@: 2025-03-07 14:05:10", true},
      {"date line deleted", "Date Launch :@: 2025-03-07 14:05:09\n", "", true},
      {"launch line damaged", "", "Lancement Passe v4 :@: zz", false},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.what);
    app.DateDuJour = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    StoreUnderLaunchPassword();
    const QString stored = Line("TousLesMdPs");
    QByteArray file = ReadBack();
    const QByteArray from = edit.readable ? edit.from : "Lancement Passe v4 :@: " + Line("Lancement Passe v4").toUtf8();
    ASSERT_TRUE(file.contains(from));
    file.replace(from, edit.to);
    app.AppPassW.clear();
    Load(file);
    app.DateDuJour = QDateTime(QDate(2025, 3, 9), QTime(8, 0, 0));
    if (edit.readable) {
      EXPECT_EQ(app.AppPassW, "clé") << "asked at the end of start-up";
      ExpectPasswords("ann-pop", "bob-pop");
      app.PrefsSauver(true);
      EXPECT_EQ(Line("Date Launch"), "2025-03-09 08:00:00");
      Load(ReadBack());
      EXPECT_EQ(app.AppPassW, "clé");
      ExpectPasswords("ann-pop", "bob-pop");
    } else {
      EXPECT_TRUE(app.AppPassW.isEmpty());
      EXPECT_TRUE(PassIn(0).isEmpty()) << "not unscrambled with a wrong key";
      app.PrefsSauver(true);
      EXPECT_EQ(Line("TousLesMdPs"), stored);
    }
  }
}

// Three wrong launch passwords drop the passwords from memory; the stored ones, and the
// launch line they are bound to, must come back unchanged at the next save and start.
TEST_F(PrefsPasswords, PasswordsDroppedAfterThreeWrongLaunchPasswordsStayStored) {
  StoreUnderLaunchPassword();
  const QString stored = Line("TousLesMdPs");
  const QString launch = Line("Lancement Passe v4");
  ASSERT_FALSE(launch.isEmpty());

  // What the launch-password window does after the third wrong entry.
  for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
    for (auto& p : *list) p.clear();
  app.AppPassW.clear();
  Storage::HoldStoredPasswords();
  app.PrefsSauver(true);
  EXPECT_EQ(Line("TousLesMdPs"), stored);
  EXPECT_EQ(Line("Lancement Passe v4"), launch);

  // The next start with the right launch password has them all.
  const QByteArray file = ReadBack();
  app.AppPassW.clear();
  Load(file);
  EXPECT_EQ(app.AppPassW, "clé");
  ExpectPasswords("ann-pop", "bob-pop");
}

// Passwords held for a launch password that was not given: a password typed since is
// stored beside the held ones, which stay as they were; the right launch password at a
// later start brings them all back. The held launch line is written back as read, and
// "Date Launch" as this launch's (so that the daily update check runs once a day).
TEST_F(PrefsPasswords, OnePasswordTypedWhileTheOthersAreHeldJoinsThem) {
  for (const bool confirmed : {true, false}) {
    SCOPED_TRACE(confirmed ? "three wrong launch passwords" : "three wrong ones for an unconfirmed launch line");
    app.DateDuJour = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    StoreUnderLaunchPassword();
    const QString launch = Line("Lancement Passe v4");
    if (!confirmed) {
      QByteArray file = ReadBack();
      file.replace("Date Launch :@: 2025-03-07 14:05:09", "Date Launch :@: 2025-03-07 14:05:10");
      Load(file);
      ASSERT_EQ(app.AppPassW, "clé");
    }
    // What the launch-password window does after the third wrong entry.
    for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
      for (auto& p : *list) p.clear();
    app.AppPassW.clear();
    Storage::HoldStoredPasswords();
    // The user types one password (fetches fail without them), adds an account with its
    // own, and the program saves.
    Storage::Accounts().UserPassIn[1] = QStringLiteral("bob-new");
    AddAccount({"C", "cid", "pop.c.org", "cid-pop", "", "", ""});
    app.DateDuJour = QDateTime(QDate(2025, 3, 8), QTime(9, 0, 0));
    app.PrefsSauver(true);
    EXPECT_EQ(Line("Lancement Passe v4"), launch);
    EXPECT_EQ(Line("Date Launch"), "2025-03-08 09:00:00");

    // The next start, with the right launch password: every password is there.
    app.AppPassW.clear();
    Load(ReadBack());
    EXPECT_EQ(app.AppPassW, "clé");
    EXPECT_EQ(PassIn(0), "ann-pop");
    EXPECT_EQ(PassOut(0), "ann-smtp");
    EXPECT_EQ(PassIn(1), "bob-new");
    EXPECT_EQ(PassOut(1), "bob-smtp");
    EXPECT_EQ(PassIn(2), "cid-pop");
  }
}

// Equal logins keep their own passwords in the file through two restarts, whatever
// the key.
TEST_F(PrefsPasswords, EqualLoginsKeepTheirOwnPasswordsInTheFile) {
  for (const QString& launchPassword : {QString(), QStringLiteral("clé")}) {
    SCOPED_TRACE(launchPassword.toStdString());
    ClearAccounts();
    app.PrefsCharger();
    EqualLogins();
    app.UtilTroussAcces = false;
    app.AppPassW = launchPassword;
    SaveAndReload(true);
    SaveAndReload(true);
    EXPECT_EQ(app.AppPassW, launchPassword);
    ExpectEqualLogins();
  }
}

// While the passwords are held for a launch password not given, one typed for a login
// equal to others goes to its own place only: the others come back as they were.
TEST_F(PrefsPasswords, APasswordTypedForAnEqualLoginWhileHeldReplacesOnlyItsOwn) {
  ClearAccounts();
  app.PrefsCharger();
  EqualLogins();
  app.UtilTroussAcces = false;
  app.AppPassW = QStringLiteral("clé");
  SaveAndReload(true);
  ExpectEqualLogins();
  for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
    for (auto& p : *list) p.clear();
  app.AppPassW.clear();
  Storage::HoldStoredPasswords();
  Storage::Accounts().UserPassOut[1] = QStringLiteral("b-new");
  EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Storage::LaunchPasswordChange::OldOneNotGiven)
      << "the other three are still held";
  SaveAndReload(true);
  EXPECT_EQ(app.AppPassW, "clé");
  ExpectEqualLogins("b-new");
}

// A launch line damaged in its own bytes names no launch password anybody could give:
// the start says so, and the stored passwords are held as they were, at every start,
// until every one of them (POP3 and SMTP) has been typed again; then a fresh launch line
// is written and the hold ends. A stored login that no account has is not waited for.
TEST_F(PrefsPasswords, ADamagedLaunchLineHoldsThePasswordsUntilEveryOneIsTypedAgain) {
  const struct {
    const char* what;
    QString (*damage)(const QString& line);
  } damages[] = {
      {"cut", [](const QString& line) { return line.left(16); }},
      // The pair of the first TAB's byte (after the ten bytes of the date).
      {"garbled", [](const QString& line) { return QString(line).replace(20, 2, QStringLiteral("~~")); }},
  };
  using Change = Storage::LaunchPasswordChange;
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    StoreUnderLaunchPassword();
    const QString damaged = d.damage(Line("Lancement Passe v4"));
    ASSERT_NE(Fncts::CoDec(damaged, Settings::CoDecLaunchPasswordKey, false, 1).count(QLatin1Char('\t')), 2);
    QByteArray file = ReadBack();
    // Both accounts send with their logins: their SMTP passwords are waited for.
    file.replace("Smtp Authentification :@: False", "Smtp Authentification :@: True");
    file.replace("Lancement Passe v4 :@: " + Line("Lancement Passe v4").toUtf8(), "Lancement Passe v4 :@: " + damaged.toUtf8());
    file.replace("TousLesCptes :@: " + Line("TousLesCptes").toUtf8(),
                 "TousLesCptes :@: " + Line("TousLesCptes").toUtf8() + "\tgone\xC2\xA7pop.gone.org");
    file.replace("TousLesMdPs :@: " + Line("TousLesMdPs").toUtf8(), "TousLesMdPs :@: " + Line("TousLesMdPs").toUtf8() + "\tAB12");
    const QString stored = QString::fromUtf8(file).section("TousLesMdPs :@: ", 1).section('\n', 0, 0);

    // Every start until then: said, nothing unscrambled, the stored lines kept. Passwords
    // typed for the POP3 servers only leave the SMTP ones held.
    for (const bool popTyped : {false, true}) {
      SCOPED_TRACE(popTyped ? "POP3 passwords typed" : "nothing typed");
      Load(file);
      EXPECT_EQ(Storage::StartNotices(), QStringList{Localisation::Txt_LancementIllisible()});
      EXPECT_TRUE(app.AppPassW.isEmpty());
      EXPECT_TRUE(PassIn(0).isEmpty());
      EXPECT_TRUE(PassOut(1).isEmpty());
      if (popTyped) {
        Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-new");
        Storage::Accounts().UserPassIn[1] = QStringLiteral("bob-new");
      }
      EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Change::LaunchLineUnreadable);
      app.PrefsSauver(true);
      EXPECT_EQ(Line("Lancement Passe v4"), damaged);
      if (!popTyped) {
        EXPECT_EQ(Line("TousLesMdPs"), stored);
      }
    }

    // All typed again: the hold is over for good, so what changes after stands (a new
    // launch password, a password cleared), in a fresh line and the passwords with it.
    Load(file);
    Storage::Accounts().UserPassIn = {"ann-new", "bob-new"};
    Storage::Accounts().UserPassOut = {"ann-smtp-new", "bob-smtp-new"};
    EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Change::Allowed);
    app.AppPassW = QStringLiteral("neuf");
    Storage::Accounts().UserPassOut[1].clear();
    app.PrefsSauver(true);
    EXPECT_EQ(Fncts::CoDec(Line("Lancement Passe v4"), Settings::CoDecLaunchPasswordKey, false, 1),
              "2025-03-07\tneuf\t 14:05:09");
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(app.AppPassW, "neuf") << "asked at the end of start-up";
    EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Change::Allowed);
    EXPECT_EQ(PassIn(0), "ann-new");
    EXPECT_EQ(PassOut(0), "ann-smtp-new");
    EXPECT_EQ(PassIn(1), "bob-new");
    EXPECT_TRUE(PassOut(1).isEmpty());
  }
}

// The same hold waits only for the passwords in use: the sending server's login of an
// account that sends without one (its password field is off, and what it holds could
// not be unscrambled anyway) is not waited for.
TEST_F(PrefsPasswords, ADamagedLaunchLineWaitsOnlyForThePasswordsInUse) {
  using Change = Storage::LaunchPasswordChange;
  StoreUnderLaunchPassword();
  QByteArray file = ReadBack();
  // Account A sends with its login, B without, with its SMTP password still stored.
  const QByteArray noLogin = "Smtp Authentification :@: False";
  const qsizetype first = file.indexOf(noLogin);
  ASSERT_GE(first, 0);
  ASSERT_GT(file.indexOf(noLogin, first + 1), first);
  file.replace(first, noLogin.size(), "Smtp Authentification :@: True");
  file.replace("Lancement Passe v4 :@: " + Line("Lancement Passe v4").toUtf8(), "Lancement Passe v4 :@: zz");
  ASSERT_FALSE(Line("TousLesMdPs").isEmpty());

  Load(file);
  ASSERT_EQ(Storage::StartNotices(), QStringList{Localisation::Txt_LancementIllisible()});
  // Both POP3 passwords typed again: A's SMTP password is still waited for.
  Storage::Accounts().UserPassIn = {"ann-new", "bob-new"};
  EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Change::LaunchLineUnreadable);
  // And once it is typed, the hold is over: B's is not waited for.
  Storage::Accounts().UserPassOut[0] = QStringLiteral("ann-smtp-new");
  EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Change::Allowed);
  app.AppPassW = QStringLiteral("neuf");
  app.PrefsSauver(true);
  EXPECT_EQ(Fncts::CoDec(Line("Lancement Passe v4"), Settings::CoDecLaunchPasswordKey, false, 1),
            "2025-03-07\tneuf\t 14:05:09");
  Load(ReadBack());
  EXPECT_TRUE(Storage::StartNotices().isEmpty()) << "said no more";
  EXPECT_EQ(app.AppPassW, "neuf");
  EXPECT_EQ(PassIn(0), "ann-new");
  EXPECT_EQ(PassOut(0), "ann-smtp-new");
  EXPECT_EQ(PassIn(1), "bob-new");
}

// Alpha; Beta with a sending login of its own; Gamma sending with Alpha's login; Delta with
// Alpha's very logins (each at its own ports, so each its own password); and Gamma and
// Delta with logins no other account holds.
struct FourAccounts {
  kgtest::AccountValues alpha{"Alpha", "ann@localhost", "localhost", "A-pop", "ann@localhost", "localhost", "A-smtp"};
  kgtest::AccountValues beta{"Beta", "bob@localhost", "localhost", "B-pop", "bob-out@localhost", "localhost", "B-smtp"};
  kgtest::AccountValues gamma{"Gamma", "carol@localhost", "localhost", "C-pop", "ann@localhost", "localhost", "C-smtp"};
  kgtest::AccountValues delta{"Delta", "ann@localhost", "localhost", "D-pop", "ann@localhost", "localhost", "D-smtp"};
  kgtest::AccountValues gammaAlone{"Gamma", "carol@localhost", "localhost", "C-pop", "carol-out@localhost", "localhost",
                                   "C-smtp"};
  kgtest::AccountValues deltaAlone{"Delta", "dan@localhost", "localhost", "D-pop", "dan-out@localhost", "localhost",
                                   "D-smtp"};
};
const FourAccounts kFour;

// A sending server of its own for each account, by name, that logs the login it is given:
// what each account's sending password is on the wire, as a reply sends it.
class SendingServers {
public:
  bool start(const QStringList& names) {
    for (const QString& name : names) {
      auto server = std::make_unique<kgtest::SmtpServer>();
      kgtest::SmtpServer::Options options;
      options.user = QStringLiteral("ann@localhost");
      options.password = QStringLiteral("not one of ours");
      options.mechanism = QStringLiteral("PLAIN");
      if (!server->start(options)) return false;
      servers_[name] = std::move(server);
    }
    return true;
  }
  // Every account sends with its login, to its own server.
  void route() const {
    auto& t = Storage::Accounts();
    for (qsizetype i = 0; i < t.UserCpte.size(); ++i) {
      t.AuthentifOut[i] = true;
      t.PortOut[i] = servers_.at(t.UserCpte[i])->port();
    }
  }
  // The password each account's server got, in the table's order.
  QStringList sent() const {
    auto& t = Storage::Accounts();
    QStringList out;
    for (qsizetype i = 0; i < t.UserCpte.size(); ++i) {
      const kgtest::SmtpServer& server = *servers_.at(t.UserCpte[i]);
      const qsizetype before = server.logins().size();
      platform::SMTPSecureSocket s;
      s.setAddress(t.ServerSMTP[i]);
      s.setPort(t.PortOut[i]);
      s.setSMTPConnectionType(t.ModeSMTP[i]);
      if (t.AuthentifOut[i]) {
        s.setUsername(t.UserNameOut[i]);
        s.setPassword(t.UserPassOut[i]);
      }
      platform::EmailMessage m;
      m.setFromAddress("me@example.org");
      m.setSubject("Re: hello");
      m.setBodyPlainText("Thanks");
      m.AddRecipient("friend@example.org");
      s.Messages().append(m);
      bool ended = false;
      s.MailSent = [&] { ended = true; };
      s.Error = [&](const platform::RuntimeException&) { ended = true; };
      s.ServerError = [&](std::int64_t, const QString&, const platform::EmailMessage&) { ended = true; };
      s.SendMail();
      QString password = QStringLiteral("(no login)");
      if (!kgtest::WaitFor([&] { return ended; }, 10000)) password = QStringLiteral("(no answer)");
      for (const kgtest::SmtpServer::Login& l : server.logins().mid(before)) password = l.password;
      out << password;
    }
    return out;
  }

private:
  std::map<QString, std::unique_ptr<kgtest::SmtpServer>> servers_;
};

class PrefsKeychain : public PrefsPasswords {
protected:
  void SetUp() override {
    PrefsPasswords::SetUp();
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
  }
  kgtest::SecretServiceSession session;

  // Saves only these accounts (the preferences read first, as at a start) and answers
  // the keychain item written.
  QString StoreOnly(const std::vector<kgtest::AccountValues>& accounts) {
    ClearAccounts();
    app.PrefsCharger();
    ClearAccounts();
    for (const auto& a : accounts) AddAccount(a);
    app.PrefsSauver(true);
    return app.LireAppKey(kService);
  }

  // What holds the stored passwords back at a start: the keyring locked or away (no
  // keyring service), or the launch password not given (three wrong ones) with the
  // keychain on or off.
  enum class Hold { KeyringLocked, KeyringAway, LaunchPasswordKeychain, LaunchPasswordFile };
  struct HoldCase {
    const char* what;
    Hold hold;
  };
  static constexpr HoldCase kHolds[] = {{"keyring locked", Hold::KeyringLocked},
                                        {"launch password not given, keychain on", Hold::LaunchPasswordKeychain},
                                        {"launch password not given, keychain off", Hold::LaunchPasswordFile}};
  static bool KeyringHeld(Hold hold) { return hold == Hold::KeyringLocked || hold == Hold::KeyringAway; }
  static QString LaunchPassword(Hold hold) { return KeyringHeld(hold) ? QString() : QStringLiteral("clé"); }

  // These accounts stored with nothing held (route: what else they keep), then a start
  // under the hold, every password out of memory. Answers the item stored.
  QString StartUnderHold(Hold hold, const std::vector<kgtest::AccountValues>& accounts,
                         const std::function<void()>& route = {}) {
    app.EffAppKey(kService);
    QFile::remove(FilePath());
    ClearAccounts();
    app.PrefsCharger();
    kgtest::SetAccountTable(accounts);
    if (route) route();
    app.UtilTroussAcces = hold != Hold::LaunchPasswordFile;
    app.AppPassW = LaunchPassword(hold);
    app.PrefsSauver(true);
    const QString stored = app.LireAppKey(kService);
    if (hold == Hold::KeyringLocked) {
      EXPECT_TRUE(session.lockDefaultCollection());
    }
    if (hold == Hold::KeyringAway) session.stopKeyring();
    Load(ReadBack());
    if (!KeyringHeld(hold)) {
      EXPECT_EQ(app.AppPassW, LaunchPassword(hold));
      // What the launch-password window does after the third wrong entry.
      for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
        for (auto& p : *list) p.clear();
      app.AppPassW.clear();
      Storage::HoldStoredPasswords();
    }
    EXPECT_EQ(Passwords(), QStringList(qsizetype(2 * accounts.size())));
    return stored;
  }
  // The Preferences' OK, then the quit; a locked keyring is found left alone, and
  // unlocked for the next start.
  void OkAndQuitUnderHold(Hold hold, const QString& stored) {
    if (hold != Hold::LaunchPasswordFile) Storage::RecordPasswordsInKeychain();
    app.PrefsSauver(false);
    app.PrefsSauver(true);
    if (KeyringHeld(hold)) {
      if (hold == Hold::KeyringLocked) session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
      EXPECT_EQ(app.LireAppKey(kService), stored) << "left alone";
    }
  }
  // The accounts changed as the Preferences change them: account i removed; "+", then the
  // account's logins and what is typed for it; account i's sending user edited.
  static void RemoveAccount(qsizetype i) {
    auto t = kgtest::AccountTable();
    std::vector<qsizetype> from;
    for (qsizetype k = 0; k < qsizetype(t.size()); ++k)
      if (k != i) from.push_back(k);
    t.erase(t.begin() + i);
    kgtest::SetAccountTable(t);
    Storage::AccountsMoved(from, qsizetype(t.size()) + 1);
  }
  static void AddTypedAccount(const kgtest::AccountValues& a) {
    auto t = kgtest::AccountTable();
    t.push_back({a.name, Storage::kSampleUser + "1", Storage::kSampleServer, "", "", "", ""});
    kgtest::SetAccountTable(t);
    t.back() = a;
    kgtest::SetAccountTable(t);
    Storage::LoginsEdited(qsizetype(t.size()) - 1, Storage::kSampleUser + "1", Storage::kSampleServer, "", "");
  }
  static void EditSendingUser(qsizetype i, const QString& user) {
    auto t = kgtest::AccountTable();
    const kgtest::AccountValues before = t[size_t(i)];
    t[size_t(i)].userOut = user;
    kgtest::SetAccountTable(t);
    Storage::LoginsEdited(i, before.userIn, before.serverIn, before.userOut, before.serverOut);
  }
  // The item's passwords, plain.
  QStringList InItem(const QString& launchPassword) {
    QStringList out;
    for (const QString& p : app.LireAppKey(kService).section('\n', 1).split('\t'))
      out << (launchPassword.isEmpty() ? p : Fncts::CoDec(p, launchPassword, false, 1));
    return out;
  }
};

TEST_F(PrefsKeychain, InTheKeychainPlainUnlessALaunchPasswordIsSet) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  SaveAndReload(true);
  EXPECT_TRUE(Line("TousLesCptes").isEmpty());
  EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
  EXPECT_EQ(app.LireAppKey(kService),
            "=ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org\nann-pop\tann-smtp\tbob-pop\tbob-smtp");
  ExpectPasswords("ann-pop", "bob-pop");

  app.AppPassW = QStringLiteral("clé");
  SaveAndReload(true);
  EXPECT_FALSE(app.LireAppKey(kService).contains("ann-pop"));
  ExpectPasswords("ann-pop", "bob-pop");

  // Saved from the preferences window: the keychain is left alone.
  const QString before = app.LireAppKey(kService);
  Storage::Accounts().UserPassIn[0] = QStringLiteral("changed");
  app.PrefsSauver(false);
  EXPECT_EQ(app.LireAppKey(kService), before);
  EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

TEST_F(PrefsKeychain, FileLinesWinOverTheKeychain) {
  ASSERT_EQ(app.CreerAppKey(kService, "ann§pop.a.org", "from-keychain", true), "+");
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.UtilTroussAcces = false;
  app.PrefsSauver(true);
  QByteArray file = ReadBack();
  file.replace("Utiliser Trousseau d'acces :@: False", "Utiliser Trousseau d'acces :@: True");
  Load(file);
  ExpectPasswords("ann-pop", "bob-pop");

  // A logins line without its passwords line gives no password: the keychain's comes in.
  QByteArrayList lines = file.split('\n');
  lines.removeIf([](const QByteArray& l) { return l.startsWith("TousLesMdPs"); });
  Load(lines.join('\n'));
  EXPECT_EQ(PassIn(0), "from-keychain");
  EXPECT_TRUE(PassIn(1).isEmpty());
}

TEST_F(PrefsKeychain, NoPasswordLineReadsTheKeychainWhateverTheOption) {
  ASSERT_EQ(app.CreerAppKey(kService, "ann§pop.a.org", "from-keychain", true), "+");
  Load(Lines({L("Utiliser Trousseau d'acces", "False"), L("Nom Util", "ann"), L("Nom Serveur", "pop.a.org"),
              L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@")}));
  EXPECT_EQ(PassIn(0), "from-keychain");
}

TEST_F(PrefsKeychain, PortableFolderKeepsThePasswordsInTheFile) {
  ASSERT_EQ(app.CreerAppKey(kService, "old", "old", true), "+");
  const platform::FolderItem portable = Fncts::RetDossCetApp().Child(Storage::kPortableFolder);
  ASSERT_TRUE(QDir().mkpath(portable.NativePath()));
  Fncts::DossierPref = portable;
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  const QByteArray written = ReadBack(portable.NativePath() + "/" + Storage::kPrefsFileName);
  QDir(portable.NativePath()).removeRecursively();
  EXPECT_TRUE(written.contains("\nTousLesMdPs :@: "));
  EXPECT_EQ(app.LireAppKey(kService), "=old\nold");
}

TEST_F(PrefsKeychain, RefusedWriteIsReportedTheFileIsWrittenAndThePasswordsWaitInMemory) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  const QString stored = app.LireAppKey(kService);
  Storage::Accounts().UserPassIn[1] = QStringLiteral("bob-new");
  QFile::remove(FilePath());

  ASSERT_TRUE(session.lockDefaultCollection());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_TrousseauVerrouille());
  });
  app.PrefsSauver(true);
  EXPECT_EQ(platform::testing::BeepCount(), 1);
  EXPECT_TRUE(ReadBack().startsWith("Date Launch")) << "the file is written all the same";
  EXPECT_EQ(PassIn(1), "bob-new");

  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  EXPECT_EQ(app.LireAppKey(kService), stored) << "the old item stays";
  // The refusal holds for the run: its next save leaves the keychain alone and keeps the
  // typed password in the file; the next start joins it to the item.
  app.PrefsSauver(true);
  EXPECT_EQ(app.LireAppKey(kService), stored);
  Load(ReadBack());
  EXPECT_EQ(PassIn(1), "bob-new");
  app.PrefsSauver(true);
  EXPECT_TRUE(app.LireAppKey(kService).contains("bob-new"));
}

// A collection left locked (its unlock cancelled) is the user's choice, not the program's
// fault: the end of start-up says it in the user's words, nothing else does.
TEST_F(PrefsKeychain, RefusedReadIsReportedAndTheItemIsNotOverwritten) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  const QString stored = app.LireAppKey(kService);
  const QByteArray file = ReadBack();

  ASSERT_TRUE(session.lockDefaultCollection());
  Load(file);
  EXPECT_TRUE(PassIn(0).isEmpty());
  EXPECT_EQ(Storage::StartNotices(), QStringList{Localisation::Txt_TrousseauRefuse()});
  EXPECT_EQ(platform::testing::BeepCount(), 0);
  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  app.PrefsSauver(true);
  EXPECT_EQ(app.LireAppKey(kService), stored);
}

}  // namespace

namespace {

const QString kFourStored =
    "=ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org\nann-pop\tann-smtp\tbob-pop\tbob-smtp";

// A start has joined the typed "ann-new" to the stored passwords: each is in its field,
// and the save records them all in the item.
void ExpectTheTypedOneJoinedTheStoredOnes(App& app) {
  EXPECT_EQ(PassIn(0), "ann-new");
  EXPECT_EQ(PassOut(0), "ann-smtp");
  EXPECT_EQ(PassIn(1), "bob-pop");
  EXPECT_EQ(PassOut(1), "bob-smtp");
  app.PrefsSauver(true);
  EXPECT_EQ(app.LireAppKey(kService), QString(kFourStored).replace("\nann-pop", "\nann-new"));
}

// A start that cannot read the item holds the stored passwords back: the keyring stopped
// (and maybe answering again by the save), the collection locked, or gone with its files
// while the keyring answers (no item found is a read that failed, not "no passwords"),
// with no collection at all or a new empty one in its place (where a record would
// succeed). One password typed then must not cost the others: it waits in the file, the
// item is left alone, and the next start with the item back joins them.
TEST_F(PrefsKeychain, OnePasswordTypedWhileTheItemCannotBeReadJoinsTheStoredOnes) {
  enum class Away { Stopped, StoppedUntilTheSave, Locked, CollectionGone, EmptyCollectionInstead };
  const struct {
    const char* what;
    Away away;
  } cases[] = {{"keyring stopped", Away::Stopped},
               {"keyring stopped at start, answering at the save", Away::StoppedUntilTheSave},
               {"collection locked", Away::Locked},
               {"collection gone", Away::CollectionGone},
               {"a new empty collection in its place", Away::EmptyCollectionInstead}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.PrefsSauver(true);
    const QByteArray file = ReadBack();
    ASSERT_EQ(app.LireAppKey(kService), kFourStored);

    {
      kgtest::ScriptedDialogs dialogs;
      switch (c.away) {
        case Away::Stopped:
        case Away::StoppedUntilTheSave: session.stopKeyring(); break;
        case Away::Locked: ASSERT_TRUE(session.lockDefaultCollection()); break;
        case Away::CollectionGone:
        case Away::EmptyCollectionInstead:
          ASSERT_TRUE(session.moveCollectionAway(c.away == Away::EmptyCollectionInstead)) << session.error().toStdString();
          break;
      }
      Load(file);
      EXPECT_TRUE(PassIn(0).isEmpty());
      EXPECT_TRUE(PassIn(1).isEmpty());
      EXPECT_EQ(dialogs.pending(), 0);
      // A keyring that answers without any collection, or refuses, is said once the start
      // ends (a new empty collection may simply never have held the item; none reachable
      // is not said); a new launch password is refused for what is true.
      // The launch password follows the same line: refused for a keyring that lost the
      // item, taken where a keyring with its collection may never have had one.
      using Change = Storage::LaunchPasswordChange;
      EXPECT_EQ(Storage::StartNotices(), c.away == Away::CollectionGone ? QStringList{Localisation::Txt_TrousseauSansElement()}
                                         : c.away == Away::Locked       ? QStringList{Localisation::Txt_TrousseauRefuse()}
                                                                        : QStringList());
      EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), c.away == Away::CollectionGone           ? Change::KeychainItemMissing
                                                        : c.away == Away::EmptyCollectionInstead ? Change::Allowed
                                                                                                 : Change::KeychainUnread);
      if (c.away == Away::StoppedUntilTheSave) {
        ASSERT_TRUE(session.startKeyring());
      }
      // The password typed in the preferences window, recorded at its close; then the
      // quit. No keychain call is made, so none is refused.
      Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-new");
      EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith("#"));
      app.PrefsSauver(false);
      EXPECT_EQ(Line("TousLesCptes"), "ann§pop.a.org") << "only the typed password waits in the file";
      EXPECT_FALSE(Line("TousLesMdPs").isEmpty());
      app.PrefsSauver(true);
      EXPECT_EQ(Line("TousLesCptes"), "ann§pop.a.org");
      EXPECT_TRUE(dialogs.seen().empty());
    }
    switch (c.away) {
      case Away::StoppedUntilTheSave: break;
      case Away::CollectionGone:
      case Away::EmptyCollectionInstead:
        ASSERT_TRUE(session.bringCollectionBack()) << session.error().toStdString();
        break;
      default:
        session.stopKeyring();
        ASSERT_TRUE(session.startKeyring());
    }
    EXPECT_EQ(app.LireAppKey(kService), kFourStored) << "the item was left alone";

    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    ExpectTheTypedOneJoinedTheStoredOnes(app);
    EXPECT_FALSE(ReadBack().contains("TousLesMdPs")) << "back in the keychain only";
  }
}

// Equal logins keep their own passwords in the keychain item through two restarts,
// plain or under a launch password.
TEST_F(PrefsKeychain, EqualLoginsKeepTheirOwnPasswordsInTheItem) {
  for (const QString& launchPassword : {QString(), QStringLiteral("clé")}) {
    SCOPED_TRACE(launchPassword.toStdString());
    ClearAccounts();
    app.PrefsCharger();
    EqualLogins();
    app.AppPassW = launchPassword;
    SaveAndReload(true);
    SaveAndReload(true);
    EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
    EXPECT_EQ(app.AppPassW, launchPassword);
    ExpectEqualLogins();
  }
}

// A password typed for one of equal logins while the item cannot be read waits in the
// file at its own place: once the item is back, it joins the others, each its own.
TEST_F(PrefsKeychain, APasswordTypedForAnEqualLoginWhileTheItemIsAwayJoinsTheOthers) {
  ClearAccounts();
  app.PrefsCharger();
  EqualLogins();
  app.PrefsSauver(true);
  const QByteArray file = ReadBack();
  session.stopKeyring();
  Load(file);
  ASSERT_TRUE(PassOut(1).isEmpty());
  Storage::Accounts().UserPassOut[1] = QStringLiteral("b-new");
  app.PrefsSauver(true);
  ASSERT_TRUE(session.startKeyring());
  Load(ReadBack());
  ExpectEqualLogins("b-new");
  SaveAndReload(true);
  EXPECT_FALSE(ReadBack().contains("TousLesMdPs")) << "back in the keychain only";
  ExpectEqualLogins("b-new");
}

// A password typed for a login other places share, while the item cannot be read, then
// two more starts with the item still away (its collection locked, or no keyring at all),
// then the item back. Each held start gives a place only what the file holds at that very
// place: an empty one there was not typed, its own is in the item. So no account logs in
// with another place's password, the file names only the typed place, and once the item
// is read every place has its own, in memory, in the item and on the next start.
TEST_F(PrefsKeychain, APasswordTypedWhileTheItemIsAwayStaysAtItsOwnPlaceThroughHeldStarts) {
  const kgtest::AccountValues alpha{"Alpha", "ann@localhost", "localhost", "A-pop", "ann@localhost", "localhost", "A-smtp"};
  const kgtest::AccountValues beta{"Beta", "bob@localhost", "localhost", "B-pop", "bob@localhost", "localhost", "B-smtp"};
  const kgtest::AccountValues gamma{"Gamma", "cid@localhost", "localhost", "C-pop", "ann@localhost", "localhost", "C-smtp"};
  const kgtest::AccountValues delta{"Delta", "ann@localhost", "localhost", "D-pop", "ann@localhost", "localhost", "D-smtp"};
  enum class Away { Locked, NoKeyring };
  const struct {
    const char* what;
    std::vector<kgtest::AccountValues> accounts;
    qsizetype place;  // 2i: account i's POP3 login, 2i + 1: its sending login
    const char* typed;
    Away second;
  } cases[] = {
      {"Alpha's POP3 password, then locked again", {alpha, beta, gamma}, 0, "A-pop2", Away::Locked},
      {"Alpha's POP3 password, then no keyring", {alpha, beta, gamma}, 0, "A-pop2", Away::NoKeyring},
      {"Gamma's sending password, Delta as Alpha, then locked again", {alpha, beta, gamma, delta}, 5, "C-smtp2",
       Away::Locked},
      {"Gamma's sending password, Delta as Alpha, then no keyring", {alpha, beta, gamma, delta}, 5, "C-smtp2",
       Away::NoKeyring},
  };
  auto passwords = [] {
    QStringList out;
    for (qsizetype i = 0; i < Storage::Count(Storage::Accounts().UserCpte); ++i) out << PassIn(int(i)) << PassOut(int(i));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList own, logins;
    for (const auto& a : c.accounts) {
      own << a.passIn << a.passOut;
      logins << a.userIn + "§" + a.serverIn << a.userOut + "§" + a.serverOut;
    }
    QStringList typedOnly(own.size()), expected = own;
    typedOnly[c.place] = c.typed;
    expected[c.place] = c.typed;
    // Only the typed place, the free ones before it left empty.
    QStringList typedLogins(c.place + 1);
    typedLogins.last() = logins[c.place];

    const QString stored = StoreOnly(c.accounts);
    ASSERT_TRUE(stored.startsWith('='));

    // The first held start: the password typed in the Preferences, then the quit.
    ASSERT_TRUE(session.lockDefaultCollection());
    Load(ReadBack());
    ASSERT_EQ(passwords(), QStringList(own.size()));
    auto& typedList = c.place % 2 ? Storage::Accounts().UserPassOut : Storage::Accounts().UserPassIn;
    typedList[c.place / 2] = c.typed;
    EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#'));
    app.PrefsSauver(false);
    app.PrefsSauver(true);
    EXPECT_EQ(Line("TousLesCptes"), typedLogins.join('\t'));

    // The second: nothing done.
    session.stopKeyring();
    if (c.second == Away::Locked) {
      ASSERT_TRUE(session.startKeyring());
      ASSERT_TRUE(session.lockDefaultCollection());
    }
    Load(ReadBack());
    EXPECT_EQ(passwords(), typedOnly) << "no place takes another's";
    app.PrefsSauver(true);
    EXPECT_EQ(Line("TousLesCptes"), typedLogins.join('\t')) << "only what was typed waits in the file";

    // The item back.
    if (c.second == Away::Locked) session.stopKeyring();
    ASSERT_TRUE(session.startKeyring());
    EXPECT_EQ(app.LireAppKey(kService), stored) << "the item was left alone";
    Load(ReadBack());
    EXPECT_EQ(passwords(), expected);
    app.PrefsSauver(true);
    EXPECT_FALSE(ReadBack().contains("TousLesMdPs")) << "back in the keychain only";
    const QString item = app.LireAppKey(kService);
    EXPECT_EQ(item.mid(1).section('\n', 1), expected.join('\t'));
    Load(ReadBack());
    EXPECT_EQ(passwords(), expected);
  }
}

// The file says where the item's passwords stand when the accounts changed while it
// could not be written. A line that does not fit (edited by hand, or an item written since
// for other places) is not followed, and is no damage: the item, in its own order here,
// is read by place, said once, and nothing of it is lost or moved. A line that leaves a
// place at -1 while the one free item line of its kind holds its login (as earlier
// versions wrote after an account was added again) gives that place that line.
TEST_F(PrefsKeychain, AnItemPlacesLineThatDoesNotFitTheItemIsNotFollowed) {
  const struct {
    const char* what;
    std::vector<kgtest::AccountValues> accounts;
    std::vector<const char*> unfit, fitting;
  } tables[] = {
      {"distinct logins",
       {{"A", "ann", "pop.a.org", "ann-pop", "ann", "smtp.a.org", "ann-smtp"},
        {"B", "bob", "pop.b.org", "bob-pop", "bob", "smtp.b.org", "bob-smtp"}},
       {"2\t3\t0\t1", "1\tx\t2\t3", "0\t1\t2\t3\t4", "-2\t1\t2\t3", "9\t9", "5\t5", "-1\t-1", "-1", "", "0\t0\t2\t3",
        "0\t1\t2", "9\t1\t2\t3", "1\t0\t3\t2 "},
       {"-1\t-1\t-1\t-1", "0\t-1\t2\t-1"}},
      {"equal logins",
       {{"A", "ann", "mail.a.org", "a-pop", "ann", "mail.a.org", "a-smtp"},
        {"B", "Ann", "mail.a.org", "b-pop", "ann", "Mail.A.org", "b-smtp"}},
       {"9\t9", "5\t5", "-1\t-1", "-1", "", "3\t3\t0\t1", "0\t1\t2", "0\t1\t2\t3\t4", "0\t1\t2\tzz", "-1\t-1\t-1\t-1",
        "-1\t1\t-1\t3"},
       {"-1\t1\t2\t3", "0\t1\t2\t-1", "-1\t-1\t2\t3"}},
      {"one account, equal logins",
       {{"A", "ann", "mail.a.org", "a-pop", "ann", "mail.a.org", "a-smtp"}},
       {"9\t9", "5\t5", "-1", "", "1\t1", "2\t0"},
       {"0\t-1", "-1\t-1"}},
  };
  for (const auto& t : tables) {
    QStringList own;
    for (const auto& a : t.accounts) own << a.passIn << a.passOut;
    for (const bool fits : {false, true}) {
      for (const char* places : fits ? t.fitting : t.unfit) {
        SCOPED_TRACE(std::string(t.what) + ": " + places);
        const QString stored = StoreOnly(t.accounts);
        QFile::remove(FilePath() + ".bak");
        QByteArrayList lines = ReadBack().split('\n');
        lines.insert(1, QByteArray("Places Trousseau :@: ") + places);
        Load(lines.join('\n'));
        QStringList read;
        for (int i = 0; i < int(t.accounts.size()); ++i) read << PassIn(i) << PassOut(i);
        EXPECT_EQ(read, own);
        EXPECT_EQ(Storage::StartNotices(),
                  fits ? QStringList() : QStringList{Localisation::Txt_PlacesTrousseauEcartees()});
        EXPECT_FALSE(QFile::exists(FilePath() + ".bak"));
        app.PrefsSauver(true);
        EXPECT_EQ(app.LireAppKey(kService), stored);
        EXPECT_FALSE(ReadBack().contains("Places Trousseau")) << "the item stands for the accounts";
        Load(ReadBack());
        EXPECT_TRUE(Storage::StartNotices().isEmpty()) << "said once";
        read.clear();
        for (int i = 0; i < int(t.accounts.size()); ++i) read << PassIn(i) << PassOut(i);
        EXPECT_EQ(read, own);
      }
    }
  }
}

// The line the previous build wrote after Beta was removed and Zeta added sending as Beta's
// POP3 login: it names Beta's POP3 line for Zeta's sending place. A line of the other kind
// does not fit: it is set aside and said, each account only Alpha, Gamma or Delta holds
// gets its own by login, and Zeta's server never gets Beta's POP3 password, at this start
// or the next. With the keychain off the file holds every password and the line is not
// needed; one that cannot be read is said without a word of passwords from the keyring.
TEST_F(PrefsKeychain, APlacesLineNamingALineOfTheOtherKindDoesNotFit) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const kgtest::AccountValues zeta{"Zeta", "zed@localhost", "localhost", "", "bob@localhost", "localhost", ""};
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Gamma", "Delta", "Zeta"}));
  const QStringList own{"A-pop", "A-smtp", "C-pop", "C-smtp", "D-pop", "D-smtp", "", ""};
  const struct {
    const char* what;
    bool keychain;
    const char* places;
    QStringList notice;
  } cases[] = {
      {"keychain on", true, "0\t1\t4\t5\t6\t7\t-1\t2", {Localisation::Txt_PlacesTrousseauEcartees()}},
      {"keychain off", false, "0\t1\t4\t5\t6\t7\t-1\t2", {}},
      {"keychain off, a line that does not read", false, "0\t1\t4\t5\t6\t7\t-1\t2\t3",
       {Localisation::Txt_PlacesTrousseauEcarteesSansTrousseau()}},
  };
  ASSERT_NE(Localisation::Txt_PlacesTrousseauEcarteesSansTrousseau(), Localisation::Txt_PlacesTrousseauEcartees());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.EffAppKey(kService);
    QFile::remove(FilePath());
    ASSERT_TRUE(StoreOnly({alpha, beta, gammaAlone, deltaAlone}).startsWith('='));
    kgtest::SetAccountTable({alpha, gammaAlone, deltaAlone, zeta});
    servers.route();
    app.UtilTroussAcces = c.keychain;
    app.PrefsSauver(false);
    QByteArrayList lines = ReadBack().split('\n');
    lines.insert(1, QByteArray("Places Trousseau :@: ") + c.places);
    Load(lines.join('\n'));
    EXPECT_EQ(Storage::StartNotices(), c.notice);
    EXPECT_EQ(Passwords(), own);
    EXPECT_EQ(servers.sent(), (QStringList{Passwords()[1], Passwords()[3], Passwords()[5], ""})) << "on the wire";
    app.PrefsSauver(true);
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty()) << "said once";
    EXPECT_EQ(Passwords(), own);
    EXPECT_EQ(servers.sent().last(), "") << "on the wire";
  }
}

// A line that does not fit, met while the item does not read by place (the accounts in
// another order than the item's): it is kept aside as read and said once. Each login only
// one account holds is read by login; those several accounts hold are given to none, and
// each start names those accounts until their passwords are typed again or a start reads
// the item by place. Meanwhile nothing is written over the item, and what is typed waits
// in the file. Met while the collection is locked, nothing is read.
TEST_F(PrefsKeychain, AnItemSetAsideGivesOnlyLoginsOfOneAccountUntilTypedOrReadByPlace) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const QString notice = Localisation::Txt_MotsDePasseARessaisir();
  const QStringList missing{Fncts::FracTexte(notice, 1) + "“Alpha” (POP3, SMTP), “Gamma” (SMTP)" + Fncts::FracTexte(notice, 2)};
  enum class End { Typed, ByPlace };
  const struct {
    const char* what;
    bool equal, locked;
    End end;
  } cases[] = {
      {"distinct logins", false, false, End::Typed},
      {"distinct logins, met while locked", false, true, End::Typed},
      {"Gamma sends with Alpha's login, then typed", true, false, End::Typed},
      {"Gamma sends with Alpha's login, met while locked, then typed", true, true, End::Typed},
      {"Gamma sends with Alpha's login, then the blocks put back", true, false, End::ByPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString stored = StoreOnly({alpha, beta, c.equal ? gamma : gammaAlone});
    ASSERT_TRUE(stored.startsWith('='));
    // Beta's block first, as in a file that comes from an older copy, and a line that does
    // not fit.
    QByteArray swapped = kgtest::ReorderBlocks(ReadBack(), {1, 0, 2});
    swapped.insert(swapped.indexOf('\n') + 1, "Places Trousseau :@: 0\t1\t2\t3\t4\t5\t6\n");
    if (c.locked) {
      ASSERT_TRUE(session.lockDefaultCollection());
      Load(swapped);
      EXPECT_EQ(Passwords(), QStringList(6));
      EXPECT_EQ(Storage::StartNotices(),
                (QStringList{Localisation::Txt_TrousseauRefuse(), Localisation::Txt_PlacesTrousseauEcartees()}));
      app.PrefsSauver(true);
      EXPECT_EQ(Line("Places Trousseau ecartees"), "0\t1\t2\t3\t4\t5\t6");
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
      EXPECT_EQ(app.LireAppKey(kService), stored);
      swapped = ReadBack();
    }
    Load(swapped);
    ASSERT_EQ(Storage::Accounts().UserCpte.value(0), "Beta");
    if (!c.equal) {
      EXPECT_EQ(Storage::StartNotices(),
                c.locked ? QStringList() : QStringList{Localisation::Txt_PlacesTrousseauEcartees()});
      EXPECT_EQ(Passwords(), (QStringList{"B-pop", "B-smtp", "A-pop", "A-smtp", "C-pop", "C-smtp"}));
      app.PrefsSauver(true);
      EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
      EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
      EXPECT_EQ(app.LireAppKey(kService).mid(1).section('\n', 1), "B-pop\tB-smtp\tA-pop\tA-smtp\tC-pop\tC-smtp")
          << "written again in the accounts' order";
      continue;
    }
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start ? "the start after" : "the start that meets it");
      if (start) Load(ReadBack());
      EXPECT_EQ(Storage::StartNotices(), missing) << "said at each start";
      EXPECT_EQ(Passwords(), (QStringList{"B-pop", "B-smtp", "", "", "C-pop", ""}));
      EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#'));
      app.PrefsSauver(false);
      app.PrefsSauver(true);
      EXPECT_EQ(app.LireAppKey(kService), stored) << "left as it is";
      EXPECT_EQ(Line("Places Trousseau ecartees"), "0\t1\t2\t3\t4\t5\t6");
      EXPECT_FALSE(ReadBack().contains("TousLesMdPs")) << "what the item gave stays in the item only";
    }
    if (c.end == End::ByPlace) {
      // The accounts back in the item's order (the older copy put away): read by place.
      Load(kgtest::ReorderBlocks(ReadBack(), {1, 0, 2}));
      EXPECT_TRUE(Storage::StartNotices().isEmpty());
      EXPECT_EQ(Passwords(), (QStringList{"A-pop", "A-smtp", "B-pop", "B-smtp", "C-pop", "C-smtp"}));
      app.PrefsSauver(true);
      EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
      EXPECT_EQ(app.LireAppKey(kService), stored);
      continue;
    }
    // The passwords named typed again: they wait in the file, the item left as it is.
    Storage::Accounts().UserPassIn[1] = QStringLiteral("A-pop2");
    Storage::Accounts().UserPassOut[1] = QStringLiteral("A-smtp2");
    Storage::Accounts().UserPassOut[2] = QStringLiteral("C-smtp2");
    EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#'));
    app.PrefsSauver(true);
    EXPECT_EQ(app.LireAppKey(kService), stored) << "left as it is";
    EXPECT_EQ(Line("TousLesCptes"), "\t\tann@localhost§localhost\tann@localhost§localhost\t\tann@localhost§localhost");
    // The next start has them all, says nothing, and writes the item again, in order.
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(Passwords(), (QStringList{"B-pop", "B-smtp", "A-pop2", "A-smtp2", "C-pop", "C-smtp2"}));
    app.PrefsSauver(true);
    EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
    EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
    EXPECT_EQ(app.LireAppKey(kService).mid(1).section('\n', 1), "B-pop\tB-smtp\tA-pop2\tA-smtp2\tC-pop\tC-smtp2");
  }
}

// Stored lines whose logins do not stand at the accounts' places, with no places line to
// say where they go: an older copy of the file, or blocks moved by hand (Delta, Gamma,
// Alpha, Beta here; the lines in the order Alpha, Beta, Gamma, Delta). A login only one
// account holds is read by login. One that several accounts hold (Delta has Alpha's
// logins, Gamma sends with them) goes to none of them: no server gets another's password,
// those accounts are named at each start, and nothing is written over what holds them,
// the keychain item or the file's lines (then kept aside, under a launch password changed
// meanwhile too). With the blocks back in their order, or the passwords typed again,
// every account has its own, and the lines are written again in the accounts' order.
TEST_F(PrefsKeychain, StoredLinesOutOfTheAccountsOrderGiveOnlyLoginsOfOneAccount) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const QString notice = Localisation::Txt_MotsDePasseARessaisir();
  enum class End { Typed, ByPlace };
  const struct {
    const char* what;
    bool inFile, equal;
    End end;
  } cases[] = {
      {"item, distinct logins", false, false, End::Typed},
      {"item, equal logins, then typed", false, true, End::Typed},
      {"item, equal logins, then the blocks put back", false, true, End::ByPlace},
      {"file, distinct logins", true, false, End::Typed},
      {"file, equal logins, then typed", true, true, End::Typed},
      {"file, equal logins, then the blocks put back", true, true, End::ByPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<kgtest::AccountValues> accounts =
        c.equal ? std::vector{alpha, beta, gamma, delta} : std::vector{alpha, beta, gammaAlone, deltaAlone};
    app.EffAppKey(kService);
    QFile::remove(FilePath());
    ClearAccounts();
    app.PrefsCharger();
    ClearAccounts();
    for (const auto& a : accounts) AddAccount(a);
    app.UtilTroussAcces = !c.inFile;
    app.AppPassW = c.inFile ? QStringLiteral("clé") : QString();
    app.PrefsSauver(true);
    const QString stored = app.LireAppKey(kService);
    ASSERT_EQ(stored.startsWith('='), !c.inFile);
    const QString storedLines = Line("TousLesMdPs");

    Load(kgtest::ReorderBlocks(ReadBack(), {3, 2, 0, 1}));
    ASSERT_EQ(Storage::Accounts().UserCpte.value(0), "Delta");
    if (!c.equal) {
      EXPECT_TRUE(Storage::StartNotices().isEmpty());
      EXPECT_EQ(Passwords(), (QStringList{"D-pop", "D-smtp", "C-pop", "C-smtp", "A-pop", "A-smtp", "B-pop", "B-smtp"}));
      app.PrefsSauver(true);
      EXPECT_FALSE(ReadBack().contains("ecartes"));
      Load(ReadBack());
      EXPECT_EQ(Passwords(), (QStringList{"D-pop", "D-smtp", "C-pop", "C-smtp", "A-pop", "A-smtp", "B-pop", "B-smtp"}));
      continue;
    }
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start ? "the start after" : "the start that meets it");
      if (start) Load(ReadBack());
      EXPECT_EQ(Storage::StartNotices(), QStringList{Fncts::FracTexte(notice, 1) +
                                                     "“Delta” (POP3, SMTP), “Gamma” (SMTP), “Alpha” (POP3, SMTP)" +
                                                     Fncts::FracTexte(notice, 2)});
      EXPECT_EQ(Passwords(), (QStringList{"", "", "C-pop", "", "", "", "B-pop", "B-smtp"}));
      if (c.inFile && start == 0) {
        // A new launch password set meanwhile: the lines kept aside follow it.
        EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Storage::LaunchPasswordChange::Allowed);
        app.AppPassW = QStringLiteral("neuf");
      }
      app.PrefsSauver(true);
      if (c.inFile) {
        EXPECT_EQ(Line("TousLesCptes ecartes").count('\t'), 7) << "the lines kept as they were";
        EXPECT_EQ(Line("TousLesCptes"), "ann@localhost§localhost\tann@localhost§localhost\tcarol@localhost§localhost\t"
                                        "ann@localhost§localhost\tann@localhost§localhost\tann@localhost§localhost\t"
                                        "bob@localhost§localhost\tbob-out@localhost§localhost");
      } else {
        EXPECT_EQ(app.LireAppKey(kService), stored) << "left as it is";
        EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
      }
    }
    if (c.end == End::ByPlace) {
      Load(kgtest::ReorderBlocks(ReadBack(), {2, 3, 1, 0}));
      EXPECT_TRUE(Storage::StartNotices().isEmpty());
      EXPECT_EQ(Passwords(), (QStringList{"A-pop", "A-smtp", "B-pop", "B-smtp", "C-pop", "C-smtp", "D-pop", "D-smtp"}));
      app.PrefsSauver(true);
      EXPECT_FALSE(ReadBack().contains("ecartes"));
      if (!c.inFile) {
        EXPECT_EQ(app.LireAppKey(kService), stored);
      }
    } else {
      auto& t = Storage::Accounts();
      t.UserPassIn[0] = "D-pop2", t.UserPassOut[0] = "D-smtp2", t.UserPassOut[1] = "C-smtp2";
      t.UserPassIn[2] = "A-pop2", t.UserPassOut[2] = "A-smtp2";
      if (!c.inFile) {
        EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#'));
      }
      app.PrefsSauver(true);
      if (!c.inFile) {
        EXPECT_EQ(app.LireAppKey(kService), stored) << "left as it is";
      }
      Load(ReadBack());
      EXPECT_TRUE(Storage::StartNotices().isEmpty());
      EXPECT_EQ(Passwords(),
                (QStringList{"D-pop2", "D-smtp2", "C-pop", "C-smtp2", "A-pop2", "A-smtp2", "B-pop", "B-smtp"}));
      app.PrefsSauver(true);
      EXPECT_FALSE(ReadBack().contains("ecartes"));
      if (!c.inFile) {
        EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
        EXPECT_EQ(app.LireAppKey(kService).mid(1).section('\n', 1),
                  "D-pop2\tD-smtp2\tC-pop\tC-smtp2\tA-pop2\tA-smtp2\tB-pop\tB-smtp");
      }
    }
    const QStringList last = Passwords();
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(Passwords(), last);
  }
  EXPECT_FALSE(QFile::exists(FilePath() + ".bak")) << "no line of it is taken for damage";
}

// Lines kept aside (as a start that could not tell whose they were wrote them) hold a
// password of a login that Delta, added since with Alpha's logins, holds; the item holds
// Alpha's and Beta's. Delta is named at each start and the lines stay; the item, written
// again meanwhile, stores nothing for Delta that would pass for its password, also while
// the passwords are held for a launch password not given. Once Delta's are typed again,
// the lines go.
TEST_F(PrefsKeychain, LinesKeptAsideStayUntilTheAccountsTheyMayHoldHaveTheirPasswords) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  for (const QString& launchPassword : {QString(), QStringLiteral("clé")}) {
    SCOPED_TRACE(launchPassword.isEmpty() ? "nothing held" : "the launch password not given at the second start");
    app.EffAppKey(kService);
    QFile::remove(FilePath());
    ClearAccounts();
    app.PrefsCharger();
    kgtest::SetAccountTable({alpha, beta});
    app.AppPassW = launchPassword;
    app.PrefsSauver(true);
    ASSERT_TRUE(app.LireAppKey(kService).startsWith('='));
    ClearAccounts();
    for (auto a : {alpha, beta, delta}) AddAccount((a.passIn.clear(), a.passOut.clear(), a));
    app.PrefsSauver(false);
    const QString key = launchPassword.isEmpty() ? Settings::CoDecDefaultKey : launchPassword;
    auto scrambled = [&](const char* p) { return Fncts::CoDec(p, key, true, 1).toUtf8(); };
    QByteArrayList lines = ReadBack().split('\n');
    lines.insert(1, "TousLesCptes ecartes :@: ann@localhost§localhost\tann@localhost§localhost");
    lines.insert(2, "TousLesMdPs ecartes :@: " + scrambled("D-pop") + "\t" + scrambled("D-smtp"));
    const QString notice = Localisation::Txt_MotsDePasseARessaisir();
    QByteArray file = lines.join('\n');
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(start);
      Load(file);
      EXPECT_EQ(app.AppPassW, launchPassword);
      EXPECT_EQ(Storage::StartNotices(),
                QStringList{Fncts::FracTexte(notice, 1) + "“Delta” (POP3, SMTP)" + Fncts::FracTexte(notice, 2)});
      EXPECT_EQ(Passwords(), (QStringList{"A-pop", "A-smtp", "B-pop", "B-smtp", "", ""}));
      if (start == 1 && !launchPassword.isEmpty()) {
        // Three wrong launch passwords.
        for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
          for (auto& p : *list) p.clear();
        app.AppPassW.clear();
        Storage::HoldStoredPasswords();
      }
      app.PrefsSauver(true);
      EXPECT_EQ(Line("TousLesMdPs ecartes"), scrambled("D-pop") + "\t" + scrambled("D-smtp"));
      EXPECT_EQ(app.LireAppKey(kService).section('\n', 0, 0),
                "=ann@localhost§localhost\tann@localhost§localhost\tbob@localhost§localhost\tbob-out@localhost§localhost\t\t")
          << "Delta's places stand free in the item";
      file = ReadBack();
    }
    Storage::Accounts().UserPassIn[2] = QStringLiteral("D-pop2");
    Storage::Accounts().UserPassOut[2] = QStringLiteral("D-smtp2");
    app.PrefsSauver(true);
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(Passwords(), (QStringList{"A-pop", "A-smtp", "B-pop", "B-smtp", "D-pop2", "D-smtp2"}));
    app.PrefsSauver(true);
    EXPECT_FALSE(ReadBack().contains("ecartes"));
  }
}

// Places lines as earlier versions wrote them after the accounts changed while the item
// could not be read (a place freed and given back left at -1), met at a start that reads
// the item: each place at -1 whose login the one free item line of its kind holds takes
// it, and every account has its own, nothing said. A line of -1 written by hand is no
// erasure: over distinct logins it reads each by login; over logins several accounts
// hold, those go to none, and the item is left as it is.
TEST_F(PrefsKeychain, PlacesLinesWithAPlaceLeftFreeForItsOwnLineFit) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const QString notice = Localisation::Txt_MotsDePasseARessaisir();
  const struct {
    const char* what;
    std::vector<kgtest::AccountValues> before, after;
    const char* places;
    std::vector<std::pair<int, const char*>> typed;  // place, password: what waits in the file
    QStringList expected;                            // empty: each account's own
    QStringList said;
  } cases[] = {
      {"Beta removed and added again", {alpha, beta, gamma, delta}, {alpha, gamma, delta, beta},
       "0\t1\t4\t5\t6\t7\t-1\t-1", {{6, "B-pop"}}, {}, {}},
      {"Beta's sending login edited and back, Delta dragged to the top", {alpha, beta, gamma, delta},
       {delta, alpha, beta, gamma}, "6\t7\t0\t1\t2\t-1\t4\t5", {{4, "B-pop"}}, {}, {}},
      {"three accounts, no shared login, Beta removed and added again", {alpha, beta, gammaAlone},
       {alpha, gammaAlone, beta}, "0\t1\t4\t5\t-1\t-1", {{4, "B-pop"}, {5, "B-smtp"}}, {}, {}},
      {"every place at -1 by hand, distinct logins", {alpha, beta, gammaAlone}, {alpha, beta, gammaAlone},
       "-1\t-1\t-1\t-1\t-1\t-1", {}, {}, {}},
      // Not followed: the item, in the accounts' order, is read by place.
      {"every place at -1 by hand, shared logins", {alpha, beta, gamma, delta}, {alpha, beta, gamma, delta},
       "-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1", {}, {}, {Localisation::Txt_PlacesTrousseauEcartees()}},
      {"every place at -1 by hand, shared logins, Delta dragged to the top", {alpha, beta, gamma, delta},
       {delta, alpha, beta, gamma}, "-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1", {},
       {"", "", "", "", "B-pop", "B-smtp", "C-pop", ""},
       {Fncts::FracTexte(notice, 1) + "“Delta” (POP3, SMTP), “Alpha” (POP3, SMTP), “Gamma” (SMTP)" +
        Fncts::FracTexte(notice, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString stored = StoreOnly(c.before);
    ASSERT_TRUE(stored.startsWith('='));
    // The file as that version left it: the accounts after the change, the places line,
    // and the passwords typed meanwhile.
    ClearAccounts();
    for (auto a : c.after) AddAccount((a.passIn.clear(), a.passOut.clear(), a));
    app.PrefsSauver(false);
    QStringList logins, typed;
    for (const auto& a : c.after) logins << a.userIn + "§" + a.serverIn << a.userOut + "§" + a.serverOut;
    for (const auto& [place, password] : c.typed) {
      while (typed.size() <= place) typed << QString();
      typed[place] = Fncts::CoDec(QString::fromUtf8(password), Settings::CoDecDefaultKey, true, 1);
    }
    QByteArrayList lines = ReadBack().split('\n');
    lines.insert(1, QByteArray("Places Trousseau :@: ") + c.places);
    if (!typed.isEmpty()) {
      lines.insert(1, "TousLesCptes :@: " + logins.mid(0, typed.size()).join('\t').toUtf8());
      lines.insert(2, "TousLesMdPs :@: " + typed.join('\t').toUtf8());
    }
    Load(lines.join('\n'));
    QStringList own;
    for (const auto& a : c.after) own << a.passIn << a.passOut;
    EXPECT_EQ(Passwords(), c.expected.isEmpty() ? own : c.expected);
    EXPECT_EQ(Storage::StartNotices(), c.said);
    app.PrefsSauver(true);
    if (c.expected.isEmpty()) {
      EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
      EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
      EXPECT_EQ(app.LireAppKey(kService).mid(1).section('\n', 1), own.join('\t'));
    } else {
      EXPECT_EQ(app.LireAppKey(kService), stored) << "nothing erased";
      EXPECT_EQ(Line("Places Trousseau ecartees"), c.places);
    }
  }
}

// The accounts changed as the Preferences change them, at a start where the item cannot
// be read (its collection locked, or no keyring at all) or can: an account removed and
// added again with its logins (at the same start or the next), a sending login edited and
// edited back then the accounts reordered, the last account's sending login changed, two
// sending logins changed (the new logins' passwords typed each time, as the Preferences
// ask). With one account per login, two accounts, and three sharing one. The places line
// written meanwhile names every login edited back (an account added again takes no freed
// line: its passwords are the typed ones), and fits the item at the next start that reads
// it (nothing said); every account has its own password there and at the start after, in
// memory and in the item, which stands for the accounts again.
TEST_F(PrefsKeychain, AccountsChangedWhileTheItemIsUnreadFindTheirPasswordsOnceItIsRead) {
  using Values = kgtest::AccountValues;
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const struct {
    const char* what;
    std::vector<Values> accounts;
  } sharings[] = {{"one account per login", {alpha, beta, gammaAlone}},
                  {"two accounts share a login", {alpha, beta, gamma}},
                  {"three accounts share a login", {alpha, beta, gamma, delta}}};
  const auto table = kgtest::AccountTable;
  const auto setTable = kgtest::SetAccountTable;
  // A sending login edited: the account is kept with it (and with what its password field
  // holds, empty when held back), as the Preferences keep it.
  auto editSending = [&](qsizetype i, const QString& user, const char* password) {
    auto t = table();
    const Values before = t[size_t(i)];
    t[size_t(i)].userOut = user;
    if (password) t[size_t(i)].passOut = password;
    setTable(t);
    Storage::LoginsEdited(i, before.userIn, before.serverIn, before.userOut, before.serverOut);
  };
  // The accounts moved: account k now is account from[k] before.
  auto move = [&](const std::vector<qsizetype>& from) {
    const auto t = table();
    std::vector<Values> moved;
    for (const qsizetype k : from) moved.push_back(t[size_t(k)]);
    setTable(moved);
    Storage::AccountsMoved(from, qsizetype(t.size()));
  };
  // Beta removed, and "+" then Beta's logins and passwords typed in the new account.
  auto removeBeta = [&] {
    std::vector<qsizetype> others;
    for (qsizetype k = 0; k < qsizetype(table().size()); ++k)
      if (k != 1) others.push_back(k);
    move(others);
  };
  auto addBeta = [&] {
    auto t = table();
    t.push_back({"Beta", Storage::kSampleUser + "1", Storage::kSampleServer, "", "", "", ""});
    setTable(t);
    t.back() = {"Beta", beta.userIn, beta.serverIn, "B-pop2", beta.userOut, beta.serverOut, "B-smtp2"};
    setTable(t);
    Storage::LoginsEdited(qsizetype(t.size()) - 1, Storage::kSampleUser + "1", Storage::kSampleServer, "", "");
  };
  auto betaAgain = [beta](std::vector<Values> v) {
    v.erase(v.begin() + 1);
    v.push_back({"Beta", beta.userIn, beta.serverIn, "B-pop2", beta.userOut, beta.serverOut, "B-smtp2"});
    return v;
  };
  // The Preferences' OK, then the quit.
  auto okAndQuit = [&] {
    Storage::RecordPasswordsInKeychain();
    app.PrefsSauver(false);
    app.PrefsSauver(true);
  };
  struct Road {
    const char* what;
    std::function<void()> change;
    std::function<std::vector<Values>(std::vector<Values>)> after;
    const char* places;  // the places line written meanwhile, three accounts sharing a login
  };
  const Road roads[] = {
      {"Beta removed and added again with its logins",
       [&] {
         removeBeta();
         addBeta();
       },
       betaAgain, "0\t1\t4\t5\t6\t7\t-1\t-1"},
      {"Beta removed, and added again at the start after",
       [&] {
         removeBeta();
         okAndQuit();
         Load(ReadBack());
         addBeta();
       },
       betaAgain, "0\t1\t4\t5\t6\t7\t-1\t-1"},
      {"Beta's sending login edited and back, the last account dragged to the top",
       [&] {
         editSending(1, "bob.other@localhost", nullptr);
         editSending(1, beta.userOut, nullptr);
         std::vector<qsizetype> from{qsizetype(table().size()) - 1};
         for (qsizetype k = 0; k + 1 < qsizetype(table().size()); ++k) from.push_back(k);
         move(from);
       },
       [](std::vector<Values> v) {
         std::rotate(v.rbegin(), v.rbegin() + 1, v.rend());
         return v;
       },
       "6\t7\t0\t1\t2\t3\t4\t5"},
      {"the last account's sending login changed (its last place freed)",
       [&] { editSending(qsizetype(table().size()) - 1, "new@localhost", "N-smtp"); },
       [](std::vector<Values> v) {
         v.back().userOut = "new@localhost", v.back().passOut = "N-smtp";
         return v;
       },
       "0\t1\t2\t3\t4\t5\t6\t-1"},
      {"two sending logins changed (two places freed)",
       [&] {
         editSending(0, "new0@localhost", "N0-smtp");
         editSending(1, "new1@localhost", "N1-smtp");
       },
       [](std::vector<Values> v) {
         v[0].userOut = "new0@localhost", v[0].passOut = "N0-smtp";
         v[1].userOut = "new1@localhost", v[1].passOut = "N1-smtp";
         return v;
       },
       "0\t-1\t2\t-1\t4\t5\t6\t7"},
  };
  enum class Keyring { Locked, Away, Unlocked };
  for (const auto& sharing : sharings) {
    for (const auto& road : roads) {
      for (const Keyring keyring : {Keyring::Locked, Keyring::Away, Keyring::Unlocked}) {
        // Every road with three accounts sharing a login; the user's own roads back (the
        // first three) with fewer, the keyring locked.
        const bool three = &sharing == &sharings[2];
        if (!three && (keyring != Keyring::Locked || &road > &roads[2])) continue;
        SCOPED_TRACE(std::string(sharing.what) + ", " + road.what +
                     (keyring == Keyring::Locked ? ", collection locked"
                      : keyring == Keyring::Away ? ", no keyring"
                                                 : ", item readable"));
        const QString stored = StoreOnly(sharing.accounts);
        ASSERT_TRUE(stored.startsWith('='));
        if (keyring == Keyring::Locked) {
          ASSERT_TRUE(session.lockDefaultCollection());
        }
        if (keyring == Keyring::Away) session.stopKeyring();
        Load(ReadBack());
        road.change();
        okAndQuit();
        // Each login edited back is named again (an earlier version reads the line too); an
        // account added again takes no freed line.
        if (three && keyring != Keyring::Unlocked) {
          EXPECT_EQ(Line("Places Trousseau"), road.places);
        }
        if (keyring != Keyring::Unlocked) {
          if (keyring == Keyring::Locked) session.stopKeyring();
          ASSERT_TRUE(session.startKeyring());
          EXPECT_EQ(app.LireAppKey(kService), stored) << "left alone";
          EXPECT_FALSE(ReadBack().contains("Places Trousseau ecartees"));
        }
        QStringList expected;
        for (const auto& a : road.after(sharing.accounts)) expected << a.passIn << a.passOut;
        for (const char* step : {"the next start", "the start after"}) {
          SCOPED_TRACE(step);
          Load(ReadBack());
          EXPECT_TRUE(Storage::StartNotices().isEmpty());
          EXPECT_EQ(Passwords(), expected);
          app.PrefsSauver(true);
          EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
          EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
          EXPECT_EQ(app.LireAppKey(kService).mid(1).section('\n', 1), expected.join('\t'));
        }
      }
    }
  }
}

// The accounts changed while the stored passwords are held (the keyring locked, or the
// launch password not given with the keychain on or off), as the Preferences change them
// in one visit, each sending password left empty. A place takes back only the line it held
// itself: a login edited back in its own account its own line, whatever other freed lines
// of that login there are (a removed account's beside it); an account added takes none,
// even with a removed account's very logins. So at the next start and the one after, every
// account has what it has when nothing is held, in memory and on the wire to its own
// sending server: a new or edited sending login gets no stored password of its own (with
// the keychain off, where an empty field in the file stores nothing, the first equal
// login's of its kind, as when nothing is held: never an incoming password), no removed
// account's password goes to its server, and a login given back has its own. Logins
// compare letter case aside.
TEST_F(PrefsKeychain, UnderAHoldAPlaceGivenBackTakesOnlyTheLineItHeldItself) {
  using Values = kgtest::AccountValues;
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma", "Delta", "Zeta", "Echo"}));
  const auto remove = RemoveAccount;
  const auto add = AddTypedAccount;
  const auto editSending = EditSendingUser;
  const Values zeta{"Zeta", "zed@localhost", "localhost", "Z-pop", "bob@localhost", "localhost", ""};
  const Values zetaCase{"Zeta", "zed@localhost", "localhost", "Z-pop", "BOB@LocalHost", "LOCALHOST", ""};
  const Values deltaAgain{"Delta", "ann@localhost", "localhost", "D-pop2", "ann@localhost", "localhost", ""};
  const Values deltaCase{"Delta", "ann@LOCALHOST", "localhost", "D-pop2", "ANN@localhost", "LOCALHOST", ""};
  const Values alphaCase{"Alpha", "ANN@localhost", "LocalHost", "A-pop2", "Ann@localhost", "localhost", ""};
  const Values echo{"Echo", "eve@localhost", "localhost", "E-pop", "ann@localhost", "localhost", ""};
  Values gammaToBob = gammaAlone;
  gammaToBob.userOut = "bob@localhost", gammaToBob.passOut.clear();
  const Values betaCase{"Beta", "Bob@LOCALHOST", "LocalHost", "B-pop2", "BOB-out@localhost", "localhost", ""};
  Values alphaBackInOtherLetters = alpha, gammaBackInOtherLetters = gamma;
  alphaBackInOtherLetters.userOut = "ANN@LocalHost", gammaBackInOtherLetters.userOut = "Ann@localhost";
  const struct {
    const char* what;
    std::vector<Values> before;
    std::function<void()> change;
    std::vector<Values> after;
    // Keychain off, what differs: a sending place stands without a password in the file
    // (an empty field stores nothing there) and takes the first equal login's of its kind,
    // as it does when nothing is held. Place in the table, password.
    std::vector<std::pair<int, const char*>> fileSending = {};
  } changes[] = {
      {"Beta removed, a new account sends with Beta's POP3 login", {alpha, beta, gammaAlone},
       [&] { remove(1), add(zeta); }, {alpha, gammaAlone, zeta}},
      {"the same, the sending login in other letters", {alpha, beta, gammaAlone},
       [&] { remove(1), add(zetaCase); }, {alpha, gammaAlone, zetaCase}},
      {"Alpha and Delta (equal logins) removed, Delta added again", {alpha, beta, gammaAlone, delta},
       [&] { remove(3), remove(0), add(deltaAgain); }, {beta, gammaAlone, deltaAgain}},
      {"Alpha and Delta (one login) both removed and added again, in other letters", {alpha, beta, delta},
       [&] { remove(2), remove(0), add(alphaCase), add(deltaCase); }, {beta, alphaCase, deltaCase}},
      {"Delta (Alpha's logins) removed and added again: no line back", {alpha, beta, gamma, delta},
       [&] { remove(3), add(deltaAgain); }, {alpha, beta, gamma, deltaAgain}, {{7, "A-smtp"}}},
      {"Beta removed and added again in other letters: no line back", {alpha, beta, gammaAlone},
       [&] { remove(1), add(betaCase); }, {alpha, gammaAlone, betaCase}},
      {"Gamma (Alpha's sending login) removed, Echo added with it", {alpha, beta, gamma},
       [&] { remove(2), add(echo); }, {alpha, beta, echo}, {{5, "A-smtp"}}},
      {"Beta removed, Gamma's sending login edited to Beta's POP3 login", {alpha, beta, gammaAlone},
       [&] { remove(1), editSending(1, "bob@localhost"); }, {alpha, gammaToBob}},
      {"Gamma removed, Alpha's sending login (Gamma's too) edited away and back", {alpha, beta, gamma},
       [&] { remove(2), editSending(0, "ann2@localhost"), editSending(0, "ann@localhost"); }, {alpha, beta}},
      {"Alpha's and Gamma's sending login (one login) both edited away and back", {alpha, beta, gamma},
       [&] {
         editSending(0, "ann2@localhost"), editSending(2, "ann3@localhost");
         editSending(0, "ann@localhost"), editSending(2, "ann@localhost");
       },
       {alpha, beta, gamma}},
      {"the same, edited back in other letters", {alpha, beta, gamma},
       [&] {
         editSending(2, "ann3@localhost"), editSending(0, "ann2@localhost");
         editSending(2, "Ann@localhost"), editSending(0, "ANN@LocalHost");
       },
       {alphaBackInOtherLetters, beta, gammaBackInOtherLetters}},
      {"Alpha's address list changed (its sending login Gamma's too)", {alpha, beta, gamma},
       [&] {
         Storage::Accounts().UserEmail[0] = QStringLiteral("ann@example.org other@example.org");
         Storage::LoginsEdited(0, alpha.userIn, alpha.serverIn, alpha.userOut, alpha.serverOut);
       },
       {alpha, beta, gamma}},
  };
  for (const auto& h : kHolds) {
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(h.what) + ", " + c.what);
      const bool keychain = h.hold != Hold::LaunchPasswordFile;
      const QString launchPassword = LaunchPassword(h.hold);
      const QString stored = StartUnderHold(h.hold, c.before, [&] { servers.route(); });
      c.change();
      servers.route();
      OkAndQuitUnderHold(h.hold, stored);

      QStringList expected, sending;
      for (const auto& a : c.after) expected << a.passIn << a.passOut;
      if (!keychain)
        for (const auto& [place, password] : c.fileSending) expected[place] = password;
      for (qsizetype p = 1; p < expected.size(); p += 2) sending << expected[p];
      for (const char* step : {"the next start", "the start after"}) {
        SCOPED_TRACE(step);
        Load(ReadBack());
        EXPECT_EQ(app.AppPassW, launchPassword);
        EXPECT_TRUE(Storage::StartNotices().isEmpty());
        EXPECT_EQ(Passwords(), expected);
        EXPECT_EQ(servers.sent(), sending) << "on the wire";
        app.PrefsSauver(true);
        EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
        if (keychain) {
          EXPECT_FALSE(ReadBack().contains("TousLesMdPs"));
          EXPECT_EQ(InItem(launchPassword), expected) << "no password stored for another place";
        }
      }
    }
  }
}

// The keyring locked at two starts in a row. At the first, Gamma (Alpha's sending login) is
// removed and Alpha's sending login edited away; at the second, Alpha's is edited back and
// Echo added with that login. The file says which freed line each place held, so Alpha
// takes its own back at the second start and Echo none, though both lines hold the login:
// at the next two starts that read the item, Alpha sends its own password and Echo none.
TEST_F(PrefsKeychain, UnderTheKeyringLockedAtTwoStartsALoginEditedBackTakesItsOwnLine) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  const kgtest::AccountValues echo{"Echo", "eve@localhost", "localhost", "E-pop", "ann@localhost", "localhost", ""};
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma", "Echo"}));
  const QString stored = StartUnderHold(Hold::KeyringLocked, {alpha, beta, gamma}, [&] { servers.route(); });
  RemoveAccount(2);
  EditSendingUser(0, "ann2@localhost");
  Storage::RecordPasswordsInKeychain();
  app.PrefsSauver(false);
  app.PrefsSauver(true);
  EXPECT_EQ(Line("Places Trousseau"), "0\t-1\t2\t3");
  EXPECT_EQ(Line("Places Trousseau propres"), "-1\t1\t-1\t-1");

  Load(ReadBack());
  ASSERT_EQ(Passwords(), QStringList(4)) << "the keyring still locked";
  EditSendingUser(0, "ann@localhost");
  AddTypedAccount(echo);
  servers.route();
  OkAndQuitUnderHold(Hold::KeyringLocked, stored);
  EXPECT_EQ(Line("Places Trousseau"), "0\t1\t2\t3\t-1\t-1");
  EXPECT_FALSE(ReadBack().contains("Places Trousseau propres"));

  const QStringList expected{"A-pop", "A-smtp", "B-pop", "B-smtp", "E-pop", ""};
  for (const char* step : {"the next start", "the start after"}) {
    SCOPED_TRACE(step);
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(Passwords(), expected);
    EXPECT_EQ(servers.sent(), (QStringList{"A-smtp", "B-smtp", ""})) << "on the wire";
    app.PrefsSauver(true);
    EXPECT_EQ(InItem(QString()), expected);
  }
}

// Alpha's sending login edited away at one start (ann → ann2: its POP3 password typed
// again as the editor asks where a hold left it empty, its sending password field left as
// it stands) and back at the next (a typo mended the next day), each start open or held
// (the keyring locked, or the launch password not given); with Gamma sending with that
// login too, and without. Whatever holds at each start, the place finds what it held: at
// every open start and at the next two starts, Alpha has its own sending password in
// memory, in the item and on the wire to its own server, and no account another's.
TEST_F(PrefsKeychain, ASendingLoginEditedAwayAndBackOverTwoStartsKeepsItsPasswordWhateverHoldsAtEach) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma"}));
  const struct {
    const char* what;
    kgtest::AccountValues gamma;
  } sharings[] = {{"Gamma sends with Alpha's login", gamma}, {"no other account sends with it", gammaAlone}};
  enum class At { Open, Locked, LaunchNotGiven };
  const struct {
    const char* what;
    At first, second;
  } orders[] = {{"keyring locked, then unlocked", At::Locked, At::Open},
                {"keyring unlocked, then locked", At::Open, At::Locked},
                {"keyring unlocked at both", At::Open, At::Open},
                {"keyring locked at both", At::Locked, At::Locked},
                {"launch password not given, then given", At::LaunchNotGiven, At::Open},
                {"launch password given, then not", At::Open, At::LaunchNotGiven}};
  for (const auto& sharing : sharings) {
    const std::vector<kgtest::AccountValues> accounts{alpha, beta, sharing.gamma};
    QStringList expected, sending;
    for (const auto& a : accounts) expected << a.passIn << a.passOut, sending << a.passOut;
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(sharing.what) + ", " + order.what);
      const bool launch = order.first == At::LaunchNotGiven || order.second == At::LaunchNotGiven;
      const QString launchPassword = launch ? QStringLiteral("clé") : QString();
      app.EffAppKey(kService);
      QFile::remove(FilePath());
      ClearAccounts();
      app.PrefsCharger();
      kgtest::SetAccountTable(accounts);
      servers.route();
      app.UtilTroussAcces = true;
      app.AppPassW = launchPassword;
      app.PrefsSauver(true);
      // One start: Alpha's sending user edited, then the Preferences' OK and the quit.
      auto start = [&](At at, const QString& user) {
        const QString item = app.LireAppKey(kService);
        if (at == At::Locked) {
          ASSERT_TRUE(session.lockDefaultCollection());
        }
        app.AppPassW = launchPassword;
        Load(ReadBack());
        if (at == At::LaunchNotGiven) {
          // What the launch-password window does after the third wrong entry.
          for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
            for (auto& p : *list) p.clear();
          app.AppPassW.clear();
          Storage::HoldStoredPasswords();
        }
        if (PassIn(0).isEmpty()) Storage::Accounts().UserPassIn[0] = alpha.passIn;
        EditSendingUser(0, user);
        servers.route();
        if (at == At::Open) {
          EXPECT_EQ(Passwords(), expected) << "in memory, as " << user.toStdString();
          EXPECT_EQ(servers.sent(), sending) << "on the wire, as " << user.toStdString();
        }
        Storage::RecordPasswordsInKeychain();
        app.PrefsSauver(false);
        app.PrefsSauver(true);
        if (at == At::Locked) {
          session.stopKeyring();
          ASSERT_TRUE(session.startKeyring());
          EXPECT_EQ(app.LireAppKey(kService), item) << "left alone";
        }
      };
      start(order.first, "ann2@localhost");
      start(order.second, alpha.userOut);
      for (const char* step : {"the next start", "the start after"}) {
        SCOPED_TRACE(step);
        app.AppPassW = launchPassword;
        Load(ReadBack());
        EXPECT_EQ(app.AppPassW, launchPassword);
        EXPECT_TRUE(Storage::StartNotices().isEmpty());
        EXPECT_EQ(Passwords(), expected);
        EXPECT_EQ(servers.sent(), sending) << "on the wire";
        app.PrefsSauver(true);
        EXPECT_EQ(InItem(launchPassword), expected);
        EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
      }
    }
  }
}

// Under every hold with the keychain on (the keyring locked or away, the launch password
// not given), an account added with Alpha's sending login, or Gamma's sending login edited
// to it, the sending password not typed: neither takes Alpha's password, as when nothing is
// held. At the next two starts, in memory, in the item and on the wire, it has none, and
// Alpha its own.
TEST_F(PrefsKeychain, UnderAHoldAnotherAccountsSendingLoginTakesNoPassword) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma", "Echo"}));
  const kgtest::AccountValues echo{"Echo", "eve@localhost", "localhost", "E-pop", "ann@localhost", "localhost", ""};
  const struct {
    const char* what;
    std::vector<kgtest::AccountValues> before;
    std::function<void()> change;
    QStringList expected;
  } changes[] = {
      {"Echo added with Alpha's sending login", {alpha, beta}, [&] { AddTypedAccount(echo); },
       {"A-pop", "A-smtp", "B-pop", "B-smtp", "E-pop", ""}},
      {"Gamma's sending login edited to Alpha's", {alpha, beta, gammaAlone}, [] { EditSendingUser(2, "ann@localhost"); },
       {"A-pop", "A-smtp", "B-pop", "B-smtp", "C-pop", ""}},
  };
  const HoldCase holds[] = {{"keyring locked", Hold::KeyringLocked},
                            {"no keyring service", Hold::KeyringAway},
                            {"launch password not given", Hold::LaunchPasswordKeychain}};
  for (const auto& h : holds) {
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(h.what) + ", " + c.what);
      const QString launchPassword = LaunchPassword(h.hold);
      const QString stored = StartUnderHold(h.hold, c.before, [&] { servers.route(); });
      c.change();
      servers.route();
      OkAndQuitUnderHold(h.hold, stored);
      const QStringList sending{"A-smtp", "B-smtp", ""};
      for (const char* step : {"the next start", "the start after"}) {
        SCOPED_TRACE(step);
        Load(ReadBack());
        EXPECT_EQ(app.AppPassW, launchPassword);
        EXPECT_TRUE(Storage::StartNotices().isEmpty());
        EXPECT_EQ(Passwords(), c.expected);
        EXPECT_EQ(servers.sent(), sending) << "on the wire";
        app.PrefsSauver(true);
        EXPECT_EQ(InItem(launchPassword), c.expected);
      }
    }
  }
}

// Passwords typed in the Preferences while the stored ones are held for a launch password
// not given (three wrong ones), with the keychain on or off: Alpha's POP3 one and Gamma's
// sending one (Alpha's sending login too), as after a change at the provider. Each is kept
// at its own place, in the item or the file where the held ones are, and replaces only its
// own: at the next start with the right launch password and the one after, both are used,
// in memory and on the wire, and every other password is the held one.
TEST_F(PrefsKeychain, APasswordTypedUnderTheLaunchHoldIsKeptAtItsOwnPlace) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma"}));
  for (const Hold hold : {Hold::LaunchPasswordKeychain, Hold::LaunchPasswordFile}) {
    SCOPED_TRACE(hold == Hold::LaunchPasswordFile ? "keychain off" : "keychain on");
    const QString stored = StartUnderHold(hold, {alpha, beta, gamma}, [&] { servers.route(); });
    auto& t = Storage::Accounts();
    t.UserPassIn[0] = QStringLiteral("A-pop-new");
    Storage::LoginsEdited(0, alpha.userIn, alpha.serverIn, alpha.userOut, alpha.serverOut);
    t.UserPassOut[2] = QStringLiteral("C-smtp-new");
    Storage::LoginsEdited(2, gamma.userIn, gamma.serverIn, gamma.userOut, gamma.serverOut);
    OkAndQuitUnderHold(hold, stored);
    const QStringList expected{"A-pop-new", "A-smtp", "B-pop", "B-smtp", "C-pop", "C-smtp-new"};
    for (const char* step : {"the next start", "the start after"}) {
      SCOPED_TRACE(step);
      Load(ReadBack());
      EXPECT_EQ(app.AppPassW, "clé");
      EXPECT_TRUE(Storage::StartNotices().isEmpty());
      EXPECT_EQ(Passwords(), expected);
      EXPECT_EQ(servers.sent(), (QStringList{"A-smtp", "B-smtp", "C-smtp-new"})) << "on the wire";
      app.PrefsSauver(true);
      if (hold == Hold::LaunchPasswordKeychain) {
        EXPECT_EQ(InItem("clé"), expected);
      }
    }
  }
}

// Lines of the places of the item, of its freed lines, of the places' own freed lines and
// of the lines set aside, with numbers past the item, negative, huge or repeated, or far
// more fields than the item has lines (a damaged or hand-edited file): nothing is sized by
// them. Every start works, with
// the keyring unlocked or locked; no password is lost or moved; a places line that does not
// fit is set aside and said (once the item is read), and the item is left as it is.
TEST_F(PrefsKeychain, NoNumberOrCountInThePlacesLinesStopsAStart) {
  const std::vector<kgtest::AccountValues> accounts{
      {"A", "ann", "pop.a.org", "ann-pop", "ann", "smtp.a.org", "ann-smtp"},
      {"B", "bob", "pop.b.org", "bob-pop", "bob", "smtp.b.org", "bob-smtp"}};
  const QStringList own{"ann-pop", "ann-smtp", "bob-pop", "bob-smtp"};
  const QString many = QString(70000, QLatin1Char('\t'));
  // When the line is set aside: when read (the keyring locked or not), or once the item is.
  enum class Said { No, AtRead, WithTheItem };
  const struct {
    const char* what;
    QString places, freed, asideKeys, asidePasswords, setAside;
    Said said;
    QString ownLines = {};
  } cases[] = {
      {"a place names the largest int", "0\t1\t2\t2147483646", {}, {}, {}, {}, Said::AtRead},
      {"the first place names the largest int", "2147483646\t-1\t-1\t-1", {}, {}, {}, {}, Said::AtRead},
      {"a place names 300000000", "300000000\t-1\t-1\t-1", {}, {}, {}, {}, Said::AtRead},
      {"a place names a number past any integer", "0\t1\t2\t99999999999999999999", {}, {}, {}, {}, Said::AtRead},
      {"a place names the item's first line past its end", "0\t1\t2\t4", {}, {}, {}, {}, Said::AtRead},
      {"a place names the smallest int", "0\t1\t-2147483648\t3", {}, {}, {}, {}, Said::AtRead},
      {"a line named twice", "0\t1\t1\t3", {}, {}, {}, {}, Said::AtRead},
      {"far more freed lines than any item holds", "0\t1\t2\t3", "x" + many, {}, {}, {}, Said::AtRead},
      {"freed lines past the item", "0\t1\t2\t-1", "\t\t\t\tbob§smtp.b.org", {}, {}, {}, Said::WithTheItem},
      {"a freed line that a place takes", "0\t1\t2\t-1", "ann§pop.a.org", {}, {}, {}, Said::WithTheItem},
      {"a freed line of another login than the item's", "0\t1\t2\t-1", "\t\t\tann§smtp.a.org", {}, {}, {},
       Said::WithTheItem},
      {"a place past the item beside many freed lines", "0\t1\t2\t8", "\t\t\t\t\t\t\t\tx", {}, {}, {},
       Said::WithTheItem},
      {"set-aside lines with far more fields than any file line", {}, {}, "ann§pop.a.org" + many, "zz" + many, {},
       Said::No},
      {"a set-aside places line with huge numbers", {}, {}, {}, {}, "2147483646\t-1\t300000000\t-5", Said::No},
      // The places' own freed lines: beside one that does not fit, the places line does not
      // fit either (a place could not take its own line back by it).
      {"own lines with huge numbers", "0\t1\t2\t3", {}, {}, {}, {}, Said::AtRead, "2147483646\t-1\t300000000\t-5"},
      {"far more own lines than places", "0\t1\t2\t3", {}, {}, {}, {}, Said::AtRead, "x" + many},
      {"an own line that a place takes", "0\t1\t2\t3", {}, {}, {}, {}, Said::AtRead, "-1\t-1\t-1\t3"},
  };
  for (const bool locked : {false, true}) {
    for (const auto& c : cases) {
      // Locked, the lines are only read: those the item shows unfit are another road.
      if (locked && c.said == Said::WithTheItem) continue;
      SCOPED_TRACE(std::string(c.what) + (locked ? ", keyring locked" : ""));
      const QString stored = StoreOnly(accounts);
      ASSERT_EQ(stored.section('\n', 1), own.join('\t'));
      QByteArrayList lines = ReadBack().split('\n');
      auto insert = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) lines.insert(1, QByteArray(key) + " :@: " + value.toUtf8());
      };
      insert("Places Trousseau", c.places);
      insert("Places Trousseau libres", c.freed);
      insert("TousLesCptes ecartes", c.asideKeys);
      insert("TousLesMdPs ecartes", c.asidePasswords);
      insert("Places Trousseau ecartees", c.setAside);
      insert("Places Trousseau propres", c.ownLines);
      QByteArray file = lines.join('\n');
      if (locked) {
        ASSERT_TRUE(session.lockDefaultCollection());
        Load(file);
        EXPECT_EQ(Passwords(), QStringList(4));
        EXPECT_EQ(Storage::StartNotices().contains(Localisation::Txt_PlacesTrousseauEcartees()),
                  c.said == Said::AtRead);
        app.PrefsSauver(true);
        session.stopKeyring();
        ASSERT_TRUE(session.startKeyring());
        EXPECT_EQ(app.LireAppKey(kService), stored);
        file = ReadBack();
      }
      Load(file);
      EXPECT_EQ(Passwords(), own);
      EXPECT_EQ(Storage::StartNotices(), c.said != Said::No && !locked
                                             ? QStringList{Localisation::Txt_PlacesTrousseauEcartees()}
                                             : QStringList());
      app.PrefsSauver(true);
      EXPECT_EQ(app.LireAppKey(kService), stored) << "nothing written over the item";
      if (!c.asideKeys.isEmpty()) {
        EXPECT_EQ(Line("TousLesCptes ecartes"), c.asideKeys) << "kept as read";
        EXPECT_EQ(Line("TousLesMdPs ecartes"), c.asidePasswords);
      }
      Load(ReadBack());
      EXPECT_TRUE(Storage::StartNotices().isEmpty()) << "said once";
      EXPECT_EQ(Passwords(), own);
    }
  }
}

// The line of the places' own freed lines damaged by hand (a line past the item, the
// largest int, one field, empty, garbage, a line of the other kind or one a place takes,
// named twice, a freed line without its login, far more fields than places), and that line
// beside a places line that does not fit: Alpha's sending login was edited away under a
// locked keyring, and is edited back at the next start, locked or not. The places line is
// set aside and said, the item left as it is, so at the next two starts every account has
// its own password, in memory, in the item and on the wire, and none another's. As the
// program wrote it, the line gives Alpha its own back, and nothing is said.
TEST_F(PrefsKeychain, ADamagedLineOfThePlacesOwnLinesLosesNoPassword) {
  const auto& [alpha, beta, gamma, delta, gammaAlone, deltaAlone] = kFour;
  SendingServers servers;
  ASSERT_TRUE(servers.start({"Alpha", "Beta", "Gamma"}));
  const QString many = QString(70000, QLatin1Char('\t'));
  const struct {
    const char* what;
    QString own;
    QString places = {}, freed = {};  // when not as written
  } cases[] = {
      {"as written", "-1\t1\t-1\t-1\t-1\t-1"},
      {"a line past the item", "-1\t7\t-1\t-1\t-1\t-1"},
      {"the largest int", "-1\t2147483646\t-1\t-1\t-1\t-1"},
      {"one field", "-1"},
      {"empty", ""},
      {"garbage", "-1\tx1\t-1\t-1\t-1\t-1"},
      {"below -1", "-1\t-5\t-1\t-1\t-1\t-1"},
      {"a line of the other kind", "1\t-1\t-1\t-1\t-1\t-1"},
      {"a line a place takes", "-1\t3\t-1\t-1\t-1\t-1"},
      {"a line named twice", "-1\t1\t-1\t1\t-1\t-1"},
      {"a freed line without its login", "-1\t1\t-1\t-1\t-1\t-1", {}, "\t"},
      {"far more fields than places", "-1\t1" + many},
      {"beside a places line that does not fit", "-1\t1\t-1\t-1\t-1\t-1", "0\t-1\t2\t3\t4\t9"},
      {"damaged, beside a places line that does not fit", "-1\t2147483646", "0\t-1\t2\t3\t4\t9"},
  };
  const QStringList expected{"A-pop", "A-smtp", "B-pop", "B-smtp", "C-pop", "C-smtp"};
  const QStringList sending{"A-smtp", "B-smtp", "C-smtp"};
  // Locked at the start that reads the line, a few of them: the line is read the same way.
  const std::set<std::string> lockedToo{"as written", "one field", "empty",
                                        "damaged, beside a places line that does not fit"};
  for (const bool locked : {true, false}) {
    for (const auto& c : cases) {
      if (locked && !lockedToo.contains(c.what)) continue;
      SCOPED_TRACE(std::string(c.what) + (locked ? ", keyring locked" : ", keyring unlocked"));
      const QString stored = StartUnderHold(Hold::KeyringLocked, {alpha, beta, gamma}, [&] { servers.route(); });
      Storage::Accounts().UserPassIn[0] = alpha.passIn;
      EditSendingUser(0, "ann2@localhost");
      servers.route();
      OkAndQuitUnderHold(Hold::KeyringLocked, stored);
      ASSERT_EQ(Line("Places Trousseau"), "0\t-1\t2\t3\t4\t5");
      ASSERT_EQ(Line("Places Trousseau propres"), "-1\t1\t-1\t-1\t-1\t-1");
      QByteArrayList lines = ReadBack().split('\n');
      for (QByteArray& l : lines) {
        auto replace = [&](const QByteArray& key, const QString& value) {
          if (l.startsWith(key + " :@: ") && !value.isEmpty()) l = key + " :@: " + value.toUtf8();
        };
        if (l.startsWith("Places Trousseau propres :@: ")) l = "Places Trousseau propres :@: " + c.own.toUtf8();
        replace("Places Trousseau", c.places);
        replace("Places Trousseau libres", c.freed);
      }
      if (locked) {
        ASSERT_TRUE(session.lockDefaultCollection());
      }
      Load(lines.join('\n'));
      QStringList said = Storage::StartNotices();
      said.removeAll(Localisation::Txt_TrousseauRefuse());
      EXPECT_EQ(said.isEmpty(), &c == &cases[0]) << "said when damaged";
      EditSendingUser(0, alpha.userOut);
      servers.route();
      Storage::RecordPasswordsInKeychain();
      app.PrefsSauver(false);
      app.PrefsSauver(true);
      if (locked) {
        session.stopKeyring();
        ASSERT_TRUE(session.startKeyring());
      }
      EXPECT_EQ(app.LireAppKey(kService), stored) << "nothing written over the item";
      for (const char* step : {"the next start", "the start after"}) {
        SCOPED_TRACE(step);
        Load(ReadBack());
        EXPECT_TRUE(Storage::StartNotices().isEmpty());
        EXPECT_EQ(Passwords(), expected);
        EXPECT_EQ(servers.sent(), sending) << "on the wire";
        app.PrefsSauver(true);
        EXPECT_EQ(InItem(QString()), expected);
        EXPECT_FALSE(ReadBack().contains("Places Trousseau"));
      }
    }
  }
}

// An item whose first lines hold no login (places that stood free when it was written),
// read at start; the first account removed, then the record refused (the collection
// locked meanwhile): the places line names item lines past the table's places, and the
// freed lines' line runs far enough that it still fits at the next start, also when it
// would be a single empty field (which would read as none). Nothing said.
TEST_F(PrefsKeychain, APlacesLineNamingLinesPastTheTableStillFits) {
  const struct {
    const char *what, *logins, *passwords, *places, *freed;
  } items[] = {
      {"two free lines first", "\t\tbob§pop.b.org\tbob§smtp.b.org", "\t\tbob-pop\tbob-smtp", "2\t3", "\t"},
      {"one free line first, B's lines by login", "\tbob§smtp.b.org\tbob§pop.b.org", "\tbob-smtp\tbob-pop", "2\t1",
       "\t"},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.what);
    app.EffAppKey(kService);
    QFile::remove(FilePath());
    ClearAccounts();
    app.PrefsCharger();
    ClearAccounts();
    AddAccount({"A", "ann", "pop.a.org", "", "ann", "smtp.a.org", ""});
    AddAccount({"B", "bob", "pop.b.org", "", "bob", "smtp.b.org", ""});
    app.UtilTroussAcces = true;
    app.PrefsSauver(false);
    ASSERT_EQ(app.CreerAppKey(kService, item.logins, item.passwords, true), "+");
    Load(ReadBack());
    ASSERT_EQ(Passwords(), (QStringList{"", "", "bob-pop", "bob-smtp"}));
    ClearAccounts();
    AddAccount({"B", "bob", "pop.b.org", "bob-pop", "bob", "smtp.b.org", "bob-smtp"});
    Storage::AccountsMoved({1}, 2);
    ASSERT_TRUE(session.lockDefaultCollection());
    {
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1);
      app.PrefsSauver(true);
    }
    EXPECT_EQ(Line("Places Trousseau"), item.places);
    EXPECT_EQ(Line("Places Trousseau libres"), item.freed);
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring());
    Load(ReadBack());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(Passwords(), (QStringList{"bob-pop", "bob-smtp"}));
  }
}

// A new user: the keychain chosen, accounts with their user names but no password ever
// typed, so no item was ever made, in a keyring that answers with its collection. There
// is nothing stored to guard: a launch password set now is taken, asked at the next
// start, and guards the passwords typed afterwards.
TEST_F(PrefsKeychain, ANewUserWithoutAnyStoredPasswordSetsALaunchPassword) {
  app.EffAppKey(kService);
  ClearAccounts();
  app.PrefsCharger();
  AddAccount({"A", "ann", "pop.a.org", "", "ann", "smtp.a.org", ""});
  app.PrefsSauver(true);
  ASSERT_EQ(app.LireAppKey(kService), "#\n") << "no item made for no password";
  ASSERT_TRUE(platform::KeychainItem::HasDefaultCollection());

  Load(ReadBack());
  EXPECT_TRUE(Storage::StartNotices().isEmpty());
  EXPECT_EQ(Storage::LaunchPasswordChangeAllowed(), Storage::LaunchPasswordChange::Allowed);
  // What the Preferences' OK does with it, then the quit.
  app.AppPassW = QStringLiteral("neuf");
  Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-pop");
  Storage::RecordPasswordsInKeychain();
  app.PrefsSauver(true);
  Load(ReadBack());
  EXPECT_EQ(app.AppPassW, "neuf") << "asked at the next start";
  EXPECT_EQ(PassIn(0), "ann-pop");
  EXPECT_EQ(platform::testing::BeepCount(), 0);
}

// With the keychain off, the file holds every password there is: a login it stores
// without one (a sending server's password never set) stays without, neither read from
// the keychain item nor held for it, whether an item is there or not.
TEST_F(PrefsKeychain, KeychainOffALoginWithoutAPasswordReadsNoItemAndHoldsNothing) {
  for (const bool item : {true, false}) {
    SCOPED_TRACE(item ? "an item holds one for it" : "no item");
    app.EffAppKey(kService);
    if (item) {
      ASSERT_EQ(app.CreerAppKey(kService, "ann§smtp.a.org", "from-keychain", true), "+");
    }
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    Storage::Accounts().UserPassOut[0].clear();
    app.UtilTroussAcces = false;
    app.PrefsSauver(true);
    ASSERT_TRUE(Line("TousLesCptes").contains("ann§smtp.a.org"));
    Load(ReadBack());
    EXPECT_TRUE(PassOut(0).isEmpty());
    EXPECT_EQ(PassIn(0), "ann-pop");
    EXPECT_FALSE(Storage::StoredPasswordsUnread());
    EXPECT_EQ(Storage::LaunchPasswordChange::Allowed, Storage::LaunchPasswordChangeAllowed());
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
  }
}

// A file that holds empty passwords beside an item that holds them all (as one written
// while the item could not be read): the empty ones never win.
TEST_F(PrefsKeychain, AnEmptyPasswordInTheFileNeverWinsOverTheItem) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  ASSERT_EQ(app.LireAppKey(kService), kFourStored);
  const QString typed = Fncts::CoDec(QStringLiteral("ann-new"), Settings::CoDecDefaultKey, true, 1);
  QByteArrayList lines = ReadBack().split('\n');
  lines.insert(1, "TousLesCptes :@: ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org");
  lines.insert(2, "TousLesMdPs :@: " + typed.toUtf8() + "\t\t\t");
  Load(lines.join('\n'));
  ExpectTheTypedOneJoinedTheStoredOnes(app);
}

// A save whose unlock the user cancels or leaves up (the passwords were read, the
// collection was locked since) asks the keyring once for the whole run: the quit's save
// does not ask again. The file keeps what the item could not take: the passwords that are
// set while the item stays their home, every place once the keychain is turned off (an
// emptied one then stands for none). Nothing is lost: the item is left as it was, and the
// next start has every password.
TEST_F(PrefsKeychain, ARefusedSaveAsksOnceForTheRunAndTheFileKeepsWhatTheItemCouldNotTake) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  // The prompt left up reaches the time limit once it is up.
  prompter.whenLeft = [] { platform::KeychainItem::ReachTheTimeLimitNow(); };
  const struct {
    const char* what;
    Answer answer;
    bool keychainTurnedOff;
  } cases[] = {
      {"cancelled, then the quit", Answer::Cancel, false},
      {"left up until the time limit, then the quit", Answer::Leave, false},
      {"cancelled, then the keychain turned off and the quit", Answer::Cancel, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.PrefsSauver(true);
    ASSERT_EQ(app.LireAppKey(kService), kFourStored);
    Load(ReadBack());
    ASSERT_EQ(PassIn(1), "bob-pop");
    ASSERT_TRUE(session.lockDefaultCollection());
    prompter.answerWith(c.answer);
    const int before = prompter.shown();
    {
      kgtest::ScriptedDialogs dialogs;
      // A prompt left up is said to be still open.
      const QString said = c.answer == Answer::Leave ? Localisation::Txt_TrousseauVerrouilleSansReponse()
                                                     : Localisation::Txt_TrousseauVerrouille();
      dialogs.answer(1, [said](const platform::testing::DialogRequest& r) { EXPECT_EQ(r.message, said); });
      // The Preferences' close: the typed and emptied passwords recorded, refused, the
      // file written.
      Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-new");
      Storage::Accounts().UserPassOut[1].clear();
      EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#'));
      app.PrefsSauver(false);
      if (c.keychainTurnedOff) {
        app.UtilTroussAcces = false;
        app.PrefsSauver(false);
      }
      EXPECT_TRUE(Storage::RecordPasswordsInKeychain().startsWith('#')) << "a later record of the run";
      app.PrefsSauver(true);  // the quit
      EXPECT_EQ(dialogs.pending(), 0);
      EXPECT_EQ(dialogs.seen().size(), 1u) << "one box";
    }
    EXPECT_EQ(prompter.shown() - before, 1) << "one prompt";
    EXPECT_EQ(Line("TousLesCptes"), c.keychainTurnedOff ? "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org"
                                                        : "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org");

    // The prompt left up is the user's still: typed into now, it unlocks the keyring.
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    prompter.answerNow(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompts did not end";
    // The next start.
    Storage::KeychainRunBegins();
    EXPECT_EQ(app.LireAppKey(kService), kFourStored) << "the item was left alone";
    EXPECT_EQ(prompter.dismissed(), 0);
    EXPECT_TRUE(session.keyringRunning()) << "the keyring died";

    Load(ReadBack());
    if (c.keychainTurnedOff) {
      EXPECT_EQ(Passwords(), QStringList({"ann-new", "ann-smtp", "bob-pop", ""}));
    } else {
      ExpectTheTypedOneJoinedTheStoredOnes(app);
    }
  }
}

// The keyring daemon leaves between the start's read and the saves (killed, or replaced
// by a new one on the bus): no call hangs and no report of the program's own is made; a
// keyring gone puts every password in the file, a new one takes them, and the next start
// has them all.
TEST_F(PrefsKeychain, AKeyringThatLeavesBetweenTheReadAndTheSaveLosesNothing) {
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "a new daemon in its place" : "gone");
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.PrefsSauver(true);
    Load(ReadBack());
    ASSERT_EQ(PassIn(1), "bob-pop");
    Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-new");
    ASSERT_TRUE(session.killKeyring()) << "the daemon did not leave the bus";
    if (restarted) {
      ASSERT_TRUE(session.startKeyring()) << session.error().toStdString();
    }
    {
      kgtest::ScriptedDialogs dialogs;
      QElapsedTimer took;
      took.start();
      const QString answer = Storage::RecordPasswordsInKeychain();
      app.PrefsSauver(false);
      app.PrefsSauver(true);
      EXPECT_LT(took.elapsed(), 20000) << "a call waited on the keyring gone";
      EXPECT_EQ(answer, restarted ? "≠" : "#");
      EXPECT_TRUE(dialogs.seen().empty());
    }
    EXPECT_EQ(Line("TousLesCptes"), restarted ? "" : "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org");
    if (!restarted) {
      ASSERT_TRUE(session.startKeyring()) << session.error().toStdString();
    }
    Load(ReadBack());
    ExpectTheTypedOneJoinedTheStoredOnes(app);
  }
}

// A record the keychain refuses (the passwords were read, the collection was locked
// since) puts in the file only the passwords that are set: an empty one there would
// stand for a password the item still holds.
TEST_F(PrefsKeychain, ARefusedRecordPutsOnlyTheSetPasswordsInTheFile) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  Load(ReadBack());
  ASSERT_EQ(PassOut(1), "bob-smtp");
  Storage::Accounts().UserPassOut[1].clear();
  ASSERT_TRUE(session.lockDefaultCollection());
  {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.message, Localisation::Txt_TrousseauVerrouille());
    });
    app.PrefsSauver(true);
  }
  EXPECT_EQ(Line("TousLesCptes"), "ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org");
}

}  // namespace

namespace {

// A file whose own values pass what the read takes (a signature made longer by hand, the
// other lines taken out): the rewrite cannot be written, even with an account removed, so the file stays as it was, and the keychain item with it,
// whatever changed in the accounts; what the program held goes into one copy beside the
// file, which each quit replaces, with the password typed since as the file takes it when
// the item refuses it. The next start finds the file and the item as they were: each account its
// own password.
TEST_F(PrefsKeychain, WhenTheFileCannotBeWrittenTheItemIsNotRecordedEither) {
  const qsizetype limit = PrefsText::kMaxFileBytes;
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  const QString item = app.LireAppKey(kService);
  ASSERT_TRUE(item.startsWith("=ann§pop.a.org")) << item.toStdString();
  // The accounts alone (the rewrite adds every other line back, more than an account
  // removed takes out), the second one's signature filling the rest.
  QByteArray file = ReadBack();
  file.remove(0, file.indexOf("Nom Compte :@: "));
  const QByteArray empty = "Signature Email :@: \n";
  const qsizetype at = file.lastIndexOf(empty);
  ASSERT_GT(at, file.indexOf("Nom Util :@: bob\n"));
  file.insert(at + empty.size() - 1, QByteArray(limit - file.size(), 's'));
  ASSERT_EQ(file.size(), limit);
  const auto copies = [&] { return QDir(folder).entryList({Storage::kPrefsFileName + ".*"}); };

  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    app.DateDuJour = app.DateDuJour.addSecs(1);
    Load(file);
    ExpectPasswords("ann-pop", "bob-pop");
    const QString signature = Storage::Accounts().SignaturEm[1];
    RemoveAccount(0);
    Storage::Accounts().SignaturEm[0] = signature;
    Storage::Accounts().UserPassIn[0] = QStringLiteral("bob-new");
    {
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
        EXPECT_TRUE(r.message.contains(Storage::kPrefsFileName + ".rest")) << r.message.toStdString();
      });
      kgtest::SaveAtQuit();
      EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_EQ(app.LireAppKey(kService), item) << "the item as the file stands";
    EXPECT_EQ(ReadBack(), file);
    EXPECT_EQ(copies(), QStringList{Storage::kPrefsFileName + ".rest"}) << "one copy";
    const QByteArray kept = ReadBack(FilePath() + ".rest");
    EXPECT_TRUE(kept.startsWith("Date Launch :@: " + PrefsText::SqlDateTime(app.DateDuJour).toUtf8()));
    EXPECT_FALSE(kept.contains("Nom Util :@: ann\n")) << "the account removed";
    // The typed password in the copy, scrambled as in the file; those the item holds stay
    // there alone.
    ASSERT_TRUE(kept.contains("\nTousLesCptes :@: bob§pop.b.org\n"));
    const qsizetype p = kept.indexOf("\nTousLesMdPs :@: ") + 17;
    EXPECT_EQ(Fncts::CoDec(QString::fromUtf8(kept.mid(p, kept.indexOf('\n', p) - p)), Settings::CoDecDefaultKey,
                           false, 1),
              "bob-new");
  }
  Load(ReadBack());
  ExpectPasswords("ann-pop", "bob-pop");

  // The same with the signature shortened so that the rewrite, as it stands before the
  // item takes the passwords, is exactly what the read takes: both are written.
  const QByteArray kept = ReadBack(FilePath() + ".rest");
  qsizetype passwordLines = 0;
  for (const QByteArray& l : kept.split('\n'))
    if (l.startsWith("TousLesCptes :@: ") || l.startsWith("TousLesMdPs :@: ")) passwordLines += l.size() + 1;
  const qsizetype over = kept.size() - passwordLines - limit;
  ASSERT_GT(over, 0);
  const QString signature = Storage::Accounts().SignaturEm[1].left(Storage::Accounts().SignaturEm[1].size() - over);
  RemoveAccount(0);
  Storage::Accounts().SignaturEm[0] = signature;
  Storage::Accounts().UserPassIn[0] = QStringLiteral("bob-new");
  {
    kgtest::ScriptedDialogs none;
    EXPECT_TRUE(app.PrefsSauver(true));
  }
  EXPECT_EQ(app.LireAppKey(kService), "=bob§pop.b.org\tbob§smtp.b.org\nbob-new\tbob-smtp");
  Load(ReadBack());
  EXPECT_EQ(PassIn(0), "bob-new");
  EXPECT_EQ(Storage::Accounts().SignaturEm.value(0), signature);
}

// The table holds 1,000 accounts: the passwords of those a read leaves out past them stay
// in the keychain item, at its end, through every save (the next start keeps them as the
// file names them) and through a launch password set since; a start that cannot read the
// item leaves it alone and names them for the next. No account of the table takes them.
TEST_F(PrefsKeychain, ThePasswordsOfAccountsPastTheTableStayInTheItem) {
  constexpr int kCount = Storage::kMaxAccounts + 1;
  const QString sep = L("@##@ @##@ @##@ @##@ @##@ @##@", "@##@");
  QStringList lines{L("Utiliser Trousseau d'acces", "True")}, logins, passwords;
  for (int i = 0; i < kCount; ++i) {
    const QString u = QStringLiteral("u%1").arg(i);
    lines << L("Nom Compte", "A" + u) << L("Nom Util", u) << L("Nom Serveur", "pop.x.org") << L("Nom Smtp Util", u)
          << L("Nom Smtp Serveur", "smtp.x.org") << sep;
    logins << u + "§pop.x.org" << u + "§smtp.x.org";
    passwords << QStringLiteral("p%1").arg(i) << QStringLiteral("s%1").arg(i);
  }
  const QByteArray file = Lines(lines);
  const QString pastLogins = "u1000§pop.x.org\tu1000§smtp.x.org";
  // The item's last two lines, plain.
  const auto itemEnd = [&](const QString& launchPassword) {
    const QString stored = app.LireAppKey(kService);
    const QStringList k = stored.section('\n', 0, 0).split('\t'), p = stored.section('\n', 1).split('\t');
    QStringList out{k.mid(k.size() - 2).join('\t')};
    for (const QString& f : p.mid(p.size() - 2))
      out << (launchPassword.isEmpty() ? f : Fncts::CoDec(f, launchPassword, false, 1));
    return out;
  };
  const QStringList past{pastLogins, "p1000", "s1000"};

  for (const bool lockedAtFirst : {false, true}) {
    SCOPED_TRACE(lockedAtFirst ? "keyring locked at the first start" : "keyring unlocked");
    for (const QString& f : QDir(folder).entryList({Storage::kPrefsFileName + "*"})) QFile::remove(folder + "/" + f);
    ASSERT_EQ(app.CreerAppKey(kService, logins.join('\t'), passwords.join('\t'), true).size(), 1);
    if (lockedAtFirst) ASSERT_TRUE(session.lockDefaultCollection());
    app.AppPassW.clear();
    Load(file);
    ASSERT_EQ(Storage::Count(Storage::Accounts().UserCpte), Storage::kMaxAccounts);
    EXPECT_EQ(PassIn(999), lockedAtFirst ? "" : "p999");
    app.PrefsSauver(true);
    EXPECT_EQ(Line("Lignes Trousseau gardees"), pastLogins);
    if (lockedAtFirst) {
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
      EXPECT_EQ(app.LireAppKey(kService), "=" + logins.join('\t') + "\n" + passwords.join('\t')) << "left alone";
    } else {
      EXPECT_EQ(itemEnd({}), past) << "kept at the item's end";
      EXPECT_EQ(app.LireAppKey(kService).section('\n', 0, 0).count('\t') + 1, 2 * kCount);
    }

    // The second start: the 1,000 accounts, each its own password; the save keeps them.
    Load(ReadBack());
    EXPECT_TRUE(Storage::PrefsNotices().isEmpty());
    ASSERT_EQ(Storage::Count(Storage::Accounts().UserCpte), Storage::kMaxAccounts);
    EXPECT_EQ(PassIn(0), "p0");
    EXPECT_EQ(PassOut(999), "s999");
    Storage::Accounts().UserPassIn[0] = QStringLiteral("p0-new");
    app.PrefsSauver(true);
    EXPECT_EQ(itemEnd({}), past);
    EXPECT_EQ(Line("Lignes Trousseau gardees"), pastLogins);

    // An account removed, a launch password set: still there, scrambled with it.
    Load(ReadBack());
    RemoveAccount(0);
    app.AppPassW = QStringLiteral("clé");
    app.PrefsSauver(true);
    EXPECT_EQ(itemEnd("clé"), past);
    EXPECT_EQ(app.LireAppKey(kService).section('\n', 0, 0).count('\t') + 1, 2 * (Storage::kMaxAccounts - 1) + 2);
    Load(ReadBack());
    ASSERT_EQ(Storage::Count(Storage::Accounts().UserCpte), Storage::kMaxAccounts - 1);
    EXPECT_EQ(PassIn(0), "p1");
    EXPECT_EQ(PassOut(998), "s999");
    app.PrefsSauver(true);
    EXPECT_EQ(itemEnd("clé"), past);
  }
}

}  // namespace
