// The account commands of the Preferences window through the window itself: add (with
// the name dialog), duplicate, delete, rename, the keychain choice and the password
// taken from the desktop keyring; the preferences file after each, through a restart.

#include "preferences/WinNomCpte.h"
#include "tests/preferences/PrefsFixture.h"
#include "texts/Localisation.h"

#include <QProcess>
#include <QTimer>

using namespace kgtest;
using platform::testing::BeepCount;
using platform::testing::ResetBeepCount;

namespace {

// Arm it before the press that opens the dialog: the checks right after each press already expect
// the dialog to have been answered.
void OnNameDialog(std::function<void(WinNomCpte&)> act) { OnModal<WinNomCpte>(std::move(act)); }

// Accepts the name dialog with name (the proposal when empty); proposal receives it.
void AnswerName(const QString& name, QString* proposal = nullptr) {
  // The name is captured by value because the handler runs after AnswerName has returned. The
  // string behind proposal is only pointed to, so it must outlive the press. It is filled before
  // setText replaces the proposed text.
  OnNameDialog([name, proposal](WinNomCpte& d) {
    if (proposal) *proposal = d.EditFieldUserCpte()->Text();
    if (!name.isEmpty()) d.EditFieldUserCpte()->setText(name);
    d.PushButtonOk()->Press();
  });
}

// Returns a reference to the live table, so each call sees the current accounts, also after
// Restart has cleared and reloaded them.
const auto& T() { return Storage::Accounts(); }

}  // namespace

// With 999 accounts the thousandth is still added (the refusal comes only at 1000).
TEST_F(PrefsWindowTest, AddTakesTheThousandthAccount) {
  Start();
  // Start has just loaded the table, so it is emptied to make the count below exact.
  ClearAccounts();
  // The limit is a thousand accounts: a lower one in the program must fail here.
  for (int i = 1; i < 1000; ++i) AddAccount(Account(QString("A%1").arg(i), QString("u%1").arg(i)));
  WinPrefs& w = Open();
  AnswerName("Last");
  w.PushButtAdd()->Press();
  ASSERT_EQ(T().UserCpte.size(), 1000);
  EXPECT_EQ(T().UserCpte.last(), "Last");
}

TEST_F(PrefsWindowTest, AddProposesAFreeNameAndAUserFreeOnTheServer) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  QString proposal;
  AnswerName(QString(), &proposal);
  w.PushButtAdd()->Press();
  // Three accounts exist, so the proposed name ends in 4. The user name is numbered separately:
  // ann, bob and cid do not use the sample user, so its first suffix is 1.
  EXPECT_EQ(proposal, Localisation::Txt_Nouv_Cpte() + "4");
  ASSERT_EQ(T().UserCpte.size(), 4);
  EXPECT_EQ(T().UserCpte[3], proposal);
  EXPECT_EQ(T().UserNameIn[3], Storage::kSampleUser + "1");
  EXPECT_EQ(T().ServerPOP[3], Storage::kSampleServer);
  EXPECT_EQ(T().PortIn[3], 995) << "new accounts use TLS";
  EXPECT_TRUE(T().SecureSLin[3]);
  EXPECT_EQ(T().NbMessage[3], -1);
  // The window moves on to the new account: TampIndex, the selected row and the fields must all
  // describe index 3.
  EXPECT_EQ(w.TampIndex, 3);
  EXPECT_EQ(w.PopupMenuCompte()->SelectedRowIndex(), 3);
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), Storage::kSampleUser + "1");
  EXPECT_EQ(w.EditFieldPortIn()->Text(), "995");
  EXPECT_TRUE(w.EditFieldSSLTypeIn()->Enabled());
  EXPECT_TRUE(w.DrapCptesChgt && w.DrapPassChgt);

  // The next one: number 5, user 2.
  AnswerName("Second");
  w.PushButtAdd()->Press();
  // value(4) gives an empty string when the account is absent, so a failed add shows as a failed
  // comparison and not as an access past the end.
  EXPECT_EQ(T().UserNameIn.value(4), Storage::kSampleUser + "2");

  // A name taken (in other letter case): one beep, a note, nothing added.
  AnswerName("WORK");
  ResetBeepCount();
  {
    // Two helpers serve this one press: the armed handler types WORK into the name dialog, then
    // the script answers the refusal note.
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_Cpte_existe_Pas_cree()); });
    w.PushButtAdd()->Press();
  }
  EXPECT_EQ(T().UserCpte.size(), 5);
  // Cancelled: nothing.
  OnNameDialog([](WinNomCpte& d) { d.PushButtonAnnul()->Press(); });
  w.PushButtAdd()->Press();
  EXPECT_EQ(T().UserCpte.size(), 5);

  PressOk(w);
  // Restart empties the table and reads it from disk, so the checks below are about what OK
  // stored, including the password of an account that was not touched.
  Restart();
  ASSERT_EQ(T().UserCpte.size(), 5);
  EXPECT_EQ(T().UserCpte[4], "Second");
  EXPECT_EQ(T().PortIn[3], 995);
  EXPECT_EQ(T().UserPassIn[1], "bob-pw");
}

