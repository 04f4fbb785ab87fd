// A header that admits more than one reading (where its fields end, where its text begins)
// is classed on all of them together: a clean message is never spam, nor fails the
// recipient check, for the reading that is shown; its spam twin is spam.

#include "tests/messages/MessagesFixture.h"

#include "platform/mail/TextEncoding.h"

#include <QRandomGenerator>

namespace {

const QStringList kBlock{QStringLiteral("casino"), QStringLiteral("lottery"), QStringLiteral("viagra"),
                         QStringLiteral("казино"), QStringLiteral("gagné")};
const QStringList kPass{QStringLiteral("example.com"), QStringLiteral("kestrel-ok"), QStringLiteral("дружба"),
                        QStringLiteral("amitié")};

QByteArray Base64Lines(const QByteArray& bytes, int width) {
  const QByteArray b64 = bytes.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < b64.size(); i += width) out += b64.mid(i, width) + "\r\n";
  return out;
}

// Quoted-printable of one line: every byte outside printable ASCII, "=" and "-" encoded.
QByteArray Qp(const QByteArray& bytes) {
  QByteArray out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b > 32 && b < 127 && c != '=' && c != '-') out += c;
    else if (c == ' ') out += c;
    else out += '=' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
  }
  return out;
}

}  // namespace

class HeaderReadingsTest : public MessagesTest {
protected:
  void SetUp() override {
    MessagesTest::SetUp();
    SetLists(kBlock, kPass);
    w().CheckBoxVerifDest()->setValue(true);
    w().UserEmail = QStringList{QStringLiteral("claire@example.org")};
  }
  // The class the word lists and the recipient check give the message.
  int ClassOf(const QByteArray& raw) {
    const int row = Add(raw);
    return w().isSpam(row, false, false, false);
  }
};

