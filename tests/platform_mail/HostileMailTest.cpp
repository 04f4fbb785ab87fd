// Messages a hostile sender or server can make: deep address groups, NUL bytes, line
// breaks in every value the model writes.

#include "platform/mail/EmailMessage.h"
#include "platform/mail/TextEncoding.h"
#include "tests/platform_mail/MailTestSupport.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/TestCertificates.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using platform::EmailAttachment;
using platform::EmailMessage;
using kgtest::crlf;

namespace {

// "To: g0:g1:...:a@x.org;;;...;" nesting levels groups deep, folded every few groups.
QByteArray DeepGroups(int levels) {
  // Each level costs 3 bytes, "g:" in front and ';' behind, plus 3 bytes of folding on every
  // twentieth. 50,000 levels thus need 157,516 bytes, and the 250,064 reserved here cover them
  // without growing.
  QByteArray value;
  value.reserve(levels * 5 + 64);
  for (int i = 0; i < levels; ++i) {
    value += "g:";
    // The space after the line break makes the next line a continuation of the same field; without
    // it a line starting "g:" would read as a header of its own.
    if (i % 20 == 19) value += "\r\n ";
  }
  value += "deep@example.org";
  // One ';' for each "g:" keeps the value balanced, so that it tests depth and not an unterminated
  // group.
  for (int i = 0; i < levels; ++i) value += ';';
  return value;
}

QByteArray MessageWithDeepGroups(int levels) {
  // Both deep fields stand ahead of Subject, so a parser that takes the fields in order has to get
  // past To and Cc before it can report the subject.
  return "From: a@example.org\r\nTo: " + DeepGroups(levels) + "\r\nCc: " + DeepGroups(levels) +
         "\r\nSubject: deep\r\nMessage-ID: <deep@example.org>\r\n\r\nbody\r\n";
}

TEST(HostileMail, DeepAddressGroupsParseWithoutOverflowingTheStack) {
  // 50,000 levels ended the program on its main stack; the worker's stack is smaller.
  const QByteArray raw = MessageWithDeepGroups(50000);
  const EmailMessage m = EmailMessage::Parse(raw);
  EXPECT_EQ(m.Subject(), "deep");
  // The value is cut where its groups go too deep: nothing of it is an address.
  EXPECT_FALSE(m.ToAddress().contains(QStringLiteral("deep@example.org")));

  // A forwarded message carries its own address fields.
  const QByteArray forwarded = "From: a@example.org\r\nSubject: fwd\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                               "Content-Type: message/rfc822\r\n\r\n" +
                               MessageWithDeepGroups(50000) + "\r\n--b--\r\n";
  // The enclosed message has the subject "deep", so "fwd" also shows that its header did not
  // replace the outer one.
  EXPECT_EQ(EmailMessage::Parse(forwarded).Subject(), "fwd");

  // Ordinary groups keep their members.
  const EmailMessage groups =
      EmailMessage::Parse("To: team: ann@example.org, bob@example.org;, solo@example.org\r\nSubject: s\r\n\r\nx\r\n");
  // The group's name, ':' and ';' are gone, while its two members and the address after it form
  // one flat list in the written order.
  EXPECT_EQ(groups.ToAddress(), QStringLiteral("ann@example.org, bob@example.org, solo@example.org"));
}

// Sends the deep message through a real POP3 session, so that the socket's own path does the
// parsing and not a direct call from the test.
TEST(HostileMail, DeepAddressGroupsFetchedFromDovecotParse) {
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  ASSERT_TRUE(server.addUser(QStringLiteral("deep"), QStringLiteral("s3cret"), {MessageWithDeepGroups(50000)}));
  platform::POP3SecureSocket s;
  // The recorder installs the socket's callbacks, so it has to exist before Connect, or early
  // events would go unrecorded.
  kgtest::Pop3Events e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.pop3Port());
  s.setUsername(QStringLiteral("deep"));
  s.setPassword(QStringLiteral("s3cret"));
  s.Connect();
  // An error ends the wait too, so the test does not go on waiting for a login that failed. This
  // assertion then passes as well; the message count further down is what tells success from
  // failure.
  ASSERT_TRUE(kgtest::WaitFor([&] { return e.has(QStringLiteral("login")) || e.hasPrefix(QStringLiteral("error")); }))
      << e.seen.join(QStringLiteral(", ")).toStdString();
  s.RetrieveLines(1, 5);
  ASSERT_TRUE(kgtest::WaitFor([&] { return e.has(QStringLiteral("top 1")) || e.hasPrefix(QStringLiteral("error")); }))
      << e.seen.join(QStringLiteral(", ")).toStdString();
  // Has to be an ASSERT: the next line reads the first message, which does not exist when the
  // session ended in an error.
  ASSERT_EQ(e.messages.size(), 1) << e.seen.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(e.messages[0].Subject(), "deep");
  s.Close();
}

