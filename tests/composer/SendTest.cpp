// Sending a reply to aiosmtpd on loopback and reading it back with Python's email
// package; a reply to a listed message whose sender's name holds signs; a refused
// recipient, a silent server (time-out and Stop), a large attachment that takes longer
// than the time-out to go out, and a forced quit during the waits of the send's handlers.

#include "tests/composer/ComposerFixture.h"

#include "platform/mail/EmailMessage.h"
#include "platform/mail/SecureConnection.h"
#include "platform/system/Sound.h"
#include "pop3/WinSocket.h"
#include "tests/servers/SmtpServer.h"
#include "tests/servers/TestCertificates.h"
#include "texts/Localisation.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <poll.h>

namespace pt = platform::testing;
using kgtest::SmtpServer;
using kgtest::WaitFor;

namespace {

// What the one question of a send said: its message and its explanation.
struct Told {
  QString message, explanation;
};
void KeepWhatIsTold(kgtest::ScriptedDialogs& dialogs, Told& told) {
  dialogs.answer(1, [&told](const platform::testing::DialogRequest& r) { told = {r.message, r.explanation}; });
}

// The message as a mail reader sees it (Python's email package, policy default).
QJsonObject readBack(const QByteArray& data) {
  static const char* script = R"(
import sys, json, base64, email
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read().replace(b'\r\n', b'\n'), policy=policy.default)
body = m.get_body(('plain',))
print(json.dumps({
  'from': str(m['from']), 'subject': str(m['subject']), 'xmailer': str(m['x-mailer']), 'cc': str(m['cc'] or ''),
  'to': str(m['to']), 'bcc': m['bcc'] is not None, 'mimeVersions': len(m.get_all('MIME-Version') or []),
  'text': body.get_content() if body is not None else None,
  'files': [[p.get_filename(), p.get_content_type(), base64.b64encode(p.get_payload(decode=True)).decode()]
            for p in m.iter_attachments()]}))
)";
  QProcess py;
  py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
  py.waitForStarted();
  py.write(data);
  py.closeWriteChannel();
  py.waitForFinished(60000);
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

class SendTest : public ComposerTest {
protected:
  void SetUp() override {
    ComposerTest::SetUp();
    ASSERT_TRUE(kgtest::TestCertificates::TrustForTests());
  }
  void TearDown() override {
    platform::testing::ForgetTrustedAuthorities();
    ComposerTest::TearDown();
  }
  void useServer(quint16 port, bool tls = false, int mode = 0, const QString& user = {}, const QString& password = {}) {
    main().ServerSMTP[0] = "localhost";  // the name the test certificate carries
    main().PortOut[0] = port;
    main().SecureSLout[0] = tls;
    main().ModeSMTP[0] = std::int16_t(mode);
    main().AuthentifOut[0] = !user.isEmpty();
    main().UserNameOut[0] = user;
    main().UserPassOut[0] = password;
  }
  // The message listed alone, as a fetch lists it, and selected for a reply.
  void listAndSelect(const std::shared_ptr<platform::EmailMessage>& msg) {
    auto* list = main().ListBoxMessages();
    list->RemoveAllRows();
    list->AddRow(QStringList{"", "1", "1", "Home", WinSocket::TexteExpediteur(msg->FromAddress()), "hello", "", "1", "",
                             "", "inco", "inco", ""});
    main().EmailNo = {msg};
    main().NbTousMess = 1;
    list->setSelectedRowIndex(0);
  }
  QString file(const QString& name, const QByteArray& content) {
    return kgtest::WriteFile(kgtest::TempHome() + "/files/" + name, content);
  }
  // The send has ended, whatever its outcome (the progress bar goes), then the window
  // has closed. On a busy machine the exchange with the server can take seconds, so it
  // gets a wide limit: a send that stalls ends anyway at the program's own silence
  // time-out, with the window left open. Only the close that follows a confirmation
  // gets the short one.
  bool sentAndClosed() {
    const bool ended =
        WaitFor([] { return !WinMessage::existing() || !WinMessage::existing()->ProgBarSend()->Visible(); }, 60000);
    return ended && closed();
  }
};

struct ServerCase {
  const char* name;
  SmtpServer::Tls tls;
  int mode;
  bool login;
};
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class SendOverEachConnection : public SendTest, public ::testing::WithParamInterface<ServerCase> {};

}  // namespace

TEST_P(SendOverEachConnection, ReplyArrivesWithItsSubjectTextAndAttachments) {
  const ServerCase& c = GetParam();
  SmtpServer server;
  SmtpServer::Options options;
  options.tls = c.tls;
  if (c.login) {
    options.user = "me";
    options.password = "secret";
  }
  ASSERT_TRUE(server.start(options)) << server.error().toStdString();
  useServer(server.port(), c.tls != SmtpServer::Tls::None, c.mode, c.login ? "me" : "", c.login ? "secret" : "");

  QByteArray binary(70000, '\0');
  for (int i = 0; i < binary.size(); ++i) binary[i] = char(QRandomGenerator::global()->bounded(256));
  const QString longName = QString::fromUtf8("Relevé de comptes annuel détaillé – exercice «2026» définitif.pdf");
  app().WmessPJ = {platform::FolderItem(file(longName, binary)), platform::FolderItem(file("notes.txt", "a\nb\n"))};

  WinMessage& w = open(0, "bob@example.org", "", "Re: Déjà vu", "\n--\r\nMe");
  ASSERT_EQ(w.ListboxPJ()->RowCount(), 2);
  w.TxtAreaMessage()->setText("Bonjour, ça va ?\r\n.\n..\n--\nMe");
  w.EditFieldDestEmBcc()->setText("hidden@example.org");
  w.CheckBoxExpCc()->setValue(true);
  w.PushButtonSend()->Press();
  EXPECT_TRUE(w.ProgBarSend()->Visible());
  EXPECT_FALSE(w.PushButtAddPJ()->Enabled());
  EXPECT_FALSE(w.EditFieldObjet()->Enabled());
  EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Arreter());

  ASSERT_TRUE(sentAndClosed()) << "a confirmed send closes the window";
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0].sender, "me@example.org");
  EXPECT_EQ(got[0].recipients, (QStringList{"bob@example.org", "me@example.org", "hidden@example.org"}));
  const QJsonObject m = readBack(got[0].data);
  EXPECT_EQ(m["subject"].toString(), QString::fromUtf8("Re: Déjà vu"));
  EXPECT_EQ(m["text"].toString(), QString::fromUtf8("Bonjour, ça va ?\n.\n..\n--\nMe\n"));
  EXPECT_EQ(m["xmailer"].toString(), "Kestrelgate 3.3.1");
  EXPECT_EQ(m["cc"].toString(), "me@example.org");
  EXPECT_FALSE(m["bcc"].toBool()) << "no Bcc header";
  EXPECT_EQ(m["mimeVersions"].toInt(), 1);
  const QJsonArray files = m["files"].toArray();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(files[0].toArray()[0].toString(), longName);
  EXPECT_EQ(files[0].toArray()[1].toString(), "application/pdf");
  EXPECT_EQ(QByteArray::fromBase64(files[0].toArray()[2].toString().toLatin1()), binary);
  EXPECT_EQ(files[1].toArray()[0].toString(), "notes.txt");
  EXPECT_EQ(files[1].toArray()[1].toString(), "text/plain");
  EXPECT_EQ(QByteArray::fromBase64(files[1].toArray()[2].toString().toLatin1()), QByteArray("a\nb\n"));
  EXPECT_EQ(app().WmessPJ.size(), 2) << "the attachments stay for the next reply";
}

