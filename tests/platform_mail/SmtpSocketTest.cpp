/*
 * Sends mail through SMTPSecureSocket to SMTP servers on the local machine and checks the events
 * raised, the queue left behind and what the server received. A typical test builds messages with
 * reply(), appends them to Messages(), calls SendMail() and waits in WaitFor until SmtpEvents has
 * recorded an ending. The record is an ordered list of names: "sent" or "error N" for messages,
 * then "mailsent" for the queue, or a lone "exception N" when the connection itself fails.
 * SmtpEvents has to be attached before SendMail(). Tests that accept the test certificate call
 * TrustForTests first and ForgetTrustedAuthorities at the end.
 */
#include "platform/mail/MailErrors.h"
#include "platform/mail/SMTPSecureSocket.h"
#include "platform/mail/SecureConnection.h"
#include "platform/mail/TransferEncodings.h"
#include "tests/platform_mail/MailTestSupport.h"
#include "tests/platform_mail/MimeReader.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/SmtpServer.h"
#include "tests/servers/TestCertificates.h"
#include "tests/support/TestSupport.h"

#include "platform/core/Timer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using platform::EmailAttachment;
using platform::EmailMessage;
using platform::SMTPSecureSocket;
using kgtest::SmtpEvents;
using kgtest::SmtpServer;
using kgtest::WaitFor;
namespace MailError = platform::MailError;

