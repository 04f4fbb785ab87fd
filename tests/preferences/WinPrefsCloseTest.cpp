// The closing of the Preferences window: the keychain choice with a real Secret Service
// (the passwords move between the keychain item and the file and are never only in
// memory: each step is checked by reading the disk again, as after a kill), and the
// preferences folder moved or copied between the data folder and the portable folder.

#include "platform/system/KeychainItem.h"
#include "preferences/WinNomCpte.h"
#include "preferences/WinReordCpte.h"
#include "preferences/WinSMTP.h"
#include "storage/PrefsText.h"
#include "tests/preferences/PrefsFixture.h"
#include "tests/servers/KeyringPrompter.h"
#include "texts/Localisation.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace kgtest;
using platform::testing::BeepCount;
using platform::testing::ResetBeepCount;

namespace {

std::vector<AccountValues> TwoAccounts() { return {Account("Home", "ann"), Account("Work", "bob")}; }

class PrefsKeychainTest : public PrefsKeyringTest {
protected:
  QString Item() { return app().LireAppKey(Storage::kKeychainService); }
  // The passwords a new run finds.
  void ExpectPasswordsOnDisk(const char* step) {
    Restart();
    EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "ann-pw") << step;
    EXPECT_EQ(Storage::Accounts().UserPassOut.value(1), "bob-smtp") << step;
  }
  // A new run while the keyring cannot give its item: its collection locked (the end of
  // start-up says it), or its files moved away while it answers.
  void RestartWithTheItemAway(bool locked) {
    if (locked) {
      ASSERT_TRUE(session.lockDefaultCollection());
    } else {
      ASSERT_TRUE(session.moveCollectionAway()) << session.error().toStdString();
    }
    Restart();
  }
};

bool SameFileSystem(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev;
}

}  // namespace

TEST_F(PrefsKeychainTest, PasswordsMoveBetweenKeychainAndFileAndAreNeverLost) {
  app().UtilTroussAcces = true;
  Start(TwoAccounts());
  ASSERT_TRUE(app().UtilTroussAcces);
  EXPECT_FALSE(Read(PrefsFile()).contains("TousLesMdPs"));
  ASSERT_TRUE(Item().startsWith("=")) << Item().toStdString();

  // Keychain off: the file takes the passwords first, then the item goes.
  WinPrefs* w = &Open();
  w->TampUtilTroussAcces = false;
  PressOk(*w);
  EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
  EXPECT_EQ(Item(), "#\n") << "the item is erased";
  ExpectPasswordsOnDisk("keychain switched off");

  // Keychain on again: the item is recorded.
  w = &Open();
  w->TampUtilTroussAcces = true;
  PressOk(*w);
  EXPECT_TRUE(app().UtilTroussAcces);
  EXPECT_TRUE(Item().startsWith("=ann§pop.example.org")) << Item().toStdString();
  ExpectPasswordsOnDisk("keychain switched on");
  kgtest::SaveAtQuit();
  EXPECT_FALSE(Read(PrefsFile()).contains("TousLesMdPs"));
  ExpectPasswordsOnDisk("after the quit");

  // A password changed in the window while the keychain is in use: recorded at the close.
  w = &Open();
  Type(w->EditFieldUserPassIn(), "new-pw");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    PressOk(*w);
  }
  EXPECT_TRUE(Item().endsWith("\nnew-pw\tann-smtp\tbob-pw\tbob-smtp")) << Item().toStdString();
  Restart();
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "new-pw");
}

TEST_F(PrefsKeychainTest, ARefusedKeychainPutsThePasswordsInTheFile) {
  app().UtilTroussAcces = false;
  Start(TwoAccounts());
  app().UtilTroussAcces = false;
  ASSERT_TRUE(session.lockDefaultCollection());
  WinPrefs& w = Open();
  w.TampUtilTroussAcces = true;
  ResetBeepCount();
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_TrousseauVerrouille()); });
    PressOk(w);
  }
  EXPECT_GE(BeepCount(), 2) << "one with the message, one from the closing";
  EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
  ExpectPasswordsOnDisk("keychain refused");
}

// The file's own values pass what the read takes (a signature made longer by hand): the
// OK with a password typed cannot write the file, so it does not record the item either;
// the next run finds both as they were.
TEST_F(PrefsKeychainTest, AnOkThatCannotWriteTheFileRecordsNoItem) {
  app().UtilTroussAcces = true;
  Start(TwoAccounts());
  const QString item = Item();
  ASSERT_TRUE(item.endsWith("\nann-pw\tann-smtp\tbob-pw\tbob-smtp")) << item.toStdString();
  // A line the rewrite adds back, taken out to make room; the second account's signature
  // fills the rest.
  QByteArray file = Read(PrefsFile());
  const qsizetype from = file.indexOf("Fenetre WinMessage :@: ");
  ASSERT_GE(from, 0);
  file.remove(from, file.indexOf('\n', from) + 1 - from);
  const QByteArray empty = "Signature Email :@: ";
  const qsizetype at = file.indexOf(empty, file.indexOf(empty) + 1);
  ASSERT_GE(at, 0);
  file.insert(file.indexOf('\n', at), QByteArray(PrefsText::kMaxFileBytes - file.size(), 's'));
  ASSERT_EQ(file.size(), PrefsText::kMaxFileBytes);
  {
    QFile f(PrefsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(file), file.size());
  }
  Restart();
  ASSERT_EQ(Storage::Accounts().UserPassIn.value(0), "ann-pw");

  WinPrefs& w = Open();
  Type(w.EditFieldUserPassIn(), "new-pw");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // the change check
    dialogs.answer(1, [](const auto& r) {
      EXPECT_TRUE(r.message.contains(Storage::kPrefsFileName + ".rest")) << r.message.toStdString();
    });
    PressOk(w);
    EXPECT_EQ(dialogs.pending(), 0);
  }
  EXPECT_EQ(Item(), item) << "not recorded without the file";
  EXPECT_EQ(Read(PrefsFile()), file);
  Restart();
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "ann-pw");
  EXPECT_EQ(Storage::Accounts().UserPassOut.value(1), "bob-smtp");
}