INSTANTIATE_TEST_SUITE_P(Connections, SendOverEachConnection,
                         ::testing::Values(ServerCase{"plain", SmtpServer::Tls::None, 0, false},
                                           ServerCase{"starttls_login", SmtpServer::Tls::StartTls, 0, true},
                                           ServerCase{"direct_tls", SmtpServer::Tls::Direct, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The subject arrives as typed: text that looks like an encoded word, and text long enough
// to need several words.
TEST_F(SendTest, TypedSubjectsArriveAsTyped) {
  SmtpServer server;
  ASSERT_TRUE(server.start({})) << server.error().toStdString();
  useServer(server.port());
  const QString subjects[] = {QStringLiteral("=?UTF-8?B?w6l0w6k=?="),
                              QStringLiteral("Re: 会議の議事録と次回の日程について、ご確認をお願いします😀")};
  for (const QString& subject : subjects) {
    SCOPED_TRACE(subject.toStdString());
    const qsizetype before = server.received().size();
    WinMessage& w = open(0, "bob@example.org", "", subject, "text");
    ASSERT_EQ(w.EditFieldObjet()->Text(), subject);
    w.PushButtonSend()->Press();
    ASSERT_TRUE(sentAndClosed());
    ASSERT_EQ(server.received().size(), before + 1);
    EXPECT_EQ(readBack(server.received().last().data)["subject"].toString(), subject);
  }
}

// The account's address field holds all of the account's own addresses (its aliases, the
// lists it reads) for the recipient check: a reply goes out from the first of them, with
// the name written before it, and the copy to oneself goes there too.
TEST_F(SendTest, AReplyGoesOutFromTheFirstOfTheAccountsAddresses) {
  SmtpServer server;
  ASSERT_TRUE(server.start({})) << server.error().toStdString();
  useServer(server.port());
  const struct {
    const char* field;
    const char* envelope;  // MAIL FROM
    const char* from;      // the From header as a mail reader shows it
  } cases[] = {
      {"claire@example.org archi-dev@lists.example.org", "claire@example.org", "claire@example.org"},
      {"Claire Martin <claire@example.org> archi-dev@lists.example.org c.martin@example.net", "claire@example.org",
       "Claire Martin <claire@example.org>"},
      {"claire@example.org,archi-dev@lists.example.org", "claire@example.org", "claire@example.org"},
      {"me@example.org", "me@example.org", "me@example.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    main().UserEmail[0] = c.field;
    const qsizetype before = server.received().size();
    WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
    w.CheckBoxExpCc()->setValue(true);
    w.PushButtonSend()->Press();
    ASSERT_TRUE(closed()) << "sent without a complaint about the sender";
    ASSERT_EQ(server.received().size(), before + 1);
    const SmtpServer::Received got = server.received().last();
    EXPECT_EQ(got.sender, c.envelope);
    EXPECT_EQ(got.recipients, (QStringList{"bob@example.org", c.envelope}));
    const QJsonObject m = readBack(got.data);
    EXPECT_EQ(m["from"].toString(), c.from);
    EXPECT_EQ(m["cc"].toString(), c.envelope);
  }
}

// A reply with the "✎" button to a listed message whose sender's name, once decoded,
// holds a comma, a quote, a backslash or a semicolon, or whose address is written as
// encoded words, and with Alt its recipients in the copy (in a group, named likewise,
// encoded likewise): the composer gets the addresses whole and Send takes them as they
// came, to the server.
TEST_F(SendTest, AReplyToANameOfAnyShapeGoesToItsAddresses) {
  SmtpServer server;
  ASSERT_TRUE(server.start({})) << server.error().toStdString();
  useServer(server.port());
  const struct {
    const char* name;
    QByteArray fields;
    bool alt;
    QString to, cc;
  } cases[] = {
      {"an encoded comma", "From: =?UTF-8?Q?M=C3=BCller=2C_J=C3=BCrgen?= <jm@example.com>", false, "jm@example.com", ""},
      {"a quoted comma", "From: \"Smith, John\" <john@example.com>", false, "john@example.com", ""},
      {"an encoded quote", "From: =?UTF-8?Q?O=22Brien=2C_Pat?= <ob@example.com>", false, "ob@example.com", ""},
      {"an encoded backslash", "From: =?UTF-8?Q?DOMAIN=5Cuser=2C_x?= <du@example.com>", false, "du@example.com", ""},
      {"an encoded semicolon", "From: =?UTF-8?Q?Team=3B_Ops?= <ops@example.com>", false, "ops@example.com", ""},
      {"an ordinary name", "From: Bob <bob@example.org>", false, "bob@example.org", ""},
      {"the recipients in the copy",
       "From: =?UTF-8?Q?M=C3=BCller=2C_J=C3=BCrgen?= <jm@example.com>\r\n"
       "To: team: =?UTF-8?Q?A=2C_B?= <a@example.org>, \"C\\\"D\" <c@example.org>;, me@example.org\r\n"
       "Cc: =?UTF-8?Q?E=5CF=3B?= <e@example.org>, f@example.org",
       true, "jm@example.com", "a@example.org, c@example.org, me@example.org, e@example.org, f@example.org"},
      // Addresses written as encoded words: the address the list shows decoded.
      {"an encoded address", "From: =?UTF-8?Q?jm=40example.com?=", false, "jm@example.com", ""},
      {"an encoded name and address", "From: =?UTF-8?Q?J=C3=BCrgen_=3Cjm=40example.com=3E?=", false, "jm@example.com",
       ""},
      {"a whole sender in base64", "From: =?UTF-8?B?Sm9obiBEb2UgPGpvaG5AZXhhbXBsZS5jb20+?=", false,
       "john@example.com", ""},
      {"an encoded address in brackets", "From: Jm <=?utf-8?q?jm=40example.com?=>", false, "jm@example.com", ""},
      {"an encoded comma before an encoded address", "From: =?UTF-8?Q?Doe=2C_John_=3Cjd=40example.com=3E?=", false,
       "jd@example.com", ""},
      {"a sender in base64 over two encoded words, recipients in encoded words",
       "From: =?UTF-8?B?Sm9obiBEb2Ug?= =?UTF-8?B?PGpvaG5AZXhhbXBsZS5jb20+?=\r\n"
       "To: =?UTF-8?Q?a=40example.org?=, =?UTF-8?Q?b?= =?UTF-8?Q?=40example.org?=, c@example.org\r\n"
       "Cc: D <=?UTF-8?Q?d=40example.org?=>",
       true, "john@example.com", "a@example.org, b@example.org, c@example.org, d@example.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Listed as a fetch lists it, then selected and answered.
    const auto msg = std::make_shared<platform::EmailMessage>(
        platform::EmailMessage::Parse(c.fields + "\r\nSubject: hello\r\n\r\nHi.\r\n"));
    listAndSelect(msg);
    const qsizetype before = server.received().size();
    pt::ResetBeepCount();
    pt::SetModifiers(c.alt ? Qt::AltModifier : Qt::NoModifier);
    QString to, cc;
    Told told;
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [&told](const pt::DialogRequest& r) {
      told = {r.message, r.explanation};
      // Refused: the window stays open; it is put away so that the test goes on.
      QTimer::singleShot(0, [] { WinMessage::existing()->PushButtonCancel()->Press(); });
    });
    QTimer::singleShot(0, [&] {
      pt::SetModifiers(Qt::NoModifier);
      WinMessage* w = WinMessage::existing();
      ASSERT_TRUE(w);
      to = w->EditFieldDestEmail()->Text();
      cc = w->EditFieldDestEmCc()->Text();
      w->CheckBoxExpCc()->setValue(false);
      w->PushButtonSend()->Press();
    });
    QTest::mouseClick(main().PushButtRepInApp()->widget(), Qt::LeftButton);
    pt::SetModifiers(std::nullopt);
    ASSERT_TRUE(sentAndClosed());
    delete WinMessage::existing();
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(cc, c.cc);
    EXPECT_EQ(pt::BeepCount(), 0) << "the address fields had something to take out";
    EXPECT_EQ(told.message + told.explanation, QString());
    ASSERT_EQ(server.received().size(), before + 1);
    const SmtpServer::Received got = server.received().last();
    QStringList recipients{c.to};
    if (!c.cc.isEmpty()) recipients += c.cc.split(QStringLiteral(", "));
    EXPECT_EQ(got.recipients, recipients);
    const QJsonObject m = readBack(got.data);
    EXPECT_EQ(m["to"].toString(), c.to);
    EXPECT_EQ(m["cc"].toString(), c.cc);
  }
}

// A list of addresses near the fields' 300 characters, pasted into To or Cc with each
// separator a user writes: Send rewrites it in its own form without losing any, and the
// server gets every address the field shows. A paste past the limit keeps the addresses
// that fit whole, and those go out. An Alt reply to a message with more named recipients
// than the copy holds sends every one the copy took in.
TEST_F(SendTest, EveryAddressTheFieldsShowGoesOut) {
  SmtpServer server;
  ASSERT_TRUE(server.start({})) << server.error().toStdString();
  useServer(server.port());
  // 19 characters each.
  const auto address = [](int i) { return QStringLiteral("member%1@example.io").arg(i, 2, 10, QLatin1Char('0')); };
  const auto addresses = [&](int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << address(i);
    return out;
  };
  const struct {
    const char* name;
    bool cc;
    QString separator;
    int pasted, sent;
  } cases[] = {
      {"To, comma and space", false, ", ", 14, 14}, {"To, comma", false, ",", 14, 14},
      {"To, space", false, " ", 14, 14},           {"Cc, comma and space", true, ", ", 14, 14},
      {"Cc, comma", true, ",", 14, 14},            {"Cc, space", true, " ", 14, 14},
      {"To, comma and space, past the limit", false, ", ", 16, 14},
      {"Cc, space, past the limit", true, " ", 16, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString list = addresses(c.pasted).join(c.separator);
    ASSERT_EQ(list.size() > 300, c.pasted != c.sent);
    WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
    w.CheckBoxExpCc()->setValue(false);
    QLineEdit* field = (c.cc ? w.EditFieldDestEmCc() : w.EditFieldDestEmail())->lineEdit();
    QGuiApplication::clipboard()->setText(list);
    pt::ResetBeepCount();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const QString shown = field->text();
    EXPECT_EQ(pt::BeepCount(), c.pasted == c.sent ? 0 : 1);
    EXPECT_TRUE(list.startsWith(shown)) << shown.toStdString();
    const qsizetype before = server.received().size();
    Told told;
    kgtest::ScriptedDialogs dialogs;
    KeepWhatIsTold(dialogs, told);
    QTest::mouseClick(w.PushButtonSend()->widget(), Qt::LeftButton);
    ASSERT_TRUE(sentAndClosed()) << told.message.toStdString();
    delete WinMessage::existing();
    ASSERT_EQ(server.received().size(), before + 1);
    QStringList recipients = addresses(c.sent);
    if (c.cc) recipients.prepend("bob@example.org");
    EXPECT_EQ(server.received().last().recipients.join(' ').toStdString(), recipients.join(' ').toStdString());
    for (const QString& a : recipients) EXPECT_TRUE(a == "bob@example.org" || shown.contains(a)) << a.toStdString();
  }

  // 30 named recipients: the copy takes in the 14 that fit whole (292 characters, 305
  // written with " , "), and Send sends them all.
  QStringList named;
  for (int i = 1; i <= 30; ++i) named << QStringLiteral("Member %1 <%2>").arg(i).arg(address(i));
  const auto msg = std::make_shared<platform::EmailMessage>(platform::EmailMessage::Parse(
      "From: Jm <jm@example.com>\r\nTo: undisclosed-recipients:;\r\nCc: " + named.join(", ").toUtf8() +
      "\r\nSubject: hello\r\n\r\nHi.\r\n"));
  listAndSelect(msg);
  const qsizetype before = server.received().size();
  QString cc;
  Told told;
  kgtest::ScriptedDialogs dialogs;
  KeepWhatIsTold(dialogs, told);
  pt::SetModifiers(Qt::AltModifier);
  QTimer::singleShot(0, [&] {
    pt::SetModifiers(Qt::NoModifier);
    WinMessage* w = WinMessage::existing();
    ASSERT_TRUE(w);
    cc = w->EditFieldDestEmCc()->Text();
    w->CheckBoxExpCc()->setValue(false);
    QTest::mouseClick(w->PushButtonSend()->widget(), Qt::LeftButton);
  });
  QTest::mouseClick(main().PushButtRepInApp()->widget(), Qt::LeftButton);
  pt::SetModifiers(std::nullopt);
  ASSERT_TRUE(sentAndClosed()) << told.message.toStdString();
  delete WinMessage::existing();
  EXPECT_EQ(cc.toStdString(), (addresses(14).join(", ") + ", ").toStdString());
  ASSERT_EQ(server.received().size(), before + 1);
  EXPECT_EQ(server.received().last().recipients.join(' ').toStdString(),
            (QStringList{"jm@example.com"} + addresses(14)).join(' ').toStdString());
}

// What the SMTP client finds wrong by itself is said in the interface language; an
// account without an outgoing server is told where to give one.
TEST_F(SendTest, TheClientsOwnFailuresAreToldInTheInterfaceLanguage) {
  SmtpServer plain;
  ASSERT_TRUE(plain.start({})) << plain.error().toStdString();
  // Not an SMTP server: a POP3 greeting.
  QTcpServer pop3;
  ASSERT_TRUE(pop3.listen(QHostAddress::LocalHost));
  QObject::connect(&pop3, &QTcpServer::newConnection, [&pop3] {
    while (QTcpSocket* s = pop3.nextPendingConnection()) s->write("+OK POP3 ready\r\n");
  });
  const struct {
    const char* name;
    std::function<void()> account;
    int code;
    QString (*text)();
    const char* french;  // a piece of the text as each language says it
    const char* english;
  } cases[] = {
      {"no outgoing server", [this] { main().ServerSMTP[0] = ""; }, 107, &Localisation::Txt_Smtp_SansServeur,
       "remplissez “Serveur d'envoi” dans les Préférences", "fill in “Outgoing Server” in Preferences"},
      {"no STARTTLS", [&] { useServer(plain.port(), true, 0); }, 300,
       &Localisation::Txt_Smtp_SansStartTls, "n'accepte pas STARTTLS", "does not accept STARTTLS"},
      {"no login offered", [&] { useServer(plain.port(), false, 0, "me", "secret"); }, 301,
       &Localisation::Txt_Smtp_SansIdentification, "aucune identification", "offers no login"},
      {"not SMTP", [&] { useServer(pop3.serverPort()); }, 108, &Localisation::Txt_Smtp_HorsProtocole,
       "hors du protocole SMTP", "outside the SMTP protocol"},
  };
  for (const char* language : {"fr", "en"}) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    ASSERT_EQ(Localisation::CurrentLanguage(), language);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.name);
      c.account();
      WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
      QString explanation;
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [&explanation](const pt::DialogRequest& r) { explanation = r.explanation; });
      w.PushButtonSend()->Press();
      ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 10000));
      ASSERT_EQ(dialogs.pending(), 0);
      QString told = c.text();
      if (told.contains(QString::fromUtf8("¿%")))
        told = Fncts::FracTexte(told, 1) + Localisation::BevBtn_Smtp() + Fncts::FracTexte(told, 2);
      EXPECT_EQ(explanation.toStdString(), (QString::fromUtf8("Err-Ex n° ") + QString::number(c.code) + " - " + told).toStdString());
      EXPECT_TRUE(explanation.contains(QString::fromUtf8(*language == 'f' ? c.french : c.english)))
          << explanation.toStdString();
      EXPECT_TRUE(w.PushButtonSend()->Enabled());
      delete &w;
      main().ServerSMTP[0] = "127.0.0.1";
    }
  }
  Localisation::SetLanguage(QString());
  EXPECT_TRUE(plain.received().isEmpty());
}

