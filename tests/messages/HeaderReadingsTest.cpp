// A header that admits more than one reading (where its fields end, where its text begins)
// is classed on all of them together: a block word makes a message spam only where the
// text the view shows holds it, and every other reading can only keep it. A clean message
// is never spam, nor fails the recipient check, for the reading that is shown; its spam
// twin, the word in the view, is spam.

#include "tests/messages/MessagesFixture.h"

#include "platform/mail/TextEncoding.h"

#include <QRandomGenerator>
#include <QSet>

#include <functional>

namespace {

const QStringList kBlock{QStringLiteral("casino"), QStringLiteral("lottery"), QStringLiteral("viagra"),
                         QStringLiteral("казино"), QStringLiteral("gagné")};
const QStringList kPass{QStringLiteral("example.com"), QStringLiteral("kestrel-ok"), QStringLiteral("дружба"),
                        QStringLiteral("amitié")};

// The fields above the Content fields of a message to Claire, no list word in them.
const QByteArray kClubHead = "From: Club <club@club.test>\r\nTo: Claire <claire@example.org>\r\nSubject: Club night\r\n"
                             "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\nMIME-Version: 1.0\r\n";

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
    int spamClass = 0;  // 1: its word stands only in codes the view shows as they came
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
    // The paragraph above the "Word: value" line is shown as lines that are no field, as it
    // came: the spam twin's word in quoted-printable or HTML codes is not in the view.
    rows.push_back({std::string("quoted-printable, ") + line, from + "Subject: Lottery night\r\n" + qp + qpText("kestrel-ok"),
                    from + "Subject: Club night\r\n" + qp + qpText("casino"), 1});
    rows.push_back({std::string("html, ") + line, from + "Subject: Lottery night\r\n" + html + htmlText("kestrel-ok"),
                    from + "Subject: Club night\r\n" + html + htmlText("casino"), 1});
  }
  rows.push_back({"css, p{margin:0}", from + "Subject: Lottery night\r\n" + html +
                                          "<p>the kestrel&#45;ok club.</p>\r\np{margin:0}\r\n<p>Bye.</p>\r\n",
                  from + "Subject: Club night\r\n" + html + "<p>the cas<b></b>ino club.</p>\r\np{margin:0}\r\n<p>Bye.</p>\r\n", 1});
  // A line of one blank, the text indented, an empty line, a second paragraph.
  rows.push_back({"a blank, an indented paragraph, then another",
                  from + "Subject: Lottery night\r\n \r\n  Hi Claire, kestrel-ok.\r\n\r\nBye.\r\n",
                  from + "Subject: Club night\r\n \r\n  Hi Claire, casino.\r\n\r\nBye.\r\n"});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ClassOf(r.clean), 2) << "clean: " << (w().EmailPText.last() + w().EmailTHtml.last()).toStdString();
    EXPECT_EQ(ClassOf(r.spam), r.spamClass) << "spam twin: " << w().EmailPText.last().toStdString();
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
    // A word of a line shown raw (quoted-printable codes), decoded only in another reading,
    // makes no spam; nor does a word of a line the shown reading reads as a header field.
    SetLists({QStringLiteral("kestrel-ok")}, {});
    EXPECT_EQ(w().isSpam(row, shown, false, false), 1);
    SetLists({QStringLiteral("tel: 555")}, {});
    EXPECT_EQ(w().isSpam(row, shown, false, false), 1);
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
// the recipient check; each spam twin is spam. Some clean messages have no list word in
// anything shown and a block word in a field the view does not show, below the shape:
// they are not spam.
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
  // A block word in a field no reader reads as text.
  QByteArray blob;  // a relay's base64 value, folded
  for (int i = 0; i < 4; ++i) blob += "\r\n " + QByteArray("QUJDcasinoREVG").repeated(5);
  const QByteArray unshown[] = {"Organization: Casino Royale Club\r\n", "List-Id: Casino night <casino.club.test>\r\n",
                                "References: <b2@casino-club.test>\r\n", "Reply-To: Lottery Club <lottery@club.test>\r\n",
                                "X-Spam-Status: No, tests=VIAGRA_SUBJECT\r\n", "X-Google-Smtp-Source:" + blob + "\r\n",
                                "ARC-Seal: i=1; d=casino.test\r\n", "RESENT-FROM: lottery@club.test\r\n",
                                "received: from casino.test\r\n \r\n by mx.kg.test\r\n"};
  QSet<QString> checked;  // shape, structure and family of each pair classed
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
    const bool quiet = pick(2) == 0;  // no list word shown, a block word in a field not shown
    const QByteArray& hidden = unshown[pick(int(std::size(unshown)))];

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
      const Built b = build(QString::fromUtf8(spam ? word.block : quiet ? "chess" : word.pass));
      const bool noWords = shape == EmptyBody;  // no text for the words: the recipient decides
      const QByteArray subject = spam || noWords || quiet ? "Club night at eight" : "Lottery night at eight";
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
      if (quiet) fields.insert(shape == FoldOverBlanks ? fields.size() - 1 : fields.size(), hidden);
      if (shape == Mbox) fields.prepend("From club@club.test Tue Apr  8 12:30:05 2025\r\n");
      QByteArray raw = fields.join();
      const QByteArray ends[] = {"\r\n", "", " \r\n", "\t\r\n"};
      raw += shape == NoEmptyLine ? ends[1] : shape == BlankLine ? ends[2] : shape == TabLine ? ends[3] : ends[pick(4)];
      if (shape != EmptyBody) raw += b.text;
      return raw;
    };
    const QByteArray clean = message(false), spam = message(true);
    const int cleanClass = ClassOf(clean);
    const int spamRow = Add(spam);
    const int spamClass = w().isSpam(spamRow, false, false, false);
    const int cleanExpected = shape == EmptyBody || quiet ? 1 : 2;
    if (cleanClass != cleanExpected) wrong << QStringLiteral("clean classed %1:\n%2").arg(cleanClass).arg(QString::fromUtf8(clean));
    // A spam twin whose word the view shows only in the codes it came in (the lines above a
    // "Word: value" line with no empty line are shown as lines that are no field) is kept.
    if (spamClass != 0) {
      w().isSpam(spamRow, true, false, false);
      const bool shown = w().TxtAreaSource()->Text().contains(QString::fromUtf8(word.block), Qt::CaseInsensitive);
      if (shown || shape != WordLine) wrong << QStringLiteral("spam twin classed %1:\n%2").arg(spamClass).arg(QString::fromUtf8(spam));
    }
    checked.insert(QStringLiteral("%1 %2 %3").arg(shape).arg(structure).arg(quiet));
    if (w().EmailNo.size() > 200) w().ResetListe(false);
  }
  EXPECT_EQ(checked.size(), Shapes * 4 * 2) << "every shape in every structure, with and without a word shown";
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n" << wrong.value(0).toStdString();
}

