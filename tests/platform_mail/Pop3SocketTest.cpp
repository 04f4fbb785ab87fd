/*
 * Drives POP3SecureSocket against a real dovecot and against a scripted server that can misbehave
 * on demand, and compares the events it reports with expected lists. A test makes a socket,
 * attaches a Pop3Events recorder before Connect so that no event is missed, sets address and
 * login, asks for commands and waits with WaitFor until an awaited event is seen. Commands may be
 * queued, even before the login, and are answered in the order asked, so waiting for the last
 * one's event covers those before it. Events are recorded as short texts: in "error 102 1" the 102
 * is the code and the 1 is the message concerned. Trusted authorities and the test clock outlive a
 * single test, so tests that change them put them back.
 */
#include "platform/mail/MailErrors.h"
#include "platform/mail/POP3SecureSocket.h"
#include "platform/mail/SecureConnection.h"
#include "platform/core/Testing.h"
#include "platform/core/Thread.h"
#include "tests/platform_mail/MailTestSupport.h"
#include "tests/servers/DovecotServer.h"
#include "tests/servers/ScriptedPop3Server.h"
#include "tests/servers/TestCertificates.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using platform::POP3SecureSocket;
using kgtest::crlf;
using kgtest::Pop3Events;
using kgtest::ScriptedPop3Server;
using kgtest::WaitFor;
namespace MailError = platform::MailError;

namespace {

// Five body lines, so asking for three cuts the message. The second and third begin with dots,
// which travel doubled on the wire and must come back as written here. The encoded words and the
// quoted-printable text show whether anything is decoded on the way.
const QByteArray kFirst = crlf(
    "From: =?UTF-8?Q?Z=C3=A9lie?= <zelie@example.org>\n"
    "To: alice@example.org\n"
    "Subject: =?UTF-8?B?Q2Fmw6k=?= ouvert\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0100\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Line 1 caf=C3=A9 soft=\n"
    ".a line that starts with a dot\n"
    "..two dots\n"
    "Line 4\n"
    "Line 5\n");
// Two parts, text and attachment, in eleven body lines: asking for 20 lines brings the closing
// boundary too, which lets the attachment be parsed.
const QByteArray kSecond = crlf(
    "From: bob@example.org\n"
    "Subject: With a file\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "See the file.\n"
    "--b\n"
    "Content-Type: application/pdf; name=\"report.pdf\"\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "--b--\n");
// The short message whose subject identifies it when a test must prove that a reply belongs to
// message 3 and not to leftovers of an earlier reply.
const QByteArray kThird = crlf("From: carol@example.org\nSubject: Third\n\nshort\n");

// One dovecot for the whole suite; each test has its own user, so mailboxes never mix.
class DovecotPop3 : public kgtest::WithSuiteDovecot<::testing::Test> {
protected:
  // The user name comes from the running test's name, lowercased, with the slash of parameterized
  // tests replaced: "LogsInCountsAndQuits/plain" gives "logsincountsandquits_plain". The mailbox
  // is filled in this order, so kFirst is message 1, kSecond 2 and kThird 3. The test authority is
  // trusted here, before any TLS connection is tried.
  void SetUp() override {
    ASSERT_TRUE(setupError_.isEmpty()) << setupError_.toStdString();
    ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
    user_ = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    user_.replace(QLatin1Char('/'), QLatin1Char('_'));
    ASSERT_TRUE(server_->addUser(user_, QStringLiteral("s3cret"), {kFirst, kSecond, kThird}));
  }
  // Undoes the trust given in SetUp, so a later test starts without it unless it asks for it
  // itself.
  void TearDown() override { platform::testing::ForgetTrustedAuthorities(); }

  void configure(POP3SecureSocket& s, bool tls, bool apop = false, int type = 1) {
    s.setAddress(QStringLiteral("localhost"));
    s.setPort(tls ? server_->pop3sPort() : server_->pop3Port());
    s.setUsername(user_);
    s.setPassword(QStringLiteral("s3cret"));
    s.setIsEncryptPassword(apop);
    s.setSSLEnabled(tls);
    s.setSSLConnectionType(type);
  }

  // Connects and waits for the login; false with the events seen otherwise.
  bool login(POP3SecureSocket& s, Pop3Events& e) {
    // Waiting for an error as well as for the login ends a failed attempt at once instead of
    // running into the time limit; the second test then tells the two outcomes apart.
    s.Connect();
    return WaitFor([&] { return e.has(QStringLiteral("login")) || e.hasPrefix(QStringLiteral("error")); }) &&
           e.has(QStringLiteral("login"));
  }

  QString log() const { return server_->log(); }

  QString user_;
};

// One way to log in. The type is the connection type code given to setSSLConnectionType; the
// clear-text rows pass one too, and SSLConnected is still expected to be false there.
struct LoginCase {
  const char* name;
  bool tls;
  bool apop;
  int type;
};
// GoogleTest finds this by its name and argument type and prints the case name in failures instead
// of the bytes of the struct.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class DovecotLogin : public DovecotPop3, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(DovecotLogin, LogsInCountsAndQuits) {
  const LoginCase& c = GetParam();
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s, c.tls, c.apop, c.type);
  ASSERT_TRUE(login(s, e)) << e.seen.join(QStringLiteral(", ")).toStdString() << e.errorTexts.join(QStringLiteral("; ")).toStdString()
                           << log().toStdString();
  // The state must match what was asked: a TLS request that ended in a clear connection would
  // still log in and count, and this line is what would show it.
  EXPECT_EQ(s.SSLConnected(), c.tls);
  EXPECT_TRUE(s.IsConnected());
  s.CountMessages();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("count 3")); })) << e.seen.join(QStringLiteral(", ")).toStdString();
  s.DisconnectFromServer();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  // The list is compared whole, so an extra, missing or swapped event fails. "committed" comes
  // although nothing was deleted: it stands for the server's confirmation of QUIT and precedes the
  // disconnection.
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("login"), QStringLiteral("count 3"),
                                 QStringLiteral("committed"), QStringLiteral("disconnected")}));
  EXPECT_FALSE(s.IsConnected());
  EXPECT_FALSE(e.deliveredInsideFiber);
  // Read from the server's own log, because the client's events look the same for both methods. A
  // silent fall back from APOP to a plain password would be seen here alone.
  EXPECT_TRUE(log().contains(c.apop ? QStringLiteral("method=APOP") : QStringLiteral("method=PLAIN")));
}