TEST_F(PrefsWindowTest, AddWithAltDuplicatesTheShownSettings) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  // Leaves an edit that is on screen but not in the table. The copy must take the screen's value,
  // so PassCrypt becomes true for the new account 3 and stays false for account 0.
  w.CheckBoxPassCrypt()->setValue(true);
  platform::testing::SetModifiers(Qt::AltModifier);
  AnswerName("Copy");
  {
    ScriptedDialogs dialogs;
    dialogs.answer(3);  // the unsaved edit is not saved, but copied
    w.PushButtAdd()->Press();
  }
  // The simulated Alt key is taken back right after the press, so that later presses are not read
  // as Alt presses.
  platform::testing::SetModifiers(std::nullopt);
  ASSERT_EQ(T().UserCpte.size(), 4);
  EXPECT_EQ(T().UserNameIn[3], "ann1");
  EXPECT_EQ(T().ServerPOP[3], "pop.example.org");
  EXPECT_EQ(T().UserPassIn[3], "ann-pw");
  EXPECT_TRUE(T().PassCrypt[3]);
  EXPECT_FALSE(T().PassCrypt[0]);
  EXPECT_EQ(T().UserPassOut[3], "ann-smtp");
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), "ann1");
}

TEST_F(PrefsWindowTest, AddStopsAtAThousandAccounts) {
  Start();
  ClearAccounts();
  // i runs from 0 to 999, so the table is already full. No name dialog is armed below, because the
  // refusal has to come before one would open.
  for (int i = 0; i < 1000; ++i) AddAccount(Account(QString("A%1").arg(i), QString("u%1").arg(i)));
  WinPrefs& w = Open();
  ResetBeepCount();
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_TRUE(r.message.endsWith("WinPref, 1000 Accounts max!")); });
    w.PushButtAdd()->Press();
  }
  EXPECT_EQ(BeepCount(), 3);
  EXPECT_EQ(T().UserCpte.size(), 1000);
}

TEST_F(PrefsWindowTest, DeleteShowsTheAccountBeforeAndEmptiesTheMessageList) {
  // Each row gives the index deleted, the names left and the name shown next. Deleting 1 shows row
  // 0 and deleting 2 shows row 1; deleting 0 has no row before it, so the new first account, Work,
  // is shown.
  struct Case {
    int shown;
    QStringList left;
    QString showing;
  } cases[] = {{1, {"Home", "Club"}, "Home"}, {2, {"Home", "Work"}, "Work"}, {0, {"Work", "Club"}, "Work"}};
  for (const Case& c : cases) {
    Start(ThreeAccounts());
    main().ListBoxMessages()->AddRow(QStringList{"", "1", "1", "Work"});
    WinPrefs& w = Open();
    w.PopupMenuCompte()->setSelectedRowIndex(c.shown);
    {
      ScriptedDialogs dialogs;
      // The name is looked up while the question is open, when the account is still in the table
      // at its old index.
      dialogs.answer(1, [&](const auto& r) { EXPECT_TRUE(r.message.contains(T().UserCpte[c.shown])); });
      w.PushButtSupp()->Press();
    }
    EXPECT_EQ(T().UserCpte, c.left);
    EXPECT_EQ(T().NbMessage.size(), 2);
    EXPECT_EQ(w.PopupMenuCompte()->RowCount(), 2);
    EXPECT_EQ(w.PopupMenuCompte()->SelectedRowText(), c.showing);
    EXPECT_EQ(w.TampIndex, w.PopupMenuCompte()->SelectedRowIndex());
    EXPECT_EQ(main().ListBoxMessages()->RowCount(), 0) << "no row may name a moved account";
    PressOk(w);
    Restart();
    EXPECT_EQ(T().UserCpte, c.left);
  }
}

