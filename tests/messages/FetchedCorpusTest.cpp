// End to end: the corpus delivered into dovecot and fetched with TOP gives the same
// rows as the messages read from their files.

#include "tests/messages/MessagesFixture.h"
#include "tests/servers/DovecotServer.h"

#include "platform/mail/POP3SecureSocket.h"

#include <QDir>

// Loads each fixture into a local server's mailbox, fetches it back over a POP3 connection, then
// adds the file's bytes and the fetched source to the same window as neighbouring rows and
// compares them. Callbacks record login, failure and each message; the waits poll what they
// record.
TEST_F(MessagesTest, CorpusFetchedFromDovecotGivesTheSameRows) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QDir dir(QStringLiteral(KG_SOURCE_DIR "/tests/fixtures/messages"));
  // Sorting by name fixes one order for names, raws and the mailbox, so a single index i later
  // picks the same message in each.
  const QStringList names = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
  QList<QByteArray> raws;
  for (const QString& n : names) raws << FixtureMessage(n);
  ASSERT_TRUE(server.addUser(QStringLiteral("claire"), QStringLiteral("s3cret"), raws));

  platform::POP3SecureSocket s;
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.pop3Port());
  s.setUsername(QStringLiteral("claire"));
  s.setPassword(QStringLiteral("s3cret"));
  QList<platform::EmailMessage> fetched;
  bool loggedIn = false, failed = false;
  s.LoginSuccessful = [&] { loggedIn = true; };
  s.ServerError = [&](std::int64_t, const QString&, std::int64_t) { failed = true; };
  s.TopLinesRetrieved = [&](std::int64_t, const platform::EmailMessage& m) { fetched << m; };
  s.Connect();
  // A server error also ends the wait, so a refused login fails here at once instead of after ten
  // seconds.
  ASSERT_TRUE(kgtest::WaitFor([&] { return loggedIn || failed; }, 10000) && loggedIn) << server.log().toStdString();
  // POP3 numbers messages from 1, so raws[0] is message 1; 20 caps the body lines sent after the
  // header.
  for (int i = 1; i <= raws.size(); ++i) s.RetrieveLines(i, 20);
  ASSERT_TRUE(kgtest::WaitFor([&] { return fetched.size() == raws.size() || failed; }, 20000));
  s.DisconnectFromServer();

  for (int i = 0; i < raws.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    Add(raws[i]);
    const int fromFile = int(w().EmailNo.size()) - 1;
    Add(fetched[i].RawSource());
    // The second Add puts its row right after the first: if fromFile is 4, viaServer is 5.
    const int viaServer = fromFile + 1;
    auto* list = w().ListBoxMessages();
    for (int column : {4, 5, 6}) EXPECT_EQ(list->CellTextAt(viaServer, column), list->CellTextAt(fromFile, column)) << column;
    EXPECT_EQ(w().EmailDestA[viaServer], w().EmailDestA[fromFile]);
    EXPECT_EQ(w().EmailDestCC[viaServer], w().EmailDestCC[fromFile]);
    EXPECT_EQ(w().EmailPJ[viaServer], w().EmailPJ[fromFile]);
    // Trimming leaves blank space at either end of the text out of the comparison.
    EXPECT_EQ(w().EmailPText[viaServer].trimmed(), w().EmailPText[fromFile].trimmed());
    EXPECT_EQ(w().EmailTHtml[viaServer].trimmed(), w().EmailTHtml[fromFile].trimmed());
  }
}