// Crosses clear text and TLS with plain and APOP logins, and runs code 6, which needs TLS 1.3,
// against a real server. The lambda turns the case name into the test name, so names must be
// unique and made of letters, digits and underscores; they also end up in the mailbox user's name.
INSTANTIATE_TEST_SUITE_P(Modes, DovecotLogin,
                         ::testing::Values(LoginCase{"plain", false, false, 1}, LoginCase{"plain_apop", false, true, 1},
                                           LoginCase{"tls", true, false, 5}, LoginCase{"tls13_apop", true, true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DovecotRefusal, AWrongPasswordIsAServerErrorAndTheLineStaysForQuit) {
  // A server of its own: dovecot slows the next logins from a place that failed one.
  kgtest::DovecotServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  ASSERT_TRUE(server.addUser(QStringLiteral("refused"), QStringLiteral("right"), {kThird}));
  ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  POP3SecureSocket s;
  Pop3Events e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.pop3sPort());
  s.setSSLEnabled(true);
  s.setUsername(QStringLiteral("refused"));
  s.setPassword(QStringLiteral("wrong"));
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.hasPrefix(QStringLiteral("error")); }, 10000));
  // "established" comes first because the connection and its TLS handshake succeeded; what failed
  // is the login. The refusal closes nothing by itself, so the socket remains connected and QUIT
  // can still be sent below.
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("error 201")}));
  EXPECT_TRUE(s.IsConnected());
  s.DisconnectFromServer();
  EXPECT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  platform::testing::ForgetTrustedAuthorities();
}

// Both requests are queued without waiting in between. Replies are handled in order, so once "top
// 2" is seen, messages[0] is the answer for message 1 and messages[1] the one for message 2.
TEST_F(DovecotPop3, TopLinesArriveParsedAndUnstuffed) {
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s, true);
  ASSERT_TRUE(login(s, e));
  s.RetrieveLines(1, 3);
  s.RetrieveLines(2, 20);
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("top 2")); })) << e.seen.join(QStringLiteral(", ")).toStdString();
  ASSERT_EQ(e.messages.size(), 2);

  const platform::EmailMessage& first = e.messages[0];
  // The 4 takes in the line end of the last field and the empty line after it, so head plus body
  // lines gives the exact bytes expected.
  const QByteArray head = kFirst.left(kFirst.indexOf("\r\n\r\n") + 4);
  // Three of the five body lines, with their dots as in kFirst: the second line was sent with two
  // dots and the third with three, and one was taken off each.
  EXPECT_EQ(first.RawSource(), head + crlf("Line 1 caf=C3=A9 soft=\n.a line that starts with a dot\n..two dots\n"));
  EXPECT_EQ(first.FromAddress(), "=?UTF-8?Q?Z=C3=A9lie?= <zelie@example.org>");
  // Address and subject are expected in their encoded form, and the body below keeps =C3=A9 and
  // the soft line end: these accessors hand over the text as received, and decoding is left to the
  // caller.
  EXPECT_EQ(first.Subject(), "=?UTF-8?B?Q2Fmw6k=?= ouvert");
  EXPECT_EQ(first.BodyPlainText(), crlf("Line 1 caf=C3=A9 soft=\n.a line that starts with a dot\n..two dots\n"));

  const platform::EmailMessage& second = e.messages[1];
  ASSERT_EQ(second.Attachments().size(), 1);
  EXPECT_EQ(second.Attachments()[0].Name(), QStringLiteral("report.pdf"));
  // No line end follows the text, since in MIME the one before a boundary belongs to the boundary.
  EXPECT_EQ(second.BodyPlainText(), "See the file.");
}

// POP3 only marks messages on DELE and removes them when QUIT is carried out. Two sessions on one
// mailbox show both halves: the first leaves without QUIT and must lose its deletion, the second
// quits properly and must keep its own.
TEST_F(DovecotPop3, DeletionsHoldOnlyOnceQuitIsConfirmed) {
  {
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s, false);
    ASSERT_TRUE(login(s, e));
    s.RemoveMessageAt(1);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("deleted 1")); }));
    s.Disconnect();  // dropped without QUIT
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  }
  {
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s, false);
    ASSERT_TRUE(login(s, e));
    // A new session is needed for this count, as the dropped one could tell nothing about what the
    // server kept. Three messages mean the mark on message 1 was discarded.
    s.CountMessages();
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("count 3")); })) << "a deletion without QUIT was kept";
    s.RemoveMessageAt(2);
    // Queued behind the deletion without waiting. QUIT must go out after DELE has been answered,
    // which the order of "deleted 2", "committed" and "disconnected" confirms.
    s.DisconnectFromServer();
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
    // mid(2) skips "established" and "login", which the helper has already waited for.
    EXPECT_EQ(e.seen.mid(2), QStringList({QStringLiteral("count 3"), QStringLiteral("deleted 2"),
                                          QStringLiteral("committed"), QStringLiteral("disconnected")}));
  }
  // Asks the mailbox itself, since the client's "committed" event shows just what the client
  // believed: 3 messages minus 1 leaves 2.
  EXPECT_TRUE(WaitFor([&] { return server_->mailboxSize(user_) == 2; }));
}

// What a purge relies on: a message keeps its unique id when another client deletes a
// message before it, though its number changes.
TEST_F(DovecotPop3, UniqueIdsFollowTheMessageNotItsNumber) {
  // Ids by message number as the first session saw them, copied out because that session's
  // recorder ends with its block.
  QHash<std::int64_t, QByteArray> before;
  {
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s, false);
    ASSERT_TRUE(login(s, e));
    s.ListUniqueIds(3);
    s.RemoveMessageAt(1);
    s.DisconnectFromServer();
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
    EXPECT_EQ(e.seen.mid(2), QStringList({QStringLiteral("uids 3"), QStringLiteral("deleted 1"),
                                          QStringLiteral("committed"), QStringLiteral("disconnected")}));
    before = e.uids;
  }
  ASSERT_EQ(before.size(), 3);
  // Without distinct ids the comparison at the end would prove nothing: equal ids would match
  // whichever message had moved to number 1.
  EXPECT_NE(before[1], before[2]);
  EXPECT_NE(before[2], before[3]);
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s, true);
  ASSERT_TRUE(login(s, e));
  s.ListUniqueIds(1);  // only the first is kept
  ASSERT_TRUE(WaitFor([&] { return e.hasPrefix(QStringLiteral("uids")); }));
  // Message 1 is gone, so the former message 2 now has number 1 and must show its old id. The map
  // holds that single entry because one id was asked for, although two messages remain.
  EXPECT_EQ(e.uids, (QHash<std::int64_t, QByteArray>{{1, before[2]}}));
  s.DisconnectFromServer();
  EXPECT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
}

// A connection that must fail before the login. Host, trust and port vary separately, so each row
// breaks one condition and leaves the other two in order.
struct TlsFailure {
  const char* name;
  const char* host;
  bool trustCa;
  bool tlsPort;
  int code;
};
void PrintTo(const TlsFailure& c, std::ostream* os) { *os << c.name; }

class DovecotTlsFailure : public DovecotPop3, public ::testing::WithParamInterface<TlsFailure> {};

TEST_P(DovecotTlsFailure, IsAServerErrorBeforeAnyLogin) {
  const TlsFailure& c = GetParam();
  // SetUp has already trusted the authority, so the untrusted case has to take that back before
  // connecting.
  if (!c.trustCa) platform::testing::ForgetTrustedAuthorities();
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s, true);
  // Overrides what configure has just set, so these two lines must stay after it.
  s.setAddress(QString::fromLatin1(c.host));
  s.setPort(c.tlsPort ? server_->pop3sPort() : server_->pop3Port());
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.hasPrefix(QStringLiteral("error")); }, 10000));
  // The error is the sole event: "established" is reported after a finished TLS handshake, so its
  // absence shows that the socket gave up before offering a session to log in to.
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("error %1").arg(c.code)})) << e.errorTexts.join(QStringLiteral("; ")).toStdString();
  EXPECT_FALSE(s.IsConnected());
  // The log is shared by the whole suite, but the user name belongs to this test, so logins of
  // other tests cannot make the check fail.
  EXPECT_FALSE(log().contains(QStringLiteral("user=<") + user_ + QLatin1Char('>')));
}