// The readings not shown can only keep a message. A clean message with no list word in
// anything shown and a block word in a field no reader reads as text (below every
// malformation that makes another reading take the header's lines for text), or only in
// the HTML beside a plain text, is not spam; its spam twin, the block word in the text
// shown, is.
TEST_F(HeaderReadingsTest, ABlockWordOnlyInAFieldOrPartNotShownDeletesNothing) {
  const QByteArray head = kClubHead;
  const QByteArray plain = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
  const struct {
    const char* name;
    QByteArray top, content;  // the lines above the header, the Content fields and a malformation under them
  } malformed[] = {
      {"a stray line", "", plain + "X-Mailer: Club Mailer\r\nversion 2.1\r\n"},
      {"a Cc folded over a line of one blank", "", plain + "Cc: Ann <ann@club.test>,\r\n \r\n Bob <bob@club.test>\r\n"},
      {"a Cc folded over a line of one tab", "", plain + "Cc: Ann <ann@club.test>,\r\n\t\r\n Bob <bob@club.test>\r\n"},
      {"a line of blanks in the Content-Type's fold", "",
       "Content-Type: text/plain;\r\n  \r\n charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n"},
      {"an mbox line first, no Content field", "From club@club.test Tue Apr  8 12:30:05 2025\r\n", ""},
      {"no Content field, a stray line", "", "X-Mailer: Club Mailer\r\nversion 2.1\r\n"},
  };
  QByteArray blob;  // a relay's base64 value, folded, holding the word
  for (int i = 0; i < 6; ++i) blob += "\r\n " + QByteArray("AAAcasinoBBB").repeated(6);
  const QByteArray unshown[] = {"Organization: Casino Royale Club\r\n",
                                "List-Id: Casino night volunteers <casino.club.test>\r\n",
                                "References: <b2@casino-club.test>\r\n",
                                "Reply-To: Lottery Club <lottery@club.test>\r\n",
                                "X-Spam-Status: No, score=0.1 tests=VIAGRA_SUBJECT,FREEMAIL_FROM\r\n",
                                "X-MS-Exchange-AntiSpam-MessageData-0:" + blob + "\r\n",
                                "ARC-Seal: i=1; a=rsa-sha256; d=casino.test\r\n",
                                "RESENT-FROM: Lottery <lottery@club.test>\r\n",
                                "received: from casino.test\r\n \r\n by mx.kg.test\r\n",
                                "Received: from relay.test\r\n\tby casino.test\r\n"};
  // The malformations under which another reading took the field for text: all but the
  // fold over blanks in the Content-Type, whose readings all read the fields under it as fields.
  QStringList heldElsewhere, all;
  for (const auto& m : malformed)
    if (!m.content.startsWith("Content-Type: text/plain;\r\n ")) all << QString::fromLatin1(m.name);
  for (const auto& m : malformed)
    for (const QByteArray& field : unshown)
      for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
        SCOPED_TRACE(std::string(m.name) + ", " + field.left(24).toStdString() + ", end \"" + end.toStdString() + "\"");
        const QByteArray header = m.top + head + m.content + field + end;
        EXPECT_EQ(ClassOf(header + "Hi Claire,\r\nthe club meets tonight.\r\n\r\nBye.\r\n"), 1)
            << w().EmailPText.last().toStdString();
        const QString others = w().EmailAutresTextes.last();
        if ((others.contains(QLatin1String("casino"), Qt::CaseInsensitive) ||
             others.contains(QLatin1String("lottery"), Qt::CaseInsensitive)) &&
            !heldElsewhere.contains(QString::fromLatin1(m.name)))
          heldElsewhere << QString::fromLatin1(m.name);
        EXPECT_EQ(ClassOf(header + "Hi Claire,\r\nthe casino club meets tonight.\r\n\r\nBye.\r\n"), 0)
            << w().EmailPText.last().toStdString();
        if (w().EmailNo.size() > 200) w().ResetListe(false);
      }
  EXPECT_EQ(heldElsewhere.join(u'|').toStdString(), all.join(u'|').toStdString());
  // The HTML beside a plain text, under a stray line: its footer is not what is shown.
  for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
    SCOPED_TRACE("alternative, end \"" + end.toStdString() + "\"");
    auto alternative = [&](const QByteArray& plainWord) {
      return head + "Content-Type: multipart/alternative; boundary=\"alt\"\r\nX-Mailer: Club Mailer\r\nversion 2.1\r\n" + end +
             "--alt\r\n" + plain + "\r\nthe " + plainWord + " club meets tonight.\r\n--alt\r\n"
             "Content-Type: text/html; charset=utf-8\r\n\r\n<p>the club meets tonight.</p><p>Lottery news</p>\r\n--alt--\r\n";
    };
    EXPECT_EQ(ClassOf(alternative("chess")), 1) << w().EmailPText.last().toStdString() << "\n--\n"
                                                << w().EmailAutresTextes.last().toStdString();
    EXPECT_EQ(ClassOf(alternative("casino")), 0);
  }
}

