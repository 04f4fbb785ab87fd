#include "platform/mail/EmailMessage.h"
#include "platform/mail/TransferEncodings.h"
#include "tests/platform_mail/MailTestSupport.h"
#include "tests/platform_mail/MimeReader.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using platform::EmailAttachment;
using platform::EmailMessage;
using platform::FolderItem;
using kgtest::crlf;

namespace {

struct ParseCase {
  const char* name;
  QByteArray raw;
  QByteArray from, subject, plain, html;
  QStringList attachments;
  QString to;
  QByteArray nonField = {};  // the header's lines that are no field, kept for the text
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTopLines : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTopLines, ExposesRawValuesAndUndecodedBodies) {
  const ParseCase& c = GetParam();
  const EmailMessage m = EmailMessage::Parse(c.raw);
  EXPECT_EQ(m.RawSource(), c.raw);
  EXPECT_EQ(m.FromAddress().toStdString(), c.from.toStdString());
  EXPECT_EQ(m.Subject().toStdString(), c.subject.toStdString());
  EXPECT_EQ(m.BodyPlainText().toStdString(), c.plain.toStdString());
  EXPECT_EQ(m.BodyHTML().toStdString(), c.html.toStdString());
  QStringList names;
  for (const EmailAttachment& a : m.Attachments()) names << a.Name();
  EXPECT_EQ(names, c.attachments);
  EXPECT_EQ(m.ToAddress(), c.to);
  EXPECT_EQ(m.NonFieldLines().toStdString(), c.nonField.toStdString());
}

const QByteArray kMultipart = crlf(
    "From: =?UTF-8?Q?B=C3=B6b?=\n <bob@example.org>\n"
    "To: alice@example.org, \"Carl\" <carl@example.org>\n"
    "Subject: =?ISO-8859-1?Q?caf=E9?=\n\tand more\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
    "--outer\n"
    "Content-Type: multipart/alternative; boundary=\"inner\"\n\n"
    "--inner\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n\n"
    "H=C3=A9llo, a soft=\nbreak\n"
    "--inner\n"
    "Content-Type: text/html; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n\n"
    "PGI+SGk8L2I+\n"
    "--inner--\n"
    "--outer\n"
    "Content-Type: application/pdf\n"
    "Content-Disposition: attachment; filename*=UTF-8''na%C3%AFve.pdf\n"
    "Content-Transfer-Encoding: base64\n\n"
    "JVBERi0=\n"
    "--outer\n"
    "Content-Type: image/png; name=\"=?UTF-8?B?w6l0w6kucG5n?=\"\n"
    "Content-Transfer-Encoding: base64\n\n"
    "iVBORw==\n"
    "--outer\n"
    "Content-Type: image/gif\n"
    "Content-ID: <inline@x>\n\n"
    "R0lG\n"
    "--outer\n"
    "Content-Type: text/plain\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\n\n"
    "a second text part that is a file\n"
    "--outer--\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTopLines,
    ::testing::Values(
        ParseCase{"simple",
                  crlf("From: Alice <alice@example.org>\nSubject: Hello\nTo: bob@example.org\n\nLine one\n=3D kept\n"),
                  "Alice <alice@example.org>", "Hello", crlf("Line one\n=3D kept\n"), "", {}, "bob@example.org"},
        ParseCase{"multipart with attachments", kMultipart, "=?UTF-8?Q?B=C3=B6b?= <bob@example.org>",
                  "=?ISO-8859-1?Q?caf=E9?= and more", crlf("H=C3=A9llo, a soft=\nbreak"), crlf("PGI+SGk8L2I+"),
                  // RFC 2231, RFC 2047 and plain names all come decoded; an inline picture without
                  // a name is no attachment.
                  {"naïve.pdf", "été.png", "notes.txt"},
                  "alice@example.org, carl@example.org"},
        ParseCase{"cut in the middle of an attachment (top lines)",
                  kMultipart.left(kMultipart.indexOf("JVBERi0=") + 4), "=?UTF-8?Q?B=C3=B6b?= <bob@example.org>",
                  "=?ISO-8859-1?Q?caf=E9?= and more", crlf("H=C3=A9llo, a soft=\nbreak"), crlf("PGI+SGk8L2I+"),
                  {"naïve.pdf"}, "alice@example.org, carl@example.org"},
        ParseCase{"obsolete blank before the colon, LF line ends, the first sender counts",
                  "From : first@b.c\nFrom: second@b.c\nSubject: one\n two\n\nbody\n", "first@b.c", "one two", "body\n", "",
                  {}, ""},
        ParseCase{"headers only", crlf("From: a@b.c\nSubject: Only headers\n\n"), "a@b.c", "Only headers", "", "", {}, ""},
        ParseCase{"raw 8-bit subject kept as bytes", crlf("From: x@y.z\nSubject: Caf\xE9 ouvert\n\nbody\n"), "x@y.z",
                  "Caf\xE9 ouvert", crlf("body\n"), "", {}, ""},
        // The header runs to the first empty line, as a server counts it: lines that are no
        // field are passed over and the fields after them read, MIME fields included; the
        // lines themselves are kept, each run with the lines that continue it.
        ParseCase{"an mbox line above the fields",
                  crlf("From a@b.c Tue Apr  8 12:30:05 2025\nFrom: a@b.c\nTo: d@e.f\nSubject: s\n\nbody\n"), "a@b.c", "s",
                  crlf("body\n"), "", {}, "d@e.f", crlf("From a@b.c Tue Apr  8 12:30:05 2025\n")},
        ParseCase{"a field wrapped without a blank, then MIME fields",
                  crlf("From: a@b.c\nSubject: wrapped\nwithout a blank\nContent-Type: text/html\nTo: d@e.f\n\n<p>x</p>\n"),
                  "a@b.c", "wrapped", "", crlf("<p>x</p>\n"), {}, "d@e.f", crlf("without a blank\n")},
        // A line that is no field after the last field is the text's first line, and the
        // text runs on across its own empty line.
        ParseCase{"two runs of them, one continued, LF line ends",
                  "From: a@b.c\nfirst\nsecond\n continued\nTo: d@e.f\nthird\n\nbody\n", "a@b.c", "", "third\n\nbody\n",
                  "", {}, "d@e.f", "first\nsecond\n continued\n"},
        // An indented line that comes first continues no field.
        ParseCase{"the first line indented", crlf(" first\n\tsecond\nFrom: a@b.c\n\nbody\n"), "a@b.c", "",
                  crlf("body\n"), "", {}, "", crlf(" first\n\tsecond\n")},
        // Before a later field, lines of blanks and indented lines continue the field above.
        ParseCase{"a field folded over lines of blanks",
                  crlf("From: a@b.c\nContent-Type: text/plain;\n charset=utf-8\n \n\t\n  indented\nTo: d@e.f\n\nbody\n"),
                  "a@b.c", "", crlf("body\n"), "", {}, "d@e.f"},
        // Where no empty line came, the text begins after the last field; the fields below a
        // line that is no field are fields.
        ParseCase{"no empty line: a line that is no field between fields",
                  crlf("From: a@b.c\nSubject: s\nno field here\nTo: d@e.f\nmore text\n"), "a@b.c", "s",
                  crlf("more text\n"), "", {}, "d@e.f", crlf("no field here\n")},
        ParseCase{"no empty line, a line of blanks for it", crlf("From: a@b.c\nSubject: s\n \nHi there.\nBye"),
                  "a@b.c", "s", crlf("Hi there.\nBye"), "", {}, ""},
        ParseCase{"no empty line, an indented line after a line of blanks",
                  crlf("From: a@b.c\nContent-Type: text/html\n\t\n  <p>Hi</p>\n"), "a@b.c", "", "",
                  crlf("  <p>Hi</p>\n"), {}, ""},
        ParseCase{"an empty line that ends the text, as a server adds it", crlf("From: a@b.c\nSubject: s\nHi there.\n\n"),
                  "a@b.c", "s", crlf("Hi there.\n"), "", {}, ""},
        ParseCase{"no field at all and no empty line", "\x01\x02 garbage without headers", "", "",
                  "\x01\x02 garbage without headers", "", {}, ""},
        ParseCase{"no empty line, a type that is no text: the text as it came",
                  crlf("From: a@b.c\nContent-Type: image/png\nHi there.\n"), "a@b.c", "", "", "", {}, "",
                  crlf("Hi there.\n")},
        ParseCase{"no field before the empty line: all text", crlf("garbage\n\nbody\n"), "", "",
                  crlf("garbage\n\nbody\n"), "", {}, ""},
        ParseCase{"empty", "", "", "", "", "", {}, ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return n;
    });

// A line of the header that is no field hides none of the fields after it and is kept for
// the text; what two reads must hold alike starts at it, and the body lines are still
// those after the empty line.
TEST(EmailMessage, ALineThatIsNoFieldIsPassedOverAndTheFieldsAfterItAreRead) {
  const QByteArray fields = "From: Friend <friend@example.com>\r\nTo: Me <me@kg.test>\r\nSubject: Lunch\r\n"
                            "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMessage-ID: <lunch@example.com>\r\n";
  const struct {
    const char* name;
    QByteArray before;  // the lines above the fields
    QByteArray odd;     // the first line that is no field
  } cases[] = {
      {"a field wrapped without a blank", "Received: from relay.example.net\r\n", "by mx.kg.test; Tue, 8 Apr 2025\r\n"},
      // Not glued to the field above it.
      {"its continuation passed over with it", "Subject: Lunch\r\n", "by mx.kg.test;\r\n Tue, 8 Apr 2025\r\n"},
      {"an mbox line", "", "From friend@example.com Tue Apr  8 12:30:05 2025\r\n"},
      {"a quoted mbox line", "", ">From friend@example.com Tue Apr  8 12:30:05 2025\r\n"},
      {"a stray word", "", "hello\r\n"},
      {"an 8-bit field name", "", "X-Caf\xe9: oui\r\n"},
      {"a colon after a blank", "", "Subject of the day: none\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray raw = c.before + c.odd + fields + "\r\nSee you.\r\n";
    const EmailMessage m = EmailMessage::Parse(raw);
    EXPECT_EQ(m.FromAddress(), "Friend <friend@example.com>");
    EXPECT_EQ(m.ToAddress(), "me@kg.test");
    EXPECT_EQ(m.Subject(), "Lunch");
    EXPECT_EQ(m.Date(), "Tue, 8 Apr 2025 12:30:00 +0000");
    EXPECT_EQ(m.MessageID(), "<lunch@example.com>");
    EXPECT_EQ(m.AfterFields(), QByteArrayView(raw).sliced(c.before.size()));
    EXPECT_EQ(m.NonFieldLines(), c.odd);
    EXPECT_EQ(m.BodyLineCount(), 1);
    EXPECT_EQ(m.RawBody(), "See you.\r\n");
    EXPECT_EQ(m.BodyPlainText(), "See you.\r\n");
    // The source rebuilt keeps it where it stood.
    const QByteArray source = m.Source();
    EXPECT_TRUE(source.startsWith(QByteArray(c.before + c.odd + fields).replace("\r\n", "\n"))) << source.toStdString();
  }
}

// Where the fields end and the text begins: every line that starts a field is a field;
// lines of blanks and indented lines before a later field (or before an empty line the
// text goes on after) fold the field above; the text begins after the last field (a line
// of blanks there stands for the empty line), or at the declared multipart boundary, and
// runs on across its own empty lines. The decoder gets the text alone with the message's
// own Content fields; a part's fields stay the part's. What the purge compares starts at
// the first line that is no field.
TEST(EmailMessage, TheTextBeginsAfterTheLastField) {
  const QByteArray qp = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n";
  const QByteArray mixed = "Content-Type: multipart/mixed; boundary=\"b3\"\n";
  const QByteArray parts = "--b3\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"a.pdf\"\n"
                           "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--b3\n" + qp + "\nHi=2E\n--b3--\n";
  const struct {
    const char* name;
    QByteArray raw;
    QByteArray nonField, plain, charset, encoding, to;
    QByteArray after;  // what the purge compares begins with it
    QStringList attachments = {};
  } cases[] = {
      {"a line of blanks for the empty line, two paragraphs", "From: a@b.c\nTo: d@e.f\n" + qp + " \nHi=2E\n\nBye.\n", "",
       "Hi=2E\n\nBye.\n", "utf-8", "quoted-printable", "d@e.f", "Hi=2E"},
      {"nothing for it, two paragraphs", "From: a@b.c\nTo: d@e.f\n" + qp + "Hi=2E\n\nBye.\n", "", "Hi=2E\n\nBye.\n", "utf-8",
       "quoted-printable", "d@e.f", "Hi=2E"},
      {"a line among the MIME fields, base64, no empty line",
       "From a@b.c Tue Apr  8 12:30:05 2025\nFrom: a@b.c\nTo: d@e.f\nMIME-Version: 1.0\nno field\n"
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\nSGk=\nLg==\n",
       "From a@b.c Tue Apr  8 12:30:05 2025\nno field\n", "SGk=\nLg==\n", "utf-8", "base64", "d@e.f", "From a@b.c Tue"},
      {"the boundary after a line of blanks opens the text", "From: a@b.c\nTo: d@e.f\n" + mixed + " \n" + parts, "",
       "Hi=2E", "utf-8", "quoted-printable", "d@e.f", "--b3", {"a.pdf"}},
      {"a preamble before the boundary", "From: a@b.c\nTo: d@e.f\n" + mixed + "This is a multi-part message.\n" + parts, "",
       "Hi=2E", "utf-8", "quoted-printable", "d@e.f", "This is", {"a.pdf"}},
      {"a Subject wrapped without a blank", "From: a@b.c\nSubject: s\nfor the members\nTo: d@e.f\n" + qp + " \nHi=2E\n", "for the members\n",
       "Hi=2E\n", "utf-8", "quoted-printable", "d@e.f", "for the members"},
      {"To folded over a line of blanks and a tab", "From: a@b.c\nTo: d@e.f,\n \n\t\n g@h.i\nSubject: s\n\nHi.\n", "", "Hi.\n", "",
       "", "d@e.f, g@h.i", ""},
      {"Content-Type folded over a line of blanks, last", "From: a@b.c\nTo: d@e.f\nContent-Type: text/plain;\n \n charset=koi8-r\n\nHi.\n",
       "", "Hi.\n", "koi8-r", "", "d@e.f", ""},
      {"an indented line after a line of blanks, no field after it", "From: a@b.c\nTo: d@e.f\n" + qp + " \n  Hi=2E\n", "",
       "  Hi=2E\n", "utf-8", "quoted-printable", "d@e.f", "  Hi=2E"},
      {"read as header only: the fields below a line that is no field stay fields",
       "From: a@b.c\nstray\nTo: d@e.f\nReceived: from casino.test\n\n", "stray\n", "", "", "", "d@e.f", "stray"},
      // The boundary a folded or long Content-Type declares opens the text too, below
      // lines that are no field; the part's fields stay the part's.
      {"a folded multipart type, stray lines above the boundary",
       "From: a@b.c\nTo: d@e.f\nContent-Type: multipart/mixed;\n boundary=\"b3\"\nThis is a multi-part message.\nIn MIME.\n" + parts,
       "", "Hi=2E", "utf-8", "quoted-printable", "d@e.f", "This is", {"a.pdf"}},
      {"a long multipart type, a stray line above the boundary",
       "From: a@b.c\nTo: d@e.f\nContent-Type: multipart/mixed; x-note=\"" + QByteArray(2000, 'x') + "\"; boundary=\"b3\"\n"
       "no field\n" + parts, "", "Hi=2E", "utf-8", "quoted-printable", "d@e.f", "no field", {"a.pdf"}},
      {"a multipart without a part: the text as it came", "From: a@b.c\nTo: d@e.f\n" + mixed + "Hi, kestrel-ok.\n",
       "Hi, kestrel-ok.\n", "", "", "", "d@e.f", "Hi,"},
      {"a link stands as no field", "From: a@b.c\nHi,\nhttps://club.test/kestrel-ok\nTo: d@e.f\n\nBye.\n",
       "Hi,\nhttps://club.test/kestrel-ok\n", "Bye.\n", "", "", "d@e.f", "Hi,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool crLf : {false, true}) {
      const QByteArray raw = crLf ? crlf(c.raw) : c.raw;
      const EmailMessage m = EmailMessage::Parse(raw);
      EXPECT_EQ(m.NonFieldLines().toStdString(), (crLf ? crlf(c.nonField) : c.nonField).toStdString());
      EXPECT_EQ(m.BodyPlainText().toStdString(), (crLf ? crlf(c.plain) : c.plain).toStdString());
      EXPECT_EQ(m.PlainInfo().Charset, QString::fromLatin1(c.charset));
      EXPECT_EQ(m.PlainInfo().TransferEncoding, QString::fromLatin1(c.encoding));
      EXPECT_EQ(m.ToAddress(), QString::fromLatin1(c.to));
      EXPECT_EQ(m.HeaderRaw("Content-Disposition"), "") << "a part's field became the message's";
      QStringList names;
      for (const EmailAttachment& a : m.Attachments()) names << a.Name();
      EXPECT_EQ(names, c.attachments);
      if (c.after.isEmpty()) EXPECT_TRUE(m.AfterFields().startsWith(crLf ? "\r\n" : "\n")) << m.AfterFields().toByteArray().toStdString();
      else EXPECT_TRUE(m.AfterFields().startsWith(c.after)) << m.AfterFields().toByteArray().toStdString();
      // The source rebuilt holds the text once.
      if (!c.plain.isEmpty()) EXPECT_EQ(m.Source().count(c.plain.trimmed()), 1) << m.Source().toStdString();
    }
  }
}

// A header of fields and their ordinary folds ended by an empty line reads one way; any
// other has its other readings: the standard one (the text after the first empty line,
// lines of blanks folding the field above) and the text from the first line under the last
// Content field that is no field to the end. No reading makes a relay's field text.
TEST(EmailMessage, AHeaderThatAdmitsSeveralReadingsGivesThemAll) {
  const QByteArray qp = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n";
  for (const QByteArray& raw :
       {QByteArray("From: a@b.c\nTo: d@e.f,\n Ann <g@h.i>\nSubject: s\n\nHi.\n\nBye\n"), QByteArray("From: a@b.c\nTo: d@e.f\n\n"),
        QByteArray("From: a@b.c\nTo: d@e.f\n" + qp + "\nHi:\n")}) {
    EXPECT_TRUE(EmailMessage::Parse(raw).OtherReadings().empty()) << raw.toStdString();
    EXPECT_TRUE(EmailMessage::Parse(crlf(raw)).OtherReadings().empty()) << raw.toStdString();
  }
  auto plainOfAny = [](const EmailMessage& m) {
    QByteArrayList texts{m.BodyPlainText() + "|" + m.NonFieldLines()};
    for (const EmailMessage& r : m.OtherReadings()) {
      EXPECT_TRUE(r.OtherReadings().empty());
      texts << r.BodyPlainText() + "|" + r.NonFieldLines();
    }
    return texts;
  };
  auto toOfAny = [](const EmailMessage& m) {
    QStringList to{m.ToAddress()};
    for (const EmailMessage& r : m.OtherReadings()) to << r.ToAddress();
    return to;
  };
  for (const bool crLf : {false, true}) {
    auto in = [&](const QByteArray& text) { return crLf ? crlf(text) : text; };
    // A "Word: value" line under the text's first line, no empty line: shown, the text
    // begins under it; the text from the first line that is no field holds it all.
    const EmailMessage word = EmailMessage::Parse(in("From: a@b.c\nTo: d@e.f\n" + qp + "Hi kestrel=2Dok\nTel: 555\nBye.\n"));
    EXPECT_EQ(word.BodyPlainText(), in("Bye.\n"));
    // The shown text is not decoded again: the other reading holds the lines in front of it.
    EXPECT_TRUE(plainOfAny(word).contains(in("Hi kestrel=2Dok\nTel: 555\n") + "|")) << plainOfAny(word).join('/').toStdString();
    // A last To folded over blanks, read as header only: the standard reading holds the
    // address under the fold.
    const EmailMessage to = EmailMessage::Parse(in("From: a@b.c\nSubject: s\nTo: d@e.f,\n \n g@h.i\n\n"));
    EXPECT_TRUE(toOfAny(to).contains(QStringLiteral("d@e.f, g@h.i"))) << toOfAny(to).join('/').toStdString();
    // The text of the standard reading: after the empty line, lines of blanks folding.
    const EmailMessage blank =
        EmailMessage::Parse(in("From: a@b.c\nTo: d@e.f\n" + qp + "Subject: s\n \n  Hi=2C kestrel=2Dok.\n\nBye.\n"));
    EXPECT_EQ(blank.BodyPlainText(), in("Bye.\n"));
    EXPECT_TRUE(plainOfAny(blank).contains(in(" \n  Hi=2C kestrel=2Dok.\n\n") + "|")) << plainOfAny(blank).join('/').toStdString();
    // A relay's field below the first line that is no field stays a field in every reading,
    // in any letter case, with its folds, over lines of blanks too.
    for (const QByteArray& relay :
         {QByteArray("Received: from casino.test\n by mx.test\nX-Received: casino\n"),
          QByteArray("received: from relay.test\n \n by casino.test\n\t\n\tid 4\n"), QByteArray("ARC-Seal: i=1; d=casino.test\n"),
          QByteArray("Arc-Seal: i=1;\n d=casino.test\n"), QByteArray("RESENT-FROM: casino@club.test\n"),
          QByteArray("Resent-To: ann@club.test,\n  \n casino@club.test\n")}) {
      SCOPED_TRACE(relay.toStdString());
      const EmailMessage trace = EmailMessage::Parse(in("From: a@b.c\nstray\nTo: d@e.f\n" + relay + "\n"));
      EXPECT_FALSE(trace.OtherReadings().empty());
      for (const QByteArray& t : plainOfAny(trace)) EXPECT_FALSE(t.contains("casino")) << t.toStdString();
    }
    // A line that is no field above the Content fields makes no field under it text.
    const EmailMessage above =
        EmailMessage::Parse(in("From: a@b.c\nversion 2.1\nX-Campaign: casino\nTo: d@e.f\n" + qp + "\nHi.\n"));
    for (const QByteArray& t : plainOfAny(above)) EXPECT_FALSE(t.contains("X-Campaign")) << t.toStdString();
  }
}

// The lines at the start of a base64 text that cannot be base64 are not given to its
// decoder, in whichever place of the empty line: they stay lines that are no field.
TEST(EmailMessage, LinesThatCannotBeBase64AreNotDecoded) {
  const QByteArray fields = "From: a@b.c\nTo: d@e.f\nContent-Transfer-Encoding: base64\nContent-Type: text/plain; charset=utf-8\n";
  const struct {
    const char* name;
    QByteArray last, nonField;
  } cases[] = {
      {"a wrapped Subject", "Subject: Lottery night\nat the club\n", "at the club\n"},
      {"a wrapped X-Mailer", "X-Mailer: Club Mailer\nversion 2.1\n", "version 2.1\n"},
      {"a parameter on its own line", "X-Note: a;\ncharset=utf-8\n", "charset=utf-8\n"},
      {"a >From line", ">From a@b.c Tue Apr  8 12:30:05 2025\n", ">From a@b.c Tue Apr  8 12:30:05 2025\n"},
  };
  for (const auto& c : cases)
    for (const QByteArray& end : {QByteArray("\n"), QByteArray(" \n"), QByteArray()}) {
      SCOPED_TRACE(std::string(c.name) + " [" + end.toStdString() + "]");
      for (const bool crLf : {false, true}) {
        auto in = [&](const QByteArray& text) { return crLf ? crlf(text) : text; };
        const EmailMessage m = EmailMessage::Parse(in(fields + c.last + end + "SGkgQW5u\nLg==\n"));
        EXPECT_EQ(m.BodyPlainText(), in("SGkgQW5u\nLg==\n"));
        EXPECT_TRUE(m.NonFieldLines().startsWith(in(c.nonField))) << m.NonFieldLines().toStdString();
        for (const EmailMessage& r : m.OtherReadings())
          if (!r.BodyPlainText().isEmpty()) {
            EXPECT_EQ(r.BodyPlainText(), in("SGkgQW5u\nLg==\n"));
          }
      }
    }
}

// The leading lines a base64 decoder is not given, as RFC 2045 reads a line: blanks, tabs
// and CRs around signs do not count; a line of signs not in whole groups is kept from the
// decoder only when shorter than the next encoded line.
TEST(EmailMessage, TheLeadingLinesOfABase64TextAreReadAsRfc2045ReadsThem) {
  const QByteArray fields = "From: a@b.c\nTo: d@e.f\nContent-Transfer-Encoding: base64\nContent-Type: text/plain; charset=utf-8\n"
                            "X-Note: n\n";
  const QByteArray full = QByteArray(76, 'Q') + "\n";
  const QByteArray width75 = QByteArray(75, 'Q') + "\n";
  const struct {
    QByteArray lead, text, nonField;  // lead: the last header lines; text: the encoded text
  } cases[] = {
      {"tonight\n", full + "Lg==\n", "tonight\n"},
      {"Bye\n", full, "Bye\n"},
      {"format=flowed\n", full, "format=flowed\n"},
      {"delsp=yes\n", full, "delsp=yes\n"},
      {"at the club\n", full, "at the club\n"},
      // A whole group, a line as long as the next, and a last line alone stay.
      {"club\n", full, ""},
      {"", width75 + width75 + "QQ==\n", ""},
      {"tonight\n", width75 + "QQ==\n", "tonight\n"},
      {"", "SGkgQW5u \n Lg==\t\n", ""},
      {"", "SGkgQW5u\r\r\nLg==\r\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.lead + "|" + c.text).toStdString());
    const EmailMessage m = EmailMessage::Parse(fields + c.lead + c.text);
    EXPECT_EQ(m.NonFieldLines(), c.nonField);
    EXPECT_EQ(m.BodyPlainText(), c.nonField.isEmpty() ? c.lead + c.text : c.text);
  }
  // The blanks around a line are not given to the decoder as signs.
  const EmailMessage indented =
      EmailMessage::Parse("From: a@b.c\nContent-Transfer-Encoding: base64\n\n  SGkgQW5u \r\r\n\tLg==\t\n");
  EXPECT_EQ(platform::DecodeBase64(indented.BodyPlainText()), "Hi Ann.");
}

// The charset the message names, for the header's lines that are no field.
TEST(EmailMessage, CharsetIsTheMessagesOwn) {
  EXPECT_EQ(EmailMessage::Parse(crlf("Content-Type: text/html; charset=\"KOI8-R\"\n\nx\n")).Charset(), "KOI8-R");
  EXPECT_EQ(EmailMessage::Parse(crlf("From: a@b.c\n\nx\n")).Charset(), "");
  // A multipart names its first text part's.
  EXPECT_EQ(EmailMessage::Parse(kMultipart).Charset(), "utf-8");
}

TEST(EmailMessage, SourceIsRebuiltWithTheHeaders) {
  const EmailMessage m = EmailMessage::Parse(kMultipart);
  const QByteArray source = m.Source();
  EXPECT_TRUE(source.startsWith("From: =?UTF-8?Q?B=C3=B6b?=")) << source.left(80).constData();
  EXPECT_TRUE(source.contains("\nSubject: "));
  EXPECT_TRUE(source.contains("H=C3=A9llo, a soft="));
  EXPECT_FALSE(source.contains('\r'));
}

// A message as the composer builds it: subject and body already encoded, names as
// encoded words, blind copies.
EmailMessage composed(const QString& subject, const QByteArray& body, const QList<EmailAttachment>& attachments) {
  EmailMessage m;
  m.setFromAddress(QStringLiteral("me@example.org"));
  m.setSubject(QStringLiteral("=?UTF-8?Q?") + QString::fromLatin1(platform::EncodeQuotedPrintable(subject.toUtf8())) +
               QStringLiteral("?="));
  m.setBodyPlainText(platform::EncodeQuotedPrintable(body));
  m.Headers().AddHeader(QStringLiteral("Mime-version"), QStringLiteral("1.0"));
  m.Headers().AddHeader(QStringLiteral("Content-transfer-encoding"), QStringLiteral("quoted-printable"));
  m.Headers().AddHeader(QStringLiteral("Content-type"), QStringLiteral("text/plain; charset=UTF-8"));
  m.Headers().AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Kestrelgate test"));
  m.AddRecipient(QStringLiteral("to1@example.org"));
  m.AddRecipient(QStringLiteral("to2@example.org"));
  m.AddCCRecipient(QStringLiteral("cc@example.org"));
  m.AddBCCRecipient(QStringLiteral("hidden@example.org"));
  for (const EmailAttachment& a : attachments) m.Attachments().append(a);
  return m;
}

EmailAttachment fileAttachment(const QString& name, const QByteArray& data, const QString& type = {}) {
  const QString path = QDir(kgtest::TempHome()).filePath(QStringLiteral("attachment-%1").arg(qHash(name)));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  f.close();
  EmailAttachment a;
  EXPECT_TRUE(a.LoadFromFile(FolderItem(path)));
  a.setContentEncoding(QStringLiteral("base64"));
  a.setName(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(platform::EncodeBase64(name.toUtf8(), 76)) +
            QStringLiteral("?="));
  if (!type.isEmpty()) a.setMIMEType(type);
  return a;
}

TEST(EmailMessage, BuildsWhatReadersDecodeBack) {
  // Blanks, a question mark and a length beyond one encoded word: the composer's wrapping
  // alone would be no valid encoded word.
  const QString subject = QStringLiteral("Re: Where is the café? ") + QString(QStringLiteral("long ")).repeated(20) + QStringLiteral("end");
  const QByteArray body = "Bonjour \xC3\xA0 vous,\n.a line starting with a dot\n" + QByteArray(120, 'x') + "\n";
  QByteArray binary;
  for (int i = 0; i < 1000; ++i) binary.append(char(i * 7));
  const QString longName = QStringLiteral("résumé ") + QString(QStringLiteral("very long name ")).repeated(5) +
                           QStringLiteral(".pdf");
  const EmailMessage m = composed(subject, body,
                                  {fileAttachment(longName, binary, QStringLiteral("application/pdf")),
                                   fileAttachment(QStringLiteral("plain.txt"), "hello\n")});
  EXPECT_EQ(m.ToAddress(), QStringLiteral("to1@example.org, to2@example.org"));
  EXPECT_EQ(m.CCAddress(), QStringLiteral("cc@example.org"));
  EXPECT_EQ(m.BCCAddress(), QStringLiteral("hidden@example.org"));

  const QByteArray source = m.Source();
  for (const QByteArray& line : source.split('\n')) {
    ASSERT_TRUE(line.isEmpty() || line.endsWith('\r')) << "bare LF in the output";
    ASSERT_LE(line.size(), 999) << "line too long for SMTP";
  }
  const kgtest::MimeReader read(source);
  EXPECT_EQ(read.header("Subject"), subject);
  EXPECT_EQ(read.header("X-Mailer"), QStringLiteral("Kestrelgate test"));
  EXPECT_EQ(read.header("MIME-Version"), QStringLiteral("1.0"));
  EXPECT_TRUE(read.header("To").contains(QStringLiteral("to2@example.org")));
  EXPECT_TRUE(read.header("Cc").contains(QStringLiteral("cc@example.org")));
  EXPECT_TRUE(read.header("Bcc").isEmpty());
  EXPECT_FALSE(source.contains("hidden@example.org"));
  EXPECT_FALSE(read.header("Date").isEmpty());
  EXPECT_FALSE(read.header("Message-Id").isEmpty());

  ASSERT_EQ(read.parts().size(), 3);
  EXPECT_EQ(read.parts()[0].type, QStringLiteral("text/plain"));
  EXPECT_EQ(read.parts()[0].encoding, QStringLiteral("quoted-printable"));
  EXPECT_EQ(read.parts()[0].content, crlf(body));
  EXPECT_EQ(read.parts()[1].filename, longName);
  EXPECT_EQ(read.parts()[1].type, QStringLiteral("application/pdf"));
  EXPECT_EQ(read.parts()[1].encoding, QStringLiteral("base64"));
  EXPECT_TRUE(read.parts()[1].rfc2231Name) << "non-ASCII names go in RFC 2231 form";
  EXPECT_EQ(read.parts()[1].content, binary);
  EXPECT_EQ(read.parts()[2].filename, QStringLiteral("plain.txt"));
  EXPECT_EQ(read.parts()[2].type, QStringLiteral("application/octet-stream"));
  EXPECT_EQ(read.parts()[2].content, "hello\n");
}

TEST(EmailMessage, ValuesCannotAddHeaderLines) {
  EmailMessage m;
  m.setFromAddress(QStringLiteral("me@example.org"));
  m.setSubject(QStringLiteral("hi\r\nBcc: evil@example.org"));
  m.setBodyPlainText("text\n");
  m.AddRecipient(QStringLiteral("you@example.org"));
  m.Headers().AddHeader(QStringLiteral("X-Note"), QStringLiteral("a\r\nBcc: evil@example.org"));
  m.Headers().AddHeader(QStringLiteral("Bad Name"), QStringLiteral("dropped"));
  m.Headers().AddHeader(QStringLiteral("Bcc"), QStringLiteral("evil@example.org"));
  const QByteArray source = m.Source();
  for (const QByteArray& line : source.split('\n')) {
    EXPECT_FALSE(line.toLower().startsWith("bcc:")) << source.constData();
    EXPECT_FALSE(line.startsWith("Bad Name")) << source.constData();
  }
  const kgtest::MimeReader read(source);
  EXPECT_EQ(read.header("Subject"), QStringLiteral("hi  Bcc: evil@example.org"));
}

TEST(EmailMessage, SubjectsGivenEncodedAreWrittenAsTheyRead) {
  const std::pair<QString, QString> cases[] = {
      // The composer's wrapping: blanks, "?" and "_" as typed.
      {QStringLiteral("=?UTF-8?Q?a_b c?=3D?="), QStringLiteral("a_b c?=")},
      {QStringLiteral("=?UTF-8?B?w6l0w6k=?="), QStringLiteral("été")},
      // Proper RFC 2047 words from elsewhere.
      {QStringLiteral("=?UTF-8?Q?a_b?= =?ISO-8859-1?Q?caf=E9?="), QStringLiteral("a bcafé")},
      // Plain text stays as it is.
      {QStringLiteral("Re: =? not a word"), QStringLiteral("Re: =? not a word")},
  };
  for (const auto& [given, read] : cases) {
    EmailMessage m;
    m.setFromAddress(QStringLiteral("me@example.org"));
    m.setSubject(given);
    m.AddRecipient(QStringLiteral("you@example.org"));
    EXPECT_EQ(kgtest::MimeReader(m.Source()).header("Subject"), read) << given.toStdString();
  }
}

// What Python's email package (policy default) reads of a message: the value of a Python
// expression of the message m.
QJsonValue PythonReads(const QByteArray& source, const QString& expression) {
  QProcess py;
  py.start(QStringLiteral("python3"),
           {QStringLiteral("-c"), QStringLiteral("import sys, json, email, email.policy\n"
                                                 "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)\n"
                                                 "print(json.dumps([%1]))").arg(expression)});
  py.waitForStarted();
  py.write(source);
  py.closeWriteChannel();
  py.waitForFinished(60000);
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(py.readAllStandardOutput()).array().at(0);
}

QString PythonSubject(const QByteArray& source) { return PythonReads(source, "str(m['subject'])").toString(); }

// The Subject field as written, its folded lines joined by LF.
QByteArray SubjectField(const QByteArray& source) {
  QByteArray field;
  bool in = false;
  for (QByteArray line : source.split('\n')) {
    line.chop(line.endsWith('\r') ? 1 : 0);
    if (line.isEmpty()) break;
    if (in && (line.startsWith(' ') || line.startsWith('\t'))) {
      field += '\n' + line;
      continue;
    }
    in = line.startsWith("Subject:");
    if (in) field = line;
  }
  return field;
}

TEST(EmailMessage, SubjectsThatLookEncodedOrRunLongGoOutAsShortEncodedWords) {
  const QString longText = QStringLiteral("Réunion du comité – ordre du jour détaillé, « compte rendu » et pièces jointes "
                                          "pour l’assemblée générale de décembre 😀 à Genève, Zürich et Montréal");
  ASSERT_GT(longText.toUtf8().size(), 150);
  const QString cases[] = {
      // Typed text that a reader would take for encoded words.
      QStringLiteral("=?UTF-8?B?w6l0w6k=?="),
      QStringLiteral("Re: about =?utf-8?q?x?= in headers"),
      QStringLiteral("=?iso-8859-1?Q?caf=E9?= et déjà =?"),
      longText,
      QString(QStringLiteral("日本語の件名😀")).repeated(8),
  };
  static const QRegularExpression word(QStringLiteral("=\\?[^?\\s]+\\?[BbQq]\\?[^?\\s]*\\?="));
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    EmailMessage m;
    m.setFromAddress(QStringLiteral("me@example.org"));
    // As the composer gives it: wrapped in one word.
    m.setSubject(QStringLiteral("=?UTF-8?Q?") + QString::fromLatin1(platform::EncodeQuotedPrintable(text.toUtf8())) +
                 QStringLiteral("?="));
    m.AddRecipient(QStringLiteral("you@example.org"));
    const QByteArray source = m.Source();
    const QByteArray field = SubjectField(source);
    ASSERT_FALSE(field.isEmpty());
    for (const QByteArray& line : field.split('\n')) EXPECT_LE(line.size(), 76) << line.constData();
    QString rest = QString::fromLatin1(field.mid(8));
    int words = 0;
    for (auto it = word.globalMatch(rest); it.hasNext(); ++words) EXPECT_LE(it.next().capturedLength(), 75);
    EXPECT_GT(words, 0) << field.constData();
    rest.remove(word);
    EXPECT_TRUE(rest.trimmed().isEmpty()) << "nothing outside the words: " << field.constData();
    EXPECT_EQ(kgtest::MimeReader(source).header("Subject"), text);
    EXPECT_EQ(PythonSubject(source), text);
  }
}

QStringList PythonFilenames(const QByteArray& source) {
  QStringList names;
  for (const QJsonValue& v : PythonReads(source, "[p.get_filename() for p in m.iter_attachments()]").toArray())
    names << v.toString();
  return names;
}

// Names that look like encoded words or hold other than printable ASCII go in RFC 2231
// form (a quoted string is decoded by readers); every name comes back as typed.
TEST(EmailMessage, AttachmentNamesAreReadBackAsTyped) {
  const QString longName = QStringLiteral("Relevé de compte – ") + QString::fromUtf8("😀é").repeated(30) +
                           QStringLiteral(" =?utf-8?q?x?= fin.pdf");
  struct Case {
    QString name;
    bool extended;  // written as name*= and filename*=
  };
  const Case cases[] = {
      {QStringLiteral("name =?utf-8?q?x?= ; \"q\".zip"), true},
      {QStringLiteral("=?UTF-8?B?w6k=?=.txt"), true},
      {QStringLiteral("Relevé de compte.pdf"), true},
      {QStringLiteral("€uro.txt"), true},
      {QString::fromUtf8("日本語 😀.pdf"), true},
      {longName, true},
      {QStringLiteral("it's 100% \"done\" (a\\b).txt"), false},
      {QStringLiteral("plain.txt"), false},
  };
  QList<EmailAttachment> attachments;
  for (const Case& c : cases) attachments << fileAttachment(c.name, c.name.toUtf8());
  const QByteArray source = composed(QStringLiteral("names"), "body\n", attachments).Source();
  for (const QByteArray& line : source.split('\n')) EXPECT_LE(line.size(), 78) << line.constData();

  const QStringList python = PythonFilenames(source);
  const kgtest::MimeReader read(source);
  ASSERT_EQ(python.size(), std::size(cases));
  ASSERT_EQ(read.parts().size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name.toStdString());
    EXPECT_EQ(python[i], cases[i].name);
    EXPECT_EQ(read.parts()[i + 1].filename, cases[i].name);
    EXPECT_EQ(read.parts()[i + 1].rfc2231Name, cases[i].extended);
    EXPECT_EQ(read.parts()[i + 1].content, cases[i].name.toUtf8());
  }
}

TEST(EmailMessage, PlainTextWithoutADeclaredEncodingIsEncodedForTheWire) {
  EmailMessage m;
  m.setFromAddress(QStringLiteral("Me <me@example.org>"));
  m.setSubject(QStringLiteral("Plain été"));
  const QByteArray text = "Ligne \xC3\xA9t\xC3\xA9\n" + QByteArray(200, 'y') + "\n";
  m.setBodyPlainText(text);
  m.AddRecipient(QStringLiteral("you@example.org"));
  EXPECT_EQ(m.SenderAddress(), QStringLiteral("me@example.org"));
  const QByteArray source = m.Source();
  for (const char c : source) ASSERT_LT(static_cast<unsigned char>(c), 128) << "8-bit byte on the wire";
  const kgtest::MimeReader read(source);
  EXPECT_EQ(read.header("Subject"), QStringLiteral("Plain été"));
  ASSERT_EQ(read.parts().size(), 1);
  EXPECT_EQ(read.parts()[0].content, crlf(text));
}

TEST(EmailAttachment, AMissingFileLoadsNothing) {
  EmailAttachment a;
  EXPECT_FALSE(a.LoadFromFile(FolderItem(QDir(kgtest::TempHome()).filePath(QStringLiteral("absent.bin")))));
  EXPECT_TRUE(a.Data().isEmpty());
}

}  // namespace

TEST(DecodeHeaderText, EncodedWordsAndRawBytesBecomeText) {
  const struct {
    QByteArray raw;
    QString text;
  } cases[] = {
      {"Plain subject", QStringLiteral("Plain subject")},
      {"=?UTF-8?B?w6l0w6k=?=", QStringLiteral("été")},
      {"=?iso-8859-1?q?caf=E9_cr=E8me?=", QStringLiteral("café crème")},
      // Blanks between adjacent encoded words go; plain text around them stays.
      {"Re: =?UTF-8?Q?a?= =?UTF-8?Q?b?= end", QStringLiteral("Re: ab end")},
      {"=?koi8-r?B?8NLJ18XU?=", QStringLiteral("Привет")},
      {"=?gb2312?B?1tDOxA==?=", QStringLiteral("中文")},
      {"=?windows-1252?Q?=93quoted=94_=80?=", QStringLiteral("“quoted” €")},
      {"caf\xc3\xa9", QStringLiteral("café")},
      {"caf\xe9", QStringLiteral("café")},
      // Words on folded lines, a padded one first: each word is decoded by itself.
      {"=?UTF-8?B?Tm91dmVsbGUgY29sbGVjdGlvbiA=?=\r\n =?UTF-8?B?ZCdoaXZlciDigJMganVzcXUn?=\r\n =?UTF-8?B?w6Ag4oiSNTAgJQ==?=",
       QStringLiteral("Nouvelle collection d'hiver – jusqu'à −50 %")},
      // A character split between two words of one charset.
      {"=?UTF-8?B?YeI=?= =?UTF-8?B?gJN6?=", QStringLiteral("a–z")},
      // Any alias the converters know, and an RFC 2231 language.
      {"=?csBig5?B?pKSk5Q==?=", QStringLiteral("中文")},
      {"=?UTF-8*fr?Q?=C3=A9t=C3=A9?=", QStringLiteral("été")},
      {"=?x-unknown?Q?caf=C3=A9?=", QStringLiteral("café")},
      // ISO-8859-1, latin1 and US-ASCII are windows-1252, as are raw bytes that are no UTF-8.
      {"=?ISO-8859-1?Q?caf=E9_=96_d=E9cembre?=", QStringLiteral("café – décembre")},
      {"=?latin1?Q?=80?= =?us-ascii?Q?=93x=94?=", QStringLiteral("€“x”")},
      {"caf\xe9 \x96 ouvert", QStringLiteral("café – ouvert")},
      {"", QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DecodeHeaderText(c.raw), c.text) << c.raw.toStdString();
}

TEST(EmailMessageParse, HeaderLookupAndWhatEachBodyPartDeclares) {
  const EmailMessage m = EmailMessage::Parse(kMultipart + "");
  EXPECT_EQ(m.HeaderRaw("subject"), QByteArray("=?ISO-8859-1?Q?caf=E9?= and more"));
  EXPECT_EQ(m.HeaderText("Subject"), QStringLiteral("café and more"));
  EXPECT_EQ(m.HeaderText("FROM"), QStringLiteral("Böb <bob@example.org>"));
  EXPECT_TRUE(m.HasHeader("mime-version"));
  EXPECT_FALSE(m.HasHeader("Cc"));
  EXPECT_EQ(m.HeaderRaw("Cc"), QByteArray());
  EXPECT_EQ(m.PlainInfo().ContentType, QStringLiteral("text/plain"));
  EXPECT_EQ(m.PlainInfo().Charset, QStringLiteral("utf-8"));
  EXPECT_EQ(m.PlainInfo().TransferEncoding, QStringLiteral("quoted-printable"));
  EXPECT_EQ(m.HTMLInfo().ContentType, QStringLiteral("text/html"));
  EXPECT_EQ(m.HTMLInfo().TransferEncoding, QStringLiteral("base64"));

  const EmailMessage d = EmailMessage::Parse(
      "Date: Tue, 5 Mar 2024 10:20:30\r\n +0100\r\nMessage-ID:\r\n <a.1@example.net>\r\nSubject: s\r\n\r\n"
      "Date: not this one\r\n");
  EXPECT_EQ(d.Date(), QByteArray("Tue, 5 Mar 2024 10:20:30 +0100"));
  EXPECT_EQ(d.MessageID(), QByteArray("<a.1@example.net>"));
  EXPECT_EQ(d.RawBody(), QByteArray("Date: not this one\r\n"));
  EXPECT_EQ(d.PlainInfo().Charset, QString()) << "no Content-Type: nothing declared";
}

// Unfolding: a fold (the line break and the blanks that start the next line, tabs or
// spaces, over lines of blanks too) is one space; the blanks within a line stay as they
// are. The decoding drops the blanks between two encoded words, the fold's included.
TEST(EmailMessageParse, AFoldIsOneSpace) {
  const struct {
    const char* name;
    QByteArray value;
    QByteArray unfolded;
    QString text;
  } cases[] = {
      {"a tab", "five\r\n\tsix", "five six", "five six"},
      {"spaces", "five\r\n   six", "five six", "five six"},
      {"several tabs", "five\r\n\t\t\tsix", "five six", "five six"},
      {"tabs and spaces", "five\r\n \t \tsix", "five six", "five six"},
      {"LF line ends", "five\n\tsix", "five six", "five six"},
      {"over a line of blanks", "five\r\n\t \r\n\tsix", "five six", "five six"},
      {"blanks within lines kept", "one\t two\r\n\tthree  four", "one\t two three  four", "one\t two three  four"},
      {"a line's own blank before the fold", "five \r\n\tsix", "five  six", "five  six"},
      {"an encoded word and plain text", "=?UTF-8?Q?f=C3=AFve?=\r\n\tsix", "=?UTF-8?Q?f=C3=AFve?= six",
       QStringLiteral("fïve six")},
      {"two encoded words", "=?UTF-8?Q?five?=\r\n\t=?UTF-8?Q?six?=", "=?UTF-8?Q?five?= =?UTF-8?Q?six?=", "fivesix"},
      {"a character split between two words", "=?UTF-8?B?YeI=?=\r\n\t\t=?UTF-8?B?gJN6?=", "=?UTF-8?B?YeI=?= =?UTF-8?B?gJN6?=",
       QStringLiteral("a–z")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EmailMessage m = EmailMessage::Parse("From: a@b.c\r\nSubject: " + c.value + "\r\nX-Note: " + c.value +
                                               "\r\n\r\nbody\r\n");
    EXPECT_EQ(m.Subject().toStdString(), c.unfolded.toStdString());
    EXPECT_EQ(m.HeaderRaw("X-Note").toStdString(), c.unfolded.toStdString());
    EXPECT_EQ(platform::DecodeHeaderText(m.Subject()).toStdString(), c.text.toStdString());
    EXPECT_EQ(m.HeaderText("X-Note").toStdString(), c.text.toStdString());
  }
  // The sender is unfolded the same way.
  const EmailMessage m = EmailMessage::Parse("From: Bob\r\n\t<bob@example.org>\r\nSubject: s\r\n\r\nbody\r\n");
  EXPECT_EQ(m.FromAddress(), QByteArray("Bob <bob@example.org>"));
}

// The mailboxes of an address field, written back with their decoded names: a name that
// holds a comma, a quote, a backslash or a semicolon once decoded is quoted, so the
// written list reads back as the same mailboxes; a name of words stays as it is.
TEST(Mailboxes, WrittenWithTheirNamesTheyReadBackAsTheSameMailboxes) {
  struct Case {
    const char* name;
    QByteArray value;
    QStringList written;
  };
  const Case cases[] = {
      {"an encoded comma", "=?UTF-8?Q?M=C3=BCller=2C_J=C3=BCrgen?= <jm@example.com>",
       {QString::fromUtf8("\"Müller, Jürgen\" <jm@example.com>")}},
      {"a quoted comma", "\"Smith, John\" <john@example.com>", {"\"Smith, John\" <john@example.com>"}},
      {"an encoded quote", "=?UTF-8?Q?O=22Brien?= <ob@example.com>", {"\"O\\\"Brien\" <ob@example.com>"}},
      {"an encoded backslash", "=?UTF-8?Q?DOMAIN=5Cuser?= <du@example.com>", {"\"DOMAIN\\\\user\" <du@example.com>"}},
      {"an encoded semicolon", "=?UTF-8?Q?a=3B_b?= <s@example.com>", {"\"a; b\" <s@example.com>"}},
      {"an address in the name", "=?UTF-8?Q?=3Cboss=40example.org=3E?= <real@example.com>",
       {"\"<boss@example.org>\" <real@example.com>"}},
      {"a line break in the name", "=?UTF-8?Q?Ann=0D=0ABcc=3A_x=40y.z?= <a@example.com>",
       {"\"Ann Bcc: x@y.z\" <a@example.com>"}},
      {"a name in a comment", "jm@example.com (Smith, John)", {"\"Smith, John\" <jm@example.com>"}},
      {"words", "Jean Dupont <j@x.org>, =?UTF-8?Q?J=C3=BCrgen?= <ju@x.org>",
       {"Jean Dupont <j@x.org>", QString::fromUtf8("Jürgen <ju@x.org>")}},
      {"bare addresses", "a@x.org, <b@x.org>", {"a@x.org", "b@x.org"}},
      {"groups", "team: \"X, Y\" <x@y.org>, b@y.org;, solo@y.org, none:;",
       {"\"X, Y\" <x@y.org>", "b@y.org", "solo@y.org"}},
      {"nothing", "", {}},
      // An address written as encoded words is read decoded; an "@" outside them makes it
      // an address as written.
      {"an encoded address", "=?UTF-8?Q?jm=40example.com?=", {"jm@example.com"}},
      {"an encoded name and address", "=?UTF-8?Q?J=C3=BCrgen_=3Cjm=40example.com=3E?=",
       {QString::fromUtf8("Jürgen <jm@example.com>")}},
      {"a whole mailbox in base64", "=?UTF-8?B?Sm9obiBEb2UgPGpvaG5AZXhhbXBsZS5jb20+?=", {"John Doe <john@example.com>"}},
      {"an encoded address in brackets", "Jm <=?utf-8?q?jm=40example.com?=>", {"Jm <jm@example.com>"}},
      {"an encoded quoted name with a comma", "=?UTF-8?Q?=22Doe=2C_J=5C=22=22_=3Cjd=40example.com=3E?=",
       {"\"Doe, J\\\"\" <jd@example.com>"}},
      {"an encoded local part", "=?UTF-8?Q?jm?=@example.com", {"=?UTF-8?Q?jm?=@example.com"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<platform::Mailbox> boxes = platform::Mailboxes(c.value);
    QStringList written;
    for (const platform::Mailbox& m : boxes) written << m.Written();
    EXPECT_EQ(written, c.written);
    const QList<platform::Mailbox> again = platform::Mailboxes(written.join(QStringLiteral(", ")).toUtf8());
    ASSERT_EQ(again.size(), boxes.size());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(again[i].address, boxes[i].address);
      EXPECT_EQ(again[i].name, boxes[i].name.simplified());
    }
  }
}

// A multipart whose boundary stands on the line under its Content-Type has the parts the
// reading that takes that line for the Content-Type's finds: its text part, its file, and
// none of its preamble or letters as lines that are no field. One whose boundary the body
// does not use has no part: the lines above its text only, and a reading of the text as it
// came.
TEST(EmailMessage, AMultipartHasThePartsItsBoundaryFinds) {
  const QByteArray body = "A preamble.\n--mx1\nContent-Type: text/plain; charset=utf-8\n\nHi Ann.\n--mx1\n"
                          "Content-Type: application/pdf\nContent-Disposition: attachment; filename=\"a.pdf\"\n"
                          "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--mx1--\n";
  for (const bool crLf : {false, true}) {
    auto in = [&](const QByteArray& text) { return crLf ? crlf(text) : text; };
    for (const QByteArray& end : {QByteArray("\n"), QByteArray(" \n")}) {
      SCOPED_TRACE("end [" + end.toStdString() + "]");
      const EmailMessage m = EmailMessage::Parse(in("From: a@b.c\nTo: d@e.f\nContent-Type: multipart/mixed;\nboundary=\"mx1\"\n" +
                                                    end + body));
      EXPECT_TRUE(m.BodyPlainText().startsWith("Hi Ann.")) << m.BodyPlainText().toStdString();
      EXPECT_EQ(m.PlainInfo().Charset, QStringLiteral("utf-8"));
      ASSERT_EQ(m.Attachments().size(), 1);
      EXPECT_EQ(m.Attachments()[0].Name(), QStringLiteral("a.pdf"));
      EXPECT_EQ(m.NonFieldLines(), "");
    }
    const EmailMessage unused = EmailMessage::Parse(
        in("From: a@b.c\nTo: d@e.f\nContent-Type: multipart/mixed; boundary=\"zz9\"\nX-Mailer: M\nversion 2.1\n\n" + body));
    EXPECT_EQ(unused.BodyPlainText(), "");
    EXPECT_TRUE(unused.Attachments().isEmpty());
    EXPECT_EQ(unused.NonFieldLines(), in("version 2.1\n"));
    bool asItCame = false;
    for (const EmailMessage& r : unused.OtherReadings()) asItCame = asItCame || r.NonFieldLines().contains(in(body));
    EXPECT_TRUE(asItCame) << "no reading holds the text as it came";
  }
}