// The rows are a good certificate from an unknown authority, a trusted one reached under an
// address it does not name, and a TLS handshake tried on the clear-text port. The first two share
// a code because both end in a rejected certificate; the third gets no certificate to judge.
INSTANTIATE_TEST_SUITE_P(
    Cases, DovecotTlsFailure,
    ::testing::Values(TlsFailure{"untrusted_authority", "localhost", false, true, MailError::CertificateRejected},
                      TlsFailure{"host_name_not_in_certificate", "127.0.0.1", true, true, MailError::CertificateRejected},
                      TlsFailure{"server_without_tls", "localhost", true, false, MailError::TlsHandshakeFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- faults, from the scripted server ----

class ScriptedPop3 : public ::testing::Test {
protected:
  // The messages are set before listening, so the first client already finds them, numbered from 1
  // in this order.
  void SetUp() override {
    server_.messages = {kFirst, kSecond, kThird};
    ASSERT_TRUE(server_.listen());
  }
  void configure(POP3SecureSocket& s) {
    s.setAddress(QStringLiteral("127.0.0.1"));
    s.setPort(server_.port());
    s.setUsername(QStringLiteral("user"));
    s.setPassword(QStringLiteral("pass"));
  }
  // The first word of each line the server received, in order of arrival: "TOP 3 0" gives "TOP".
  // Comparing verbs shows which commands went out without repeating their arguments.
  QStringList verbs() const {
    QStringList v;
    for (const QByteArray& l : server_.lines()) v << QString::fromLatin1(l.split(' ').value(0));
    return v;
  }
  ScriptedPop3Server server_;
};

using Reply = ScriptedPop3Server::Reply;

// A scripted misbehaviour, the calls that meet it and what must be reported. The handler sees each
// command line and may answer it; with no value the server replies as usual, which is how USER and
// PASS still succeed in these cases.
struct Fault {
  const char* name;
  std::function<std::optional<Reply>(const QByteArray&)> handler;
  std::function<void(POP3SecureSocket&)> act;  // after the login
  QStringList expected;                        // events after "established", "login"
  bool stillConnected;
};
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class Pop3Faults : public ScriptedPop3, public ::testing::WithParamInterface<Fault> {};

TEST_P(Pop3Faults, AreReportedOnceAndInOrder) {
  const Fault& f = GetParam();
  server_.handler = f.handler;
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("login")); }));
  f.act(s);
  // The 2 stands for "established" and "login": the case "top_refused" expects two events and so
  // waits for four. The short wait after it gives a surplus event time to arrive, and the exact
  // comparison would then fail.
  const int wanted = int(f.expected.size()) + 2;
  ASSERT_TRUE(WaitFor([&] { return e.seen.size() >= wanted; })) << e.seen.join(QStringLiteral(", ")).toStdString();
  WaitFor([] { return false; }, 50);  // nothing more comes
  EXPECT_EQ(e.seen.mid(2), f.expected);
  EXPECT_EQ(s.IsConnected(), f.stillConnected);
}

// Answers lines that begin with verb and leaves the rest to the server. It compares prefixes, so
// "TOP" matches a request for any message while "TOP 1" can single one out.
std::optional<Reply> on(const QByteArray& line, const char* verb, Reply r) {
  if (line.startsWith(verb)) return r;
  return std::nullopt;
}

// The connection survives where the reply stream is still in step: a refused TOP, a refused UIDL,
// or a STAT with a proper "+OK" but no usable numbers. "+OKAY" is not a POP3 status at all, so the
// socket reports 108 and drops the line. A drop while a reply is awaited gives an error and then
// "disconnected"; a drop after a finished reply gives "disconnected" alone. A failed QUIT has its
// own code, 206, since deletions asked for earlier can then not be counted on.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pop3Faults,
    ::testing::Values(
        Fault{"top_refused",
              [](const QByteArray& l) { return on(l, "TOP", Reply::Send("-ERR no such message\r\n")); },
              [](POP3SecureSocket& s) {
                // There are three messages, and the 7 comes back in "error 204 7": the error names
                // the message that was asked for.
                s.RetrieveLines(7, 20);
                s.CountMessages();  // the session goes on after a refusal
              },
              {QStringLiteral("error 204 7"), QStringLiteral("count 3")}, true},
        Fault{"dropped_in_the_middle_of_top",
              [](const QByteArray& l) { return on(l, "TOP", Reply::SendAndClose("+OK\r\nFrom: a@b.c\r\nSubj")); },
              [](POP3SecureSocket& s) { s.RetrieveLines(1, 20); },
              {QStringLiteral("error 102 1"), QStringLiteral("disconnected")}, false},
        Fault{"dropped_before_quit_is_confirmed",
              [](const QByteArray& l) { return on(l, "QUIT", Reply::SendAndClose("")); },
              [](POP3SecureSocket& s) {
                // DELE is answered normally, so "deleted 2" is reported, but the missing answer to
                // QUIT gives 206 in place of "committed". A caller must not take "deleted" as
                // final.
                s.RemoveMessageAt(2);
                s.DisconnectFromServer();
              },
              {QStringLiteral("deleted 2"), QStringLiteral("error 206"), QStringLiteral("disconnected")}, false},
        Fault{"quit_refused",
              [](const QByteArray& l) { return on(l, "QUIT", Reply::SendAndClose("-ERR cannot update\r\n")); },
              [](POP3SecureSocket& s) { s.DisconnectFromServer(); },
              {QStringLiteral("error 206"), QStringLiteral("disconnected")}, false},
        Fault{"stat_without_numbers",
              [](const QByteArray& l) { return on(l, "STAT", Reply::Send("+OK lots\r\n")); },
              [](POP3SecureSocket& s) { s.CountMessages(); },
              {QStringLiteral("error 108")}, true},
        Fault{"reply_that_is_not_pop3",
              [](const QByteArray& l) { return on(l, "DELE", Reply::Send("+OKAY\r\n")); },
              [](POP3SecureSocket& s) { s.RemoveMessageAt(1); },
              {QStringLiteral("error 108 1"), QStringLiteral("disconnected")}, false},
        Fault{"uidl_refused_is_no_error",
              [](const QByteArray& l) { return on(l, "UIDL", Reply::Send("-ERR no such command\r\n")); },
              [](POP3SecureSocket& s) {
                // A server may lack UIDL, so a refusal arrives as "uids refused" instead of an
                // error, and the count that follows shows the session unharmed.
                s.ListUniqueIds(3);
                s.CountMessages();
              },
              {QStringLiteral("uids refused"), QStringLiteral("count 3")}, true},
        Fault{"uidl_dropped_in_the_middle",
              [](const QByteArray& l) { return on(l, "UIDL", Reply::SendAndClose("+OK\r\n1 abc\r\n")); },
              [](POP3SecureSocket& s) { s.ListUniqueIds(3); },
              {QStringLiteral("error 102"), QStringLiteral("disconnected")}, false},
        Fault{"server_closes_while_nothing_is_awaited",
              [](const QByteArray& l) { return on(l, "STAT", Reply::SendAndClose("+OK 3 100\r\n")); },
              [](POP3SecureSocket& s) { s.CountMessages(); },
              {QStringLiteral("count 3"), QStringLiteral("disconnected")}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedPop3, UniqueIdsAreKeptUpToTheNumberAsked) {
  // The ids test the allowed form at its edges: punctuation that is still printable ASCII, and 70
  // characters, the longest id POP3 permits.
  server_.uids = {"first-id", "~!second.id/+=", QByteArray(70, 'z')};
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  // Asked right after Connect, before any login, so these calls also rely on commands being held
  // back until the login is done. Asking for 2 of 3 ids gives "uids 2"; asking for 5 gives "uids
  // 3", as no more exist.
  s.ListUniqueIds(2);
  s.ListUniqueIds(5);
  s.CountMessages();  // the session goes on after the listings
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("count 3")); })) << e.seen.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(e.seen.mid(2), QStringList({QStringLiteral("uids 2"), QStringLiteral("uids 3"), QStringLiteral("count 3")}));
  EXPECT_EQ(e.uids, (QHash<std::int64_t, QByteArray>{{1, "first-id"}, {2, "~!second.id/+="}, {3, QByteArray(70, 'z')}}));
}