// The item's last lines hold the passwords of accounts a read left out past the table's
// limit (the file names their logins): switching the keychain off puts the table's
// passwords in the file and leaves the item as it is, those lines in it.
TEST_F(PrefsKeychainTest, SwitchingTheKeychainOffKeepsAnItemThatHoldsAccountsLeftOut) {
  app().UtilTroussAcces = true;
  Start(TwoAccounts());
  const QString item = Item();
  const QString keptLogins = "cid§pop.example.org\tcid§smtp.example.org";
  ASSERT_EQ(app().CreerAppKey(Storage::kKeychainService, item.mid(1).section('\n', 0, 0) + "\t" + keptLogins,
                              item.section('\n', 1) + "\tcid-pw\tcid-smtp", true),
            "≠");
  const QString withKept = Item();
  {
    QFile f(PrefsFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Lignes Trousseau gardees :@: " + keptLogins.toUtf8() + "\n");
  }
  ExpectPasswordsOnDisk("the kept lines read for no account");

  WinPrefs* w = &Open();
  w->TampUtilTroussAcces = false;
  PressOk(*w);
  EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
  EXPECT_TRUE(Read(PrefsFile()).contains("\nLignes Trousseau gardees :@: " + keptLogins.toUtf8() + "\n"));
  EXPECT_EQ(Item(), withKept) << "not erased";
  ExpectPasswordsOnDisk("keychain switched off");

  // On again: this run did not read the kept lines, so the file keeps the passwords; the
  // next start reads them, and its quit records the table's with the kept lines after.
  w = &Open();
  w->TampUtilTroussAcces = true;
  PressOk(*w);
  EXPECT_EQ(Item(), withKept);
  ExpectPasswordsOnDisk("keychain switched on");
  Storage::Accounts().UserPassIn[0] = QStringLiteral("new-pw");
  kgtest::SaveAtQuit();
  EXPECT_FALSE(Read(PrefsFile()).contains("TousLesMdPs"));
  EXPECT_EQ(Item(), QString(withKept).replace("\nann-pw\t", "\nnew-pw\t"));
}

// Back from the portable folder with the keychain on: the passwords go to the keychain
// and leave the file at once, as the move's other steps do, not at the next quit.
TEST_F(PrefsKeychainTest, BackFromThePortableFolderThePasswordsLeaveTheFileAtOnce) {
  const QString portable = AppFolder + "/KestrelgatePrefs";
  QDir(DataFolder).removeRecursively();
  QDir(portable).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(portable));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(DataFolder).path()));
  app().UtilTroussAcces = true;
  Start(TwoAccounts());
  ASSERT_EQ(Fncts::DossierPref.NativePath(), portable);
  ASSERT_TRUE(app().UtilTroussAcces);
  ASSERT_TRUE(Read(PrefsFile()).contains("\nTousLesMdPs :@: "));

  WinPrefs& w = Open();
  w.CheckBoxMobPref()->setValue(false);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // move
    PressOk(w);
  }
  ASSERT_EQ(Fncts::GetItemMoT_f(Fncts::DossierPref, true).NativePath(), DataFolder);
  const QByteArray written = Read(PrefsFile());
  EXPECT_TRUE(written.startsWith("Date Launch :@: "));
  EXPECT_FALSE(written.contains("TousLesMdPs")) << "the scrambled passwords left the file";
  EXPECT_FALSE(written.contains("TousLesCptes"));
  EXPECT_TRUE(Item().startsWith("=ann§pop.example.org")) << Item().toStdString();
  ExpectPasswordsOnDisk("moved back");
}

// The keyring could not give its item at start (the collection locked, or gone with its
// files while the keyring answers): a password typed in the window and recorded at the
// close must not replace the item with the empty others, nor stand alone in the file.
TEST_F(PrefsKeychainTest, APasswordTypedWhileTheItemCouldNotBeReadJoinsTheStoredOnes) {
  const struct {
    const char* what;
    bool locked;  // else: the collection's files moved away
  } aways[] = {{"collection locked", true}, {"collection gone", false}};
  for (const auto& away : aways) {
    SCOPED_TRACE(away.what);
    QDir(AppFolder + "/KestrelgatePrefs").removeRecursively();
    app().UtilTroussAcces = true;
    Start(TwoAccounts());
    const QString stored = Item();
    ASSERT_TRUE(stored.endsWith("\nann-pw\tann-smtp\tbob-pw\tbob-smtp")) << stored.toStdString();
    RestartWithTheItemAway(away.locked);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Storage::Accounts().UserPassIn.value(0).isEmpty());

    WinPrefs& w = Open();
    Type(w.EditFieldUserPassIn(), "new-pw");
    {
      ScriptedDialogs dialogs;
      dialogs.answer(1);  // the change check; no report: the keychain is not asked
      PressOk(w);
      EXPECT_EQ(dialogs.pending(), 0);
    }
    {
      ScriptedDialogs none;
      kgtest::SaveAtQuit();
    }
    if (away.locked) {
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
    } else {
      ASSERT_TRUE(session.bringCollectionBack()) << session.error().toStdString();
    }
    EXPECT_EQ(Item(), stored) << "the item was left alone";

    // Back: every password is there, and the quit puts them all in the item.
    for (const char* step : {"start with the item back", "start after the quit"}) {
      SCOPED_TRACE(step);
      Restart();
      EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "new-pw");
      EXPECT_EQ(Storage::Accounts().UserPassOut.value(0), "ann-smtp");
      EXPECT_EQ(Storage::Accounts().UserPassIn.value(1), "bob-pw");
      EXPECT_EQ(Storage::Accounts().UserPassOut.value(1), "bob-smtp");
      kgtest::SaveAtQuit();
      EXPECT_TRUE(Item().endsWith("\nnew-pw\tann-smtp\tbob-pw\tbob-smtp")) << Item().toStdString();
      EXPECT_FALSE(Read(PrefsFile()).contains("TousLesMdPs"));
    }
  }
}

