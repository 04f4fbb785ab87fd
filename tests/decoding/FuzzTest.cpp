// Every routine takes any input: random text, truncated messages, malformed tags, codes,
// tables and bytes give a result, never a crash or a hang.

#include "decoding/Decoding.h"
#include "tests/decoding/DecodingFixture.h"

#include <QElapsedTimer>
#include <random>

namespace {

// Pieces the routines react to: tags, code fragments, charset names and header starts. Joined at
// random they form half-finished constructs far more often than random characters would.
const QStringList kBits = {
    "<",   ">",     "<p",      "</p>", "<br", "<BLOCKQUOTE", "{font", "}",    "<!--", "-->", "&",  "#",  ";",
    "=",   "?",     "=?",      "?=",   "\r",  "\n",          "\r\n",  "\t",   " ",    "\"",  "3D", "=3D", "&amp;",
    "&#",  "&#x",   "=C3",     "=A9",  "é",   "€",           "😀",    "utf-8", "iso-8859-1", "charset=",
    "Content-type: text/html", "Content-type: text/plain",   "To: ",  "CC: ", "x",    "Q",   "B",
};

// Joins 0 to maxBits pieces. Four draws in six take a fragment from kBits, one takes any UTF-16
// unit and one an ASCII character, control characters included.
QString randomText(std::mt19937& rng, int maxBits) {
  QString t;
  const int n = int(rng() % (maxBits + 1));
  for (int k = 0; k < n; ++k) {
    switch (rng() % 6) {
      case 0: t += QChar(char16_t(rng() % 0x10000)); break;  // lone surrogates included
      case 1: t += QChar(char16_t(rng() % 128)); break;
      default: t += kBits[rng() % kBits.size()]; break;
    }
  }
  return t;
}

// About one tag in eight is a null string, so the searches also meet an empty start or end.
QString randomTag(std::mt19937& rng) { return rng() % 8 == 0 ? QString() : kBits[rng() % kBits.size()]; }

// A message whose every prefix is fed to the routines.
const char* kMessage =
    "Content-Type: multipart/alternative; boundary=b\r\nSubject: =?UTF-8?Q?caf=C3=A9?= =?iso-8859-1?B?6Q==?=\r\n"
    "To: Jean <j@x>\r\n\r\n--b\r\nContent-type: text/plain; charset=\"utf-8\"\r\n\r\nCaf=C3=A9 &amp; th&eacute;=\r\n"
    "--b\r\nContent-type: text/html; charset=3D\"iso-8859-15\"\r\n\r\n<html><head><title>T</title></head><body>"
    "<p class=x>a<br/>b</p><blockquote>q</blockquote><table><tr><td>1</td></tr></table><!-- c --></body></html>";

}  // namespace

TEST_F(DecodingTest, EveryRoutineTakesRandomAndTruncatedText) {
  // The seed is fixed, so a failing input turns up again on the next run.
  std::mt19937 rng(20240606);
  QStringList inputs;
  for (int k = 0; k < 1500; ++k) inputs << randomText(rng, 40);
  const QString message = U(kMessage);
  // The cuts run from the empty text to the whole message, so each tag, code and header is broken
  // at each of its characters.
  for (qsizetype cut = 0; cut <= message.size(); ++cut) inputs << message.left(cut);

  for (const QString& t : inputs) {
    const int n = int(t.size());
    // The start position runs from -5 to n + 5, so it also falls before the text and beyond its
    // end.
    const int pos = int(rng() % (n + 11)) - 5;
    const QString start = randomTag(rng);
    const QString end = randomTag(rng);
    const bool eol = rng() % 2;
    const QString found = app.EntreTetT(t, start, end, eol, pos, rng() % 2);
    // Whatever is found must be a piece of the input, never text made up along the way.
    EXPECT_TRUE(found.isEmpty() || t.contains(found));
    // Replacing with an empty string can only shorten the text. The next call inserts line breaks
    // and may lengthen it, so it is only required to return.
    EXPECT_LE(app.RemplTaT(t, start, end, eol, pos, QString()).size(), n);
    app.RemplTaT(t, start, end, eol, pos, "\n\n");
    EXPECT_LE(app.NettoieIso(t).size(), n);
    app.NettoieHtml(t, false, false);
    app.NettoieHtml(t, true, false);
    app.NettoieHtml(t, false, true);
    // No code is shorter than the text it stands for, so decoding cannot make a text grow.
    for (int kind : {0, 1, 5}) EXPECT_LE(app.DecodeTexte(t, kind).size(), n);
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 2), 0), t);
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 3), 1), t);
    // Both searches must end with a usable encoding even when the text names none.
    EXPECT_FALSE(app.CherchEncod2(t).isNull());
    EXPECT_FALSE(app.ChercheEncod(rng() % 2, t, randomText(rng, 5)).isNull());
  }
}