// Each line of a listing is checked: a listing that breaks the form proves nothing and
// counts as not offered, as a refusal would; the session goes on.
TEST_F(ScriptedPop3, AMalformedUidlListingIsNotOffered) {
  // 71 characters, one more than the 70 accepted in the test above.
  const QByteArray tooLong = "1 " + QByteArray(71, 'a');
  // In turn: number zero, a leading zero, two blanks, no id with and without a blank, a number
  // that is none, a blank inside the id, bytes outside ASCII, a tab, an id too long, a number
  // given twice, an id given twice, a 19-digit number, and a line of 71680 digits. The 19-digit
  // number would still fit a signed 64-bit integer, so it is refused for its length or size and
  // not because it overflows.
  for (const QByteArray& body : {QByteArray("0 zero\r\n"), QByteArray("01 lead\r\n"), QByteArray("1  two-blanks\r\n"),
                                 QByteArray("1\r\n"), QByteArray("1 \r\n"), QByteArray("x abc\r\n"),
                                 QByteArray("1 a b\r\n"), QByteArray("1 caf\xc3\xa9\r\n"), QByteArray("1 a\tb\r\n"),
                                 tooLong + "\r\n", QByteArray("1 a\r\n2 b\r\n1 c\r\n"), QByteArray("1 a\r\n2 a\r\n"),
                                 QByteArray("1234567890123456789 big\r\n"), QByteArray(70 * 1024, '7') + "\r\n"}) {
    SCOPED_TRACE(body.left(40).toStdString());
    // The status line and the final dot are correct in every round, so the body alone decides the
    // outcome. They also let the client find the end of the listing, which it needs to read the
    // STAT reply that follows.
    server_.handler = [body](const QByteArray& l) { return on(l, "UIDL", Reply::Send("+OK\r\n" + body + ".\r\n")); };
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    s.ListUniqueIds(3);
    s.CountMessages();
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("count 3")); })) << e.seen.join(QStringLiteral(", ")).toStdString();
    // The refusal covers the whole listing: even where the first line is good, as in "1 a"
    // followed by "2 a", no partial set of ids is reported.
    EXPECT_EQ(e.seen.mid(2), QStringList({QStringLiteral("uids refused"), QStringLiteral("count 3")}));
    EXPECT_TRUE(s.IsConnected());
  }
}

// Looks at the same cut as the table case above from the server's side: the client reports 206,
// and the server has indeed committed nothing.
TEST_F(ScriptedPop3, DeletionsAreNotCommittedWhenQuitIsCutOff) {
  server_.handler = [](const QByteArray& l) { return on(l, "QUIT", Reply::SendAndClose("")); };
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  s.RemoveMessageAt(1);
  s.DisconnectFromServer();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  EXPECT_TRUE(e.has(QStringLiteral("error 206")));
  EXPECT_TRUE(server_.committedDeletions().isEmpty());
}

TEST_F(ScriptedPop3, ASilentServerGivesOnlyTheConnectionUntilDropped) {
  // With no greeting the server accepts the connection and then says nothing, so the client must
  // not send USER and has nothing further to report.
  server_.greeting.clear();
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("established")); }));
  // A fixed wait, because the point is that nothing happens. Without it the comparison below could
  // pass just because an early error had not arrived yet.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(e.seen, QStringList{QStringLiteral("established")});
  EXPECT_TRUE(s.IsConnected());
  s.Disconnect();  // what the session engine's time-out does
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  // Dropping the line on request is no failure, so "disconnected" comes without an error, even
  // though a greeting was still awaited.
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("disconnected")}));
  EXPECT_FALSE(s.IsConnected());
}

// Unlike a drop during TOP or UIDL, one during the login gives no error event. A caller that waits
// for "login" or an error must therefore watch for "disconnected" too.
TEST_F(ScriptedPop3, ClosedDuringTheLoginGivesDisconnectedAlone) {
  server_.handler = [](const QByteArray& l) { return on(l, "PASS", Reply::SendAndClose("")); };
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("disconnected")}));
}

TEST_F(ScriptedPop3, ApopWithoutTimestampSendsNoPassword) {
  // APOP needs the timestamp in angle brackets from the greeting, and this greeting has none. The
  // login then has to fail with 202 and must not fall back to USER and PASS.
  server_.greeting = "+OK ready\r\n";
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.setIsEncryptPassword(true);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.hasPrefix(QStringLiteral("error")); }));
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("error 202")}));
  s.DisconnectFromServer();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  // QUIT is the one command that went out, which also shows that the connection was still usable
  // after the failed login.
  EXPECT_EQ(verbs(), QStringList{QStringLiteral("QUIT")});
  // Searches the raw bytes for the password that configure sets. The match is case sensitive, so
  // it looks for the secret and not for the verb PASS, which the line above rules out.
  EXPECT_FALSE(server_.rawReceived().contains("pass"));
}

TEST_F(ScriptedPop3, ApopSendsTheDigestOfTheTimestamp) {
  // The digest is an MD5 over the timestamp, brackets included, followed directly by the password,
  // written in lowercase hex. A change of order, a dropped bracket or uppercase digits would alter
  // the line compared below.
  server_.greeting = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n";
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.setUsername(QStringLiteral("mrose"));
  s.setPassword(QStringLiteral("tanstaaf"));
  s.setIsEncryptPassword(true);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("login")); }));
  // The example of RFC 1939.
  EXPECT_EQ(server_.lines().value(0), "APOP mrose c4c9334bac560ecc979e58001b3e22fb");
}