// The client's refusals of one message before it reaches the server: an address that no
// SMTP command can carry, no recipient. The composer's own checks come first, so these
// reach it only from the client.
TEST_F(SendTest, TheClientsRefusalOfAMessageIsToldInTheInterfaceLanguage) {
  const std::pair<int, QString (*)()> cases[] = {{302, &Localisation::Txt_Smtp_AdresseInutilisable},
                                                 {303, &Localisation::Txt_Smtp_SansDestinataire},
                                                 {550, nullptr}};
  for (const char* language : {"fr", "en"}) {
    Localisation::SetLanguage(QString::fromLatin1(language));
    WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
    w.DrapEnvMail = true;
    for (const auto& [code, text] : cases) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(code));
      const QString said = "5.1.1 said by the server";
      kgtest::ScriptedDialogs dialogs;
      dialogs.answer(1, [&](const pt::DialogRequest& r) {
        EXPECT_EQ(r.explanation.toStdString(),
                  (QString::fromUtf8("Err-Id n° ") + QString::number(code) + " - " + (text ? text() : said)).toStdString());
        EXPECT_FALSE(r.explanation.contains(QString::fromUtf8("‡")));
      });
      w.WM_SocketSMTP_ServerError(w.WM_SocketSMTP(), code, said, platform::EmailMessage());
      EXPECT_EQ(dialogs.pending(), 0);
    }
    w.DrapEnvMail = false;
    delete &w;
  }
  Localisation::SetLanguage(QString());
}

