// The keychain wrapper against a real gnome-keyring on a private session bus.

#include "platform/system/KeychainItem.h"
#include "tests/servers/KeyringPrompter.h"
#include "tests/storage/SecretServiceSession.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using platform::KeychainError;
using platform::KeychainItem;

namespace {

const QString kService = QStringLiteral("Kestrelgate Test Service");

class KeychainItemTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(session.ok()) << session.error().toStdString(); }

  // Stores through a fresh description, as the program does on each call.
  static bool Store(const QString& label, const QString& password) {
    KeychainItem item;
    item.ServiceName = kService;
    QString old;
    item.FindPassword(old);
    item.AccountName = QStringLiteral("org.example.account");
    item.Label = label;
    return item.AddPassword(password);
  }

  kgtest::SecretServiceSession session;
};

TEST(KeychainItemNoService, WithoutKeychainEverythingSaysSo) {
  EXPECT_EQ(KeychainItem::KeychainCount(), 0);
  KeychainItem item;
  item.ServiceName = kService;
  QString password = QStringLiteral("untouched");
  EXPECT_FALSE(item.FindPassword(password));
  EXPECT_EQ(item.LastError().code, KeychainError::Code::NoKeychain);
  EXPECT_EQ(password, QStringLiteral("untouched"));
  EXPECT_FALSE(item.AddPassword(QStringLiteral("x")));
  EXPECT_EQ(item.LastError().code, KeychainError::Code::NoKeychain);
}

TEST_F(KeychainItemTest, AddFindReplaceRemove) {
  EXPECT_EQ(KeychainItem::KeychainCount(), 1);
  {
    KeychainItem item;
    item.ServiceName = kService;
    QString password;
    EXPECT_FALSE(item.FindPassword(password));
    EXPECT_EQ(item.LastError().code, KeychainError::Code::NotFound);
  }
  // Non-ASCII, TAB and line feed survive in both label and secret.
  ASSERT_TRUE(Store(QStringLiteral("Kestrelgate\tbob§pop.example.org"), QStringLiteral("pässwörd\t2\nline")));
  {
    KeychainItem item;
    item.ServiceName = kService;
    QString password;
    ASSERT_TRUE(item.FindPassword(password)) << item.LastError().message.toStdString();
    EXPECT_EQ(password, QStringLiteral("pässwörd\t2\nline"));
    EXPECT_EQ(item.Label, QStringLiteral("Kestrelgate\tbob§pop.example.org"));
    EXPECT_EQ(item.AccountName, QStringLiteral("org.example.account"));
    EXPECT_TRUE(item.IsBound());
  }
  // Replacing leaves exactly one item, with the new content; another account name on
  // the old item does not keep it alive beside the new one.
  {
    KeychainItem item;
    item.ServiceName = kService;
    QString old;
    ASSERT_TRUE(item.FindPassword(old));
    item.AccountName = QStringLiteral("org.example.other");
    item.Label = QStringLiteral("second");
    ASSERT_TRUE(item.AddPassword(QStringLiteral("new")));
  }
  {
    KeychainItem item;
    item.ServiceName = kService;
    QString password;
    ASSERT_TRUE(item.FindPassword(password));
    EXPECT_EQ(password, QStringLiteral("new"));
    EXPECT_EQ(item.Label, QStringLiteral("second"));
    ASSERT_TRUE(item.Remove());
    EXPECT_FALSE(item.IsBound());
  }
  KeychainItem gone;
  gone.ServiceName = kService;
  QString password;
  EXPECT_FALSE(gone.FindPassword(password));
  EXPECT_EQ(gone.LastError().code, KeychainError::Code::NotFound);
}