TEST_F(ScriptedPop3, CommandsAskedBeforeTheLoginFollowIt) {
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  s.CountMessages();
  // Zero body lines is a valid request: the answer is the header and its empty line, so "short" is
  // missing from the source compared at the end.
  s.RetrieveLines(3, 0);
  s.DisconnectFromServer();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("login"), QStringLiteral("count 3"),
                                 QStringLiteral("top 3"), QStringLiteral("committed"), QStringLiteral("disconnected")}));
  // The server's view has to agree with the events: nothing overtakes USER and PASS, and QUIT goes
  // last, although all calls were made before the login.
  EXPECT_EQ(verbs(), QStringList({QStringLiteral("USER"), QStringLiteral("PASS"), QStringLiteral("STAT"),
                                  QStringLiteral("TOP"), QStringLiteral("QUIT")}));
  EXPECT_EQ(e.messages.value(0).RawSource(), crlf("From: carol@example.org\nSubject: Third\n\n"));
}

TEST_F(ScriptedPop3, EndMarksInsideTheTextAreUnstuffed) {
  // The lines ".", ".." and ".x" travel as "..", "..." and "..x". Taking the first for the end
  // mark would cut the message there, and removing more than one dot would damage the other two.
  const QByteArray text = crlf("Subject: dots\n\n.\n..\n.x\nend\n");
  server_.messages = {text};
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  s.RetrieveLines(1, 10);
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("top 1")); }));
  EXPECT_EQ(e.messages.value(0).RawSource(), text);
}

TEST_F(ScriptedPop3, AnEndlessReplyLineIsRefused) {
  // 71680 bytes without a line end, and the server does not close afterwards. The client has to
  // stop by itself, for otherwise it would keep collecting a status line that may never finish.
  server_.handler = [](const QByteArray& l) { return on(l, "STAT", Reply::Send(QByteArray(70 * 1024, 'x'))); };
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  s.CountMessages();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
  EXPECT_TRUE(e.has(QStringLiteral("error 108")));
}

// However a reply comes, it ends: one that brings more than 64 MiB past what is kept of
// it is refused and the connection dropped, fast as it may come.
TEST_F(ScriptedPop3, AReplyThatNeverEndsIsRefusedPastItsBound) {
  // Chunks of at least 1 MiB for the server to stream. A line takes 998 characters and 2 for its
  // end, so the loop stops at 1049 lines, or 1,049,000 bytes.
  QByteArray lines, listing;
  while (lines.size() < (1 << 20)) lines += QByteArray(998, 'y') + "\r\n";
  for (int n = 1; listing.size() < (1 << 20); ++n) listing += QByteArray::number(n) + " id" + QByteArray::number(n) + "\r\n";
  struct Case {
    const char* name;
    const char* command;
    Reply reply;
    QString error;
  };
  // Covers the three ways of growing without end: many ordinary lines, one line that never ends,
  // and a listing. The TOP errors carry the message number 1; UIDL concerns no single message, so
  // its error has none.
  for (const Case& c : {Case{"TOP lines", "TOP", Reply::Endless("+OK\r\nSubject: x\r\n\r\n", lines, 0), "error 108 1"},
                        Case{"TOP one line", "TOP", Reply::Endless("+OK\r\nSubject: x\r\n\r\n", QByteArray(1 << 20, 'y'), 0),
                             "error 108 1"},
                        Case{"UIDL", "UIDL", Reply::Endless("+OK\r\n", listing, 0), "error 108"}}) {
    SCOPED_TRACE(c.name);
    server_.handler = [&c](const QByteArray& l) { return on(l, c.command, c.reply); };
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    if (QByteArray(c.command) == "TOP")
      s.RetrieveLines(1, 20);
    else
      s.ListUniqueIds(3);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }, 60000))
        << e.seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(e.seen.mid(2), QStringList({c.error, QStringLiteral("disconnected")}));
    // Code 108 also stands for malformed replies, so the text is checked to be sure that the size
    // bound was what stopped this one.
    EXPECT_TRUE(e.errorTexts.value(0).contains(QStringLiteral("longer than"))) << e.errorTexts.value(0).toStdString();
  }
}

// A reply that trickles in without end is refused once 10 minutes have passed since its
// command, a status line as well as a multi-line reply.
TEST_F(ScriptedPop3, AReplyStillComingTenMinutesAfterItsCommandIsRefused) {
  for (const char* command : {"STAT", "TOP"}) {
    SCOPED_TRACE(command);
    const bool top = QByteArray(command) == "TOP";
    // One character at a time, so that the reply keeps moving without ending: the STAT line
    // becomes "+OK 3111..." and the TOP reply a body or header line with no end. A limit on
    // silence alone would not catch this.
    server_.handler = [&](const QByteArray& l) {
      return on(l, command, Reply::Endless(top ? "+OK\r\nSubject: slow\r\n" : "+OK 3", "1", 50));
    };
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    top ? s.RetrieveLines(1, 20) : s.CountMessages();
    // The clock may be moved once the server has the command, since the ten minutes count from
    // there. Moved earlier, the jump would fall before the start and shorten nothing.
    ASSERT_TRUE(WaitFor([&] { return verbs().contains(QString::fromLatin1(command)); }));
    // Ten seconds short of the limit, however slowly this machine runs: more of the reply
    // comes, and it is still taken.
    platform::testing::AdvanceClock(10 * 60 * 1000 - 10000);
    // Three more chunks must be sent after the jump, so that the client meets fresh data at the
    // new time. The two events still seen are "established" and "login".
    const int streamed = server_.streamedChunks();
    ASSERT_TRUE(WaitFor([&] { return server_.streamedChunks() >= streamed + 3; }, 10000));
    EXPECT_EQ(e.seen.size(), 2) << e.seen.join(QStringLiteral(", ")).toStdString();
    // 590,000 ms and 11,000 ms make 601,000 ms, just past the limit of 600,000; the real time
    // spent in between adds to it.
    platform::testing::AdvanceClock(11000);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("disconnected")); }));
    EXPECT_EQ(e.seen.mid(2), QStringList({top ? QStringLiteral("error 108 1") : QStringLiteral("error 108"),
                                          QStringLiteral("disconnected")}));
    EXPECT_TRUE(e.errorTexts.value(0).contains(QStringLiteral("10 minutes"))) << e.errorTexts.value(0).toStdString();
    // Done in every round, so that the second command and later tests start from an unmoved clock.
    platform::testing::ResetClock();
  }
}