TEST_F(SendTest, RefusedRecipientDeliversNothingAndTheWindowStaysEditable) {
  SmtpServer server;
  SmtpServer::Options options;
  options.refuse = "nobody";
  ASSERT_TRUE(server.start(options)) << server.error().toStdString();
  useServer(server.port());
  WinMessage& w = open(0, "bob@example.org , nobody@example.org", "", "Re: x", "text");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Erreur() + "WM_SocketSMTP");
    EXPECT_TRUE(r.explanation.startsWith(QString::fromUtf8("Err-Id n° 550 - "))) << r.explanation.toStdString();
  });
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 10000));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(server.received().isEmpty()) << "a refusal means nothing was delivered";
  EXPECT_TRUE(w.PushButtonSend()->Enabled());
  EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Annuler());
  EXPECT_TRUE(w.TabDestEmlErr.isEmpty());
  EXPECT_EQ(w.EditFieldObjet()->Text(), "Re: x");
  EXPECT_FALSE(w.IsClosed());
}

TEST_F(SendTest, SilentServerTimesOutAndStopEndsASend) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  useServer(silent.serverPort());
  app().BatchTmOutEml = 1;
  WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");

  // Nothing heard for the time-out: back to editing.
  w.PushButtonSend()->Press();
  ASSERT_TRUE(w.DrapEnvMail);
  ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 10000));
  EXPECT_TRUE(w.PushButtonSend()->Enabled());
  EXPECT_FALSE(w.ProgBarSend()->Visible());
  EXPECT_TRUE(w.WM_SocketSMTP()->Messages().isEmpty());
  EXPECT_EQ(w.TimerTimeOut()->Period(), 1000);

  // Stop during a send.
  w.PushButtonSend()->Press();
  ASSERT_TRUE(w.DrapEnvMail);
  w.PushButtonCancel()->Press();
  EXPECT_FALSE(w.DrapEnvMail);
  EXPECT_EQ(w.TimerTimeOut()->RunMode(), platform::Timer::RunModes::Off);
  EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Annuler());
  EXPECT_TRUE(w.PushButtonSend()->Enabled());
  EXPECT_TRUE(w.TabDestEmlErr.isEmpty());
  EXPECT_FALSE(w.IsClosed());
}

// A send that fails has given the body the line end it lacked, after the signature; a
// change of sending account then still takes the old signature away, line end and all,
// and puts the new one in its place: one signature, whatever the failure was.
TEST_F(SendTest, AnotherAccountAfterAFailedSendSwapsTheSignatureOnce) {
  SmtpServer refusing;
  SmtpServer::Options options;
  options.refuse = "nobody";
  ASSERT_TRUE(refusing.start(options)) << refusing.error().toStdString();
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const struct {
    const char* what;
    std::function<void()> account;
    int reports;  // dialogs the failure shows
  } cases[] = {
      {"no outgoing server", [this] { main().ServerSMTP[0] = ""; }, 1},
      {"a refused recipient", [&] { useServer(refusing.port()); }, 1},
      {"a time-out",
       [&] {
         useServer(silent.serverPort());
         app().BatchTmOutEml = 1;
       },
       0},
  };
  main().SignaturEm = {"--\r\nMe at home", "--\nMe at work"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.account();
    WinMessage& w = open(0, "bob@example.org , nobody@example.org", "", "Re: x", "Hello\n--\r\nMe at home");
    kgtest::ScriptedDialogs dialogs;
    for (int i = 0; i < c.reports; ++i) dialogs.answer(1);
    w.PushButtonSend()->Press();
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 20000));
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(w.TxtAreaMessage()->Text().endsWith("Me at home\n")) << "the send ended the body with a line end";

    w.PopupMenuCompte()->setSelectedRowIndex(1);
    EXPECT_EQ(w.TxtAreaMessage()->Text().toStdString(), "Hello\n--\nMe at work");
    w.PopupMenuCompte()->setSelectedRowIndex(0);
    EXPECT_EQ(w.TxtAreaMessage()->Text().toStdString(), "Hello\n--\nMe at home");

    // What the user typed after the signature stays, the line end included.
    w.TxtAreaMessage()->setText("Hello\n--\nMe at home\n");
    w.PopupMenuCompte()->setSelectedRowIndex(1);
    EXPECT_EQ(w.TxtAreaMessage()->Text().toStdString(), "Hello\n--\nMe at home\n\n--\nMe at work");
    delete &w;
    main().ServerSMTP[0] = "127.0.0.1";
    app().BatchTmOutEml = 10;
  }
  EXPECT_TRUE(refusing.received().isEmpty());
}

// A send that outlasts the composer's time-out goes through: the time-out counts the
// server's silence, and each part of the message the server takes is progress. The
// server reads at most 1 MB a second, so the 10 MB attachment takes longer than the 10 s
// time-out however fast the machine, while the server is never silent for long however
// slow it is.
TEST_F(SendTest, LargeAttachmentIsNotCutByTheTimeOut) {
  SmtpServer server;
  SmtpServer::Options slowLine;
  slowLine.readRate = 1024 * 1024;
  ASSERT_TRUE(server.start(slowLine)) << server.error().toStdString();
  useServer(server.port());
  app().BatchTmOutEml = 10;  // as the program sets it
  QByteArray big(10 * 1024 * 1024, '\0');
  for (int i = 0; i < big.size(); i += 4096) big[i] = char(i / 4096);
  app().WmessPJ = {platform::FolderItem(file("big.bin", big))};
  WinMessage& w = open(0, "bob@example.org", "", "Re: big", "text");
  ASSERT_EQ(w.TimerTimeOut()->Period(), 10000);
  QElapsedTimer clock;
  clock.start();
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return !WinMessage::existing() || !w.DrapEnvMail; }, 120000));
  ASSERT_TRUE(closed()) << "sent, not timed out";
  EXPECT_GT(clock.elapsed(), 10000) << "the send did not outlast the time-out";
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1);
  const QJsonArray files = readBack(got[0].data)["files"].toArray();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(QByteArray::fromBase64(files[0].toArray()[2].toString().toLatin1()), big);
}

namespace {

class SlowServer : public SendTest, public ::testing::WithParamInterface<ServerCase> {
protected:
  // Starts the server over the case's connection and opens the composer on a reply with
  // a 3 MB attachment (by default): about 4.3 MB on the wire, more than the kernel's
  // queues hold.
  WinMessage* openBigReply(SmtpServer& server, SmtpServer::Options options, int size = 3 * 1024 * 1024) {
    const ServerCase& c = GetParam();
    options.tls = c.tls;
    if (!server.start(options)) {
      ADD_FAILURE() << server.error().toStdString();
      return nullptr;
    }
    useServer(server.port(), c.tls != SmtpServer::Tls::None, c.mode);
    app().BatchTmOutEml = 10;  // as the program sets it
    big_ = QByteArray(size, '\0');
    for (int i = 0; i < big_.size(); i += 4096) big_[i] = char(i / 4096);
    app().WmessPJ = {platform::FolderItem(file("big.bin", big_))};
    return &open(0, "bob@example.org", "", "Re: big", "text");
  }
  // A server that never answers the final dot within the test, and a 300 KB reply whose
  // connection's descriptor is kept in connection once its body goes out.
  WinMessage* openUnansweredReply(SmtpServer& server, int& connection) {
    SmtpServer::Options options;
    options.answerDelay = 600;
    WinMessage* opened = openBigReply(server, options, 300 * 1024);
    pt::SetBodyHandOverHook([&connection](int descriptor, qint64) { connection = descriptor; });
    return opened;
  }
  // Waits, with the event loop held so that the client cannot move on, until the kernel
  // has the server's end of our connection (a close or a reset), which stays there once
  // it has come, whatever Qt has read.
  static bool serverEndedOn(int descriptor) {
    pollfd p{descriptor, POLLRDHUP, 0};
    return ::poll(&p, 1, 30000) > 0;
  }
  // Likewise until the kernel has sent all it was given on it.
  static bool kernelSentAll(int descriptor) {
    QDeadlineTimer deadline(30000);
    while (platform::UnsentBytes(descriptor) != 0) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(1);
    }
    return true;
  }
  static bool played(const char* sound) {
    for (const pt::SoundPlay& p : pt::SoundPlays())
      if (p.name == QLatin1String(sound)) return true;
    return false;
  }
  QByteArray big_;
};

}  // namespace