// The keychain switched off while its item could not be read at start (the keyring
// answers again by then): the item holds passwords nobody has read, so it stays, and the
// next start takes them from it.
TEST_F(PrefsKeychainTest, SwitchingTheKeychainOffKeepsAnItemThatWasNeverRead) {
  app().UtilTroussAcces = true;
  Start(TwoAccounts());
  const QString stored = Item();
  session.stopKeyring();
  Restart();
  ASSERT_TRUE(session.startKeyring());
  WinPrefs& w = Open();
  w.TampUtilTroussAcces = false;
  PressOk(w);
  EXPECT_FALSE(app().UtilTroussAcces);
  EXPECT_EQ(Item(), stored);
  ExpectPasswordsOnDisk("keychain switched off");
  kgtest::SaveAtQuit();
  EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
  ExpectPasswordsOnDisk("after the quit");
}

// The keychain switched off while the keyring is locked, and the erase's unlock prompt
// cancelled or left up to its time limit: the file holds every password before the erase
// is asked, the refusal is said (the prompt left up as still open), the item stays as it
// was, and neither the quit nor the next start asks the keyring again.
TEST_F(PrefsKeychainTest, SwitchingTheKeychainOffWithTheErasesPromptRefusedKeepsEveryPassword) {
  using Answer = kgtest::KeyringPrompter::Answer;
  kgtest::KeyringPrompter prompter;
  ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  prompter.whenLeft = [] { platform::KeychainItem::ReachTheTimeLimitNow(); };
  for (const Answer answer : {Answer::Cancel, Answer::Leave}) {
    SCOPED_TRACE(answer == Answer::Cancel ? "cancelled" : "left up");
    app().UtilTroussAcces = true;
    Start(TwoAccounts());
    ASSERT_TRUE(app().UtilTroussAcces);
    const QString stored = Item();
    ASSERT_TRUE(stored.startsWith("=ann§pop.example.org")) << stored.toStdString();
    ASSERT_TRUE(session.lockDefaultCollection());
    prompter.answerWith(answer);
    const int begun = prompter.begun();

    WinPrefs& w = Open();
    w.TampUtilTroussAcces = false;
    ResetBeepCount();
    {
      ScriptedDialogs dialogs;
      dialogs.answer(1, [&](const auto& r) {
        EXPECT_EQ(r.message, answer == Answer::Leave ? Localisation::Txt_TrousseauVerrouilleSansReponse()
                                                     : Localisation::Txt_TrousseauVerrouille());
      });
      PressOk(w);
    }
    EXPECT_GE(BeepCount(), 2) << "one with the message, one from the closing";
    EXPECT_EQ(prompter.begun() - begun, 1);
    EXPECT_FALSE(app().UtilTroussAcces);
    EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
    kgtest::KeyringCalls calls;
    ASSERT_TRUE(calls.ok()) << "no dbus-monitor";
    kgtest::SaveAtQuit();
    EXPECT_TRUE(Read(PrefsFile()).contains("TousLesMdPs"));
    ExpectPasswordsOnDisk("erase refused");
    EXPECT_EQ(calls.count(), 0) << "the keyring was asked again";

    // Unlocked by the user later, the keyring still holds the item as it was.
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    prompter.answerNow(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompt did not end";
    EXPECT_EQ(Item(), stored);
    ASSERT_EQ(app().EffAppKey(Storage::kKeychainService), "-");
  }
}

// The keyring's daemon stopped before the start (on the bus, answering nothing). With the
// keychain chosen, the start's first call finds it out: the end of start-up says it once,
// and nothing else of the run asks the keyring, neither the Preferences' OK nor the quit;
// the item stays as it was, every password back at the next start. With the keychain off
// (the passwords in the file) the keyring is never asked.
TEST_F(PrefsKeychainTest, AKeyringStoppedBeforeTheStartIsSaidOnceAndAskedNothingMore) {
  for (const bool keychain : {true, false}) {
    SCOPED_TRACE(keychain ? "keychain on" : "keychain off");
    Storage::KeychainRunBegins();
    app().UtilTroussAcces = keychain;
    Start(TwoAccounts());
    const QString stored = Item();
    ASSERT_EQ(Read(PrefsFile()).contains("TousLesMdPs"), !keychain);

    ASSERT_TRUE(session.holdAnswers());
    platform::testing::ResetKeychainCalls();
    Restart();
    EXPECT_FALSE(HasFatalFailure());
    EXPECT_EQ(app().UtilTroussAcces, keychain);
    EXPECT_EQ(Storage::StartNoticesAsSaid().contains(Localisation::Txt_TrousseauMuetDemarrage()), keychain);
    const int asked = platform::testing::KeychainCalls();
    EXPECT_EQ(asked > 0, keychain);
    EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), keychain ? "" : "ann-pw");

    // An account changed (its POP3 password typed again, as the user knows it), OK, then
    // the quit: the change check is the only question.
    WinPrefs& w = Open();
    Type(w.EditFieldUserEmail(), "ann@example.org");
    Type(w.EditFieldUserPassIn(), "ann-pw");
    {
      ScriptedDialogs dialogs;
      dialogs.answer(1, [](const auto& r) { EXPECT_FALSE(r.message.contains(Localisation::Txt_TrousseauMuet())); });
      PressOk(w);
      EXPECT_EQ(dialogs.pending(), 0);
      kgtest::SaveAtQuit();
    }
    EXPECT_EQ(platform::testing::KeychainCalls(), asked) << "the keyring was asked again";

    // The next run, the keyring back.
    session.releaseAnswers();
    Storage::KeychainRunBegins();
    EXPECT_EQ(Item(), stored) << "the item changed";
    ExpectPasswordsOnDisk("the keyring back");
  }
}