// A TOP reply is kept as long as its line count makes sensible, never more: a hostile
// server cannot make the client hold tens of MB for 20 lines. A longer one is read to its
// end, the message made of what was kept, and the session goes on.
TEST_F(ScriptedPop3, ATopReplyBeyondWhatItsLinesAllowIsKeptInPartAndTheSessionGoesOn) {
  // 2 MiB plus 8 KiB for each of the 20 lines asked: 2,097,152 + 163,840 = 2,260,992 bytes.
  const qsizetype cap = (qsizetype(2) << 20) + 20 * 8 * 1024;
  const QByteArray head = "+OK\r\nSubject: big\r\n\r\n";
  // Builds a full reply with its status line and end mark. It adds lines of 1000 bytes until the
  // size is reached, so the result runs slightly over it.
  auto lines = [&](qsizetype size) {
    QByteArray r = head;
    const QByteArray line = QByteArray(998, 'x') + "\r\n";
    while (r.size() < size) r += line;
    return r + ".\r\n";
  };
  struct Case {
    const char* name;
    QByteArray reply;
    bool whole;
  };
  // What is kept of a reply cut at the cap: every whole line up to the first that does
  // not fit.
  auto keptUnderCap = [&](const QByteArray& reply) {
    // Drops the 5 bytes of "+OK" with its line end and the 3 of the end mark, leaving what the
    // message source would be if nothing were cut.
    const QByteArray text = reply.mid(5, reply.size() - 5 - 3);
    qsizetype end = 0;
    // The loop header does the work: end moves past each line that still fits. In the 6 MB case of
    // short lines, 16 header bytes and 2260 lines make 2,260,016 bytes, and one more line would
    // pass the cap. In the long-line case end stops after "first", at 23 bytes.
    for (qsizetype next; (next = text.indexOf("\r\n", end)) >= 0 && next + 2 <= cap;) end = next + 2;
    return text.left(end);
  };
  for (const Case& c : {Case{"1 MB of lines", lines(qsizetype(1) << 20), true},
                        Case{"6 MB of lines", lines(qsizetype(6) << 20), false},
                        // One line of 6 MB, then one that looks like the end mark, stuffed.
                        Case{"a 6 MB line", head + "first\r\n" + QByteArray(6 << 20, 'y') + "\r\n..\r\n.\r\n", false}}) {
    SCOPED_TRACE(c.name);
    // Matches message 1 alone, so the request for message 3 gets the server's normal answer.
    server_.handler = [&](const QByteArray& l) { return on(l, "TOP 1", Reply::Send(c.reply)); };
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    s.RetrieveLines(1, 20);
    // This second request shows that the rest of the big reply was read and thrown away. Bytes
    // left over from it would be taken for the answer here, and the subject "Third" would not
    // appear.
    s.RetrieveLines(3, 20);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("top 3")) || e.has(QStringLiteral("disconnected")); }, 20000))
        << e.seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(e.seen.mid(2), QStringList({QStringLiteral("top 1"), QStringLiteral("top 3")}));
    ASSERT_EQ(e.messages.size(), 2);
    EXPECT_EQ(e.messages[0].Subject(), "big");
    const QByteArray kept = e.messages[0].RawSource();
    EXPECT_LE(kept.size(), cap);
    if (c.whole) {
      EXPECT_EQ(kept.size(), c.reply.size() - 5 - 3);  // without "+OK" and the end mark
    } else {
      EXPECT_EQ(kept, keptUnderCap(c.reply));
    }
    EXPECT_EQ(e.messages[1].Subject(), "Third");
    EXPECT_TRUE(s.IsConnected());
  }
}