// Where the readings differ, a pass word in any of them keeps the message: after a block
// word in another reading, beside a block word of another, in its Subject, its From, its
// To; a block word of another reading makes no spam, even where the view shows its line as
// it came.
TEST_F(HeaderReadingsTest, APassWordOfAnyReadingKeepsAndABlockWordCountsOnlyWhereItIsShown) {
  const QByteArray head = "From: Club <club@club.test>\r\nTo: Claire <claire@example.org>\r\n"
                          "Date: Tue, 8 Apr 2025 12:30:00 +0000\r\n";
  const QByteArray qp = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
  const struct {
    const char* name;
    QByteArray raw;
    int expected;
  } rows[] = {
      // No empty line: the paragraph above "Tel:" is raw in the shown text, decoded in another.
      {"a block word then a pass word, both decoded in another reading",
       head + "Subject: Club night\r\n" + qp + "the cas=69no club, kestrel=2Dok=\r\n too.\r\nTel: 555 1234\r\nBye.\r\n", 2},
      {"a pass word shown, a block word decoded in another reading",
       head + "Subject: kestrel-ok night\r\n" + qp + "the cas=69no club.\r\nTel: 555 1234\r\nBye.\r\n", 2},
      // The view shows the line as it came: the word is not in it.
      {"a block word decoded in another reading from a line shown raw",
       head + "Subject: Club night\r\n" + qp + "the cas=69no club.\r\nTel: 555 1234\r\nBye.\r\n", 1},
      // An encoded Subject folded over a line of blanks with no empty line: another
      // reading's Subject holds the pass word.
      {"a pass word in another reading's Subject",
       head + "X-Note: the casino club\r\nSubject: =?utf-8?q?Club?=\r\n \r\n =?utf-8?b?a2VzdHJlbC1vaw==?=\r\nHi.\r\n", 2},
      // The last field folded over a line of blanks, no empty line: the shown reading ends
      // the field at the blanks, another reading takes the fold, and its decoded name holds
      // the pass word; the shown Subject holds a block word.
      {"a pass word in another reading's From",
       "To: Claire <claire@example.org>\r\nSubject: Lottery night\r\n"
       "From: =?utf-8?q?Club?=\r\n \r\n =?utf-8?b?a2VzdHJlbC1vaw==?= <club@club.test>\r\nHi.\r\n", 2},
      {"a pass word and the own address in another reading's To",
       "From: Club <club@club.test>\r\nSubject: Lottery night\r\n"
       "To: Ann <ann@club.test>,\r\n \r\n =?utf-8?b?a2VzdHJlbC1vaw==?= <claire@example.org>\r\nHi.\r\n", 2},
      // A stray line above the Content fields makes no field under it text.
      {"a stray line above the Content fields",
       head + "Subject: Club night\r\nversion 2.1\r\nX-Campaign: lottery-2026\r\n" + qp + "\r\nHi.\r\n", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ClassOf(r.raw), r.expected);
  }
}