// A new launch password while the keychain's passwords could not be read at start: they
// stay scrambled as stored, so it is refused with a message, never dropped in silence. The
// message says what happened: the keyring refused, or answered without the item.
TEST_F(PrefsKeychainTest, ANewLaunchPasswordWhileTheItemIsUnreadIsRefused) {
  const struct {
    const char* what;
    bool locked;  // else: the collection's files moved away
  } aways[] = {{"collection locked", true}, {"collection gone", false}};
  for (const auto& away : aways) {
    SCOPED_TRACE(away.what);
    app().UtilTroussAcces = true;
    Start(TwoAccounts());
    RestartWithTheItemAway(away.locked);
    if (HasFatalFailure()) return;
    WinPrefs& w = Open();
    Type(w.EditFieldAppPassW(), "new-launch");
    {
      ScriptedDialogs dialogs;
      const QString expected = away.locked ? Localisation::Txt_AppPassWTrousseau() : Localisation::Txt_AppPassWSansElement();
      dialogs.answer(1, [&](const auto& r) { EXPECT_EQ(r.message, expected); });
      PressOk(w);
    }
    ASSERT_EQ(WinPrefs::existing(), &w) << "the window stays";
    EXPECT_TRUE(w.EditFieldAppPassW()->Text().isEmpty());
    PressOk(w);
    EXPECT_TRUE(app().AppPassW.isEmpty());
    if (away.locked) {
      session.stopKeyring();
      ASSERT_TRUE(session.startKeyring());
    } else {
      ASSERT_TRUE(session.bringCollectionBack()) << session.error().toStdString();
    }
    Restart();
  }
}