TEST_F(PrefsWindowTest, DeletingTheOnlyAccountResetsItAndCancelChangesNothing) {
  Start({Account("Solo", "sol")});
  WinPrefs& w = Open();
  {
    ScriptedDialogs dialogs;
    // Answer 2 cancels and must leave the change flag unset; answer 1 further down confirms.
    dialogs.answer(2);
    w.PushButtSupp()->Press();
  }
  EXPECT_EQ(T().UserCpte, QStringList{"Solo"});
  EXPECT_FALSE(w.DrapCptesChgt);
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    w.PushButtSupp()->Press();
  }
  // The table never becomes empty: the last account is replaced by one with default values, and
  // the window's own copies of the outgoing settings are reset with it.
  EXPECT_EQ(T().UserCpte, QStringList{Localisation::Txt_Compte_par_defaut()});
  EXPECT_EQ(T().UserNameIn[0], Storage::kSampleUser);
  EXPECT_TRUE(T().UserPassIn[0].isEmpty());
  EXPECT_EQ(w.WsmtpPort, 25);
  EXPECT_TRUE(w.WsmtpServer.isEmpty());
  EXPECT_EQ(w.WsmtpSignatur, Storage::DefaultSignature());
  EXPECT_EQ(w.EditFieldUserNameIn()->Text(), Storage::kSampleUser);
  EXPECT_TRUE(w.DrapCptesChgt && w.DrapPassChgt);
}

TEST_F(PrefsWindowTest, RenameIsStoredAndKeepsNamesUnique) {
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  w.PopupMenuCompte()->setSelectedRowIndex(1);
  AnswerName("home");  // another account's name in other letter case
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_Cpte_existe_Pas_renomme()); });
    w.PushButtRenom()->Press();
  }
  EXPECT_EQ(T().UserCpte[1], "Work");
  // The comparison ignores letter case but skips the account being renamed. So "home" collides
  // with Home at index 0, while "WORK" is accepted for Work at index 1.
  AnswerName("WORK");  // its own name in other letter case: accepted
  w.PushButtRenom()->Press();
  EXPECT_EQ(T().UserCpte[1], "WORK");
  AnswerName("Office");
  w.PushButtRenom()->Press();
  EXPECT_EQ(T().UserCpte[1], "Office");
  EXPECT_EQ(w.PopupMenuCompte()->SelectedRowText(), "Office");
  EXPECT_EQ(w.TampIndex, 1);
  EXPECT_TRUE(w.DrapCptesChgt);
  // A rename marks only the accounts as changed, unlike adding or deleting, which also mark the
  // passwords.
  EXPECT_FALSE(w.DrapPassChgt);
  PressOk(w);
  Restart();
  EXPECT_EQ(T().UserCpte, (QStringList{"Home", "Office", "Club"}));
}

TEST_F(PrefsWindowTest, NameDialogCleansTheNameAndRefusesToCloseOtherwise) {
  Start();
  // TampRepText carries the name in both directions, so it must be set before the dialog is
  // created. The 45 letters are cut to 40, with one beep.
  App::instance().TampRepText = QString(45, 'n');
  // Set to true first, so that the false seen below can only come from the dialog, which gives the
  // menus back when it ends.
  Fncts::DrapMenu = true;
  ResetBeepCount();
  WinNomCpte& d = WinNomCpte::instance();
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(d.EditFieldUserCpte()->Text(), QString(40, 'n'));
  EXPECT_EQ(d.EditFieldUserCpte()->SelectionLength(), 40);
  EXPECT_FALSE(Fncts::DrapMenu);
  d.EditFieldUserCpte()->setText("a\tb\nc");
  EXPECT_EQ(d.EditFieldUserCpte()->Text(), "abc");
  d.EditFieldUserCpte()->setText("");
  EXPECT_FALSE(d.PushButtonOk()->Enabled());
  ResetBeepCount();
  // An attempt to close the window without its buttons is refused with a beep.
  EXPECT_FALSE(d.Close());
  EXPECT_EQ(BeepCount(), 1);
  d.EditFieldUserCpte()->setText("  spaced  ");
  EXPECT_TRUE(d.PushButtonOk()->Enabled());
  d.PushButtonOk()->Press();
  // OK hands the text back as typed: the surrounding spaces are kept.
  EXPECT_EQ(App::instance().TampRepText, "  spaced  ");
  EXPECT_TRUE(Fncts::DrapMenu);
}