// Base64 as RFC 2045 reads it: blanks, tabs and CRs on a line do not count, and a leading
// line that cannot be a line of the encoded text is not given to the decoder, whatever
// stands for the empty line. The text is decoded, the clean kept, the spam twin spam.
TEST_F(HeaderReadingsTest, Base64IsReadAsRfc2045ReadsIt) {
  const QByteArray head = kClubHead;
  auto text = [](const char* word) {
    return QByteArray("Hi Claire,\r\nthe ") + word + " club meets tonight at eight, bring the keys and a lamp.\r\n\r\nBye.\r\n";
  };
  auto lines = [&](const char* word, int width, const std::function<QByteArray(const QByteArray&, int)>& shape) {
    QByteArray out;
    const QByteArray b64 = text(word).toBase64();
    for (qsizetype i = 0, n = 0; i < b64.size(); i += width, ++n) out += shape(b64.mid(i, width), int(n));
    return out;
  };
  const struct {
    const char* name;
    std::function<QByteArray(const QByteArray&, int)> shape;
  } lineShapes[] = {
      {"a blank at each line's end", [](const QByteArray& l, int) { return l + " \r\n"; }},
      {"a tab at each line's end", [](const QByteArray& l, int) { return l + "\t\r\n"; }},
      {"each line indented", [](const QByteArray& l, int) { return "  " + l + "\r\n"; }},
      {"CR CR LF", [](const QByteArray& l, int) { return l + "\r\r\n"; }},
      {"the first line ending in a blank", [](const QByteArray& l, int n) { return l + (n == 0 ? " \r\n" : "\r\n"); }},
  };
  const QByteArray capitals = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: BASE64\r\n";
  for (const auto& s : lineShapes)
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n")}) {
      SCOPED_TRACE(std::string(s.name) + ", end \"" + end.toStdString() + "\"");
      EXPECT_EQ(ClassOf(head + capitals + end + lines("kestrel-ok", 76, s.shape)), 2);
      EXPECT_TRUE(w().EmailPText.last().contains(QLatin1String("kestrel-ok club meets"))) << w().EmailPText.last().toStdString();
      EXPECT_EQ(ClassOf(head + capitals + end + lines("casino", 76, s.shape)), 0);
    }
  // A wrapped last header line of every length modulo 4, or a parameter, above the text;
  // and a text of 75-sign lines under a stray line. Only a line of whole groups stays (its
  // three bytes in front of the text); the others are lines that are no field.
  auto plainLines = [](const QByteArray& l, int) { return l + "\r\n"; };
  const struct {
    const char* wrapped;
    int width;
  } wraps[] = {{"Bye", 76}, {"club", 76}, {"house", 76}, {"tonight", 76}, {"members", 76}, {"format=flowed", 76},
               {"delsp=yes", 76}, {"delsp=no", 76}, {"format=fixed", 76}, {"at the club house", 75}, {"tonight", 75}};
  for (const QByteArray& name : {QByteArray("base64"), QByteArray("BASE64")})
    for (const auto& wr : wraps)
      for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n"), QByteArray()}) {
        SCOPED_TRACE(name.toStdString() + ", " + wr.wrapped + ", width " + std::to_string(wr.width) + ", end \"" +
                     end.toStdString() + "\"");
        const QByteArray fields = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: " + name + "\r\n"
                                  "X-Note: see you\r\n";
        const QByteArray header = head + fields + wr.wrapped + "\r\n" + end;
        EXPECT_EQ(ClassOf(header + lines("kestrel-ok", wr.width, plainLines)), 2);
        EXPECT_TRUE(w().EmailPText.last().contains(QLatin1String("kestrel-ok club meets"))) << w().EmailPText.last().toStdString();
        EXPECT_EQ(ClassOf(header + lines("casino", wr.width, plainLines)), 0);
      }
  // A line of 90 letters before 68-sign lines stays (it may be the text's); the text read
  // without it keeps the clean message. Its spam twin's word is in no line the shown text
  // decodes: kept too.
  const QByteArray ninety = head + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"
                             "X-Note: see you\r\n" + QByteArray("abcdefghij").repeated(9) + "\r\n";
  EXPECT_EQ(ClassOf(ninety + lines("kestrel-ok", 68, plainLines)), 2);
  EXPECT_EQ(ClassOf(ninety + lines("casino", 68, plainLines)), 1);
}