// A server that answers DATA after a second, then reads at 200 KB/s: Qt hands the last
// of the message to the kernel long before the server has taken it, and its queues drain
// for well over the time-out. Bytes leaving the queue are the server taking the message,
// not silence, however long the queue was idle before the message went in: the reply is
// said sent, and delivered once.
TEST_P(SlowServer, MessageTakenSlowlyIsSaidSentAndDeliveredOnce) {
  SmtpServer server;
  SmtpServer::Options options;
  options.dataDelay = 1;
  options.readRate = 200 * 1024;
  WinMessage* opened = openBigReply(server, options);
  ASSERT_TRUE(opened);
  WinMessage& w = *opened;
  QElapsedTimer clock;
  clock.start();
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return !WinMessage::existing() || !w.DrapEnvMail; }, 120000));
  ASSERT_TRUE(closed()) << "sent, not timed out, after " << clock.elapsed() << " ms";
  EXPECT_GT(clock.elapsed(), 10000) << "the send did not outlast the time-out";
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1);
  const QJsonArray files = readBack(got[0].data)["files"].toArray();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(QByteArray::fromBase64(files[0].toArray()[2].toString().toLatin1()), big_);
}

// A server that stops reading near the end of the message, whose last bytes, final dot
// included, then wait in the kernel's queue: once the server has taken nothing for the
// time-out, or once the user stops the send, the send has failed, and what the kernel
// still holds must never reach the server. The server reads again once the composer has
// given up: it sees the connection reset and never the end of the message.
TEST_P(SlowServer, SendGivenUpOnAStalledServerNeverReachesIt) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped by the user" : "timed out");
    SmtpServer server;
    SmtpServer::Options options;
    // Of about 4.3 MB: what is left outgrows what the server buffers, TLS layer included.
    options.stallAfter = 3000 * 1000;
    WinMessage* opened = openBigReply(server, options);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    pt::ResetBeepCount();
    QElapsedTimer clock;
    clock.start();
    w.PushButtonSend()->Press();
    if (stop) {
      ASSERT_TRUE(WaitFor([&] { return server.stalled(); }, 60000));
      w.PushButtonCancel()->Press();
      EXPECT_FALSE(w.DrapEnvMail) << "Stop is immediate";
    } else {
      ASSERT_TRUE(WaitFor([&] { return !WinMessage::existing() || !w.DrapEnvMail; }, 120000));
      ASSERT_TRUE(WinMessage::existing() && w.TimerClose()->RunMode() == platform::Timer::RunModes::Off)
          << "a stalled server cannot have confirmed the message";
      EXPECT_GE(clock.elapsed(), 10000) << "the time-out counts from the last byte the server took";
      EXPECT_EQ(pt::BeepCount(), 0) << "a time-out, not a connection error";
    }
    EXPECT_TRUE(w.PushButtonSend()->Enabled());
    EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Annuler());

    server.resume();
    ASSERT_TRUE(WaitFor([&] { return !server.connectionEnds().isEmpty(); }, 30000));
    EXPECT_EQ(server.connectionEnds(), QStringList{"reset"}) << server.connectionEnds().join("; ").toStdString();
    EXPECT_TRUE(server.received().isEmpty()) << "the message reached the server after the send had failed";
    delete &w;
  }
}

// A server that holds the whole message but answers its final dot only after the silence
// limit (a content filter, a virus scan), or that stops reading with only the end of the
// message left, already in its buffers, and goes on later: what the server holds cannot be
// taken back, so its answer is awaited, and the reply is said sent, once. The limit is the
// program's own, so that a loaded machine's server answers the rest of the session in it.
TEST_P(SlowServer, AnswerToTheWholeMessageIsAwaitedPastTheSilenceLimit) {
  const struct {
    const char* what;
    double SmtpServer::Options::*delay;
  } cases[] = {{"the final dot answered late", &SmtpServer::Options::answerDelay},
               {"the end of the message taken in late", &SmtpServer::Options::holdEnd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpServer server;
    SmtpServer::Options options;
    options.*c.delay = 12;  // past the silence limit of 10 s
    WinMessage* opened = openBigReply(server, options, 300 * 1024);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    kgtest::ScriptedDialogs dialogs;  // none expected
    pt::ClearSoundPlays();
    QElapsedTimer clock;
    clock.start();
    w.PushButtonSend()->Press();
    ASSERT_TRUE(WaitFor([&] { return !WinMessage::existing() || !w.DrapEnvMail; }, 60000));
    ASSERT_TRUE(closed()) << "said sent, not timed out, after " << clock.elapsed() << " ms";
    EXPECT_GE(clock.elapsed(), 12000) << "the answer came before the silence limit";
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_FALSE(played("ErreurDG"));
  }
}

// Once the server holds the whole message, the send may still end without its answer:
// the user stops it, the answer does not come within the standard's wait, or the server
// drops the connection. The server may well have stored the message (these have): the
// composer never says the send failed, it says the server may have the message, and
// stays open on it.
TEST_P(SlowServer, SendEndedOnceTheServerHadTheWholeMessageSaysItMayHaveIt) {
  enum class End { Stop, NoAnswer, Dropped };
  const struct {
    const char* what;
    End end;
    const char* language;
    const char* said;  // a piece of the text as that language says it
  } cases[] = {
      {"stopped, fr", End::Stop, "fr", "l'a peut-être enregistré"},
      {"stopped, en", End::Stop, "en", "may have stored it"},
      {"no answer within the wait", End::NoAnswer, "fr", "l'a peut-être enregistré"},
      {"connection dropped", End::Dropped, "en", "may have stored it"},
  };
  struct Restore {
    int wait = WinMessage::AttenteReponseFin;
    ~Restore() {
      WinMessage::AttenteReponseFin = wait;
      Localisation::SetLanguage(QString());
    }
  } restore;
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Localisation::SetLanguage(QString::fromLatin1(c.language));
    SmtpServer server;
    SmtpServer::Options options;
    if (c.end == End::Dropped) options.dropAfterEnd = true;
    else options.answerDelay = 600;  // stored at once, never answered within the test
    WinMessage* opened = openBigReply(server, options, 300 * 1024);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    // Longer than the silence limit (the program's own, room for a loaded server).
    WinMessage::AttenteReponseFin = 12000;
    kgtest::ScriptedDialogs dialogs;
    QString told;
    QString detail;
    dialogs.answer(1, [&](const pt::DialogRequest& r) {
      told = r.message;
      detail = r.explanation;
      EXPECT_EQ(r.icon, 1);
    });
    pt::ClearSoundPlays();
    w.PushButtonSend()->Press();
    ASSERT_TRUE(WaitFor([&] { return w.FinTransmise || !w.DrapEnvMail; }, 60000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(w.FinTransmise) << "the server's whole message was not seen";
    ASSERT_TRUE(WaitFor([&] { return server.received().size() == 1; }, 30000));
    switch (c.end) {
      case End::Stop: w.PushButtonCancel()->Press(); break;
      case End::NoAnswer: break;
      case End::Dropped:
        ASSERT_TRUE(WaitFor([&] { return server.stalled(); }, 30000));
        server.resume();
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return dialogs.pending() == 0; }, 10000)) << "nothing said";
    EXPECT_EQ(told.toStdString(), Localisation::Txt_Smtp_PeutEtreRecu().toStdString());
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.said))) << told.toStdString();
    if (c.end == End::NoAnswer) {
      EXPECT_GE(clock.elapsed(), 11000) << "given up before the wait for the answer";
      EXPECT_TRUE(detail.isEmpty()) << detail.toStdString();
    }
    if (c.end == End::Dropped) {
      EXPECT_TRUE(detail.startsWith(QString::fromUtf8("Err-Ex n° "))) << detail.toStdString();
    }
    EXPECT_FALSE(played("ErreurDG")) << "the error sound says failed";
    // Open on the message, which the user may send again knowingly.
    EXPECT_FALSE(w.IsClosed());
    EXPECT_TRUE(w.PushButtonSend()->Enabled());
    EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Annuler());
    EXPECT_EQ(w.EditFieldObjet()->Text(), "Re: big");
    EXPECT_FALSE(w.FinTransmise);
    EXPECT_EQ(server.received().size(), 1);

    // A new send counts silence from the usual limit again.
    useServer(silent.serverPort());
    w.PushButtonSend()->Press();
    ASSERT_TRUE(w.DrapEnvMail);
    EXPECT_EQ(w.TimerTimeOut()->Period(), 10000);
    w.PushButtonCancel()->Press();
    delete &w;
  }
}