// ---- The keyring

namespace {

// Entries are written by the separate secret-tool program, so the lookup is tested on entries that
// the program did not make itself.
class KeyringLookupTest : public PrefsKeyringTest {
protected:
  // A network password as a mail program stores it.
  static void Store(const QString& user, const QString& server, const QByteArray& password) {
    QProcess p;
    p.start("secret-tool", {"store", "--label=mail " + user + "@" + server, "user", user, "server", server, "protocol",
                            "pop3"});
    ASSERT_TRUE(p.waitForStarted(5000));
    p.write(password);
    // secret-tool reads the password from its standard input up to the end, so the channel has to
    // be closed for it to finish.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
};

}  // namespace

TEST_F(KeyringLookupTest, PasswordComesFromTheEntryOfTheSameServerAndUser) {
  // A decoy with the right user but the wrong server.
  Store("ann", "other.example.net", "not-this-one");
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  // The account starts with "ann-pw"; the field is emptied so that text in it later can only come
  // from the keyring.
  w.EditFieldUserPassIn()->setText("");

  // Nothing for ann on pop.example.org yet: the no-key note, after the one warning.
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_AlertLireIntKey()); });
    dialogs.answer(1, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_AucuneClefTrouvee()); });
    w.PushButtIntKey()->Press();
  }
  EXPECT_TRUE(w.EditFieldUserPassIn()->Text().isEmpty()) << "another server's password is never taken";

  // Quotes and a non-ASCII letter must come through the lookup unchanged.
  Store("ann", "pop.example.org", "it's \"the\" one é");
  {
    ScriptedDialogs dialogs;  // no warning the second time
    w.PushButtIntKey()->Press();
  }
  EXPECT_EQ(w.EditFieldUserPassIn()->Text(), "it's \"the\" one é");
  EXPECT_FALSE(w.DrapPassChgt) << "an unsaved edit until the change check";

  // Ctrl+Alt: the keychain choice instead.
  platform::testing::SetModifiers(Qt::ControlModifier | Qt::AltModifier);
  // Starts from a known true, which the check mark in the message reflects; answer 2 must then
  // turn it off.
  w.TampUtilTroussAcces = true;
  {
    ScriptedDialogs dialogs;
    dialogs.answer(2, [](const auto& r) { EXPECT_TRUE(r.message.startsWith("[✓] ")); });
    w.PushButtIntKey()->Press();
  }
  platform::testing::SetModifiers(std::nullopt);
  EXPECT_FALSE(w.TampUtilTroussAcces);
}

// The warning's FAQ button with no browser: the user is told, and nothing is read.
TEST_F(KeyringLookupTest, TheFaqWithNoBrowserSaysItCouldNotBeOpened) {
  // This entry would match, so the empty field at the end shows that no lookup took place, not
  // that nothing was found.
  Store("ann", "pop.example.org", "not-read");
  Start(ThreeAccounts());
  WinPrefs& w = Open();
  w.EditFieldUserPassIn()->setText("");
  platform::testing::SetUrlHandler(false);
  ResetBeepCount();
  {
    ScriptedDialogs dialogs;
    dialogs.answer(3, [](const auto& r) { EXPECT_EQ(r.message, Localisation::Txt_AlertLireIntKey()); });
    dialogs.answer(1, [](const auto& r) {
      EXPECT_TRUE(r.message.contains("Kestrelgate_FAQ.html#KeychainNote")) << r.message.toStdString();
      EXPECT_EQ(r.explanation, Localisation::Txt_ChoisirNavigateur());
    });
    w.PushButtIntKey()->Press();
    // Both scripted dialogs must have appeared, the second one giving the address that could not
    // be opened.
    EXPECT_EQ(dialogs.pending(), 0);
  }
  platform::testing::SetUrlHandler(true);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_TRUE(platform::testing::OpenedUrls().isEmpty());
  EXPECT_TRUE(w.EditFieldUserPassIn()->Text().isEmpty());
}

TEST_F(KeyringLookupTest, ThePartBeforeTheAtSignIsTriedOnTheSameServer) {
  Store("ann", "pop.example.org", "short-user");
  Start({Account("Home", "ann@example.org")});
  WinPrefs& w = Open();
  {
    ScriptedDialogs dialogs;
    dialogs.answer(1);
    w.PushButtIntKey()->Press();
  }
  EXPECT_EQ(w.EditFieldUserPassIn()->Text(), "short-user");
}