// The stored passwords held back at start (the keyring's collection locked, or three wrong
// launch passwords with the keychain on or off) while the accounts change in the
// Preferences: their order, one removed (and added again), a sending login edited (and
// edited back), passwords typed again (a POP3 one, and a sending one of a login another
// account shares). At the next start and the one after, each login has its own password, in
// memory and where it is stored, and nothing is said; none goes to another login, equal or
// not. Alpha sends with its POP3 login and Gamma with Alpha's; Delta has Alpha's logins;
// Xavier and Yann have the same two logins.
TEST_F(PrefsKeychainTest, HeldPasswordsFollowEveryChangeOfTheAccounts) {
  enum class Hold { KeyringLocked, LaunchPasswordKeychain, LaunchPasswordFile };
  const struct {
    const char* what;
    Hold hold;
  } holds[] = {{"keyring locked at start", Hold::KeyringLocked},
               {"launch password not given, keychain on", Hold::LaunchPasswordKeychain},
               {"launch password not given, keychain off", Hold::LaunchPasswordFile}};
  const AccountValues alpha{"Alpha", "ann@localhost", "localhost", "A-pop", "ann@localhost", "localhost", "A-smtp"};
  const AccountValues beta{"Beta", "bob@localhost", "localhost", "B-pop", "bob@localhost", "localhost", "B-smtp"};
  const AccountValues gamma{"Gamma", "cid@localhost", "localhost", "C-pop", "ann@localhost", "localhost", "C-smtp"};
  const AccountValues xavier{"Xavier", "ann@localhost", "localhost", "X-pop", "ann@localhost", "localhost", "X-smtp"};
  const AccountValues yann{"Yann", "ann@localhost", "localhost", "Y-pop", "ann@localhost", "localhost", "Y-smtp"};
  // Delta has Alpha's very logins (at its own ports).
  const AccountValues delta{"Delta", "ann@localhost", "localhost", "D-pop", "ann@localhost", "localhost", "D-smtp"};
  // Alpha's POP3 password and Gamma's sending one (Alpha's sending login too) changed at
  // their providers and typed again.
  const AccountValues alphaTyped{"Alpha", "ann@localhost", "localhost", "A-pop-new", "ann@localhost", "localhost",
                                 "A-smtp"};
  const AccountValues gammaTyped{"Gamma", "cid@localhost", "localhost", "C-pop", "ann@localhost", "localhost",
                                 "C-smtp-new"};
  // Beta's sending user changed, no password typed for it: the old one was not its.
  const AccountValues betaEdited{"Beta", "bob@localhost", "localhost", "B-pop", "bob.out@localhost", "localhost", ""};
  auto reorder = [](int from, int to) {
    return [from, to](WinPrefs& w) {
      OnModal<WinReordCpte>([from, to](WinReordCpte& d) {
        d.ListBoxUserCpte()->MoveRow(from, to);
        d.PushButtonOk()->Press();
      });
      w.PushButtReord()->Press();
    };
  };
  const struct {
    const char* what;
    std::vector<AccountValues> before, after;
    std::function<void(WinPrefs&)> change;
    int questions;  // each answered with its first button
  } changes[] = {
      {"Gamma moved to the top", {alpha, beta, gamma}, {gamma, alpha, beta}, reorder(2, 0), 0},
      {"Beta removed",
       {alpha, beta, gamma},
       {alpha, gamma},
       [](WinPrefs& w) {
         w.PopupMenuCompte()->setSelectedRowIndex(1);
         w.PushButtSupp()->Press();
       },
       1},
      {"Beta's sending login edited",
       {alpha, beta, gamma},
       {alpha, betaEdited, gamma},
       [](WinPrefs& w) {
         w.PopupMenuCompte()->setSelectedRowIndex(1);
         OnModal<WinSMTP>([](WinSMTP& d) {
           Type(d.EditFieldUserNameOut(), "bob.out@localhost");
           d.PushButtonFermer()->Press();
         });
         w.PushButtWsmtp()->Press();
         // The change is kept only with a POP3 password: it is typed again.
         Type(w.EditFieldUserPassIn(), "B-pop");
       },
       1},
      {"two accounts with the same logins swapped", {xavier, yann}, {yann, xavier}, reorder(1, 0), 0},
      {"Alpha's POP3 password and Gamma's sending one typed",
       {alpha, beta, gamma},
       {alphaTyped, beta, gammaTyped},
       [](WinPrefs& w) {
         Type(w.EditFieldUserPassIn(), "A-pop-new");
         w.PopupMenuCompte()->setSelectedRowIndex(2);
         Type(w.EditFieldUserPassIn(), "C-pop");
         OnModal<WinSMTP>([](WinSMTP& d) {
           Type(d.EditFieldUserPassOut(), "C-smtp-new");
           d.PushButtonFermer()->Press();
         });
         w.PushButtWsmtp()->Press();
       },
       2},
      // The user's own road back: Beta deleted, then "+" and Beta's logins and passwords
      // typed in the new account.
      {"Beta removed and added again with the same logins",
       {alpha, beta, gamma, delta},
       {alpha, gamma, delta, beta},
       [](WinPrefs& w) {
         w.PopupMenuCompte()->setSelectedRowIndex(1);
         w.PushButtSupp()->Press();
         OnModal<WinNomCpte>([](WinNomCpte& d) {
           d.EditFieldUserCpte()->setText("Beta");
           d.PushButtonOk()->Press();
         });
         w.PushButtAdd()->Press();
         Type(w.EditFieldUserNameIn(), "bob@localhost");
         Type(w.EditFieldServerPOP(), "localhost");
         Type(w.EditFieldUserPassIn(), "B-pop");
         OnModal<WinSMTP>([](WinSMTP& d) {
           Type(d.EditFieldSMTPserver(), "localhost");
           d.CheckBoxAuthentif()->setValue(true);
           Type(d.EditFieldUserNameOut(), "bob@localhost");
           Type(d.EditFieldUserPassOut(), "B-smtp");
           d.PushButtonFermer()->Press();
         });
         w.PushButtWsmtp()->Press();
       },
       2},
      // Beta's sending login edited and kept, then edited back and kept (no password typed
      // for it), then Delta dragged above Alpha.
      {"Beta's sending login edited and edited back, then a reorder",
       {alpha, beta, gamma, delta},
       {delta, alpha, beta, gamma},
       [reorder](WinPrefs& w) {
         for (const char* user : {"bob.out@localhost", "bob@localhost"}) {
           w.PopupMenuCompte()->setSelectedRowIndex(1);
           OnModal<WinSMTP>([user](WinSMTP& d) {
             Type(d.EditFieldUserNameOut(), user);
             d.PushButtonFermer()->Press();
           });
           w.PushButtWsmtp()->Press();
           if (w.EditFieldUserPassIn()->Text().isEmpty()) Type(w.EditFieldUserPassIn(), "B-pop");
           w.PopupMenuCompte()->setSelectedRowIndex(0);
         }
         reorder(3, 0)(w);
       },
       2},
  };
  // The logins and passwords of two stored lines, each unscrambled with key (none: plain).
  auto unpacked = [](const QString& keys, const QString& passwords, const QString& key) {
    QStringList out;
    const QStringList k = keys.split('\t'), p = passwords.split('\t');
    for (qsizetype i = 0; i < std::min(k.size(), p.size()); ++i)
      out << k[i] + " " + (key.isEmpty() ? p[i] : Fncts::CoDec(p[i], key, false, 1));
    return out;
  };
  auto line = [this](const QByteArray& key) {
    for (const QByteArray& l : Read(PrefsFile()).split('\n'))
      if (l.startsWith(key + " :@: ")) return QString::fromUtf8(l.mid(key.size() + 5));
    return QString();
  };

  for (const auto& h : holds) {
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(h.what) + ", " + c.what);
      const bool keychain = h.hold != Hold::LaunchPasswordFile;
      const QString launchPassword = h.hold == Hold::KeyringLocked ? QString() : QStringLiteral("clé");
      app().EffAppKey(Storage::kKeychainService);
      app().UtilTroussAcces = keychain;
      app().AppPassW = launchPassword;
      Start(c.before);
      for (auto&& sends : main().AuthentifOut) sends = true;
      SaveAtQuit();
      const QString stored = Item();

      // The start that holds the stored passwords back.
      if (h.hold == Hold::KeyringLocked) {
        RestartWithTheItemAway(true);
        if (HasFatalFailure()) return;
      } else {
        Restart();
        ASSERT_EQ(app().AppPassW, launchPassword);
        for (auto* list : {&main().UserPassIn, &main().UserPassOut})
          for (auto& p : *list) p.clear();
        app().AppPassW.clear();
        Storage::HoldStoredPasswords();
      }
      ASSERT_TRUE(main().UserPassOut.value(0).isEmpty());
      {
        ScriptedDialogs dialogs;
        for (int n = 0; n < c.questions; ++n) dialogs.answer(1);
        WinPrefs& w = Open();
        c.change(w);
        PressOk(w);
        SaveAtQuit();
        EXPECT_EQ(dialogs.pending(), 0);
      }
      if (h.hold == Hold::KeyringLocked) {
        session.stopKeyring();
        ASSERT_TRUE(session.startKeyring());
        EXPECT_EQ(Item(), stored) << "the item was left alone";
      }

      QStringList expected;
      for (const AccountValues& a : c.after)
        expected << a.userIn + "§" + a.serverIn + " " + a.passIn << a.userOut + "§" + a.serverOut + " " + a.passOut;
      for (const char* step : {"next start", "the start after"}) {
        SCOPED_TRACE(step);
        Restart();
        EXPECT_EQ(app().AppPassW, launchPassword);
        EXPECT_TRUE(Storage::StartNotices().isEmpty());
        ASSERT_EQ(main().UserCpte.size(), qsizetype(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i) {
          EXPECT_EQ(main().UserCpte.value(i), c.after[i].name);
          EXPECT_EQ(main().UserPassIn.value(i), c.after[i].passIn) << c.after[i].name.toStdString();
          EXPECT_EQ(main().UserPassOut.value(i), c.after[i].passOut) << c.after[i].name.toStdString();
        }
        SaveAtQuit();
        if (keychain) {
          const QString item = Item();
          ASSERT_TRUE(item.startsWith('=')) << item.toStdString();
          EXPECT_EQ(unpacked(item.mid(1).section('\n', 0, 0), item.section('\n', 1), launchPassword), expected);
          EXPECT_FALSE(Read(PrefsFile()).contains("TousLesMdPs")) << "in the item only";
          EXPECT_FALSE(Read(PrefsFile()).contains("Places Trousseau")) << "the item stands for the accounts";
        } else {
          EXPECT_EQ(unpacked(line("TousLesCptes"), line("TousLesMdPs"), launchPassword), expected);
        }
      }
    }
  }
}