namespace {

// A reply as the composer builds it: subject and body encoded by the caller.
EmailMessage reply(const QStringList& to, const QStringList& cc = {}, const QStringList& bcc = {}) {
  EmailMessage m;
  m.setFromAddress(QStringLiteral("me@example.org"));
  m.setSubject(QStringLiteral("=?UTF-8?Q?") +
               QString::fromLatin1(platform::EncodeQuotedPrintable(QStringLiteral("Re: déjà vu?").toUtf8())) +
               QStringLiteral("?="));
  // The dotted lines test SMTP's data transparency: on the wire a lone "." must travel as ".." and
  // "..fin" as "...fin". Without the added dot the server would take the second line for the end
  // of the data and lose the rest.
  m.setBodyPlainText(platform::EncodeQuotedPrintable("Merci,\n.\n..fin\n"));
  m.Headers().AddHeader(QStringLiteral("Mime-version"), QStringLiteral("1.0"));
  m.Headers().AddHeader(QStringLiteral("Content-transfer-encoding"), QStringLiteral("quoted-printable"));
  m.Headers().AddHeader(QStringLiteral("Content-type"), QStringLiteral("text/plain; charset=UTF-8"));
  m.Headers().AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Kestrelgate test"));
  // The order To, Cc, Bcc matters: the tests compare the server's recipient list in this same
  // order.
  for (const QString& a : to) m.AddRecipient(a);
  for (const QString& a : cc) m.AddCCRecipient(a);
  for (const QString& a : bcc) m.AddBCCRecipient(a);
  EmailAttachment file;
  // The length is 9 bytes of text plus 3 raw ones. 0xFF cannot occur in UTF-8, so the attachment
  // only survives if it is handled as bytes and not as text.
  file.setData(QByteArray("%PDF-1.4\n\x01\x02\xFF", 12));
  // The name is 11 bytes in UTF-8 and gives 16 Base64 characters, well under the limit of 76, so
  // no line break lands inside the encoded word.
  file.setName(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(platform::EncodeBase64(QStringLiteral("Relevé.pdf").toUtf8(), 76)) +
               QStringLiteral("?="));
  file.setMIMEType(QStringLiteral("application/pdf"));
  m.Attachments().append(file);
  return m;
}

// One way of connecting and logging in. The server's side and the client's settings are separate
// fields, and a case must choose them so that they fit together.
struct SendCase {
  const char* name;
  SmtpServer::Tls serverTls;
  const char* mechanism;  // "" : no login
  bool sslEnabled;
  // With sslEnabled set, 0 goes with a STARTTLS server and 1 with a server that speaks TLS from
  // the first byte.
  int mode;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SendCase. Failures then print the case name instead of a dump of the struct's bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SmtpSend : public ::testing::TestWithParam<SendCase> {
protected:
  // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
  void SetUp() override { ASSERT_TRUE(kgtest::TestCertificates::TrustForTests()); }
  void TearDown() override { platform::testing::ForgetTrustedAuthorities(); }
};

TEST_P(SmtpSend, DeliversTheWholeMessage) {
  const SendCase& c = GetParam();
  SmtpServer server;
  SmtpServer::Options o;
  o.tls = c.serverTls;
  // An empty mechanism leaves both the server and the client without credentials, here and in the
  // same test further down.
  if (*c.mechanism) {
    o.user = QStringLiteral("me");
    o.password = QStringLiteral("pw");
    o.mechanism = QString::fromLatin1(c.mechanism);
  }
  // The server has to run before its port can be given to the socket.
  ASSERT_TRUE(server.start(o)) << server.error().toStdString();

  SMTPSecureSocket s;
  SmtpEvents e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.port());
  s.setSSLEnabled(c.sslEnabled);
  s.setSMTPConnectionType(c.mode);
  if (*c.mechanism) {
    s.setUsername(QStringLiteral("me"));
    s.setPassword(QStringLiteral("pw"));
  }
  s.Messages().append(reply({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")},
                            {QStringLiteral("c@example.org")}, {QStringLiteral("hidden@example.org")}));
  s.SendMail();
  // An exception ends the wait too, so a failed connection is reported at once instead of after 10
  // seconds. Its entry carries a code, as in "exception N", so it is searched for as part of the
  // joined text, while "mailsent" is matched as a whole entry.
  ASSERT_TRUE(WaitFor([&] { return e.seen.contains(QStringLiteral("mailsent")) || e.seen.join(' ').contains(QStringLiteral("exception")); }, 10000));
  // This must be an ASSERT, because e.sent[0] is read below and would be out of range if nothing
  // had been sent.
  ASSERT_EQ(e.seen, QStringList({QStringLiteral("sent"), QStringLiteral("mailsent")})) << e.texts.join(QStringLiteral("; ")).toStdString();
  EXPECT_TRUE(s.Messages().isEmpty());
  EXPECT_EQ(e.sent[0].ToAddress(), QStringLiteral("a@example.org, b@example.org"));
  // The message handed to the event still knows its blind copy; only the transmitted text has to
  // leave it out.
  EXPECT_EQ(e.sent[0].BCCAddress(), QStringLiteral("hidden@example.org"));

  const QList<SmtpServer::Received> got = server.received();
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0].sender, QStringLiteral("me@example.org"));
  // The blind copy needs its own place in the envelope, or it would not be delivered. The check
  // after this one makes sure that it stays out of the data.
  EXPECT_EQ(got[0].recipients, QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org"),
                                            QStringLiteral("c@example.org"), QStringLiteral("hidden@example.org")}));
  EXPECT_FALSE(got[0].data.contains("hidden@example.org")) << "a blind copy shows in the message";
  const kgtest::MimeReader read(got[0].data);
  EXPECT_EQ(read.header("Subject"), QStringLiteral("Re: déjà vu?"));
  ASSERT_EQ(read.parts().size(), 2);
  // The line feeds given to reply() come back as CR LF, and both dotted lines have exactly their
  // original dots, so one dot was added for transport and one removed.
  EXPECT_EQ(read.parts()[0].content, "Merci,\r\n.\r\n..fin\r\n");
  EXPECT_EQ(read.parts()[1].filename, QStringLiteral("Relevé.pdf"));
  EXPECT_EQ(read.parts()[1].content, QByteArray("%PDF-1.4\n\x01\x02\xFF", 12));

  const QStringList commands = server.commands();
  if (c.serverTls == SmtpServer::Tls::StartTls) {
    // indexOf gives -1 when the command is missing. The assertion below catches that, since
    // otherwise the loop would run zero times and pass without checking anything.
    const int starttls = int(commands.indexOf(QStringLiteral("STARTTLS")));
    ASSERT_GE(starttls, 0);
    // A login sent before STARTTLS would cross the connection in clear text.
    for (int i = 0; i < starttls; ++i) EXPECT_FALSE(commands[i].startsWith(QStringLiteral("AUTH")));
  }
  if (*c.mechanism) {
    // The commands are joined and searched as text because an AUTH line may carry more after the
    // mechanism name.
    EXPECT_TRUE(commands.join(QLatin1Char('\n')).contains(QStringLiteral("AUTH ") + QString::fromLatin1(c.mechanism)));
  }
}