// The shapes of the header beside the rule that says what is shown, each as a clean message
// (the pass word in its text only, a block word in its Subject) and its spam twin (the
// block word in the same place, a Subject without one).
TEST_F(HeaderReadingsTest, EachShapeBesideTheShownRuleIsClassedOnEveryReading) {
  const QByteArray from = "From: Club <club@club.test>\r\nTo: Claire <claire@example.org>\r\n"
                          "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMIME-Version: 1.0\r\n";
  const QByteArray base64 = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n";
  const QByteArray qp = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
  const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n";
  auto b64Text = [](const char* word) {
    return Base64Lines("Hi Claire,\r\nthe " + QByteArray(word) + " club meets tonight at eight.\r\n\r\nBye.\r\n", 76);
  };
  struct Row {
    std::string name;
    QByteArray clean, spam;
  };
  std::vector<Row> rows;
  // The last header line is no field, then base64 text after the empty line, a line of
  // one blank, or nothing.
  const struct {
    const char* name;
    QByteArray content;  // the Content fields with the last line that is no field
  } lastLines[] = {
      {"a Subject wrapped without a blank", base64 + "Subject: S night\r\nat the club\r\n"},
      {"an X-Mailer wrapped without a blank", base64 + "Subject: S night\r\nX-Mailer: Club Mailer\r\nversion 2.1\r\n"},
      {"a Content-Type parameter on its own line",
       "Subject: S night\r\nContent-Transfer-Encoding: base64\r\nContent-Type: text/plain;\r\ncharset=\"utf-8\"\r\n"},
      {"a >From line", base64 + "Subject: S night\r\n>From club@club.test Tue Apr  8 12:30:05 2025\r\n"},
  };
  for (const auto& l : lastLines)
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
      const QByteArray head = from + l.content + end;
      rows.push_back({std::string(l.name) + (end == "\r\n" ? ", the empty line" : end.isEmpty() ? ", nothing" : ", a blank"),
                      QByteArray(head).replace("S night", "Lottery night") + b64Text("kestrel-ok"),
                      QByteArray(head).replace("S night", "Club night") + b64Text("casino")});
    }
  // No empty line, and a "Word: value" line in the first paragraph below the word's line.
  const char* wordLines[] = {"Tel: 555 1234", "PS: bring the keys", "When: noon", "From: Ann <ann@club.test>",
                             "Sent: Monday", "Note: see below"};
  for (const char* line : wordLines) {
    auto qpText = [&](const char* word) {
      return "Hi Claire,\r\nthe " + Qp(word).replace("s", "=73") + " club meets tonight.\r\n" + QByteArray(line) + "\r\nSee you.\r\n\r\nBye.\r\n";
    };
    auto htmlText = [&](const char* word) {
      QByteArray w = word;
      if (w.contains('-')) w.replace("-", "&#45;");
      else w.insert(3, "<b></b>");
      return "<p>Hi Claire,</p>\r\n<p>the " + w + " club.</p>\r\n<p>" + QByteArray(line) + "</p>\r\n<p>Bye.</p>\r\n";
    };
    rows.push_back({std::string("quoted-printable, ") + line, from + "Subject: Lottery night\r\n" + qp + qpText("kestrel-ok"),
                    from + "Subject: Club night\r\n" + qp + qpText("casino")});
    rows.push_back({std::string("html, ") + line, from + "Subject: Lottery night\r\n" + html + htmlText("kestrel-ok"),
                    from + "Subject: Club night\r\n" + html + htmlText("casino")});
  }
  rows.push_back({"css, p{margin:0}", from + "Subject: Lottery night\r\n" + html +
                                          "<p>the kestrel&#45;ok club.</p>\r\np{margin:0}\r\n<p>Bye.</p>\r\n",
                  from + "Subject: Club night\r\n" + html + "<p>the cas<b></b>ino club.</p>\r\np{margin:0}\r\n<p>Bye.</p>\r\n"});
  // A line of one blank, the text indented, an empty line, a second paragraph.
  rows.push_back({"a blank, an indented paragraph, then another",
                  from + "Subject: Lottery night\r\n \r\n  Hi Claire, kestrel-ok.\r\n\r\nBye.\r\n",
                  from + "Subject: Club night\r\n \r\n  Hi Claire, casino.\r\n\r\nBye.\r\n"});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ClassOf(r.clean), 2) << "clean: " << (w().EmailPText.last() + w().EmailTHtml.last()).toStdString();
    EXPECT_EQ(ClassOf(r.spam), 0) << "spam twin: " << w().EmailPText.last().toStdString();
  }
}

// The own address after a fold over blanks of the last field, To or Cc, with no text: the
// check finds it, whether the empty line came or not; without it, the twin fails.
TEST_F(HeaderReadingsTest, TheOwnAddressAfterAFoldOverBlanksOfTheLastFieldIsFound) {
  const QByteArray head = "From: Club <club@club.test>\r\nSubject: Club night\r\nDate: Tue, 8 Apr 2025 12:30:00 +0000\r\n";
  for (const QByteArray& field : {QByteArray("To: "), QByteArray("To: club@club.test\r\nCc: ")})
    for (const QByteArray& fold : {QByteArray(" \r\n "), QByteArray("\t\r\n\t"), QByteArray("  \r\n \r\n ")})
      for (const QByteArray& end : {QByteArray("\r\n"), QByteArray()}) {
        SCOPED_TRACE((field + fold + end).toStdString());
        EXPECT_EQ(ClassOf(head + field + "Club <x@club.test>,\r\n" + fold + "Claire <claire@example.org>\r\n" + end), 1);
        EXPECT_EQ(ClassOf(head + field + "Club <x@club.test>,\r\n" + fold + "Ann <ann@club.test>\r\n" + end), 0);
      }
}

