// The keychain wrapper against a real gnome-keyring on a private session bus.

#include "platform/system/KeychainItem.h"
#include "tests/storage/SecretServiceSession.h"

#include <gtest/gtest.h>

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

}  // namespace