// The last argument names each instance, as in Modes/SmtpSend.DeliversTheWholeMessage/direct_tls.
// GoogleTest accepts only unique names of letters, digits and underscores, so the case names keep
// to that.
INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpSend,
    ::testing::Values(SendCase{"plain_no_login", SmtpServer::Tls::None, "", false, 0},
                      SendCase{"plain_login_mechanism", SmtpServer::Tls::None, "LOGIN", false, 0},
                      SendCase{"starttls_plain_mechanism", SmtpServer::Tls::StartTls, "PLAIN", true, 0},
                      SendCase{"direct_tls", SmtpServer::Tls::Direct, "PLAIN", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain server without login, and a socket pointed at it.
class SmtpPlain : public ::testing::Test {
protected:
  // A failed ASSERT returns from this helper only, not from the test that called it. Callers
  // therefore wrap it in ASSERT_NO_FATAL_FAILURE.
  void start(const SmtpServer::Options& options = {}) {
    ASSERT_TRUE(server.start(options)) << server.error().toStdString();
    s.setAddress(QStringLiteral("127.0.0.1"));
    s.setPort(server.port());
  }
  SmtpServer server;
  SMTPSecureSocket s;
  // Declared after s because it is built on s; members are destroyed in reverse order, so it also
  // goes first.
  SmtpEvents e{s};
};

// The first message has one good and one refused recipient and must be given up as a whole, while
// the second still goes out over the same queue.
TEST_F(SmtpPlain, ARefusedRecipientStopsOnlyItsMessageBeforeData) {
  SmtpServer::Options o;
  o.refuse = QStringLiteral("nobody");
  ASSERT_NO_FATAL_FAILURE(start(o));
  s.Messages().append(reply({QStringLiteral("ok@example.org"), QStringLiteral("nobody@example.org")}));
  s.Messages().append(reply({QStringLiteral("second@example.org")}));
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return e.seen.contains(QStringLiteral("mailsent")); }, 10000)) << e.seen.join(' ').toStdString();
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("error 550"), QStringLiteral("sent"), QStringLiteral("mailsent")}));
  EXPECT_TRUE(e.texts.value(0).contains(QStringLiteral("rejected")));
  // value(0) gives an empty message when the list is empty, so a missing event shows as a failed
  // comparison and not as an access out of range.
  EXPECT_EQ(e.refused.value(0).ToAddress(), QStringLiteral("ok@example.org, nobody@example.org"));
  EXPECT_EQ(e.sent.value(0).ToAddress(), QStringLiteral("second@example.org"));
  const QList<SmtpServer::Received> got = server.received();
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0].recipients, QStringList{QStringLiteral("second@example.org")});
  const QStringList commands = server.commands();
  EXPECT_EQ(commands.count(QStringLiteral("DATA")), 1);
  // RSET clears the sender and the recipient already accepted for the first message, so that they
  // do not carry over into the second one's envelope.
  EXPECT_TRUE(commands.contains(QStringLiteral("RSET")));
}

// The first message has no recipient and the second has a blank inside its address. Both are
// refused with the client's own MailError codes instead of a server reply, and the third is still
// delivered.
TEST_F(SmtpPlain, MessagesThatCannotBeSentAsTheyStandAreSkipped) {
  ASSERT_NO_FATAL_FAILURE(start());
  s.Messages().append(reply({}));
  s.Messages().append(reply({QStringLiteral("a b@example.org")}));
  s.Messages().append(reply({QStringLiteral("fine@example.org")}));
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return e.seen.contains(QStringLiteral("mailsent")); }, 10000));
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("error %1").arg(MailError::NoRecipient),
                                 QStringLiteral("error %1").arg(MailError::InvalidAddress), QStringLiteral("sent"),
                                 QStringLiteral("mailsent")}));
  EXPECT_EQ(server.received().size(), 1);
}