// A Content-Type parameter on its own line without a blank: the lenient reading has it,
// and decodes the text the shown reading holds: the clean kept; the multipart's spam twin,
// shown as its parts, spam; the single part's, shown without the charset, kept.
TEST_F(HeaderReadingsTest, AParameterOnItsOwnLineIsTheContentTypes) {
  const QByteArray head = kClubHead;
  const platform::TextEncoding cyrillic(QStringLiteral("iso-8859-5"));
  for (const bool last : {false, true})
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n")}) {
      SCOPED_TRACE(std::string(last ? "the Content-Type last" : "a field under it") + ", end \"" + end.toStdString() + "\"");
      const QByteArray under = last ? QByteArray() : QByteArray("X-Mailer: Club Mailer\r\n");
      auto mixed = [&](const char* word) {
        return head + "Content-Type: multipart/mixed;\r\nboundary=\"b1\"\r\n" + under + end + "--b1\r\n" +
               "Content-Type: text/plain; charset=utf-8\r\n\r\nthe " + word + " club.\r\n--b1--\r\n";
      };
      EXPECT_EQ(ClassOf(mixed("kestrel-ok")), 2) << w().EmailPText.last().toStdString() << "\n--\n"
                                                << w().EmailAutresTextes.last().toStdString();
      EXPECT_EQ(ClassOf(mixed("casino")), 0);
      auto single = [&](const QString& word) {
        return head + "Content-Type: text/plain;\r\ncharset=iso-8859-5\r\n" + under + end +
               cyrillic.fromUnicode(QStringLiteral("Привет, ") + word + QStringLiteral("!\r\n"));
      };
      EXPECT_EQ(ClassOf(single(QStringLiteral("дружба"))), 2);
      // Shown without the charset the lenient reading reads it in, the spam twin's word is
      // not in the view: kept.
      EXPECT_EQ(ClassOf(single(QStringLiteral("казино"))), 1);
    }
}

