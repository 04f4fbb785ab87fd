// The message table: each fetched message decoded into readable text, compared with
// Python's email package (policy default) on a corpus of real-looking messages.

#include "tests/messages/MessagesFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Python's reading of every corpus message.
QJsonObject PythonReference(const QStringList& files) {
  QProcess p;
  QStringList args{QStringLiteral(KG_SOURCE_DIR "/tests/messages/mail_reference.py")};
  args += files;
  p.start(QStringLiteral(KG_PYTHON3), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Addresses are compared without the quotes Python adds or drops around display names.
QString Unquoted(QString s) {
  s.remove(u'"');
  return s.simplified();
}

// Python reads text labelled ISO-8859-1 or US-ASCII, and undeclared 8-bit text, by the
// letter: bytes 0x80-0x9F become C1 controls, 8-bit bytes in ASCII U+FFFD. We read them
// as windows-1252, as mail readers do; only those characters may differ.
bool SameButWindows1252(const QString& ours, const QString& python) {
  if (ours.size() != python.size()) return false;
  static const QString upperHalf = [] {
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes += char(b);
    return platform::Encodings::Named(u"WindowsANSI").toUnicode(bytes);
  }();
  for (qsizetype i = 0; i < ours.size(); ++i) {
    const char16_t p = python[i].unicode();
    if (ours[i] == python[i]) continue;
    if (p >= 0x80 && p <= 0x9F && ours[i] == upperHalf[p - 0x80]) continue;
    if (p == 0xFFFD && upperHalf.contains(ours[i])) continue;
    return false;
  }
  return true;
}

// A literal's bytes, NULs included.
template <qsizetype N>
QByteArray Bytes(const char (&s)[N]) {
  return QByteArray(s, N - 1);
}

QString TrimmedLines(QString s) {
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = s.split(u'\n');
  for (QString& l : lines) {
    while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
  }
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines.join(u'\n');
}

}  // namespace

TEST_F(MessagesTest, CorpusRowsAndTextsMatchPythonEmail) {
  const QDir dir(QStringLiteral(KG_SOURCE_DIR "/tests/fixtures/messages"));
  QStringList files;
  for (const QString& f : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) files << dir.filePath(f);
  ASSERT_GE(files.size(), 50);
  const QJsonObject ref = PythonReference(files);
  ASSERT_EQ(ref.size(), files.size());

  QStringList wrong;
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    const QJsonObject py = ref.value(name).toObject();
    const int row = Add(FixtureMessage(name));
    const int k = int(w().EmailNo.size()) - 1;
    auto* list = w().ListBoxMessages();
    auto check = [&](const char* what, const QString& ours, const QString& python) {
      if (!SameButWindows1252(ours, python)) wrong << QStringLiteral("%1 %2: ours [%3] python [%4]").arg(name, QLatin1String(what), ours, python);
    };
    check("subject", list->CellTextAt(row, 5), py.value(QLatin1String("subject")).toString());
    check("from", Unquoted(list->CellTextAt(row, 4)), Unquoted(py.value(QLatin1String("from")).toString()));
    check("to", Unquoted(w().EmailDestA[k]), Unquoted(py.value(QLatin1String("to")).toString()));
    check("cc", Unquoted(w().EmailDestCC[k]), Unquoted(py.value(QLatin1String("cc")).toString()));
    QStringList names;
    for (const auto& v : py.value(QLatin1String("attachments")).toArray()) names << v.toString();
    check("attachments", w().EmailPJ[k], names.join(QStringLiteral(", ")));
    const QJsonValue plain = py.value(QLatin1String("plain"));
    if (plain.isString()) check("plain body", TrimmedLines(w().EmailPText[k]), TrimmedLines(plain.toString()));
    const QJsonValue html = py.value(QLatin1String("html_text"));
    if (html.isString()) {
      // The HTML text holds every word a reader of the document sees.
      for (const QString& word : html.toString().split(QRegularExpression(QStringLiteral("[\\s:!,.]+")), Qt::SkipEmptyParts)) {
        if (word.size() >= 4 && !w().EmailTHtml[k].contains(word)) check("html word", w().EmailTHtml[k], word);
      }
      EXPECT_FALSE(w().EmailTHtml[k].contains(u'<')) << name.toStdString();
      EXPECT_FALSE(w().EmailTHtml[k].contains(QLatin1String("&nbsp;")) || w().EmailTHtml[k].contains(QLatin1String("&eacute;")))
          << name.toStdString();
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " differences:\n" << wrong.join(u'\n').toStdString();
}

TEST_F(MessagesTest, CellsAndSummaryOfChosenMessages) {
  struct Case {
    const char* file;
    const char16_t* to;
    const char16_t* names;  // attachments
    const char16_t* plainHas;
    const char16_t* subject = nullptr;
  } cases[] = {
      {"03-latin1-qp.eml", u"Claire Martin <claire@example.org>", u"", u"La réunion a lieu au café"},
      {"04-cp1252-qp.eml", nullptr, u"", u"120 € “TTC”"},
      {"41-encoded-to-cc.eml", u"Bérénice Roy <berenice@example.org>, Łucja Nowak <lucja@example.pl>",
       u"", nullptr},
      {"46-literal-3D-8bit.eml", nullptr, u"", u"Keep x=3D exactly"},
      {"47-qp-3D.eml", nullptr, u"", u"a = b and c=d"},
      {"51-attach-rfc2231.eml", nullptr, u"Relevé de compte.pdf, été à Nice.png", u"Voici"},
      {"52-attach-rfc2047.eml", nullptr, u"Résumé.pdf, notes.txt", nullptr},
      {"53-attach-koi8.eml", nullptr, u"Договор.doc", u"Документы во вложении."},
      {"58-folded-b-words.eml", nullptr, u"", nullptr, u"Nouvelle collection d'hiver – jusqu'à −50 %"},
      {"59-csbig5-label.eml", nullptr, u"", u"各位同事好。", u"中文通知"},
      // Bytes 0x80-0x9F under the labels ISO-8859-1, latin1 and US-ASCII are windows-1252.
      {"60-cp1252-bytes-latin1-label.eml", nullptr, u"", u"Prix : 20 € – offre “spéciale”.",
       u"La lettre du café – décembre"},
      {"61-cp1252-bytes-ascii-label.eml", nullptr, u"", u"It’s the “last” call…", u"“Last” call"},
      // Undeclared 8-bit text that is no UTF-8.
      {"62-undeclared-8bit.eml", nullptr, u"", u"Le café est ouvert – venez."},
      // Last: the Cc check after the loop reads it.
      {"57-body-to-line.eml", u"Claire Martin <claire@example.org>", u"", u"To: someone@else.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int row = Add(FixtureMessage(QString::fromLatin1(c.file)));
    const int k = int(w().EmailNo.size()) - 1;
    if (c.subject) {
      EXPECT_EQ(w().ListBoxMessages()->CellTextAt(row, 5), QString::fromUtf16(c.subject));
    }
    if (c.to) {
      EXPECT_EQ(w().EmailDestA[k], QString::fromUtf16(c.to));
    }
    if (c.names) {
      EXPECT_EQ(w().EmailPJ[k], QString::fromUtf16(c.names));
    }
    if (c.plainHas) {
      EXPECT_TRUE(w().EmailPText[k].contains(QString::fromUtf16(c.plainHas))) << w().EmailPText[k].toStdString();
    }
  }
  // The body's own "Cc:" line is never taken for the Cc header.
  EXPECT_EQ(w().EmailDestCC.last(), QString());
  // A message without Date gets the failure date.
  Add(FixtureMessage(QStringLiteral("54-no-date.eml")));
  EXPECT_EQ(w().EmailDate.last(), QDateTime(QDate(1600, 1, 1), QTime(12, 0, 0)));
  // Nothing of a message is ever markup in the summary.
  Add(Message("From: <b>Bold</b> <x@example.com>\r\nSubject: <i>hi</i>", "<script>x</script>"));
  w().isSpam(w().ListBoxMessages()->LastAddedRowIndex(), true, false, false);
  EXPECT_TRUE(w().TxtAreaSource()->Text().contains(QLatin1String("<b>Bold</b>")));
}

// Body lines are counted as the server counts them, after the empty line, also when a
// line of the header is no field (a subject wrapped without a leading blank).
TEST_F(MessagesTest, SizeShowsCutOnlyWhenTheBodyLinesReachTheAskedCount) {
  QByteArray fields;
  for (int i = 0; i < 30; ++i) fields += "\r\nReceived: from relay" + QByteArray::number(i) + ".example.net";
  struct Case {
    int bodyLines;
    bool cut;
  } cases[] = {{0, false}, {5, false}, {19, false}, {20, true}, {25, true}};
  for (const QByteArray& headers : {"From: a@example.com\r\nSubject: s" + fields,
                                    "From: a@example.com\r\nSubject: s wrapped\r\nwithout a blank" + fields}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(headers.left(50).toStdString() + ", " + std::to_string(c.bodyLines) + " lines");
      QByteArray body;
      for (int i = 0; i < c.bodyLines; ++i) body += "line " + QByteArray::number(i) + "\r\n";
      const QByteArray raw = Message(headers, body);
      Add(raw);
      const QString size = w().EmailTaille.last();
      EXPECT_EQ(size.startsWith(u'>'), c.cut) << size.toStdString();
      EXPECT_EQ(QString(size).remove(u'>').remove(u' ').toLongLong(), raw.size() - raw.count("\r\n"));
    }
  }
  EXPECT_EQ(w().EmailTaille.size(), w().EmailDate.size());
}

// The header's lines that are no field stand in front of every body text, as they came
// (no tag rule takes "<friend@example.com>" away, no transfer encoding is undone on them);
// the text begins after the last field. The text shown holds them.
TEST_F(MessagesTest, TheHeadersLinesThatAreNoFieldStandInFrontOfTheBodyText) {
  const QByteArray fields = "From: Friend\r\n<friend@example.com>\r\nTo: claire@example.org\r\nSubject: Lunch\r\n";
  const QByteArray html = "Content-Type: text/html\r\n\r\n<p>See <b>you</b>.</p>\r\n";
  Add("From: a@example.org\r\n" + html);
  const QString htmlText = w().EmailTHtml.last();  // the HTML body's text on its own
  ASSERT_TRUE(htmlText.contains(QLatin1String("See you.")));
  const struct {
    const char* name;
    QByteArray raw;
    QString plain, html;
  } cases[] = {
      {"plain body", fields + "\r\nSee you.\r\n", "<friend@example.com>\n\nSee you.\n", ""},
      {"base64 body", fields + "Content-Transfer-Encoding: base64\r\n\r\nU2VlIHlvdS4=\r\n",
       "<friend@example.com>\n\nSee you.", ""},
      {"HTML body", fields + html, "", "<friend@example.com>\n\n" + htmlText},
      {"plain and HTML bodies",
       fields + "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                "See you.\r\n--b\r\n" + html + "\r\n--b--\r\n",
       "<friend@example.com>\n\nSee you.", "<friend@example.com>\n\n" + htmlText},
      // Read as header only: the fields below the line stay fields.
      {"header only", fields + "\r\n", "<friend@example.com>\n", ""},
      {"8-bit windows-1252 line", "From: a@example.org\r\nSubject: Caf\xe9\r\nau lait\xa0ou cr\xe8me\r\n\r\nOui.\r\n",
       QString::fromUtf16(u"au lait\u00a0ou crème\n\nOui.\n"), ""},
      // No empty line: a line between fields stands apart, the text begins after the last.
      {"no empty line", fields + "Hi Claire.\r\nDate: soon\r\nSee you.", "<friend@example.com>\nHi Claire.\n\nSee you.", ""},
      {"a blank line for the empty line", "From: a@example.org\r\nSubject: s\r\n \r\nHi Claire.\r\nSee you.\r\n",
       "Hi Claire.\nSee you.\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = Add(c.raw);
    const int k = int(w().EmailNo.size()) - 1;
    EXPECT_EQ(w().EmailPText[k], c.plain);
    EXPECT_EQ(w().EmailTHtml[k], c.html);
    w().ClicMessage(row, false, false);
    const QString shown = w().TxtAreaSource()->Text();
    EXPECT_TRUE(shown.endsWith(c.plain.isEmpty() ? c.html : c.plain)) << shown.toStdString();
  }
}

// Where no empty line came, or a line of blanks stands for it, the text from the first
// line that is no field on is decoded exactly as the same text after an empty line: the
// charset, the transfer encoding and the HTML rule of the message's Content fields. A
// header's line that is no field takes the charset the Content-Type names.
TEST_F(MessagesTest, TheTextAfterTheFieldsIsDecodedAsTheBodyIs) {
  const QByteArray from = "From: Club <club@club.test>\r\nTo: claire@example.org\r\nSubject: Lottery night\r\n";
  const QByteArray koi8 = "\xf0\xd2\xc9\xd7\xc5\xd4, \xc4\xd2\xd5\xd6\xc2\xc1!\r\n";  // Привет, дружба!
  const struct {
    const char* name;
    QByteArray content, text;
    QString decoded;
  } cases[] = {
      {"ascii", "", "Hi Ann, kestrel-ok.\r\n", "Hi Ann, kestrel-ok."},
      {"utf-8 quoted-printable",
       "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "Hi Ann, kestrel=2Dok =E2=80=94 see=\r\n you.\r\n", QString::fromUtf16(u"Hi Ann, kestrel-ok \u2014 see you.")},
      {"utf-8 base64", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n",
       "SGkgQW5uLCBrZXN0cmVsLW9rIOKAlCBzZWUgeW91Lg0K\r\n", QString::fromUtf16(u"Hi Ann, kestrel-ok \u2014 see you.")},
      {"html with an entity", "Content-Type: text/html; charset=utf-8\r\n", "<p>Hi Ann, kestrel&#45;ok.</p>\r\n",
       "Hi Ann, kestrel-ok."},
      {"koi8-r 8bit", "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit\r\n", koi8,
       QString::fromUtf16(u"\u041f\u0440\u0438\u0432\u0435\u0442, \u0434\u0440\u0443\u0436\u0431\u0430!")},
  };
  for (const auto& c : cases) {
    Add(from + c.content + "\r\n" + c.text);
    const QString plain = w().EmailPText.last(), html = w().EmailTHtml.last();
    ASSERT_TRUE((plain + html).contains(c.decoded)) << c.name << ": " << (plain + html).toStdString();
    for (const QByteArray& instead : {QByteArray(), QByteArray(" \r\n"), QByteArray("\t\r\n")}) {
      SCOPED_TRACE(std::string(c.name) + ", \"" + instead.toStdString() + "\" for the empty line");
      Add(from + c.content + instead + c.text);
      EXPECT_EQ(w().EmailPText.last(), plain);
      EXPECT_EQ(w().EmailTHtml.last(), html);
    }
  }
  // Before the empty line, a line that is no field takes the charset only.
  Add(from + "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: quoted-printable\r\n" + koi8 +
      "\r\nSee you=2E\r\n");
  EXPECT_EQ(w().EmailPText.last(), QString::fromUtf16(u"\u041f\u0440\u0438\u0432\u0435\u0442, "
                                                      u"\u0434\u0440\u0443\u0436\u0431\u0430!\n\nSee you.\n"));
}

// Where the fields end, on the neighbours of every shape: each text encoding and charset,
// the empty line, a line of blanks, a tab or nothing in its place, a line that is no field
// in each place among the fields, and To, Cc and Content-Type folded every legal way
// (over lines of blanks too). The recipient is read, the text is decoded as a body is,
// and the line that is no field is in front of it, decoded on its own.
TEST_F(MessagesTest, TheTextBeginsAfterTheLastFieldOnEveryShapeOfTheHeader) {
  const platform::TextEncoding koi8r(QStringLiteral("KOI8-R"));
  const QString koi8Text = QStringLiteral("Привет, дружба!");
  const QByteArray story = "Hi Ann, kestrel-ok. The club meets on Friday at eight; bring a friend.\r\n\r\nBye.\r\n";
  auto lines76 = [](const QByteArray& bytes) {
    QByteArray b64 = bytes.toBase64(), out;
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
  };
  const struct {
    const char* name;
    QByteArray content, text;
    QString decoded;
  } texts[] = {
      {"7bit", "", "Hi Ann, kestrel-ok.\r\n\r\nBye.\r\n", "Hi Ann, kestrel-ok.\n\nBye."},
      {"utf-8 quoted-printable",
       "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "Hi Ann, kest=\r\nrel=2Dok =E2=80=94 amiti=C3=A9.\r\n\r\nBye.\r\n", QStringLiteral("Hi Ann, kestrel-ok — amitié.\n\nBye.")},
      {"utf-8 base64", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n", lines76(story),
       "Hi Ann, kestrel-ok. The club meets on Friday at eight; bring a friend.\n\nBye."},
      {"utf-16 base64", "Content-Type: text/plain; charset=utf-16\r\nContent-Transfer-Encoding: base64\r\n",
       lines76(platform::TextEncoding(QStringLiteral("UTF-16")).fromUnicode(QString::fromLatin1(story))),
       "Hi Ann, kestrel-ok. The club meets on Friday at eight; bring a friend.\n\nBye."},
      {"koi8-r 8bit", "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit\r\n",
       koi8r.fromUnicode(koi8Text) + "\r\n\r\nBye.\r\n", koi8Text + "\n\nBye."},
      {"iso-8859-1 8bit", "Content-Type: text/plain; charset=iso-8859-1\r\n", "Caf\xe9 au lait.\r\n\r\nBye.\r\n",
       QStringLiteral("Café au lait.\n\nBye.")},
      {"html", "Content-Type: text/html; charset=utf-8\r\n", "<p>Hi Ann, kestrel&#45;ok.</p>\r\n\r\n<p>Bye.</p>\r\n",
       "Hi Ann, kestrel-ok."},
      // The text part of a multipart, behind a file part; the boundary opens the text.
      {"multipart", "Content-Type: multipart/mixed; boundary=\"b3\"\r\n",
       "--b3\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--b3\r\n"
       "Content-Type: text/plain; charset=koi8-r\r\n\r\n" + koi8r.fromUnicode(koi8Text) + "\r\n--b3--\r\n",
       koi8Text},
  };
  const struct {
    const char* name;
    QByteArray line;
  } ends[] = {{"the empty line", "\r\n"}, {"a blank", " \r\n"}, {"a tab", "\t\r\n"}, {"blanks", " \t  \r\n"}, {"nothing", ""}};
  const struct {
    const char* name;
    QByteArray line;
    QString decoded;
  } strays[] = {{"none", "", ""},
                {"an mbox line first", "From club@club.test Tue Apr  8 12:30:05 2025\r\n", "From club@club.test"},
                {"a utf-8 line under the Subject", "for the amiti\xc3\xa9 members\r\n", QStringLiteral("for the amitié members")},
                {"a Received field wrapped above To", "by mx.kg.test; Tue, 8 Apr 2025\r\n", "by mx.kg.test"},
                {"a line above the MIME fields", "this line is no field\r\n", "this line is no field"}};
  const struct {
    const char* name;
    QByteArray fields;
    bool cc;
  } recipients[] = {
      {"To", "To: me@kg.test\r\n", false},
      {"To folded", "To: Club <club@club.test>,\r\n Ann <me@kg.test>\r\n", false},
      {"To folded over a blank", "To: Club <club@club.test>,\r\n \r\n Ann <me@kg.test>\r\n", false},
      {"To folded over a tab", "To: Club <club@club.test>,\r\n\t\r\n\tAnn <me@kg.test>\r\n", false},
      {"To folded over two lines of blanks", "To: Club <club@club.test>,\r\n  \t\r\n \r\n Ann <me@kg.test>\r\n", false},
      {"Cc folded over a blank", "To: club@club.test\r\nCc: Club <x@club.test>,\r\n \r\n Ann <me@kg.test>\r\n", true},
  };
  for (const auto& t : texts)
    for (const auto& e : ends)
      for (const auto& x : strays)
        for (const auto& r : recipients) {
          SCOPED_TRACE(std::string(t.name) + ", " + e.name + " for the empty line, stray: " + x.name + ", " + r.name);
          QByteArray raw = "From: Club <club@club.test>\r\n" + r.fields + "Subject: Lottery night\r\n" +
                           "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMIME-Version: 1.0\r\n" + t.content + e.line + t.text;
          const std::string where = x.name;
          const qsizetype at = where == "an mbox line first"                   ? 0
                               : where == "a utf-8 line under the Subject"    ? raw.indexOf("Date:")
                               : where == "a Received field wrapped above To" ? raw.indexOf("To:")
                                                                              : raw.indexOf("MIME-Version:");
          raw.insert(at, where == "a Received field wrapped above To" ? "Received: from relay.example.net\r\n" + x.line : x.line);
          w().CreerTabEmail(platform::EmailMessage::Parse(raw), false);
          EXPECT_TRUE((r.cc ? w().EmailDestCC : w().EmailDestA).last().contains(QLatin1String("me@kg.test")))
              << (r.cc ? w().EmailDestCC : w().EmailDestA).last().toStdString();
          const QString text = w().EmailPText.last() + w().EmailTHtml.last();
          EXPECT_TRUE(text.contains(t.decoded)) << text.toStdString();
          EXPECT_TRUE(text.startsWith(x.decoded)) << text.toStdString();
          EXPECT_FALSE(text.contains(QLatin1String("Content-"))) << "a field went to the text: " << text.toStdString();
        }
  // Content-Type folded every legal way, in the middle or last before the empty line.
  for (const QByteArray& folded :
       {QByteArray("Content-Type: text/plain;\r\n charset=koi8-r\r\n"), QByteArray("Content-Type:\r\n text/plain; charset=koi8-r\r\n"),
        QByteArray("Content-Type: text/plain;\r\n \r\n charset=koi8-r\r\n"),
        QByteArray("Content-Type: text/plain;\r\n\t\r\n\tcharset=\"koi8-r\"\r\n"),
        QByteArray("Content-Type: text/plain;\r\n \r\n\t\r\n charset=koi8-r\r\n")})
    for (const bool last : {false, true}) {
      SCOPED_TRACE(folded.toStdString() + (last ? "last" : "in the middle"));
      const QByteArray head = "From: Club <club@club.test>\r\nTo: me@kg.test\r\n";
      const QByteArray cte = "Content-Transfer-Encoding: 8bit\r\n";
      w().CreerTabEmail(platform::EmailMessage::Parse(head + (last ? cte + folded : folded + cte) + "\r\n" +
                                                      koi8r.fromUnicode(koi8Text) + "\r\n"),
                        false);
      EXPECT_EQ(w().EmailPText.last(), koi8Text + "\n");
    }
}

// A header's line that is no field, between fields, is read on its own: as UTF-8 where it
// is valid UTF-8 (plain ASCII included, whatever the message declares), else in the
// charset the message names (a multipart: its first text part) where that charset reads
// ASCII as ASCII and reads the line, else as windows-1252.
TEST_F(MessagesTest, AHeadersLineThatIsNoFieldIsReadOnItsOwn) {
  const struct {
    const char* name;
    QByteArray line;
    QByteArray content;  // the Content fields and the body after them
    QString shown;
  } cases[] = {
      {"ascii, utf-16 text", "for the club", Bytes("Content-Type: text/plain; charset=utf-16\r\n\r\n\xfe\xff\x00O\x00k\r\n"), "for the club"},
      {"ascii, utf-32 text", "for the club", Bytes("Content-Type: text/plain; charset=utf-32\r\n\r\n\x00\x00\x00O\r\n"), "for the club"},
      {"ascii, ebcdic text", "for the club", "Content-Type: text/plain; charset=ibm037\r\n\r\n\xd6\x92\r\n", "for the club"},
      {"utf-8, latin-1 text", "for the amiti\xc3\xa9 club", "Content-Type: text/plain; charset=iso-8859-1\r\n\r\nOk\r\n",
       QStringLiteral("for the amitié club")},
      {"utf-8, koi8-r text", "for the \xd0\xb4\xd1\x80\xd1\x83\xd0\xb6\xd0\xb1\xd0\xb0 club",
       "Content-Type: text/plain; charset=koi8-r\r\n\r\nOk\r\n", QStringLiteral("for the дружба club")},
      {"utf-8, gb18030 text", "for the \xe5\x8f\x8b club", "Content-Type: text/plain; charset=gb18030\r\n\r\nOk\r\n",
       QStringLiteral("for the 友 club")},
      {"latin-1, utf-8 text", "for the amiti\xe9 club", "Content-Type: text/plain; charset=utf-8\r\n\r\nOk\r\n",
       QStringLiteral("for the amitié club")},
      {"koi8-r, koi8-r text", "for the \xc4\xd2\xd5\xd6\xc2\xc1 club", "Content-Type: text/plain; charset=koi8-r\r\n\r\nOk\r\n",
       QStringLiteral("for the дружба club")},
      {"koi8-r, koi8-r multipart",
       "for the \xc4\xd2\xd5\xd6\xc2\xc1 club",
       "Content-Type: multipart/alternative; boundary=k\r\n\r\n--k\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\nOk\r\n--k--\r\n",
       QStringLiteral("for the дружба club")},
      {"windows-1252, utf-16 text", "for the amiti\xe9 club", Bytes("Content-Type: text/plain; charset=utf-16\r\n\r\n\xfe\xff\x00O\r\n"),
       QStringLiteral("for the amitié club")},
      // An even byte count, which UTF-16 reads without fault.
      {"windows-1252 even, utf-16 text", "for the amiti\xe9 clubs", Bytes("Content-Type: text/plain; charset=utf-16\r\n\r\n\xfe\xff\x00O\r\n"),
       QStringLiteral("for the amitié clubs")},
      // Two lines, each in its own charset.
      {"utf-8 and koi8-r lines, koi8-r text", "for the amiti\xc3\xa9 club\r\nand the \xc4\xd2\xd5\xd6\xc2\xc1 club",
       "Content-Type: text/plain; charset=koi8-r\r\n\r\nOk\r\n", QStringLiteral("for the amitié club\nand the дружба club")},
      {"latin-1 and utf-8 lines, utf-8 text", "for the amiti\xe9 club\r\nand the \xd0\xb4\xd1\x80\xd1\x83\xd0\xb6\xd0\xb1\xd0\xb0 club",
       "Content-Type: text/plain; charset=utf-8\r\n\r\nOk\r\n", QStringLiteral("for the amitié club\nand the дружба club")},
      {"windows-1252, no charset", "for the amiti\xe9 club\x85", "\r\nOk\r\n", QStringLiteral("for the amitié club…")},
      {"iso-2022-jp, iso-2022-jp text", "for the \x1b$B%/%i%V\x1b(B members",
       "Content-Type: text/plain; charset=iso-2022-jp\r\n\r\nOk\r\n", QStringLiteral("for the クラブ members")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Add("From: Club <club@club.test>\r\nSubject: s\r\n" + c.line + "\r\nTo: claire@example.org\r\n" + c.content);
    EXPECT_TRUE(w().EmailPText.last().startsWith(c.shown + "\n\n")) << w().EmailPText.last().toStdString();
  }
}

TEST_F(MessagesTest, ResetListeEmptiesTheListAndTheArrays) {
  Add(FixtureMessage(QStringLiteral("01-plain-ascii.eml")));
  w().ListBoxMessages()->setSelectedRowIndex(0);
  w().ClicMessage(0, false, false);
  w().UserCpte = QStringList{QStringLiteral("a"), QStringLiteral("b")};
  w().NbMessage = QList<int>{3, 0};
  w().NbTsMessMem = 7;
  w().NbSpam = 2;
  w().NoMessage = 4;
  w().ResetListe(false);
  EXPECT_EQ(w().NbTsMessMem, 7);
  EXPECT_EQ(w().NbMessage, (QList<int>{-1, -1}));
  EXPECT_EQ(w().ListBoxMessages()->RowCount(), 0);
  EXPECT_EQ(w().NbTousMess + w().NbSpam + w().NoMessage, 0);
  EXPECT_EQ(w().PtitRond, 1);
  EXPECT_TRUE(w().TxtAreaSource()->Text().isEmpty());
  EXPECT_TRUE(w().EmailNo.isEmpty() && w().EmailPText.isEmpty() && w().EmailTHtml.isEmpty() &&
              w().EmailDestA.isEmpty() && w().EmailDate.isEmpty())
      << "no row shows the messages any more";
  w().ResetListe(true);
  EXPECT_EQ(w().NbTsMessMem, 0);
}
