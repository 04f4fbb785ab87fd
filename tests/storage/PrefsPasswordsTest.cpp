// Where the account passwords go when the preferences are saved, and how they come back:
// the two lines of the file, or the program's keychain item in a real gnome-keyring.

#include "platform/system/KeychainItem.h"
#include "storage/SharedState.h"
#include "tests/storage/PrefsTestSupport.h"
#include "tests/storage/SecretServiceSession.h"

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

TEST_F(PrefsPasswords, UnconfirmedLaunchPasswordKeepsTheStoredPasswordsAsTheyWere) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.UtilTroussAcces = false;
  app.AppPassW = QStringLiteral("clé");
  app.PrefsSauver(true);
  const QString stored = Line("TousLesMdPs");
  // The date the launch password is bound to no longer matches.
  QByteArray file = ReadBack();
  file.replace("Date Launch :@: 2025-03-07 14:05:09", "Date Launch :@: 2025-03-07 14:05:10");
  Load(file);
  EXPECT_TRUE(app.AppPassW.isEmpty());
  EXPECT_TRUE(PassIn(0).isEmpty()) << "not unscrambled with a wrong key";
  app.PrefsSauver(true);
  EXPECT_EQ(Line("TousLesMdPs"), stored);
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
// later start brings them all back.
TEST_F(PrefsPasswords, OnePasswordTypedWhileTheOthersAreHeldJoinsThem) {
  const struct {
    const char* what;
    bool threeWrong;  // else: a launch line another launch wrote
  } holds[] = {{"three wrong launch passwords", true}, {"an unconfirmed launch password", false}};
  for (const auto& hold : holds) {
    SCOPED_TRACE(hold.what);
    app.DateDuJour = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    StoreUnderLaunchPassword();
    const QString launch = Line("Lancement Passe v4");
    const QString date = Line("Date Launch");
    if (hold.threeWrong) {
      for (auto* list : {&Storage::Accounts().UserPassIn, &Storage::Accounts().UserPassOut})
        for (auto& p : *list) p.clear();
      app.AppPassW.clear();
      Storage::HoldStoredPasswords();
    } else {
      QByteArray file = ReadBack();
      file.replace("Date Launch :@: 2025-03-07 14:05:09", "Date Launch :@: 2025-03-07 14:05:10");
      Load(file);
      ASSERT_TRUE(app.AppPassW.isEmpty());
    }
    // The user types one password (fetches fail without them) and the program saves.
    Storage::Accounts().UserPassIn[1] = QStringLiteral("bob-new");
    app.DateDuJour = QDateTime(QDate(2025, 3, 8), QTime(9, 0, 0));
    app.PrefsSauver(true);
    EXPECT_EQ(Line("Lancement Passe v4"), launch);
    EXPECT_EQ(Line("Date Launch"), hold.threeWrong ? date : QStringLiteral("2025-03-07 14:05:10"));

    // The next start, with the right launch password: every password is there.
    QByteArray file = ReadBack();
    file.replace("Date Launch :@: 2025-03-07 14:05:10", "Date Launch :@: 2025-03-07 14:05:09");
    app.AppPassW.clear();
    Load(file);
    EXPECT_EQ(app.AppPassW, "clé");
    EXPECT_EQ(PassIn(0), "ann-pop");
    EXPECT_EQ(PassOut(0), "ann-smtp");
    EXPECT_EQ(PassIn(1), "bob-new");
    EXPECT_EQ(PassOut(1), "bob-smtp");
  }
}

class PrefsKeychain : public PrefsPasswords {
protected:
  void SetUp() override {
    PrefsPasswords::SetUp();
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
  }
  kgtest::SecretServiceSession session;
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