TEST_F(KeychainItemTest, RefusedWriteKeepsTheOldItem) {
  ASSERT_TRUE(Store(QStringLiteral("old label"), QStringLiteral("old secret")));
  ASSERT_TRUE(session.lockDefaultCollection());

  KeychainItem item;
  item.ServiceName = kService;
  item.Label = QStringLiteral("new label");
  EXPECT_FALSE(item.AddPassword(QStringLiteral("new secret")));
  EXPECT_NE(item.LastError().code, KeychainError::Code::None);
  EXPECT_FALSE(item.LastError().message.contains(QStringLiteral("new secret")));

  // Reading a locked item fails as locked instead of hanging on a prompt.
  QString password;
  KeychainItem reader;
  reader.ServiceName = kService;
  EXPECT_FALSE(reader.FindPassword(password));
  EXPECT_EQ(reader.LastError().code, KeychainError::Code::Locked);
  EXPECT_FALSE(reader.LastError().promptLeftOpen) << "no prompt could be put up";

  session.stopKeyring();
  ASSERT_TRUE(session.startKeyring());
  KeychainItem after;
  after.ServiceName = kService;
  ASSERT_TRUE(after.FindPassword(password)) << after.LastError().message.toStdString();
  EXPECT_EQ(password, QStringLiteral("old secret"));
  EXPECT_EQ(after.Label, QStringLiteral("old label"));
}

TEST_F(KeychainItemTest, StoppedDaemonIsNoKeychainAndARestartIsFoundAgain) {
  ASSERT_TRUE(Store(QStringLiteral("label"), QStringLiteral("secret")));
  session.stopKeyring();
  EXPECT_EQ(KeychainItem::KeychainCount(), 0);
  KeychainItem item;
  item.ServiceName = kService;
  QString password;
  EXPECT_FALSE(item.FindPassword(password));
  EXPECT_EQ(item.LastError().code, KeychainError::Code::NoKeychain);

  ASSERT_TRUE(session.startKeyring());
  KeychainItem again;
  again.ServiceName = kService;
  ASSERT_TRUE(again.FindPassword(password)) << again.LastError().message.toStdString();
  EXPECT_EQ(password, QStringLiteral("secret"));
}

// ---- The keyring's own unlock prompt, answered by the test's prompter

using Answer = kgtest::KeyringPrompter::Answer;

class KeychainPromptTest : public KeychainItemTest {
protected:
  void SetUp() override {
    KeychainItemTest::SetUp();
    ASSERT_TRUE(prompter.ok()) << prompter.error().toStdString();
  }
  // The keyring as the desktop holds it before the user unlocks it: read from its files,
  // locked, knowing nothing of the items but that they are there (not even their labels).
  void RestartLocked() {
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring(false)) << session.error().toStdString();
  }
  // The user types the keyring's password into the prompt up now, and every later one.
  void Unlock() {
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    prompter.answerNow(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    ASSERT_TRUE(kgtest::WaitFor([&] { return !prompter.busy(); })) << "the prompts did not end";
  }
  static bool ReadsAs(const QString& label, const QString& secret) {
    KeychainItem item;
    item.ServiceName = kService;
    QString password;
    if (!item.FindPassword(password)) return false;
    EXPECT_EQ(item.Label, label);
    EXPECT_EQ(password, secret);
    return item.Label == label && password == secret;
  }

  kgtest::KeyringPrompter prompter;
};

// Every road that meets the locked keyring puts up its prompt once; typed into, it gives
// what an unlocked keyring gives: the label and secret as stored, read after the unlock.
TEST_F(KeychainPromptTest, AKeyringUnlockedAtItsPromptGivesWhatAnUnlockedOneGives) {
  const QString label = QStringLiteral("Kestrelgate\tann§pop.example.org\tann§smtp");
  ASSERT_TRUE(session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "ann-network-pw"))
      << session.error().toStdString();
  // Reads the item as stored.
  const auto read = [&](KeychainItem& item) {
    item.ServiceName = kService;
    QString password;
    ASSERT_TRUE(item.FindPassword(password)) << item.LastError().message.toStdString();
    EXPECT_EQ(item.Label, label);
    EXPECT_EQ(password, QStringLiteral("pw1\tpw2"));
  };

  const struct {
    const char* road;
    std::function<void()> act;
  } roads[] = {
      {"read",
       [&] {
         KeychainItem item;
         read(item);
         EXPECT_EQ(item.AccountName, QStringLiteral("org.example.account"));
       }},
      {"network password",
       [&] {
         QString password;
         KeychainError error;
         ASSERT_TRUE(KeychainItem::FindNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, password,
                                                       error))
             << error.message.toStdString();
         EXPECT_EQ(password, QStringLiteral("ann-network-pw"));
       }},
      {"write",
       [&] {
         KeychainItem item;
         item.ServiceName = kService;
         item.AccountName = QStringLiteral("org.example.account");
         item.Label = label;
         ASSERT_TRUE(item.AddPassword(QStringLiteral("pw1\tpw2"))) << item.LastError().message.toStdString();
       }},
      {"erase",
       [&] {
         KeychainItem item;
         read(item);
         if (HasFatalFailure()) return;
         EXPECT_TRUE(item.Remove()) << item.LastError().message.toStdString();
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    ASSERT_TRUE(Store(label, QStringLiteral("pw1\tpw2")));
    RestartLocked();
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    const int before = prompter.shown();
    r.act();
    EXPECT_EQ(prompter.shown() - before, 1) << "one prompt";
  }
  EXPECT_EQ(prompter.dismissed(), 0);
}