// Two messages are queued but a single error 535 is expected: a refused login concerns the
// session, so it is reported once, the whole queue is emptied and "mailsent" still follows.
TEST(Smtp, AWrongPasswordRefusesTheQueueAndEndsIt) {
  ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  SmtpServer server;
  SmtpServer::Options o;
  o.tls = SmtpServer::Tls::StartTls;
  o.user = QStringLiteral("me");
  o.password = QStringLiteral("right");
  ASSERT_TRUE(server.start(o)) << server.error().toStdString();
  SMTPSecureSocket s;
  SmtpEvents e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.port());
  s.setSSLEnabled(true);
  // Mode 0 with TLS enabled means STARTTLS here, which matches the server's setting above; the
  // login is then refused inside the encrypted session.
  s.setSMTPConnectionType(0);
  s.setUsername(QStringLiteral("me"));
  s.setPassword(QStringLiteral("wrong"));
  s.Messages().append(reply({QStringLiteral("a@example.org")}));
  s.Messages().append(reply({QStringLiteral("b@example.org")}));
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return e.seen.contains(QStringLiteral("mailsent")); }, 10000))
      << e.seen.join(' ').toStdString() << server.commands().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("error 535"), QStringLiteral("mailsent")}));
  EXPECT_TRUE(s.Messages().isEmpty());
  EXPECT_TRUE(server.received().isEmpty());
  platform::testing::ForgetTrustedAuthorities();
}

// One way for the connection to fail before login, with the client settings that lead to it.
struct ConnectionFailure {
  const char* name;
  SmtpServer::Tls serverTls;  // server started only when listen is true
  bool listen;
  // When false, the test certificate authority is not registered and the server's certificate has
  // to be refused.
  bool trustCa;
  bool sslEnabled;
  int mode;
  // The MailError value expected in the "exception N" entry.
  int code;
};
void PrintTo(const ConnectionFailure& c, std::ostream* os) { *os << c.name; }

class SmtpConnectionFailure : public ::testing::TestWithParam<ConnectionFailure> {};

// The client holds valid credentials and the server asks for them, so a missing AUTH command shows
// that the client held them back and not that it had none to send.
TEST_P(SmtpConnectionFailure, IsAnErrorAndNoCredentialLeaves) {
  const ConnectionFailure& c = GetParam();
  if (c.trustCa) {
    ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  }
  SmtpServer server;
  SmtpServer::Options o;
  o.tls = c.serverTls;
  o.user = QStringLiteral("me");
  o.password = QStringLiteral("pw");
  // If the case starts no server, this port stays in use with nobody listening on it, which gives
  // the refused connection.
  quint16 port = kgtest::FreeLoopbackPort();
  if (c.listen) {
    ASSERT_TRUE(server.start(o)) << server.error().toStdString();
    port = server.port();
  }
  SMTPSecureSocket s;
  SmtpEvents e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(port);
  s.setSSLEnabled(c.sslEnabled);
  s.setSMTPConnectionType(c.mode);
  s.setUsername(QStringLiteral("me"));
  s.setPassword(QStringLiteral("pw"));
  s.Messages().append(reply({QStringLiteral("a@example.org")}));
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return !e.seen.isEmpty(); }, 10000));
  // The condition is never true, so this just runs the event loop for another 100 ms. A second
  // event arriving late, such as a "mailsent" after the exception, would then break the exact
  // comparison below.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(e.seen, QStringList{QStringLiteral("exception %1").arg(c.code)}) << e.texts.join(';').toStdString();
  for (const QString& command : server.commands()) EXPECT_FALSE(command.startsWith(QStringLiteral("AUTH")));
  EXPECT_TRUE(server.received().isEmpty());
  // Every failure says what went wrong; a refused certificate as the POP3 client says it.
  ASSERT_EQ(e.texts.size(), 1);
  EXPECT_FALSE(e.texts[0].trimmed().isEmpty());
  platform::testing::ForgetTrustedAuthorities();
}