// The class the readings not shown give is kept with the word lists it was found with:
// a change of the lists gives the message its new class, shown or only classed.
TEST_F(HeaderReadingsTest, TheReadingsNotShownFollowAChangeOfTheWordLists) {
  // No empty line: the shown reading keeps the paragraph above "Tel:" raw, another
  // reading decodes it.
  const QByteArray raw =
      "From: Club <club@club.test>\r\nTo: Claire <claire@example.org>\r\nSubject: Lottery night\r\n"
      "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
      "Hi Claire, see you at kestrel=2Dok tonight=\r\n soon.\r\nTel: 555 1234\r\nBye\r\n";
  const int row = Add(raw);
  ASSERT_FALSE(w().EmailAutresTextes.last().isEmpty()) << "the header should read more than one way";
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "classed");
    SetLists(kBlock, kPass);
    EXPECT_EQ(w().isSpam(row, shown, false, false), 2);
    SetLists(kBlock, {});
    EXPECT_EQ(w().isSpam(row, shown, false, false), 0);
    SetLists({}, {});
    EXPECT_EQ(w().isSpam(row, shown, false, false), 1);
    SetLists({QStringLiteral("tel: 555")}, {});
    EXPECT_EQ(w().isSpam(row, shown, false, false), 0);
    SetLists(kBlock, kPass);
    EXPECT_EQ(w().isSpam(row, shown, false, false), 2);
  }
}

// Read as header only, a last To or Cc folded the ordinary way keeps its fold: the
// address under it is the field's, shown and checked.
TEST_F(HeaderReadingsTest, AHeaderOnlyReadKeepsTheOrdinaryFoldOfItsLastRecipientField) {
  const QByteArray head = "From: Club <club@club.test>\r\nSubject: Club night\r\n";
  for (const bool cc : {false, true})
    for (const QByteArray& fold : {QByteArray(" "), QByteArray("\t")}) {
      SCOPED_TRACE(std::string(cc ? "Cc" : "To") + " folded with \"" + fold.toStdString() + "\"");
      const QByteArray field = cc ? "To: x@club.test\r\nCc: " : "To: ";
      EXPECT_EQ(ClassOf(head + field + "Club <x@club.test>,\r\n" + fold + "Claire <claire@example.org>\r\n\r\n"), 1);
      EXPECT_TRUE((cc ? w().EmailDestCC : w().EmailDestA).last().contains(QLatin1String("claire@example.org")));
      EXPECT_FALSE(w().EmailPText.last().contains(QLatin1String("claire"))) << "the address went to the text";
    }
}