// The header is kept up to a room of its own, whatever the line count: the fetch (200
// lines) and the purge (20) read one header alike, whole or cut at the same line, and a
// header cut short says so. A body cut short leaves the header whole.
TEST_F(ScriptedPop3, OneHeaderReadsTheSameWhateverTheLineCount) {
  // Places the padding field before From, To and Subject, so a header cut at that field loses the
  // sender as well. The parameters size the header and the body independently.
  auto mail = [](qsizetype fieldSize, qsizetype bodyLines, qsizetype lineSize) {
    QByteArray m = "Received: from relay.kg.test\r\nX-Padding: " + QByteArray(fieldSize, 'p') +
                   "\r\nFrom: <spam@kg.test>\r\nTo: <me@kg.test>\r\nSubject: Offer\r\n\r\n";
    for (qsizetype i = 0; i < bodyLines; ++i) m += QByteArray(lineSize, 'b') + "\r\n";
    return m;
  };
  // The three flags are separate because they answer different questions: a header cut short also
  // makes the body not whole, while a cut body leaves headerCut false.
  struct Case {
    const char* name;
    QByteArray mail;
    bool headerCut;
    bool wholeBody;  // fewer lines than asked, and nothing left out
    bool cut;        // lines left out, of the header or the body
  };
  // In the long-body case a line takes 300,002 bytes. By the room formula tested further down, 20
  // lines allow 2,260,992 bytes, enough for 7 such lines, and 200 lines allow 3,735,552, enough
  // for 12. Both readings are cut, at different places.
  for (const Case& c : {Case{"a 2.5 MB field", mail(2'500'000, 3, 70), false, true, false},
                        Case{"a 5 MB field", mail(5'000'000, 3, 70), true, false, true},
                        // Lines of 300 kB: more than the body's room with 20 lines and with 200.
                        Case{"a long body", mail(10, 30, 300'000), false, false, true}}) {
    SCOPED_TRACE(c.name);
    server_.messages = {c.mail};
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    // The larger request goes first, so messages[0] is the fetch and messages[1] the purge's
    // reading.
    s.RetrieveLines(1, 200);
    s.RetrieveLines(1, 20);
    ASSERT_TRUE(WaitFor([&] { return e.messages.size() == 2 || e.has(QStringLiteral("disconnected")); }, 20000));
    ASSERT_EQ(e.messages.size(), 2);
    const platform::EmailMessage& fetched = e.messages[0];
    const platform::EmailMessage& again = e.messages[1];
    const qsizetype headerEnd = c.mail.indexOf("\r\n\r\n") + 4;
    for (const platform::EmailMessage* m : {&fetched, &again}) {
      EXPECT_EQ(m->HeaderCut(), c.headerCut);
      EXPECT_EQ(m->WholeBody(), c.wholeBody);
      EXPECT_EQ(m->Cut(), c.cut);
      // From stands after the padding, so a header cut there gives an empty sender. Code that
      // judges by the sender has to look at HeaderCut first.
      EXPECT_EQ(m->FromAddress(), c.headerCut ? "" : "<spam@kg.test>");
      // Cut: the lines before the field that did not fit, nothing after it.
      EXPECT_EQ(m->RawSource().left(headerEnd),
                c.headerCut ? QByteArray("Received: from relay.kg.test\r\n") : c.mail.left(headerEnd));
    }
    // Whole lines only: what the purge holds of the body, the fetch holds too.
    EXPECT_TRUE(fetched.RawBody().startsWith(again.RawBody()));
    EXPECT_TRUE(s.IsConnected());
  }
}

// A reply holds the whole message when the server did not stop at the count: fewer body
// lines came than were asked, or more (a message without an empty line is all header to
// the server, or the server ignores the count). They are counted as the server counts
// them: with an empty line, those after the first one, whatever lines that are no field
// stand in the header before it; without one (a header-only message, or lines that are no
// field straight after the header), every line after the fields. As many as asked may be
// a part, and so is a reply cut short.
TEST_F(ScriptedPop3, ABodyIsWholeUnlessAsManyLinesCameAsWereAsked) {
  const QByteArray head = "From: <spam@kg.test>\r\nSubject: Offer\r\n";
  auto lines = [](int n) {
    QByteArray body;
    for (int i = 1; i <= n; ++i) body += "line " + QByteArray::number(i) + "\r\n";
    return body;
  };
  // 25 valid fields, used after a line that is no field. With that line they make 26 lines, more
  // than the 20 asked.
  QByteArray fields;
  for (int i = 1; i <= 25; ++i) fields += "X-Field-" + QByteArray::number(i) + ": value\r\n";
  // One message and whether its body counts as whole when 20 lines are asked. serverIgnoresCount
  // has a default, so rows for a server that respects the count can leave it out.
  struct Case {
    const char* name;
    QByteArray mail;
    bool whole;  // with 20 lines asked
    bool serverIgnoresCount = false;
  };
  // Exactly 20 lines is the doubtful number. With 21 lines a server that respects the count sends
  // 20, so the body may be a part; one that ignores it sends 21, which proves it did not stop. The
  // junk rows catch a body begun too early: "junk", the empty line and 18 lines would add up to 20
  // and look partial, though 18 came. The wrapped subject with 16 lines sets the same trap. In the
  // last row two lines of 1 MiB fit the room and the rest is left out.
  for (const Case& c : {Case{"no body line", head + "\r\n", true},
                        Case{"no empty line after the header", head, true},
                        Case{"no empty line, then 3 lines that are no field", head + lines(3), true},
                        Case{"no empty line, then 19 lines that are no field", head + lines(19), true},
                        // A server that leaves the empty line out and cuts at the count.
                        Case{"no empty line, then 20 lines that are no field", head + lines(20), false},
                        // More than asked: all of it is header to the server, sent whole.
                        Case{"no empty line, then 21 lines that are no field", head + lines(21), true},
                        Case{"a blank line where the empty line would be, then 25 lines",
                             head + " \r\n" + lines(25), true},
                        Case{"a line that is no field, then 25 fields, no empty line", head + "junk\r\n" + fields, true},
                        Case{"a server that ignores the count, 5 lines", head + "\r\n" + lines(5), true, true},
                        Case{"a server that ignores the count, 20 lines", head + "\r\n" + lines(20), false, true},
                        Case{"a server that ignores the count, 21 lines", head + "\r\n" + lines(21), true, true},
                        Case{"a server that ignores the count, 25 lines", head + "\r\n" + lines(25), true, true},
                        // A line of the header that is no field: the body still begins after
                        // the empty line.
                        Case{"a line that is no field, then 18 lines", head + "junk\r\n\r\n" + lines(18), true},
                        Case{"a line that is no field, then 19 lines", head + "junk\r\n\r\n" + lines(19), true},
                        Case{"a line that is no field, then 20 lines", head + "junk\r\n\r\n" + lines(20), false},
                        Case{"a wrapped subject, fields, then 16 lines",
                             "From: <spam@kg.test>\r\nSubject: Viagra offer for\r\nyou today only\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + lines(16), true},
                        Case{"a wrapped subject, fields, then 20 lines",
                             "From: <spam@kg.test>\r\nSubject: Viagra offer for\r\nyou today only\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + lines(20), false},
                        Case{"a line that is no field, fields, no empty line",
                             head + "junk\r\nMIME-Version: 1.0\r\n", true},
                        Case{"19 lines", head + "\r\n" + lines(19), true},
                        Case{"20 lines", head + "\r\n" + lines(20), false},
                        Case{"21 lines", head + "\r\n" + lines(21), false},
                        // Empty lines inside the body count as lines; only the first ends the header.
                        Case{"20 lines, empty ones among them", head + "\r\n\r\n\r\n" + lines(18), false},
                        Case{"19 lines, empty ones among them", head + "\r\n\r\n\r\n" + lines(17), true},
                        // A line that looks like the end mark comes stuffed and counts once.
                        Case{"20 lines, one a dot", head + "\r\n.\r\n" + lines(19), false},
                        // Fewer lines than asked, but more bytes than the reply keeps.
                        Case{"5 lines of 1 MB", head + "\r\n" + (QByteArray(1 << 20, 'x') + "\r\n").repeated(5), false}}) {
    SCOPED_TRACE(c.name);
    // Message and counting mode are set in every round, because the server object is shared by all
    // of them and would otherwise keep the previous row's mode.
    server_.messages = {c.mail};
    server_.topIgnoresCount = c.serverIgnoresCount;
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    s.RetrieveLines(1, 20);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("top 1")) || e.has(QStringLiteral("disconnected")); }));
    ASSERT_EQ(e.messages.size(), 1);
    EXPECT_EQ(e.messages[0].WholeBody(), c.whole);
  }
}

// A read given the room of a read of fewer lines keeps no more than that read would,
// however many lines it asks and however many more the server sends.
TEST_F(ScriptedPop3, AReadKeepsNoMoreThanTheRoomItIsGiven) {
  // Kept small and free of odd lines, so that what is measured below is the room of the body
  // alone.
  const QByteArray head = "From: <spam@kg.test>\r\nSubject: Offer\r\n\r\n";
  // 20 MB in lines of 10 kB, sent whatever the count asked.
  const QByteArray line = QByteArray(10'000, 'x') + "\r\n";
  // 2000 lines of 10,002 bytes, 20,004,000 in all: far beyond the largest room in the table, yet
  // below the 64 MiB at which a reply is refused.
  const QByteArray reply = "+OK\r\n" + head + line.repeated(2'000) + ".\r\n";
  server_.handler = [&](const QByteArray& l) { return on(l, "TOP 1", Reply::Send(reply)); };
  struct Case {
    int lines;
    int roomOf;
    qsizetype room;  // what the body may keep
  };
  // The smaller of the two line counts sets the room. Asking for 1,000,000 lines with the room of
  // 20 allows 2,260,992 bytes, and asking for 20 with the room of 1000 allows the same. The room
  // given can lower the allowance but not raise it.
  for (const Case& c : {Case{200, 200, 2 * 1024 * 1024 + 200 * 8 * 1024}, Case{1'000'000, 200, 2 * 1024 * 1024 + 200 * 8 * 1024},
                        Case{1'000'000, 20, 2 * 1024 * 1024 + 20 * 8 * 1024}, Case{20, 1000, 2 * 1024 * 1024 + 20 * 8 * 1024}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines asked, room of " + std::to_string(c.roomOf));
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.Connect();
    s.RetrieveLines(1, c.lines, c.roomOf);
    ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("top 1")) || e.has(QStringLiteral("disconnected")); }, 60000));
    ASSERT_EQ(e.messages.size(), 1);
    const platform::EmailMessage& m = e.messages[0];
    // Far more than 20 lines came in the last row, which alone would mean a whole body, but lines
    // were left out for lack of room and that decides.
    EXPECT_FALSE(m.WholeBody());
    EXPECT_LE(m.RawBody().size(), c.room);
    // The lower bound stops a client that keeps too little from passing. For a room of 2,260,992
    // bytes 226 lines fit, making 2,260,452; one more line would not.
    EXPECT_GT(m.RawBody().size(), c.room - line.size());
    // The room is a matter for the client: the command on the wire still carries the full number
    // of lines asked.
    EXPECT_TRUE(server_.lines().contains("TOP 1 " + QByteArray::number(c.lines)));
  }
}