// The refused certificate appears twice because TLS starts at two different points: right after
// connecting, and after the STARTTLS exchange.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpConnectionFailure,
    ::testing::Values(
        ConnectionFailure{"starttls_not_offered", SmtpServer::Tls::None, true, true, true, 0, MailError::StartTlsUnavailable},
        ConnectionFailure{"untrusted_certificate", SmtpServer::Tls::Direct, true, false, true, 1, MailError::CertificateRejected},
        ConnectionFailure{"untrusted_certificate_after_starttls", SmtpServer::Tls::StartTls, true, false, true, 0,
                          MailError::CertificateRejected},
        // TLS asked with a connection mode the client does not know: STARTTLS, never clear text.
        ConnectionFailure{"unknown_mode_2_without_starttls", SmtpServer::Tls::None, true, true, true, 2,
                          MailError::StartTlsUnavailable},
        ConnectionFailure{"unknown_mode_minus_1_without_starttls", SmtpServer::Tls::None, true, true, true, -1,
                          MailError::StartTlsUnavailable},
        ConnectionFailure{"nobody_listens", SmtpServer::Tls::None, false, true, false, 0, MailError::ConnectionRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// An SMTP server in the test's own event loop that reads every byte as it comes and
// answers each command at once, the end of the data too: the only silence a client meets
// is its own.
class PromptSmtpServer {
public:
  // Listening without a port number lets the system choose a free one, which port() then reports.
  // The handler is tied to server_ as its context object, so it cannot run once server_ is gone.
  PromptSmtpServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) serve(s);
    });
  }
  quint16 port() const { return server_.serverPort(); }
  QList<qsizetype> dataSizes;  // of each message accepted

private:
  // Runs one connection as a small state machine with two states, reading commands and counting
  // data. The socket is a child of server_ and is destroyed with it at the latest.
  void serve(QTcpSocket* s) {
    // Commands are kept until their line end; the data is only counted, its last bytes
    // kept to find its end.
    auto buffer = std::make_shared<QByteArray>();
    // The handler runs once per arrival, so its state must outlive each call. The lambda holds
    // shared pointers, which keep both values for as long as the connection to readyRead exists.
    auto dataSize = std::make_shared<qsizetype>(-1);  // -1: not in the data
    s->write("220 kg.test\r\n");
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, dataSize] {
      buffer->append(s->readAll());
      // One arrival can hold several items, such as the end of the data followed by QUIT. The loop
      // handles them until just an incomplete one is left; another readyRead might not come for
      // bytes already read.
      for (;;) {
        if (*dataSize >= 0) {
          const qsizetype end = buffer->indexOf("\r\n.\r\n");
          if (end < 0) {
            // The end mark is 5 bytes long, so up to 4 of them can sit at the end of an arrival
            // and must be kept. With "abc\r\n." the 6 bytes count as 2 and "c\r\n." stays; when
            // "\r\n" follows, the mark is found at 1 and the total is 3, the length of "abc".
            const qsizetype keep = std::min<qsizetype>(buffer->size(), 4);
            *dataSize += buffer->size() - keep;
            // Dropping what has been counted keeps the buffer small, so a message of many
            // megabytes is not searched again from its start on every arrival.
            buffer->remove(0, buffer->size() - keep);
            return;
          }
          // The size leaves out the end mark but includes any dots added for transport.
          dataSizes << *dataSize + end;
          buffer->remove(0, end + 5);
          *dataSize = -1;
          s->write("250 accepted\r\n");
          continue;
        }
        const qsizetype nl = buffer->indexOf("\r\n");
        if (nl < 0) return;
        // Four letters are enough to tell DATA and QUIT from the rest, and upper case makes the
        // match independent of how the client writes them.
        const QByteArray command = buffer->left(4).toUpper();
        buffer->remove(0, nl + 2);
        if (command == "DATA") {
          *dataSize = 0;
          s->write("354 go on\r\n");
        } else if (command == "QUIT") {
          s->write("221 bye\r\n");
          s->disconnectFromHost();
          return;
        } else {
          // EHLO, MAIL and RCPT all get this one-line answer. It announces no extensions, so this
          // server suits only a client that asks for neither TLS nor a login.
          s->write("250 kg.test\r\n");
        }
      }
    });
  }
  QTcpServer server_;
};