TEST(HostileMail, TheSourceKeepsEveryByteAfterANul) {
  // The explicit length, 58 bytes with the final line break, carries the text past the NUL; built
  // from the bare literal, the array would end after "before". Change the number whenever the text
  // changes.
  const QByteArray raw = QByteArray("From: a@example.org\r\nSubject: nul\r\n\r\nbefore\0after viagra\r\n", 58);
  // Proves the input itself still holds the text behind the NUL, so a failure below can only come
  // from the model.
  ASSERT_TRUE(raw.contains("viagra"));
  const EmailMessage m = EmailMessage::Parse(raw);
  EXPECT_TRUE(m.Source().contains("after viagra")) << m.Source().toStdString();
}

// Every value the model writes, given a line break followed by a header line.
struct Injection {
  const char* what;
  std::function<void(EmailMessage&, const QString&)> set;
};

TEST(HostileMail, NoValueAddsAHeaderLine) {
  const Injection inputs[] = {
      {"from", [](EmailMessage& m, const QString& v) { m.setFromAddress("me@example.org" + v); }},
      {"from name", [](EmailMessage& m, const QString& v) { m.setFromAddress("Me" + v + " <me@example.org>"); }},
      {"to", [](EmailMessage& m, const QString& v) { m.AddRecipient("you@example.org" + v); }},
      {"cc", [](EmailMessage& m, const QString& v) { m.AddCCRecipient("cc@example.org" + v); }},
      {"subject", [](EmailMessage& m, const QString& v) { m.setSubject("hi" + v); }},
      {"encoded subject",
       [](EmailMessage& m, const QString& v) {
         // Here the line break is hidden in base64 and appears only if the model decodes the
         // encoded word, so a check of the raw argument alone would not see it.
         m.setSubject(QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(("hi" + v).toUtf8().toBase64())));
       }},
      {"header", [](EmailMessage& m, const QString& v) { m.Headers().AddHeader("X-Note", "a" + v); }},
      {"content type", [](EmailMessage& m, const QString& v) { m.Headers().AddHeader("Content-Type", "text/plain" + v); }},
      {"attachment name",
       [](EmailMessage& m, const QString& v) {
         EmailAttachment a;
         a.setName("a.txt" + v);
         a.setData("x");
         m.Attachments().append(a);
       }},
      {"encoded attachment name",
       [](EmailMessage& m, const QString& v) {
         EmailAttachment a;
         a.setName(QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(("a.txt" + v).toUtf8().toBase64())));
         a.setData("x");
         m.Attachments().append(a);
       }},
      {"attachment type",
       [](EmailMessage& m, const QString& v) {
         EmailAttachment a;
         a.setName("a.txt");
         a.setMIMEType("text/plain" + v);
         a.setData("x");
         m.Attachments().append(a);
       }},
  };
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
    // With "\n" and the subject setter, for example, the model is given "hi\nInjected: yes".
    const QString injected = QString::fromLatin1(lineBreak) + QStringLiteral("Injected: yes");
    for (const Injection& input : inputs) {
      // A new message for each pair of line break and field, so that a leaked line can be blamed
      // on the one setter named in the failure text.
      EmailMessage m;
      m.setFromAddress(QStringLiteral("me@example.org"));
      m.setSubject(QStringLiteral("s"));
      m.AddRecipient(QStringLiteral("you@example.org"));
      m.setBodyPlainText("text\n");
      input.set(m, injected);
      const QByteArray source = m.Source();
      QByteArray lines = source;
      // A lone CR counts as a line end too. CR LF becomes two LFs, which only adds an empty line
      // to the split.
      lines.replace('\r', '\n');
      // Trimming makes the check strict: a folded continuation such as " Injected: yes" fails as
      // well, not just a line that starts in the first column.
      for (const QByteArray& line : lines.split('\n'))
        EXPECT_FALSE(line.trimmed().toLower().startsWith("injected:"))
            << input.what << " with " << QByteArray(lineBreak).toHex().constData() << ":\n" << source.constData();
    }
  }
}

// Every message may name a charset of its own: what is remembered of them stays bounded.
TEST(HostileMail, CharsetNamesFromMailAreRememberedWithinABound) {
  for (int i = 0; i < 5000; ++i) {
    const QString name = QStringLiteral("x-hostile-%1").arg(i);
    // Far more names go in than the 256 that may be remembered, and each must still come back
    // unchanged, whether or not it is kept.
    EXPECT_EQ(platform::TextEncoding(name).internetName(), name);
  }
  const QString longName(100000, QLatin1Char('z'));
  EXPECT_EQ(platform::TextEncoding(longName).internetName().size(), longName.size());
  EXPECT_LE(platform::TextEncoding::CachedNameCount(), 256);
  // Rules out that the upper bound holds merely because nothing is remembered at all.
  EXPECT_GT(platform::TextEncoding::CachedNameCount(), 0);
}

}  // namespace