// A line end inside the user name would finish the USER command early and let the server read
// "DELE 1" as a command of its own. A bare line feed is refused as well, since some servers take
// it for a line end.
TEST_F(ScriptedPop3, SettingsThatWouldInjectCommandsAreRefused) {
  for (const QString& user : {QStringLiteral("bob\r\nDELE 1"), QStringLiteral("bob\nx")}) {
    POP3SecureSocket s;
    Pop3Events e(s);
    configure(s);
    s.setUsername(user);
    s.Connect();
    ASSERT_TRUE(WaitFor([&] { return !e.seen.isEmpty(); }));
    // Error 107 comes without "established", and the server counts no connection: the settings are
    // checked before anything is opened.
    EXPECT_EQ(e.seen, QStringList{QStringLiteral("error 107")});
  }
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(ScriptedPop3, EventsNeverRunInsideTheAskingCall) {
  // Asked from a worker fiber on a socket that is not connected: the failure comes
  // later, from the event loop, on the main stack.
  POP3SecureSocket s;
  Pop3Events e(s);
  bool returned = false;
  bool errorBeforeReturn = false;
  platform::Thread worker;
  worker.Run = [&] {
    s.CountMessages();
    // Taken right after the call, still inside the worker. An event delivered during CountMessages
    // would already be in the list here, which a check made after the wait could not tell.
    errorBeforeReturn = !e.seen.isEmpty();
    returned = true;
  };
  worker.Start();
  // Error 106 is the answer to a command on a socket that was never connected. By the time it is
  // seen, the worker must have finished its call.
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("error 106")); }));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(errorBeforeReturn);
  EXPECT_FALSE(e.deliveredInsideFiber);
}

// Once Close is called the owner hears nothing more, neither the answer to the pending STAT nor
// the disconnection. Calling Disconnect alone would still deliver the latter.
TEST_F(ScriptedPop3, CloseDropsTheEventsNotYetDelivered) {
  POP3SecureSocket s;
  Pop3Events e(s);
  configure(s);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("login")); }));
  s.CountMessages();
  s.Disconnect();  // Disconnected is queued...
  s.Close();       // ...and dropped
  // Gives queued events a chance to come out. Without the wait the list would be unchanged whether
  // they had been dropped or were merely late.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(e.seen, QStringList({QStringLiteral("established"), QStringLiteral("login")}));
}

// ---- TLS protocol floor ----

struct TlsFloor {
  const char* name;
  int connectionType;
  bool connects;
};
void PrintTo(const TlsFloor& c, std::ostream* os) { *os << c.name; }

class Pop3TlsFloor : public ::testing::TestWithParam<TlsFloor> {};

TEST_P(Pop3TlsFloor, AgainstAServerLimitedToTls12) {
  // Needed for the rows that connect: without the trusted authority they would fail on the
  // certificate, whatever the protocol version.
  ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  ScriptedPop3Server server;
  // Limits the server to exactly TLS 1.2. A client that accepts 1.2 or later agrees on it; one
  // that demands 1.3 finds no common version.
  ASSERT_TRUE(server.listen(ScriptedPop3Server::TlsConfiguration(QSsl::TlsV1_2)));
  POP3SecureSocket s;
  Pop3Events e(s);
  s.setAddress(QStringLiteral("localhost"));
  s.setPort(server.port());
  s.setUsername(QStringLiteral("u"));
  s.setPassword(QStringLiteral("p"));
  s.setSSLEnabled(true);
  s.setSSLConnectionType(GetParam().connectionType);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return e.has(QStringLiteral("login")) || e.hasPrefix(QStringLiteral("error")); }, 10000));
  if (GetParam().connects) {
    EXPECT_TRUE(e.has(QStringLiteral("login")));
    EXPECT_TRUE(s.SSLConnected());
  } else {
    // The handshake fails before the connection is reported as established, and the empty list of
    // received lines shows that no user name or password was sent.
    EXPECT_EQ(e.seen, QStringList{QStringLiteral("error 104")});
    EXPECT_TRUE(server.lines().isEmpty());
  }
  platform::testing::ForgetTrustedAuthorities();
}

// Codes 1, 3, 4 and 5 accept TLS 1.2, while code 6 sets the floor at 1.3 and is the one that must
// fail here.
INSTANTIATE_TEST_SUITE_P(Codes, Pop3TlsFloor,
                         ::testing::Values(TlsFloor{"code1", 1, true}, TlsFloor{"code3", 3, true}, TlsFloor{"code4", 4, true},
                                           TlsFloor{"code5", 5, true}, TlsFloor{"code6_needs_tls13", 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The client is set to TLS but the server speaks clear text and sends its greeting at once. The
// client must not carry on without encryption. No authority needs trusting, as no certificate is
// ever shown.
TEST(Pop3Tls, ServerThatAnswersInClearGetsNoCredential) {
  ScriptedPop3Server server;
  ASSERT_TRUE(server.listen());
  POP3SecureSocket s;
  Pop3Events e(s);
  s.setAddress(QStringLiteral("127.0.0.1"));
  s.setPort(server.port());
  s.setUsername(QStringLiteral("user"));
  s.setPassword(QStringLiteral("topsecret"));
  s.setSSLEnabled(true);
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return !e.seen.isEmpty(); }, 10000));
  EXPECT_EQ(e.seen, QStringList{QStringLiteral("error 104")});
  // Looks in the raw bytes and not in the parsed lines, so that a fragment sent without a line end
  // would be found too.
  EXPECT_FALSE(server.rawReceived().contains("topsecret"));
  EXPECT_FALSE(server.rawReceived().contains("USER"));
}

TEST(Pop3Tls, ConnectionTypeCodesMapToAProtocolFloor) {
  EXPECT_EQ(platform::TlsProtocolForConnectionType(1), QSsl::TlsV1_2OrLater);
  EXPECT_EQ(platform::TlsProtocolForConnectionType(3), QSsl::TlsV1_2OrLater);
  EXPECT_EQ(platform::TlsProtocolForConnectionType(6), QSsl::TlsV1_3OrLater);
  // A code outside the known set falls back to the floor of TLS 1.2, so a stray value in stored
  // settings neither fails nor opens the way to older protocols.
  EXPECT_EQ(platform::TlsProtocolForConnectionType(42), QSsl::TlsV1_2OrLater);
  // VerifyPeer makes the handshake fail on a bad certificate; the certificate cases above depend
  // on it.
  EXPECT_EQ(platform::SecureConfiguration(5).peerVerifyMode(), QSslSocket::VerifyPeer);
}

// Nothing listens on the chosen port, so the attempt is refused outright. It gives error 100
// alone: "disconnected" does not follow a connection that never came about.
TEST(Pop3, RefusedConnectionIsAServerError) {
  POP3SecureSocket s;
  Pop3Events e(s);
  s.setAddress(QStringLiteral("127.0.0.1"));
  s.setPort(kgtest::FreeLoopbackPort());
  s.Connect();
  ASSERT_TRUE(WaitFor([&] { return !e.seen.isEmpty(); }));
  EXPECT_EQ(e.seen, QStringList{QStringLiteral("error 100")});
}

}  // namespace