// Beta's sending login edited away at a start with the keyring locked, and back in the
// Preferences at the next start, with it unlocked: the login takes back its stored
// password, which the sending server's window then shows and which stays through an
// account's "+" given up at its name and the OK, with no question. At the next two starts
// Beta has it, in memory and in the item.
TEST_F(PrefsKeychainTest, ASendingLoginEditedBackAtAnUnlockedStartShowsAndKeepsItsPassword) {
  const AccountValues alpha{"Alpha", "ann@localhost", "localhost", "A-pop", "ann@localhost", "localhost", "A-smtp"};
  const AccountValues beta{"Beta", "bob@localhost", "localhost", "B-pop", "bob@localhost", "localhost", "B-smtp"};
  auto editSendingUser = [](WinPrefs& w, const char* user) {
    w.PopupMenuCompte()->setSelectedRowIndex(1);
    OnModal<WinSMTP>([user](WinSMTP& d) {
      Type(d.EditFieldUserNameOut(), user);
      d.PushButtonFermer()->Press();
    });
    w.PushButtWsmtp()->Press();
  };
  app().EffAppKey(Storage::kKeychainService);
  app().UtilTroussAcces = true;
  app().AppPassW.clear();
  Start({alpha, beta});
  for (auto&& sends : main().AuthentifOut) sends = true;
  SaveAtQuit();
  const QString stored = Item();
  RestartWithTheItemAway(true);
  if (HasFatalFailure()) return;
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    WinPrefs& w = Open();
    editSendingUser(w, "bob.out@localhost");
    Type(w.EditFieldUserPassIn(), "B-pop");
    PressOk(w);
    SaveAtQuit();
    EXPECT_EQ(dialogs.pending(), 0);
  }
  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  EXPECT_EQ(Item(), stored) << "the item was left alone";

  Restart();
  ASSERT_TRUE(main().UserPassOut.value(1).isEmpty()) << "bob.out has none";
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // the edit back kept, once
    WinPrefs& w = Open();
    editSendingUser(w, "bob@localhost");
    OnModal<WinNomCpte>([](WinNomCpte& d) { d.PushButtonAnnul()->Press(); });
    w.PushButtAdd()->Press();
    QString shown;
    OnModal<WinSMTP>([&shown](WinSMTP& d) {
      shown = d.EditFieldUserPassOut()->Text();
      d.PushButtonFermer()->Press();
    });
    w.PushButtWsmtp()->Press();
    EXPECT_EQ(shown, "B-smtp");
    PressOk(w);
    SaveAtQuit();
    EXPECT_EQ(dialogs.pending(), 0);
  }
  for (const char* step : {"next start", "the start after"}) {
    SCOPED_TRACE(step);
    Restart();
    EXPECT_TRUE(Storage::StartNotices().isEmpty());
    EXPECT_EQ(main().UserPassOut.value(1), "B-smtp");
    SaveAtQuit();
    EXPECT_EQ(Item().section('\n', 1), "A-pop\tA-smtp\tB-pop\tB-smtp");
  }
}