// A server that takes the whole message, final dot included, then at once drops the
// connection, resets it or answers outside the protocol: it may have stored the message
// (these have), so the send is never said to have failed, and Send again would make a
// second copy. The client's looks at its queue are held off, so the break comes before
// any of them: the failure alone must see that nothing of the message was left on our
// side. A reset within the server kernel's delayed acknowledgement of a short message
// leaves its last bytes unacknowledged on ours, though the server read them: that they
// went out is what counts.
TEST_P(SlowServer, SessionBrokenRightAfterTheWholeMessageSaysTheServerMayHaveIt) {
  const struct {
    const char* what;
    const char* afterEnd;
    double delay;
    int size;  // of the attachment
  } cases[] = {{"dropped", "drop", 0, 300 * 1024},
               {"reset at once", "reset", 0, 4 * 1024},
               {"reset after 20 ms", "reset", 0.02, 4 * 1024},
               {"answered outside the protocol", "garbage", 0, 300 * 1024}};
  struct Restore {
    ~Restore() { pt::SetQueueSampleInterval(0); }
  } restore;
  pt::SetQueueSampleInterval(24 * 3600 * 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpServer server;
    SmtpServer::Options options;
    options.afterEnd = c.afterEnd;
    options.afterEndDelay = c.delay;
    WinMessage* opened = openBigReply(server, options, c.size);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    kgtest::ScriptedDialogs dialogs;
    Told said;
    KeepWhatIsTold(dialogs, said);
    const QString& told = said.message;
    const QString& detail = said.explanation;
    pt::ClearSoundPlays();
    w.PushButtonSend()->Press();
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return dialogs.pending() == 0; }, 10000)) << "nothing said";
    EXPECT_EQ(told.toStdString(), Localisation::Txt_Smtp_PeutEtreRecu().toStdString()) << detail.toStdString();
    EXPECT_TRUE(detail.startsWith(QString::fromUtf8("Err-Ex n° "))) << detail.toStdString();
    EXPECT_FALSE(played("ErreurDG")) << "the error sound says failed";
    EXPECT_EQ(server.received().size(), 1);
    EXPECT_FALSE(w.IsClosed());
    EXPECT_TRUE(w.PushButtonSend()->Enabled());
    delete &w;
  }
}

// A server slow to answer DATA, long after the client's queue has emptied, that then stops
// reading in the middle of the message and drops the connection: the message never was
// whole at the server, so the send failed and is said so, with the error sound.
TEST_P(SlowServer, SessionBrokenInTheMiddleOfTheMessageIsAFailure) {
  SmtpServer server;
  SmtpServer::Options options;
  options.dataDelay = 1;  // several of the client's looks at its queue
  options.stallAfter = 3000 * 1000;
  options.dropStalled = true;
  WinMessage* opened = openBigReply(server, options);
  ASSERT_TRUE(opened);
  WinMessage& w = *opened;
  kgtest::ScriptedDialogs dialogs;
  Told said;
  KeepWhatIsTold(dialogs, said);
  const QString& told = said.message;
  const QString& detail = said.explanation;
  pt::ClearSoundPlays();
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return server.stalled(); }, 60000));
  EXPECT_FALSE(w.FinTransmise) << "the whole message said taken before its end went out";
  server.resume();
  ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 30000));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(told.toStdString(), (Localisation::Txt_Erreur() + "WM_SocketSMTP").toStdString()) << detail.toStdString();
  EXPECT_TRUE(detail.startsWith(QString::fromUtf8("Err-Ex n° "))) << detail.toStdString();
  EXPECT_TRUE(played("ErreurDG"));
  EXPECT_TRUE(w.PushButtonSend()->Enabled());
  EXPECT_TRUE(server.received().isEmpty());
}

// A server that breaks the session while some of the message is still on our side never
// had it whole: right after its 354, before it reads any of it (a close with or without a
// TLS close alert, a reset), or once our kernel has sent all it was given while Qt still
// holds the rest. The break comes at that instant, the event loop held in the client's
// hand-over hook until the kernel has heard it; after a 354, a short message is then handed
// to the kernel before Qt reads the break, so that nothing unsent is found when the session
// ends. The send failed and is said so, with the error sound; the server has nothing, and Send
// again delivers one copy.
TEST_P(SlowServer, SessionBrokenWhileSomeOfTheMessageIsOnOurSideIsAFailure) {
  const struct {
    const char* what;
    const char* afterData;  // the server's own break right after its 354; empty: the test's
    int size;               // of the attachment
  } cases[] = {{"closed right after 354", "close", 4 * 1024},
               {"dropped right after 354", "drop", 4 * 1024},
               {"reset right after 354", "reset", 4 * 1024},
               {"reset with the rest in Qt's hands", "", 3 * 1024 * 1024}};
  struct Restore {
    ~Restore() { pt::SetBodyHandOverHook({}); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpServer server;
    SmtpServer::Options options;
    options.afterData = QString::fromLatin1(c.afterData);
    options.resetOnResume = options.afterData.isEmpty();
    WinMessage* opened = openBigReply(server, options, c.size);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    qint64 whole = -1;  // as written to the socket, all in Qt's hands
    bool broken = false;
    pt::SetBodyHandOverHook([&](int descriptor, qint64 held) {
      if (broken) return;
      if (whole < 0 && held > 0) whole = held;  // the first call, at the 354, has none written
      if (options.resetOnResume) {
        if (held == 0 || held >= whole) return;  // not yet a write that left some with Qt
        EXPECT_TRUE(kernelSentAll(descriptor));
        server.resume();
      }
      broken = true;
      EXPECT_TRUE(serverEndedOn(descriptor)) << "the server's break never came";
    });
    kgtest::ScriptedDialogs dialogs;
    Told said;
    KeepWhatIsTold(dialogs, said);
    pt::ClearSoundPlays();
    w.PushButtonSend()->Press();
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 60000));
    ASSERT_TRUE(broken) << "no write left part of the message with Qt";
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(said.message.toStdString(), (Localisation::Txt_Erreur() + "WM_SocketSMTP").toStdString())
        << said.explanation.toStdString();
    EXPECT_TRUE(said.explanation.startsWith(QString::fromUtf8("Err-Ex n° "))) << said.explanation.toStdString();
    EXPECT_TRUE(played("ErreurDG"));
    EXPECT_TRUE(server.received().isEmpty());

    pt::SetBodyHandOverHook({});
    w.PushButtonSend()->Press();
    ASSERT_TRUE(sentAndClosed()) << "Send again";
    EXPECT_EQ(server.received().size(), 1);
  }
}