// Building a large message and handing it to the socket is the client's own time: a
// watcher of silence, as the composer keeps one, started again on each Progress, is not
// let run out by it, even when it takes longer than the watcher's limit.
TEST(Smtp, HandingTheBodyToTheSocketIsProgress) {
  EmailMessage m = reply({QStringLiteral("a@example.org")});
  QByteArray big(24 * 1024 * 1024, '\0');
  // Writes one byte in every 4096, so the 24 MiB are not all zero; the value wraps round after 256
  // steps.
  for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = char(i / 4096);
  EmailAttachment file;
  file.setData(big);
  file.setName(QStringLiteral("big.bin"));
  m.Attachments().append(file);
  // The limit is shorter than building the message takes here (and the socket's hand-over
  // takes longer still); the prompt server's answers, and the socket's writes while the
  // server reads, come well within it.
  QElapsedTimer clock;
  clock.start();
  m.Source();
  // Three quarters of the measured time, but at least 300 ms: 800 ms of building gives a limit of
  // 600, while 200 ms would give 150 and is raised to 300.
  const int limit = std::max(300, int(clock.elapsed() * 3 / 4));

  PromptSmtpServer server;
  platform::Timer silence;
  silence.setPeriod(limit);
  bool ranOut = false;
  silence.Action = [&] { ranOut = true; };
  SMTPSecureSocket s;
  SmtpEvents e(s);
  s.Progress = [&] {
    // A timer that is off is left alone, so progress reported after the limit has run out does not
    // start it again.
    if (silence.RunMode() != platform::Timer::RunModes::Off) silence.Reset();
  };
  s.setAddress(QStringLiteral("127.0.0.1"));
  s.setPort(server.port());
  s.Messages().append(m);
  // The watcher is switched on last, so that the preparation above does not count against the
  // limit.
  silence.setRunMode(platform::Timer::RunModes::Single);
  s.SendMail();
  // Either outcome ends the wait, and the checks below tell which one it was.
  ASSERT_TRUE(WaitFor([&] { return ranOut || e.seen.contains(QStringLiteral("mailsent")); }, 60000));
  EXPECT_FALSE(ranOut) << "the silence limit of " << limit << " ms ran out";
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("sent"), QStringLiteral("mailsent")}));
  ASSERT_EQ(server.dataSizes.size(), 1);
  // The attachment alone has this many bytes, and headers and body come on top, so a smaller count
  // would mean that data was lost.
  EXPECT_GT(server.dataSizes[0], big.size());
}

TEST(Smtp, AnEmptyQueueEndsAtOnce) {
  SMTPSecureSocket s;
  SmtpEvents e(s);
  // Neither address nor port is set: an empty queue has to reach "mailsent" without a connection.
  s.SendMail();
  EXPECT_TRUE(e.seen.isEmpty());  // never inside the call
  ASSERT_TRUE(WaitFor([&] { return !e.seen.isEmpty(); }));
  EXPECT_EQ(e.seen, QStringList{QStringLiteral("mailsent")});
}

// SendMail() is followed by the clean-up calls with no wait in between, so the session is ended
// while it is still starting.
TEST_F(SmtpPlain, PurgeAndCloseEndASessionWithoutEvents) {
  ASSERT_NO_FATAL_FAILURE(start());
  s.Messages().append(reply({QStringLiteral("a@example.org")}));
  s.Messages().append(reply({QStringLiteral("b@example.org")}));
  s.SendMail();
  s.RemoveAllMessages();
  s.Purge();
  s.Close();
  // Runs the event loop for 300 ms, so that anything the ended session left pending would show up
  // as an event or a delivery.
  WaitFor([] { return false; }, 300);
  EXPECT_TRUE(e.seen.isEmpty());
  EXPECT_TRUE(server.received().isEmpty());
  // The socket can send again afterwards.
  s.Messages().append(reply({QStringLiteral("c@example.org")}));
  s.SendMail();
  ASSERT_TRUE(WaitFor([&] { return e.seen.contains(QStringLiteral("mailsent")); }, 10000));
  // Only the third message may appear; a further "sent" would mean that one of the removed
  // messages had come back.
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("sent"), QStringLiteral("mailsent")}));
}

}  // namespace