// A call given up at its time limit is left to the keyring, its prompt up for the user:
// the keyring lives on, and the user's late answer unlocks it without writing anything.
TEST_F(KeychainPromptTest, ACallGivenUpLeavesItsPromptToTheUserAndAPromptAnsweredLaterWritesNothing) {
  ASSERT_TRUE(Store(QStringLiteral("old label"), QStringLiteral("old secret")));
  RestartLocked();
  prompter.answerWith(Answer::Leave);
  // The read reaches its time limit once its prompt is up, the save once it asked for its
  // own (the second Prompt call), which waits behind the one up.
  prompter.whenLeft = [] { KeychainItem::ReachTheTimeLimitNow(); };
  kgtest::KeyringCalls calls;
  ASSERT_TRUE(calls.ok());
  calls.whenPrompted = [](int prompts) {
    if (prompts == 2) KeychainItem::ReachTheTimeLimitNow();
  };
  {
    KeychainItem reader;
    reader.ServiceName = kService;
    QString password;
    EXPECT_FALSE(reader.FindPassword(password));
    EXPECT_EQ(reader.LastError().code, KeychainError::Code::Locked);
    EXPECT_TRUE(reader.LastError().promptLeftOpen);
    // A save meanwhile: its unlock waits behind the prompt up, and is given up too.
    KeychainItem writer;
    writer.ServiceName = kService;
    writer.Label = QStringLiteral("new label");
    EXPECT_FALSE(writer.AddPassword(QStringLiteral("new secret")));
    EXPECT_EQ(writer.LastError().code, KeychainError::Code::Locked);
    EXPECT_TRUE(writer.LastError().promptLeftOpen);
  }
  EXPECT_TRUE(kgtest::WaitFor([&] { return prompter.up(); })) << "the prompt was taken down";
  EXPECT_EQ(prompter.dismissed(), 0);
  EXPECT_TRUE(session.keyringRunning()) << "the keyring died";

  Unlock();
  EXPECT_TRUE(ReadsAs(QStringLiteral("old label"), QStringLiteral("old secret"))) << "the given-up save was written";
  EXPECT_EQ(prompter.dismissed(), 0);
  EXPECT_TRUE(session.keyringRunning());
}

// The item is the default collection's: a copy of it in a second keyring, locked, whose
// unlock the user cancels, neither hides it nor costs a prompt, at a read or at a save, and
// the save leaves the copy as it was.
TEST_F(KeychainPromptTest, ALockedCopyInASecondKeyringDoesNotHideTheItem) {
  ASSERT_TRUE(Store(QStringLiteral("label"), QStringLiteral("secret")));
  ASSERT_TRUE(session.addLockedCopyOfTheKeyring(QStringLiteral("second"))) << session.error().toStdString();
  ASSERT_EQ(session.itemsOfService(kService), std::make_pair(1, 1)) << "one copy unlocked, one locked";
  prompter.answerWith(Answer::Cancel);

  EXPECT_TRUE(ReadsAs(QStringLiteral("label"), QStringLiteral("secret")));
  ASSERT_TRUE(Store(QStringLiteral("new label"), QStringLiteral("new secret")));
  EXPECT_TRUE(ReadsAs(QStringLiteral("new label"), QStringLiteral("new secret")));
  EXPECT_EQ(prompter.shown(), 0);
  EXPECT_EQ(session.itemsOfService(kService), std::make_pair(1, 1)) << "the copy stays";
  EXPECT_TRUE(session.keyringRunning());
}