// A message that has all left our side but whose end the server's kernel never
// acknowledged (the line went down): the wait for the answer has not begun, the silence
// limit holds, and the time-out or a Stop is a failure like any other.
TEST_P(SlowServer, SendGivenUpBeforeTheWholeMessageWasAcknowledgedIsAFailure) {
  struct Restore {
    ~Restore() {
      pt::LoseLastAcknowledgement(false);
      pt::SetBodyHandOverHook({});
    }
  } restore;
  pt::LoseLastAcknowledgement(true);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped by the user" : "timed out");
    SmtpServer server;
    int connection = -1;
    WinMessage* opened = openUnansweredReply(server, connection);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    kgtest::ScriptedDialogs dialogs;  // none expected
    pt::ClearSoundPlays();
    w.PushButtonSend()->Press();
    if (stop) {
      ASSERT_TRUE(WaitFor(
          [&] { return server.received().size() == 1 && connection >= 0 && platform::UnsentBytes(connection) == 0; },
          60000));
      w.PushButtonCancel()->Press();
    }
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 60000)) << "the wait for the answer began";
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(played(stop ? "Zoum" : "ErreurDG"));
    EXPECT_TRUE(w.PushButtonSend()->Enabled());
    delete &w;
  }
}

// A Stop once the server's kernel has acknowledged the whole message, before the client's
// next look at its queue (held off here): what the server had at the press counts, so it
// may have the message and is said to.
TEST_P(SlowServer, StopOnceTheWholeMessageIsAcknowledgedSaysTheServerMayHaveIt) {
  struct Restore {
    ~Restore() {
      pt::SetQueueSampleInterval(0);
      pt::SetBodyHandOverHook({});
    }
  } restore;
  pt::SetQueueSampleInterval(24 * 3600 * 1000);
  SmtpServer server;
  int connection = -1;
  WinMessage* opened = openUnansweredReply(server, connection);
  ASSERT_TRUE(opened);
  WinMessage& w = *opened;
  app().BatchTmOutEml = 60;  // with no looks, no progress after the hand-over: room for a busy machine
  kgtest::ScriptedDialogs dialogs;
  Told said;
  KeepWhatIsTold(dialogs, said);
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor(
      [&] {
        return server.received().size() == 1 && connection >= 0 && platform::UnacknowledgedBytes(connection) == 0;
      },
      60000));
  ASSERT_TRUE(w.DrapEnvMail);
  EXPECT_FALSE(w.FinTransmise) << "the client looked at its queue";
  w.PushButtonCancel()->Press();
  ASSERT_TRUE(WaitFor([&] { return dialogs.pending() == 0; }, 10000)) << "nothing said";
  EXPECT_EQ(said.message.toStdString(), Localisation::Txt_Smtp_PeutEtreRecu().toStdString());
  EXPECT_EQ(server.received().size(), 1);
}

// A server that refuses the message at its final dot, for good (554) or for now (451):
// nothing was delivered, whether or not the client had seen the whole message taken
// before the answer came. The verdict is the server's refusal, with its words and the
// error box, never the caution nor the sound of a send that could not reach the server;
// the composer stays open on the message and Send again delivers one copy.
TEST_P(SlowServer, AMessageRefusedAtItsEndIsARefusalAndSendAgainDeliversIt) {
  const struct {
    const char* reply;
    bool answerOnceTaken;  // the answer waits until the client has seen the whole message taken
    int size;              // of the attachment
  } cases[] = {{"554 5.7.1 Refused by the content filter", true, 300 * 1024},
               {"451 4.3.0 Try again later", false, 4 * 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    SmtpServer server;
    SmtpServer::Options options;
    options.refuseEnd = QString::fromLatin1(c.reply);
    options.holdFirstEnd = c.answerOnceTaken;
    WinMessage* opened = openBigReply(server, options, c.size);
    ASSERT_TRUE(opened);
    WinMessage& w = *opened;
    kgtest::ScriptedDialogs dialogs;
    Told said;
    KeepWhatIsTold(dialogs, said);
    pt::ClearSoundPlays();
    w.PushButtonSend()->Press();
    if (c.answerOnceTaken) {
      ASSERT_TRUE(WaitFor([&] { return w.FinTransmise || !w.DrapEnvMail; }, 60000));
      ASSERT_TRUE(w.FinTransmise) << "the whole message was not seen taken";
      ASSERT_TRUE(WaitFor([&] { return server.stalled(); }, 30000));
      server.resume();
    }
    ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return dialogs.pending() == 0; }, 10000)) << "nothing said";
    const QString code = QString::fromLatin1(c.reply).left(3);
    EXPECT_EQ(said.message.toStdString(), (Localisation::Txt_Erreur() + "WM_SocketSMTP").toStdString());
    EXPECT_TRUE(said.explanation.startsWith(QString::fromUtf8("Err-Id n° ") + code + " - "))
        << said.explanation.toStdString();
    EXPECT_TRUE(said.explanation.contains(QString::fromLatin1(c.reply).mid(4))) << said.explanation.toStdString();
    EXPECT_FALSE(played("ErreurDG")) << "the server was reached and answered";
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_FALSE(w.IsClosed());
    EXPECT_FALSE(w.FinTransmise);
    EXPECT_TRUE(w.PushButtonSend()->Enabled());
    EXPECT_EQ(w.PushButtonCancel()->Caption(), Localisation::Btn_Annuler());
    EXPECT_EQ(w.EditFieldObjet()->Text(), "Re: big");

    w.PushButtonSend()->Press();
    ASSERT_TRUE(sentAndClosed()) << "Send again";
    ASSERT_EQ(server.received().size(), 1);
    const QJsonArray files = readBack(server.received()[0].data)["files"].toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(files[0].toArray()[2].toString().toLatin1()), big_);
  }
}

INSTANTIATE_TEST_SUITE_P(Connections, SlowServer,
                         ::testing::Values(ServerCase{"plain", SmtpServer::Tls::None, 0, false},
                                           ServerCase{"starttls", SmtpServer::Tls::StartTls, 0, false},
                                           ServerCase{"direct_tls", SmtpServer::Tls::Direct, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Keys as the X server gives them to the control with the keyboard (or to the window): a
// press, and a key held down, which repeats as a release and a press of one instant that
// Qt may or may not mark as a repeat. The clock is the X server's, in milliseconds.
class Keyboard {
public:
  void press(QWidget* to, int key) { send(to, QEvent::KeyPress, key, now_ += 200, false); }
  // A press in a window that stands for a question's box, the active window while it is
  // up: the composer's shortcuts do not see it.
  void pressIn(QWidget* box, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString());
    e.setTimestamp(now_ += 200);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(box, &e);
  }
  void release(QWidget* to, int key) { send(to, QEvent::KeyRelease, key, now_ += 30, false); }
  // Five repeats, then the key still held.
  void repeats(QWidget* to, int key, bool marked) {
    for (int k = 0; k < 5; ++k) {
      now_ += 40;
      send(to, QEvent::KeyRelease, key, now_, marked);
      send(to, QEvent::KeyPress, key, now_, marked);
    }
  }

private:
  static void send(QWidget* to, QEvent::Type type, int key, ulong time, bool marked) {
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
    QKeyEvent e(type, key, mods, text, marked);
    e.setTimestamp(time);
    // As the window system sends a key (as QTest does): the shortcuts have it first.
    QSpontaneKeyEvent::setSpontaneous(&e);
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(to, time, key, mods, text, marked)) return;
    qApp->notify(to, &e);
  }
  ulong now_ = 100000;
};

}  // namespace