// SIGTERM while the refusal of a new launch password is up: the handler goes no further
// (it would put the old launch password back in the field) and nothing is taken.
TEST_F(PrefsWindowTest, AForcedQuitDuringTheLaunchPasswordRefusalGoesNoFurther) {
  app().UtilTroussAcces = false;
  app().AppPassW = "old";
  Start(TwoAccounts());
  for (auto* list : {&main().UserPassIn, &main().UserPassOut})
    for (auto& p : *list) p.clear();
  app().AppPassW.clear();
  Storage::HoldStoredPasswords();
  QPointer<WinPrefs> w = &Open();
  Type(w->EditFieldAppPassW(), "new");
  ScriptedDialogs dialogs;
  dialogs.answer(1, [this](const auto&) { app().SignalQuit(); });
  w->PushButtonOk()->Press();
  ASSERT_TRUE(w) << "the window goes once the handler has ended";
  EXPECT_EQ(w->EditFieldAppPassW()->Text(), "new");
  EXPECT_TRUE(app().AppPassW.isEmpty());
  EXPECT_EQ(dialogs.seen().size(), 1u);
}

// Three wrong launch passwords hold the stored passwords for the old launch password: a
// new one set then is refused with a message that says what to do (it would leave them
// scrambled with a password nobody gives), and taken once every password is typed again.
TEST_F(PrefsWindowTest, ANewLaunchPasswordWhileTheOldOnesAreHeldIsRefusedUntilAllAreTypedAgain) {
  app().UtilTroussAcces = false;
  app().AppPassW = "old";
  Start(TwoAccounts());
  ASSERT_EQ(app().AppPassW, "old");
  auto threeWrongTries = [&] {
    for (auto* list : {&main().UserPassIn, &main().UserPassOut})
      for (auto& p : *list) p.clear();
    app().AppPassW.clear();
    Storage::HoldStoredPasswords();
  };
  threeWrongTries();
  WinPrefs* w = &Open();
  Type(w->EditFieldAppPassW(), "new");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_AppPassWRetenu()); });
    PressOk(*w);
  }
  ASSERT_EQ(WinPrefs::existing(), w) << "the window stays";
  EXPECT_TRUE(w->EditFieldAppPassW()->Text().isEmpty());
  PressOk(*w);
  kgtest::SaveAtQuit();
  Restart();
  EXPECT_EQ(app().AppPassW, "old");
  EXPECT_EQ(main().UserPassIn.value(0), "ann-pw");
  EXPECT_EQ(main().UserPassOut.value(1), "bob-smtp");

  // Every password typed again: none is left that the old launch password guards.
  threeWrongTries();
  main().UserPassIn = {"ann-2", "bob-2"};
  main().UserPassOut = {"ann-smtp-2", "bob-smtp-2"};
  w = &Open();
  Type(w->EditFieldAppPassW(), "new");
  PressOk(*w);
  EXPECT_EQ(app().AppPassW, "new");
  Restart();
  EXPECT_EQ(app().AppPassW, "new");
  EXPECT_EQ(main().UserPassIn.value(0), "ann-2");
  EXPECT_EQ(main().UserPassOut.value(1), "bob-smtp-2");
}

TEST_F(PrefsWindowTest, MoveToThePortableFolderAndBack) {
  Start(TwoAccounts());
  const QString portable = AppFolder + "/KestrelgatePrefs";
  WriteFile(DataFolder + "/Dico Block Word.txt", "viagra\n");

  WinPrefs* w = &Open();
  w->CheckBoxMobPref()->setValue(true);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_CopierOuDeplPref()); });
    PressOk(*w);
  }
  EXPECT_EQ(Fncts::DossierPref.NativePath(), portable);
  EXPECT_TRUE(QFileInfo::exists(portable + "/Dico Block Word.txt"));
  EXPECT_FALSE(QFileInfo::exists(DataFolder)) << "moved, not copied";
  // Portable use keeps the passwords in the file.
  EXPECT_TRUE(Read(portable + "/" + Storage::kPrefsFileName).contains("TousLesMdPs"));
  Restart();
  EXPECT_EQ(Fncts::DossierPref.NativePath(), portable);
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(1), "bob-pw");

  // Back, as a copy: the portable folder stays.
  w = &Open();
  EXPECT_TRUE(w->CheckBoxMobPref()->Value());
  w->CheckBoxMobPref()->setValue(false);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(3);
    PressOk(*w);
  }
  EXPECT_EQ(Fncts::GetItemMoT_f(Fncts::DossierPref, true).NativePath(), DataFolder);
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/Dico Block Word.txt"));
  EXPECT_TRUE(QFileInfo::exists(portable + "/Dico Block Word.txt"));
}

TEST_F(PrefsWindowTest, ALinkInTheWayIsRemovedNeverItsTarget) {
  // Portable folder in use; a link where the data folder should go.
  const QString portable = AppFolder + "/KestrelgatePrefs";
  QDir().mkpath(portable);
  Start(TwoAccounts());
  ASSERT_EQ(Fncts::DossierPref.NativePath(), portable);
  const QString elsewhere = TempHome() + "/elsewhere";
  WriteFile(elsewhere + "/keep.txt", "mine");
  // An earlier case of this program may have left the data folder itself there.
  ASSERT_TRUE(QDir(DataFolder).removeRecursively());
  QDir().mkpath(QFileInfo(DataFolder).path());
  ASSERT_TRUE(QFile::link(elsewhere, DataFolder));

  WinPrefs& w = Open();
  w.CheckBoxMobPref()->setValue(false);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    PressOk(w);
  }
  EXPECT_TRUE(QFileInfo::exists(elsewhere + "/keep.txt")) << "the link's target is untouched";
  const QFileInfo data(DataFolder);
  EXPECT_TRUE(data.isDir() && !data.isSymLink());
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/" + Storage::kPrefsFileName));
  EXPECT_FALSE(QFileInfo::exists(portable));
  Restart();
  EXPECT_EQ(Storage::Accounts().UserPassIn.value(0), "ann-pw");
}