// Random clean messages and their spam twins, well formed every way (fields in any order,
// folded every legal way, each transfer encoding and charset, single part, alternative,
// mixed with the file first, nested), then each with one of the shapes beside the rule:
// the empty line removed or made a line of blanks or a tab, a field wrapped without a
// blank, an mbox line first, a stray line, a "Word: value" line in the first paragraph, a
// fold over blanks in the last field, an empty body. No clean message is spam or fails
// the recipient check; each spam twin is spam.
TEST_F(HeaderReadingsTest, RandomCleanAndSpamPairsAreClassedOnEveryReading) {
  QRandomGenerator rng(99);
  auto pick = [&](int n) { return int(rng.bounded(n)); };
  const struct {
    const char* pass;
    const char* block;
    const char* charsets[3];
  } words[] = {{"kestrel-ok", "casino", {"utf-8", "iso-8859-1", "koi8-r"}},
               {"example.com", "viagra", {"utf-8", "iso-8859-1", "koi8-r"}},
               {"дружба", "казино", {"utf-8", "koi8-r", "utf-8"}},
               {"amitié", "gagné", {"utf-8", "iso-8859-1", "utf-8"}}};
  const char* encodings[] = {"7bit", "8bit", "quoted-printable", "base64"};
  const char* wordLines[] = {"Tel: 555 1234", "PS: bring the keys", "When: noon", "From: Ann <ann@club.test>"};
  enum Shape { Clean, NoEmptyLine, BlankLine, TabLine, Wrapped, Mbox, Stray, WordLine, FoldOverBlanks, EmptyBody, Shapes };
  int checked = 0;
  QStringList wrong;
  for (int round = 0; round < 700; ++round) {
    const auto& word = words[pick(4)];
    const QByteArray charset = word.charsets[pick(3)];
    const platform::TextEncoding enc(QString::fromLatin1(charset));
    const char* encoding = encodings[pick(4)];
    const int structure = pick(4);  // single, alternative, mixed with the file first, nested
    const bool htmlSingle = structure == 0 && pick(3) == 0;
    const Shape shape = Shape(round % Shapes);
    const int wordLineAt = pick(4);
    const QString wordLine = QString::fromLatin1(wordLines[pick(4)]);
    const quint32 seed = rng.generate();  // the twins' headers are shaped alike
    const int wrapWidth[] = {76, 64, 40, 4};
    const int width = wrapWidth[pick(4)];
    const bool qpSoftBreak = pick(2) == 0;

    // The parts' texts.
    auto plainBody = [&](const QString& w) {
      QStringList lines{QStringLiteral("Hi Claire,"), QStringLiteral("the ") + w + QStringLiteral(" club meets tonight."),
                        QStringLiteral("See you at eight.")};
      if (shape == WordLine) lines.insert(wordLineAt, wordLine);
      return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nBye.\r\n");
    };
    auto encodeText = [&](const QString& text) {
      QByteArray bytes = enc.fromUnicode(text);
      if (QByteArray(encoding) == "base64") return Base64Lines(bytes, width);
      if (QByteArray(encoding) != "quoted-printable") return bytes;
      QByteArray out;
      for (const QByteArray& line : bytes.split('\n')) {
        QByteArray l = line;
        l.chop(l.endsWith('\r') ? 1 : 0);
        QByteArray q = Qp(l);
        // A soft break inside the word.
        if (const qsizetype the = q.indexOf("the "); qpSoftBreak && the >= 0) {
          const qsizetype in = the + 4 + (q[the + 4] == '=' ? 3 : 1);
          q.insert(in, "=\r\n");
        }
        out += q + "\r\n";
      }
      out.chop(2);
      return out;
    };
    auto htmlBody = [&](const QString& w) {
      QString e = w;
      if (e.contains(u'-')) e.replace(u'-', QStringLiteral("&#45;"));
      else e.insert(3, QStringLiteral("<b></b>"));
      QString t = QStringLiteral("<html><body>\r\n<p>Hi Claire,</p>\r\n<p>the ") + e + QStringLiteral(" club meets tonight.</p>\r\n");
      if (shape == WordLine) t += QStringLiteral("<p>Note: bring the keys</p>\r\n");
      return t + QStringLiteral("<p>Bye.</p>\r\n</body></html>\r\n");
    };
    auto textPart = [&](const QString& w, bool html) {
      return "Content-Type: text/" + QByteArray(html ? "html" : "plain") + "; charset=" + charset +
             "\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n" + encodeText(html ? htmlBody(w) : plainBody(w));
    };
    struct Built {
      QByteArray content;  // the message's own Content fields
      QByteArray text;
    };
    auto build = [&](const QString& w) -> Built {
      const QByteArray file = "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; "
                              "filename=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n";
      const QByteArray alt = "Content-Type: multipart/alternative; boundary=\"alt-b\"\r\n";
      const QByteArray altBody = "--alt-b\r\n" + textPart(w, false) + "\r\n--alt-b\r\n" + textPart(w, true) + "\r\n--alt-b--\r\n";
      switch (structure) {
        case 0: {
          const QByteArray part = textPart(w, htmlSingle);
          const qsizetype split = part.indexOf("\r\n\r\n");
          return {part.left(split + 2), part.mid(split + 4)};
        }
        case 1: return {alt, "This is a multi-part message.\r\n" + altBody};
        case 2:
          return {"Content-Type: multipart/mixed;\r\n boundary=\"mix-b\"\r\n",
                  "--mix-b\r\n" + file + "--mix-b\r\n" + textPart(w, false) + "\r\n--mix-b--\r\n"};
        default:
          return {"Content-Type: multipart/mixed; boundary=\"mix-b\"\r\n",
                  "--mix-b\r\n" + file + "--mix-b\r\n" + alt + "\r\n" + altBody + "--mix-b--\r\n"};
      }
    };
    // The header: fields in random order, folded every legal way.
    const char* folds[] = {"", "\r\n ", "\r\n\t", "\r\n  \r\n "};
    auto message = [&](bool spam) {
      QRandomGenerator local(seed);
      auto pick = [&](int n) { return int(local.bounded(n)); };
      const Built b = build(QString::fromUtf8(spam ? word.block : word.pass));
      const bool noWords = shape == EmptyBody;  // no text for the words: the recipient decides
      const QByteArray subject = spam || noWords ? "Club night at eight" : "Lottery night at eight";
      const QByteArray own = spam && noWords ? "Ann <ann@club.test>" : "Claire <claire@example.org>";
      QList<QByteArray> fields{"From: Club <club@club.test>\r\n",
                               "To: Club <x@club.test>," + QByteArray(folds[pick(3)]) + " " + own + "\r\n",
                               "Subject: " + subject.left(13) + folds[pick(3)] + subject.mid(13) + "\r\n",
                               "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\n", "Message-ID: <m" + QByteArray::number(round) + "@club.test>\r\n",
                               "MIME-Version: 1.0\r\n", "X-Mailer: Club Mailer\r\n"};
      if (pick(4) == 0) fields.append("Received: from relay.club.test by mx.kg.test;\r\n Tue, 8 Apr 2025\r\n");
      for (qsizetype i = fields.size() - 1; i > 0; --i) fields.swapItemsAt(i, pick(int(i + 1)));
      fields.insert(pick(int(fields.size()) + 1), b.content);
      if (shape == FoldOverBlanks) {
        // The To last, its own address after a fold over blanks.
        for (qsizetype i = 0; i < fields.size(); ++i)
          if (fields[i].startsWith("To:")) fields.move(i, fields.size() - 1);
        fields.last() = "To: Club <x@club.test>," + QByteArray(folds[3]) + own + "\r\n";
      }
      if (shape == Wrapped) {
        const qsizetype at = pick(int(fields.size()));
        if (fields[at].startsWith("Content-")) fields[at] += "charset=\"" + charset + "\"\r\n";
        else fields[at] += "at the club house\r\n";
      }
      if (shape == Stray) fields.insert(pick(int(fields.size()) + 1), "this line is no field\r\n");
      if (shape == Mbox) fields.prepend("From club@club.test Tue Apr  8 12:30:05 2025\r\n");
      QByteArray raw = fields.join();
      const QByteArray ends[] = {"\r\n", "", " \r\n", "\t\r\n"};
      raw += shape == NoEmptyLine ? ends[1] : shape == BlankLine ? ends[2] : shape == TabLine ? ends[3] : ends[pick(4)];
      if (shape != EmptyBody) raw += b.text;
      return raw;
    };
    const QByteArray clean = message(false), spam = message(true);
    const int cleanClass = ClassOf(clean), spamClass = ClassOf(spam);
    const int cleanExpected = shape == EmptyBody ? 1 : 2;
    if (cleanClass != cleanExpected) wrong << QStringLiteral("clean classed %1:\n%2").arg(cleanClass).arg(QString::fromUtf8(clean));
    if (spamClass != 0) wrong << QStringLiteral("spam twin classed %1:\n%2").arg(spamClass).arg(QString::fromUtf8(spam));
    ++checked;
    if (w().EmailNo.size() > 200) w().ResetListe(false);
  }
  EXPECT_EQ(checked, 700);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n" << wrong.value(0).toStdString();
}