namespace {

// Words of ordinary mail, none holding a block word of the lists below.
const char* const kWords[] = {"club", "meets", "tonight", "at", "eight", "bring", "the", "keys", "and", "a", "lamp",
                              "we", "will", "see", "you", "there", "garden", "river", "walk", "tea", "music", "chairs",
                              "table", "coffee", "rain", "sun", "letters", "invoice", "paid", "thanks"};
// Names, codes and signs, whose letters vary the text's base64 as real mail does.
const char* const kMarks[] = {"NHL", "HLS", "café", "€120", "VAT", "ref#4417", "GmbH", "O'Neil", "naïve",
                              "Ltd.", "PDF", "HLA", "q3", "#7", "(x2)", "CET", "12:30"};
const QStringList kLetterBlock{QStringLiteral("casino"), QStringLiteral("sex"), QStringLiteral("xxx")};

bool LettersHoldABlockWord(const QByteArray& letters) {
  for (const QString& w : kLetterBlock)
    if (letters.contains(w.toLatin1()) || QByteArray(letters).toLower().contains(w.toLatin1())) return true;
  return false;
}

}  // namespace

// Clean messages whose base64 text part or attachment holds a block word in its letters
// only (real texts often do, by chance), well formed and under every malformation
// that makes another reading of the header: none is spam, its text is shown decoded, its
// attachment listed, and no letters of a base64 part are shown. Each spam twin (the word
// in its text part) is spam. Seeded: the same messages every run.
TEST_F(HeaderReadingsTest, ABlockWordInTheLettersOfABase64PartMakesNoSpam) {
  SetLists(kLetterBlock, kPass);
  QRandomGenerator rng(109);
  // A text of 20 lines of words; with `lettersHold`, one whose base64 letters hold a block
  // word (most such texts do).
  auto text = [&](bool lettersHold, const QByteArray& word) {
    for (;;) {
      QByteArray t = "Hi Claire,\r\n";
      if (!word.isEmpty()) t += "the " + word + " night is on.\r\n";
      for (int line = 0; line < 19; ++line) {
        for (int i = 0; i < 9; ++i)
          t += QByteArray(i ? " " : "") + (rng.bounded(4) ? kWords[rng.bounded(int(std::size(kWords)))]
                                                          : kMarks[rng.bounded(int(std::size(kMarks)))]);
        t += ".\r\n";
      }
      if (LettersHoldABlockWord(Base64Lines(t, 76)) == lettersHold) return t;
    }
  };
  auto file = [&] {
    for (;;) {
      QByteArray bytes(1200, '\0');
      for (char& c : bytes) c = char(rng.bounded(256));
      if (LettersHoldABlockWord(Base64Lines(bytes, 76))) return bytes;
    }
  };
  const QByteArray to = "To: Claire <claire@example.org>\r\n";
  const QByteArray fields = "From: Club <club@club.test>\r\nSubject: Club night\r\nDate: Tue, 8 Apr 2025 12:30:00 +0000\r\n"
                            "MIME-Version: 1.0\r\n";
  const QByteArray wrapped = "X-Mailer: Club Mailer\r\nversion 2.1\r\n";
  const struct {
    const char* name;
    QByteArray top, underContent, end;  // the fields above the Content fields, those under them, the end of the header
    bool blanksBetween = false;         // a line of blanks between the Content fields
    bool boundaryOwnLine = false;       // a multipart's boundary parameter on the line under its Content-Type
  } shapes[] = {
      {"well formed", to, "", "\r\n"},
      {"a wrapped X-Mailer above the Content fields", to + wrapped, "", "\r\n"},
      {"a wrapped X-Mailer below the Content fields", to, wrapped, "\r\n"},
      {"a line of one blank for the empty line", to, "", " \r\n"},
      {"a To folded over a line of one blank", "", "To: Ann <ann@club.test>,\r\n \r\n Claire <claire@example.org>\r\n", "\r\n"},
      {"a Subject folded over a line of one blank", to, "Subject: Club\r\n \r\n night\r\n", "\r\n"},
      {"a DKIM-Signature whose last fold is a line of one blank", to,
       "DKIM-Signature: v=1; a=rsa-sha256; d=club.test;\r\n b=AbCdEf0123\r\n \r\n", "\r\n"},
      {"a line of blanks between the Content fields", to, "", "\r\n", true},
      {"the boundary on the line under the Content-Type", to, "", "\r\n", false, true},
  };
  for (const auto& s : shapes)
    for (const int structure : {0, 1, 2}) {  // a base64 text alone; a text and a file, the word in the text's letters, the file's
      if (s.boundaryOwnLine && structure == 0) continue;
      SCOPED_TRACE(std::string(s.name) + ", structure " + std::to_string(structure));
      const QByteArray pdf = structure ? file() : QByteArray();
      auto message = [&](const QByteArray& word) {
        const QByteArray t = text(structure < 2 && word.isEmpty(), word);
        const QByteArray plain = "Content-Type: text/plain; charset=utf-8\r\n";
        const QByteArray encoding = "Content-Transfer-Encoding: " + QByteArray(structure ? "7bit" : "base64") + "\r\n";
        QByteArray type = plain;
        if (structure)
          type = "Content-Type: multipart/mixed;" + QByteArray(s.boundaryOwnLine ? "\r\n" : " ") + "boundary=\"mx1\"\r\n";
        QByteArray body = Base64Lines(t, 76);
        if (structure)
          body = "This is a multi-part message.\r\n--mx1\r\n" + plain + "Content-Transfer-Encoding: base64\r\n\r\n" + body +
                 "--mx1\r\nContent-Type: application/pdf; name=\"invoice.pdf\"\r\nContent-Disposition: attachment; "
                 "filename=\"invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(pdf, 76) + "--mx1--\r\n";
        return fields + s.top + type + (s.blanksBetween ? "  \r\n" : "") + encoding + s.underContent + s.end + body;
      };
      const QByteArray clean = message({});
      const int row = Add(clean);
      EXPECT_EQ(w().isSpam(row, true, false, false), 1) << clean.toStdString();
      const QString shown = w().TxtAreaSource()->Text();
      EXPECT_TRUE(shown.contains(QLatin1String("Hi Claire,\n"))) << shown.toStdString();
      EXPECT_EQ(w().EmailPJ.last(), QString(structure ? "invoice.pdf" : "")) << shown.toStdString();
      if (structure) {
        EXPECT_FALSE(shown.contains(QLatin1String(Base64Lines(pdf, 76).left(40)))) << "the file's letters are shown";
        EXPECT_FALSE(shown.contains(QLatin1String("--mx1"))) << shown.toStdString();
      }
      EXPECT_FALSE(shown.contains(QLatin1String("SGkgQ2xhaXJl"))) << "the text's letters are shown: " << shown.toStdString();
      if (s.top != to || !s.underContent.isEmpty() || s.end != "\r\n" || s.blanksBetween || s.boundaryOwnLine) {
        EXPECT_FALSE(w().EmailAutresTextes.last().isEmpty()) << "the shape should make another reading";
      }
      const QByteArray spam = message("casino");
      EXPECT_EQ(ClassOf(spam), 0) << spam.toStdString();
      if (w().EmailNo.size() > 200) w().ResetListe(false);
    }
}