  // One line alone still wins: no password at all rather than the keychain's.
  QByteArrayList lines = file.split('\n');
  lines.removeIf([](const QByteArray& l) { return l.startsWith("TousLesMdPs"); });
  Load(lines.join('\n'));
  EXPECT_TRUE(PassIn(0).isEmpty());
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
    EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors.\nCreerAppKey\n"));
  });
  app.PrefsSauver(true);
  EXPECT_EQ(platform::testing::BeepCount(), 3);
  EXPECT_TRUE(ReadBack().startsWith("Date Launch")) << "the file is written all the same";
  EXPECT_EQ(PassIn(1), "bob-new");

  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  EXPECT_EQ(app.LireAppKey(kService), stored) << "the old item stays";
  app.PrefsSauver(true);
  EXPECT_TRUE(app.LireAppKey(kService).contains("bob-new"));
}

// A start whose keyring is out of reach holds the stored passwords back; one password
// typed then must not cost the others: it waits in the file, and the next start with the
// keyring back joins it to the item's.
TEST_F(PrefsKeychain, OnePasswordTypedWhileTheKeyringIsAwayJoinsTheStoredOnes) {
  const struct {
    const char* what;
    bool locked;  // else: the keyring stopped
  } aways[] = {{"keyring stopped", false}, {"collection locked", true}};
  for (const auto& away : aways) {
    SCOPED_TRACE(away.what);
    ClearAccounts();
    app.PrefsCharger();
    Accounts();
    app.PrefsSauver(true);
    const QByteArray file = ReadBack();
    ASSERT_EQ(app.LireAppKey(kService),
              "=ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org\nann-pop\tann-smtp\tbob-pop\tbob-smtp");

    {
      kgtest::ScriptedDialogs dialogs;
      if (away.locked) {
        ASSERT_TRUE(session.lockDefaultCollection());
        dialogs.answer(1);  // the refused read is reported
      } else {
        session.stopKeyring();
      }
      Load(file);
      EXPECT_TRUE(PassIn(0).isEmpty());
      Storage::Accounts().UserPassIn[0] = QStringLiteral("ann-new");
      if (away.locked) dialogs.answer(1);  // so is a refused write, were one tried
      app.PrefsSauver(true);
      EXPECT_FALSE(Line("TousLesMdPs").isEmpty()) << "the typed password waits in the file";
      EXPECT_EQ(Line("TousLesCptes"), "ann§pop.a.org") << "and only it";
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
    }
    EXPECT_TRUE(app.LireAppKey(kService).endsWith("\nann-pop\tann-smtp\tbob-pop\tbob-smtp")) << "the item was left alone";

    Load(ReadBack());
    EXPECT_EQ(PassIn(0), "ann-new");
    EXPECT_EQ(PassOut(0), "ann-smtp");
    EXPECT_EQ(PassIn(1), "bob-pop");
    EXPECT_EQ(PassOut(1), "bob-smtp");
    app.PrefsSauver(true);
    EXPECT_EQ(app.LireAppKey(kService),
              "=ann§pop.a.org\tann§smtp.a.org\tbob§pop.b.org\tbob§smtp.b.org\nann-new\tann-smtp\tbob-pop\tbob-smtp");
    EXPECT_FALSE(ReadBack().contains("TousLesMdPs")) << "back in the keychain only";
  }
}

TEST_F(PrefsKeychain, RefusedReadIsReportedAndTheItemIsNotOverwritten) {
  ClearAccounts();
  app.PrefsCharger();
  Accounts();
  app.PrefsSauver(true);
  const QString stored = app.LireAppKey(kService);
  const QByteArray file = ReadBack();

  ASSERT_TRUE(session.lockDefaultCollection());
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const platform::testing::DialogRequest& r) {
    EXPECT_TRUE(r.message.startsWith("Error ! Please contact the authors.\nLireAppKey\n"));
  });
  Load(file);
  EXPECT_TRUE(PassIn(0).isEmpty());
  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  app.PrefsSauver(true);
  EXPECT_EQ(app.LireAppKey(kService), stored);
}

}  // namespace