// The item written while login was the default keyring, and the default since moved to
// another (a keyring manager's "set as default"): the read finds it in login, unlocked
// or through login's prompt alone (the default keyring, locked and without the item, is
// not asked), and the next write puts it in the default keyring and takes it out of login.
TEST_F(KeychainPromptTest, AnItemOutsideTheDefaultKeyringIsReadAndTheNextWriteMovesItThere) {
  for (const bool loginLocked : {false, true}) {
    SCOPED_TRACE(loginLocked ? "login locked" : "login unlocked");
    ASSERT_TRUE(session.restartWithoutKeyring()) << session.error().toStdString();
    session.stopKeyring();
    ASSERT_TRUE(session.startKeyring()) << session.error().toStdString();
    // The other keyring, beside login and with its password, holds none of our items.
    ASSERT_TRUE(session.storeNetworkPassword(QStringLiteral("ann"), QStringLiteral("localhost"), 110, "pw"));
    ASSERT_TRUE(session.addLockedCopyOfTheKeyring(QStringLiteral("other"))) << session.error().toStdString();
    ASSERT_TRUE(Store(QStringLiteral("label"), QStringLiteral("secret")));
    ASSERT_TRUE(session.setDefaultKeyring(QStringLiteral("other"), !loginLocked)) << session.error().toStdString();
    ASSERT_EQ(session.keyringsOfService(kService), QStringList{QStringLiteral("login")});
    prompter.answerWith(Answer::Type, kgtest::SecretServiceSession::KeyringPassword());
    const int before = prompter.shown();

    EXPECT_TRUE(ReadsAs(QStringLiteral("label"), QStringLiteral("secret")));
    EXPECT_EQ(prompter.shown() - before, loginLocked ? 1 : 0) << "a prompt for a keyring without the item";
    KeychainItem writer;
    writer.ServiceName = kService;
    QString old;
    ASSERT_TRUE(writer.FindPassword(old)) << writer.LastError().message.toStdString();
    writer.Label = QStringLiteral("new label");
    ASSERT_TRUE(writer.AddPassword(QStringLiteral("new secret"))) << writer.LastError().message.toStdString();
    EXPECT_EQ(session.keyringsOfService(kService), QStringList{QStringLiteral("other")});
    EXPECT_TRUE(ReadsAs(QStringLiteral("new label"), QStringLiteral("new secret")));
    EXPECT_EQ(prompter.dismissed(), 0);
    EXPECT_TRUE(session.keyringRunning());
  }
}

// A new user's keyring: a save makes it through the prompt for its password. Given up
// there and answered later, it is made, and holds no item: nothing was stored into it.
TEST_F(KeychainPromptTest, AKeyringMadeAtAPromptGivenUpHoldsNothingOfTheSave) {
  ASSERT_TRUE(session.restartWithoutKeyring()) << session.error().toStdString();
  prompter.answerWith(Answer::Leave);
  // The save reaches its time limit once the prompt is up.
  prompter.whenLeft = [] { KeychainItem::ReachTheTimeLimitNow(); };
  {
    KeychainItem writer;
    writer.ServiceName = kService;
    writer.Label = QStringLiteral("label");
    EXPECT_FALSE(writer.AddPassword(QStringLiteral("secret")));
    EXPECT_EQ(writer.LastError().code, KeychainError::Code::Locked);
    EXPECT_TRUE(writer.LastError().promptLeftOpen);
  }
  ASSERT_TRUE(kgtest::WaitFor([&] { return prompter.up(); })) << "no prompt for a new keyring";
  EXPECT_TRUE(prompter.prompts().last().value(QStringLiteral("password-new")).toBool());
  Unlock();
  EXPECT_TRUE(KeychainItem::HasDefaultCollection());
  KeychainItem reader;
  reader.ServiceName = kService;
  QString password;
  EXPECT_FALSE(reader.FindPassword(password)) << "stored after all: " << password.toStdString();
  EXPECT_EQ(reader.LastError().code, KeychainError::Code::NotFound);
  EXPECT_EQ(prompter.dismissed(), 0);
  EXPECT_TRUE(session.keyringRunning());
}

}  // namespace