// A multipart whose boundary stands on the line under its Content-Type without a blank is
// shown as its parts, as the reading that takes that line for the Content-Type's reads
// them: the text part decoded, the attachment listed, never the preamble, a part's field
// lines or a base64 part's letters; a block word in the text part makes it spam. A
// multipart whose boundary the body does not use shows the lines above its text only; its
// text as it came can only keep it.
TEST_F(HeaderReadingsTest, AMultipartIsShownAsThePartsItsBoundaryFinds) {
  const QByteArray head = kClubHead;
  const QByteArray pdf = QByteArray("%PDF-1.4 casino ").repeated(40);  // its letters hold no word, its bytes do
  auto mixed = [&](const QByteArray& typeLines, const QByteArray& under, const QByteArray& end, const char* word) {
    const QByteArray text = QByteArray("Hi Claire,\r\nthe ") + word + " club meets tonight.\r\n";
    return head + typeLines + under + end + "A preamble of the lottery mailer.\r\n--mx1\r\n"
           "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(text, 76) +
           "--mx1\r\nContent-Type: application/pdf; name=\"invoice.pdf\"\r\nContent-Disposition: attachment; "
           "filename=\"invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(pdf, 76) + "--mx1--\r\n";
  };
  const QByteArray ownLine = "Content-Type: multipart/mixed;\r\nboundary=\"mx1\"\r\n";
  for (const QByteArray& under : {QByteArray(), QByteArray("X-Mailer: Club Mailer\r\n")})
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray(" \r\n")}) {
      SCOPED_TRACE(std::string(under.isEmpty() ? "the Content-Type last" : "a field under it") + ", end \"" +
                   end.toStdString() + "\"");
      const int row = Add(mixed(ownLine, under, end, "chess"));
      EXPECT_EQ(w().isSpam(row, true, false, false), 1);
      const QString shown = w().TxtAreaSource()->Text();
      EXPECT_TRUE(shown.contains(QLatin1String("Hi Claire,\nthe chess club meets tonight."))) << shown.toStdString();
      EXPECT_EQ(w().EmailPJ.last(), QStringLiteral("invoice.pdf"));
      for (const char* hidden : {"preamble", "--mx1", "Content-Type", "boundary", "JVBER", "SGkg"})
        EXPECT_FALSE(shown.contains(QLatin1String(hidden))) << hidden << " shown:\n" << shown.toStdString();
      EXPECT_EQ(ClassOf(mixed(ownLine, under, end, "kestrel-ok")), 2);
      EXPECT_EQ(ClassOf(mixed(ownLine, under, end, "casino")), 0);
    }
  // A boundary the body does not use: the stray line above the text is shown, the text's
  // lines are not; a block word in them deletes nothing, a pass word there keeps.
  const QByteArray unused = "Content-Type: multipart/mixed; boundary=\"zz9\"\r\nX-Mailer: Club Mailer\r\nversion 2.1\r\n";
  const int row = Add(mixed(unused, "", "\r\n", "casino"));
  EXPECT_EQ(w().isSpam(row, true, false, false), 1);
  const QString shown = w().TxtAreaSource()->Text();
  EXPECT_TRUE(shown.contains(QLatin1String("version 2.1"))) << shown.toStdString();
  for (const char* hidden : {"preamble", "--mx1", "JVBER", "SGkg"})
    EXPECT_FALSE(shown.contains(QLatin1String(hidden))) << hidden << " shown:\n" << shown.toStdString();
  QByteArray passInText = mixed(unused, "", "\r\n", "chess");
  passInText.replace("A preamble of the lottery mailer.", "A preamble of the kestrel-ok mailer.");
  EXPECT_EQ(ClassOf(passInText), 2);
}