TEST(DecodingFuzz, AnyCodeTableResourceLoadsWithAtMostFourMessages) {
  std::mt19937 rng(7);
  int dialogs = 0;
  // The number of messages differs from round to round, so this responder counts and answers each
  // one instead of following a script.
  platform::testing::SetDialogResponder([&](const platform::testing::DialogRequest&) {
    ++dialogs;
    return platform::testing::DialogAnswer{1, {}};
  });
  const QByteArray good = Decodage::TableCodesResource();
  for (int round = 0; round < 200; ++round) {
    QByteArray res;
    // Odd rounds cut the shipped table within its first 4000 bytes, and even rounds make up bytes
    // from characters that matter to the loader.
    if (round % 2) {
      res = good.left(qsizetype(rng() % 4000));  // a truncated table
    } else {
      for (int k = int(rng() % 600); k > 0; --k) {
        const char pick[] = "\t\t\t\n\n\r=&;#chr(CHR()0123456789xA\xC3\xA9\xFF";
        // The repeated tabs and line feeds make cells and rows likely. The - 1 leaves out the zero
        // byte that ends the literal.
        res += pick[rng() % (sizeof pick - 1)];
      }
    }
    App app;
    dialogs = 0;
    Decodage::LireTableCodes(app, res);
    // At most three messages about rows, plus one about the first eight rows.
    EXPECT_LE(dialogs, 4);
    const qsizetype rows = app.Ascii.size();
    EXPECT_TRUE(app.Mime.size() == rows && app.Thtml.size() == rows && app.Chtml.size() == rows);
    for (int kind : {0, 1, 2, 3, 5}) app.DecodeTexte(randomText(rng, 30), kind);
  }
  // The responder refers to a local counter, so it must be taken away before this test returns.
  platform::testing::SetDialogResponder({});
}

TEST_F(DecodingTest, EveryEncodingTakesRandomAndTruncatedBytes) {
  std::mt19937 rng(11);
  const QString sample = U("Prix : 12 € — café, Привет, こんにちは, 한국어 😀 <\"&\">");
  for (const platform::TextEncoding& e : app.EncodFich) {
    SCOPED_TRACE(e.internetName().toStdString());
    const QByteArray valid = e.fromUnicode(sample);
    // Cutting at each byte also splits multi-byte characters and escape sequences in the middle.
    for (qsizetype cut = 0; cut <= valid.size(); ++cut) {
      const QByteArray part = valid.left(cut);
      e.isValid(part);
      e.toUnicode(part);
    }
    for (int round = 0; round < 50; ++round) {
      QByteArray bytes;
      for (int k = int(rng() % 64); k > 0; --k) bytes += char(rng() % 256);
      const QString text = e.toUnicode(bytes);
      e.isValid(bytes);
      // The text may hold replacement characters that this encoding cannot write, and encoding
      // must cope with them too.
      e.fromUnicode(text);
    }
    // The sample itself cannot be compared, because few encodings hold all its scripts. The bytes
    // already contain the substitutes, so from there the round trip must be exact.
    const QString back = e.toUnicode(valid);
    EXPECT_EQ(e.fromUnicode(back), valid) << "what an encoding wrote reads back the same";
  }
}

TEST_F(DecodingTest, LongTextsTakeLinearTime) {
  // Inputs that a search of the whole text per tag or per code would make quadratic.
  QString tags, codes, words, lines;
  for (int k = 0; k < 40000; ++k) {
    tags += QString("<p id=%1>w<td class=c%1>").arg(k);
    codes += "&eacute;=C3=A9&#233;&amp;&nbsp;=3D";
    words += "=?x";
    // Each line opens a tag and breaks before any ">", and the only ">" comes after the last line.
    // With the stop at line ends nothing matches, whereas looking for the end first would cross
    // the remaining text for each of the 40000 tags.
    lines += "<a b\n";
  }
  lines += ">";
  QElapsedTimer timer;
  timer.start();
  const QString text = app.NettoieHtml(tags, false, false);
  EXPECT_EQ(text.count(u'w'), 40000);
  EXPECT_FALSE(text.contains(u'<'));
  // Each round holds six codes, and each of them decodes to one character.
  EXPECT_EQ(app.DecodeTexte(codes, 5).size(), 40000 * 6);
  EXPECT_EQ(app.NettoieIso(words), words);
  EXPECT_EQ(app.RemplTaT(lines, "<a", ">", true, 0, ""), lines);
  EXPECT_EQ(app.EntreTetT(lines, "<a", ">", true, 0, false), "");
  EXPECT_LT(timer.elapsed(), 10000) << "about 1.5 MB of text in all";
}