// SIGTERM while "move or copy?" is up: the question goes as its Cancel does, and nothing
// is carried or removed, not even a link in the way (which a move removes unasked).
TEST_F(PrefsWindowTest, AForcedQuitDuringTheMoveQuestionRemovesNothing) {
  Start(TwoAccounts());
  const QString elsewhere = TempHome() + "/elsewhere-of-the-quit";
  WriteFile(elsewhere + "/keep.txt", "mine");
  const QString inTheWay = AppFolder + "/" + Fncts::DataFolderName;
  ASSERT_TRUE(QFile::link(elsewhere, inTheWay));

  WinPrefs& w = Open();
  w.CheckBoxMobPref()->setValue(true);
  {
    ScriptedDialogs dialogs;
    // The quit puts the question away unanswered.
    dialogs.answer(0, [this](const auto& r) {
      EXPECT_EQ(r.message, Localisation::Txt_CopierOuDeplPref());
      app().SignalQuit();
    });
    PressOk(w);
    EXPECT_EQ(dialogs.seen().size(), 1u) << "nothing asked after the signal";
  }
  EXPECT_TRUE(QFileInfo(inTheWay).isSymLink()) << "the link in the way is the user's";
  EXPECT_EQ(Read(elsewhere + "/keep.txt"), "mine");
  EXPECT_EQ(Fncts::DossierPref.NativePath(), DataFolder);
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/" + Storage::kPrefsFileName));
  EXPECT_FALSE(QFileInfo::exists(AppFolder + "/KestrelgatePrefs"));
}

TEST_F(PrefsWindowTest, ARealFolderInTheWayIsReplacedOnlyWhenTheUserAgrees) {
  const QString portable = AppFolder + "/KestrelgatePrefs";
  QDir().mkpath(portable);
  Start(TwoAccounts());
  WriteFile(DataFolder + "/old.txt", "older run");

  WinPrefs* w = &Open();
  w->CheckBoxMobPref()->setValue(false);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);  // move
    dialogs.answer(2, [](const auto& r) { EXPECT_EQ(r.actionCaption, Localisation::Btn_Remplacer()); });
    dialogs.answer(1, [&](const auto& r) { EXPECT_TRUE(r.message.contains("KestrelgatePrefs")); });  // the report
    PressOk(*w);
  }
  // Refused: both folders as they were, and the program still on the portable one.
  EXPECT_EQ(Fncts::DossierPref.NativePath(), portable);
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/old.txt"));
  EXPECT_TRUE(QFileInfo::exists(portable + "/" + Storage::kPrefsFileName));

  w = &Open();
  w->CheckBoxMobPref()->setValue(false);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1).answer(1);
    PressOk(*w);
  }
  EXPECT_EQ(Fncts::GetItemMoT_f(Fncts::DossierPref, true).NativePath(), DataFolder);
  EXPECT_FALSE(QFileInfo::exists(DataFolder + "/old.txt"));
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/" + Storage::kPrefsFileName));
  EXPECT_FALSE(QFileInfo::exists(portable));
}

TEST_F(PrefsWindowTest, MoveAcrossFileSystems) {
  QTemporaryDir other(QStringLiteral("/dev/shm/kgprefs-XXXXXX"));
  if (!other.isValid() || SameFileSystem(other.path(), TempHome()))
    GTEST_SKIP() << "no second file system (a tmpfs at /dev/shm) to move to";
  SetAppFolder(other.path() + "/app");
  Start(TwoAccounts());
  WriteFile(DataFolder + "/sub/inner.txt", "deep");
  WinPrefs& w = Open();
  w.CheckBoxMobPref()->setValue(true);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    PressOk(w);
  }
  const QString portable = AppFolder + "/KestrelgatePrefs";
  EXPECT_EQ(Fncts::DossierPref.NativePath(), portable);
  EXPECT_EQ(Read(portable + "/sub/inner.txt"), "deep");
  EXPECT_FALSE(QFileInfo::exists(DataFolder));
  Restart();
  EXPECT_EQ(Storage::Accounts().UserPassOut.value(0), "ann-smtp");
}

TEST_F(PrefsWindowTest, DirectCallsThatMustChangeNothing) {
  Start(TwoAccounts());
  WinPrefs& w = Open();
  const platform::FolderItem appData = platform::SpecialFolder::ApplicationData();
  const platform::FolderItem appFolder(AppFolder);

  // Cancel: one beep, nothing changed.
  ResetBeepCount();
  {
    ScriptedDialogs dialogs;
    dialogs.answer(2);
    w.DeplDossPref(appData, Fncts::DataFolderName, appFolder, "KestrelgatePrefs");
  }
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/" + Storage::kPrefsFileName));

  // The source is not the folder in use: a developer report, no question.
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_TRUE(r.message.contains("DeplDossPref B")); });
    w.DeplDossPref(appFolder, "KestrelgatePrefs", appData, Fncts::DataFolderName);
  }

  // Source and destination the same folder: refused, the folder in use untouched.
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1).answer(1);
    w.DeplDossPref(appData, Fncts::DataFolderName, appData, Fncts::DataFolderName);
  }
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "/" + Storage::kPrefsFileName));
  EXPECT_EQ(Fncts::DossierPref.NativePath(), DataFolder);
}