// Return, Enter or Escape held down acts once: its repeats reach the composer (held to
// close the question that follows a send, or held from the press that sent), and never
// press Send or Cancel there, whatever has the keyboard; where the key went down a
// repeat still types. A second send of one reply takes a press of its own.
TEST_F(SendTest, AKeyHeldDownNeverSendsAReplyAgain) {
  SmtpServer server;
  SmtpServer::Options options;
  options.holdFirstEnd = true;  // the first message stored, its answer awaited past a Stop
  ASSERT_TRUE(server.start(options)) << server.error().toStdString();
  useServer(server.port());
  WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
  w.widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.widget()));
  QWidget* to = w.EditFieldDestEmail()->widget();
  QWidget* body = w.TxtAreaMessage()->textEdit();
  QWidget* send = w.PushButtonSend()->widget();
  Keyboard keys;
  const auto repeats = [&](QWidget* target, int key, bool marked) {
    if (target != w.widget()) target->setFocus();
    keys.repeats(target, key, marked);
    QCoreApplication::processEvents();
  };

  // The question after a Stop once the server had the whole message: the key's first
  // press closes its box.
  kgtest::ScriptedDialogs dialogs;
  QWidget box;
  dialogs.answer(1, [&](const pt::DialogRequest& r) {
    EXPECT_EQ(r.message.toStdString(), Localisation::Txt_Smtp_PeutEtreRecu().toStdString());
    keys.pressIn(&box, Qt::Key_Return);
  });
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return server.stalled() && w.FinTransmise; }, 60000));
  w.PushButtonCancel()->Press();
  ASSERT_EQ(dialogs.pending(), 0);
  ASSERT_TRUE(w.PushButtonSend()->Enabled());
  const QString text = w.TxtAreaMessage()->Text();
  for (const bool marked : {false, true})
    for (QWidget* target : {to, send, body, w.widget()})
      for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(target->metaObject()->className() + std::string(" ") + std::to_string(key) +
                     (marked ? " marked" : " unmarked"));
        keys.pressIn(&box, key);
        repeats(target, key, marked);
        EXPECT_FALSE(w.DrapEnvMail) << "sent again, or closed";
        EXPECT_FALSE(w.IsClosed());
        EXPECT_EQ(w.TxtAreaMessage()->Text(), text) << "typed where the key did not go down";
      }
  keys.release(w.widget(), Qt::Key_Escape);
  EXPECT_EQ(server.received().size(), 1);

  // Held from the press that sends, to a server that refuses the message: after its
  // answer, the key's repeats do not send again.
  server.resume();
  SmtpServer refusing;
  options = {};
  options.refuseEnd = QStringLiteral("554 5.7.1 Refused");
  ASSERT_TRUE(refusing.start(options)) << refusing.error().toStdString();
  useServer(refusing.port());
  dialogs.answer(1);
  to->setFocus();
  keys.press(to, Qt::Key_Return);
  ASSERT_TRUE(w.DrapEnvMail) << "Return in the field sends";
  ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 30000));
  ASSERT_EQ(dialogs.pending(), 0);
  for (const bool marked : {false, true})
    for (QWidget* target : {to, send, w.widget()}) {
      repeats(target, Qt::Key_Return, marked);
      EXPECT_FALSE(w.DrapEnvMail) << "sent again by " << target->metaObject()->className();
    }
  keys.release(send, Qt::Key_Return);
  // In the text, where it went down, the key types at each repeat.
  body->setFocus();
  keys.press(body, Qt::Key_Return);
  repeats(body, Qt::Key_Return, false);
  keys.release(body, Qt::Key_Return);
  EXPECT_EQ(w.TxtAreaMessage()->Text().count(u'\n') - text.count(u'\n'), 6);
  EXPECT_TRUE(refusing.received().isEmpty());

  // A press of its own sends it.
  to->setFocus();
  keys.press(to, Qt::Key_Return);
  keys.release(to, Qt::Key_Return);
  ASSERT_TRUE(sentAndClosed());
  EXPECT_EQ(refusing.received().size(), 1);
}

TEST_F(SendTest, ConnectionErrorIsShownThenTheComposerIsEditableAgain) {
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  useServer(closedPort);
  WinMessage& w = open(0, "bob@example.org", "", "Re: x", "text");
  kgtest::ScriptedDialogs dialogs;
  dialogs.answer(1, [](const pt::DialogRequest& r) {
    EXPECT_EQ(r.message, Localisation::Txt_Erreur() + "WM_SocketSMTP");
    EXPECT_TRUE(r.explanation.startsWith(QString::fromUtf8("Err-Ex n° "))) << r.explanation.toStdString();
    EXPECT_EQ(r.icon, 1);
  });
  w.PushButtonSend()->Press();
  ASSERT_TRUE(WaitFor([&] { return !w.DrapEnvMail; }, 10000));
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_TRUE(w.PushButtonSend()->Enabled());
  EXPECT_EQ(w.TimerTimeOut()->Period(), 10000) << "the short time-out of the error is undone";
  EXPECT_EQ(w.TimerTimeOut()->RunMode(), platform::Timer::RunModes::Off);
  EXPECT_FALSE(w.IsClosed());
}

// A forced quit (SIGTERM) that comes while a handler of the reply window waits for its
// sound or its report: the handler goes no further, the window is closed once it has
// returned, and the quit ends.
struct QuitInAWaitCase {
  const char* name;
  const char* sound;  // the handler waits for this sound to end; none: for its report
  enum class Server { Delivers, Silent, Closed } server;
  bool stop;  // the user presses Stop during the send
};
void PrintTo(const QuitInAWaitCase& c, std::ostream* os) { *os << c.name; }

class QuitInAWait : public SendTest, public ::testing::WithParamInterface<QuitInAWaitCase> {
protected:
  void TearDown() override {
    Fncts::AinitProg = false;
    SendTest::TearDown();
  }
  // SIGTERM as the program receives it; the event loop of the wait then turns once more,
  // which deletes the windows the quit closed.
  void signal() {
    signalled = true;
    Fncts::AinitProg = true;
    app().SignalQuit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    goneInTheWait = !window;
  }
  QPointer<WinMessage> window;
  bool signalled = false;
  bool goneInTheWait = false;
};

TEST_P(QuitInAWait, TheHandlerGoesNoFurtherAndTheQuitEnds) {
  const QuitInAWaitCase& c = GetParam();
  SmtpServer server;
  QTcpServer silent;
  quint16 closedPort = 0;
  switch (c.server) {
    case QuitInAWaitCase::Server::Delivers:
      ASSERT_TRUE(server.start({})) << server.error().toStdString();
      useServer(server.port());
      break;
    case QuitInAWaitCase::Server::Silent:
      ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
      useServer(silent.serverPort());
      break;
    case QuitInAWaitCase::Server::Closed: {
      QTcpServer probe;
      ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
      closedPort = probe.serverPort();
      probe.close();
      useServer(closedPort);
      break;
    }
  }
  // Only the silent server's time-out is awaited short; a server that answers gets the
  // program's limit, room for a loaded machine.
  app().BatchTmOutEml = c.server == QuitInAWaitCase::Server::Silent && !c.stop ? 1 : 10;
  window = &open(0, "bob@example.org", "", "Re: x", "text");
  pt::ClearSoundPlays();
  kgtest::ScriptedDialogs dialogs;
  if (!c.sound) dialogs.answer(1, [this](const pt::DialogRequest&) { signal(); });
  // Looks from inside the sound's wait, whose loop runs timers.
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (signalled || !c.sound) return;
    for (const pt::SoundPlay& p : pt::SoundPlays())
      if (p.name == QLatin1String(c.sound)) {
        signal();
        return;
      }
  });
  watch.start();

  window->PushButtonSend()->Press();
  if (c.stop) {
    ASSERT_TRUE(window->DrapEnvMail);
    // Pressed from an event of the loop, as a click comes.
    QTimer::singleShot(0, window, [this] { window->PushButtonCancel()->Press(); });
  }
  ASSERT_TRUE(WaitFor([&] { return signalled; }, 60000)) << "the wait never came";
  // A window is never freed under its own handler: the quit closes it, and frees it once
  // the wait has returned.
  if (c.sound) {
    EXPECT_FALSE(goneInTheWait) << "the quit freed the window while its handler waited";
  }
  // Once the quit has ended no loop turns to free it: closed is what counts.
  EXPECT_TRUE(WaitFor([&] { return !window || window->IsClosed(); }, 10000)) << "the quit did not close the window";
  if (c.server == QuitInAWaitCase::Server::Delivers) {
    EXPECT_EQ(server.received().size(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, QuitInAWait,
    ::testing::Values(QuitInAWaitCase{"sound_of_a_delivered_reply", "Mail_Sent_t", QuitInAWaitCase::Server::Delivers, false},
                      QuitInAWaitCase{"sound_of_a_stop", "Zoum", QuitInAWaitCase::Server::Silent, true},
                      QuitInAWaitCase{"sound_of_a_time_out", "ErreurDG", QuitInAWaitCase::Server::Silent, false},
                      QuitInAWaitCase{"report_of_a_broken_connection", nullptr, QuitInAWaitCase::Server::Closed, false}),
    [](const auto& info) { return std::string(info.param.name); });
