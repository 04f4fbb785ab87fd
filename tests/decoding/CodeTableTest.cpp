/*
 * Checks the code table, which ties a character to its quoted-printable code and its two HTML
 * forms in four parallel lists of App. The loading tests feed LireTableCodes small tables built
 * from a header and eight fixed rows, then look at the rows, the messages and the three copies
 * added at the end. The other tests run DecodeTexte over a loaded table: kinds 0, 1 and 5 decode
 * quoted-printable codes, entities or both, while kinds 2 and 3 encode into them. Text produced by
 * a replacement is not scanned a second time, which is what makes encoding reversible.
 */
#include "decoding/Decoding.h"
#include "tests/decoding/DecodingFixture.h"

#include <random>

namespace {

// The loader passes over six header lines before the first row, so a resource holding only these
// gives 0 rows.
const QByteArray kTete = "h0\nh1\nh2\nh3\nh4\nh5\n";
// The loader insists on these eight rows in this order. Tab, line feed and carriage return are
// written as chr(n), since the raw characters would be taken for cell or row ends.
const QByteArray kHuit =
    "&#61;\t&equals;\t=3D\t=\n"
    "&#38;\t&amp;\t=26\t&\n"
    "&#59;\t&semi;\t=3B\t;\n"
    "&#9;\t\t=09\tchr(9)\n"
    "&#10;\t\t=0A\tchr(10)\n"
    "&#13;\t\t=0D\tchr(13)\n"
    "&#27;\t\t=1B\tchr(27)\n"
    "&#34;\t&quot;\t=22\t\"\n";

QString boxText(const QStringList& parts) { return parts.join(u'\n'); }

}  // namespace

TEST(CodeTableLoad, ShippedTableLoadsWithoutComplaintAndEndsWithTheThreeCopies) {
  App app;
  app.CreerTabCodes();
  const qsizetype n = app.Ascii.size();
  ASSERT_GT(n, 2000);
  EXPECT_EQ(app.Mime.size(), n);
  EXPECT_EQ(app.Thtml.size(), n);
  EXPECT_EQ(app.Chtml.size(), n);
  const QStringList first8 = {"=", "&", ";", "\t", "\n", "\r", "\x1b", "\""};
  EXPECT_EQ(app.Ascii.mid(0, 8), first8);
  // The rows for "=", "&" and ";" stand both first and last, and the copies must match in all four
  // lists or the columns would drift apart.
  for (QStringList* col : {&app.Ascii, &app.Mime, &app.Thtml, &app.Chtml})
    EXPECT_EQ(col->mid(n - 3), col->mid(0, 3));
  for (qsizetype i = 0; i < n; ++i) {
    const qsizetype len = app.Mime[i].size();
    // A quoted-printable cell is empty, one escaped byte such as =3D, or two such as =C3=A9.
    ASSERT_TRUE(len == 0 || len == 3 || len == 6) << "row " << i;
  }
}

TEST(CodeTableLoad, ReadsRowsWithMixedLineEndsAndCharacterCells) {
  App app;
  // The lone carriage return and the blank lines at the end add no row, the cells after the fourth
  // are ignored, and chr is read in either letter case. That makes 8 + 3 = 11 rows, plus the three
  // copies.
  const QByteArray res = kTete + kHuit + "&#233;\t&eacute;\t=C3=A9\t\xC3\xA9\r\n" + "\r" +
                         "&#8364;\t&euro;\t\tCHR(8364)\textra\tcells\r" + "&#1;\t\t\tchr(1)\n\n\n";
  Decodage::LireTableCodes(app, res);
  ASSERT_EQ(app.Ascii.size(), 11 + 3);
  EXPECT_EQ(app.Ascii[8], U("é"));
  EXPECT_EQ(app.Ascii[9], U("€"));
  EXPECT_EQ(app.Ascii[10], QString(QChar(1)));
  EXPECT_EQ(app.Mime[9], "");
  EXPECT_EQ(app.Thtml[9], "&euro;");
  EXPECT_EQ(app.Ascii.mid(11), QStringList({"=", "&", ";"}));
  EXPECT_EQ(app.Mime.mid(11), QStringList({"=3D", "=26", "=3B"}));
  // The euro row has no quoted-printable code, yet its entity still decodes.
  EXPECT_EQ(app.DecodeTexte(U("=C3=A9 &euro; &#233;"), 5), U("é € é"));
}

TEST(CodeTableLoad, ReportsAtMostThreeRowProblemsAndStillLoadsOddCodes) {
  App app;
  kgtest::ScriptedDialogs dialogs;
  auto expect = [&](const QString& text) {
    dialogs.answer(1, [text](const platform::testing::DialogRequest& r) { EXPECT_EQ(r.message, text); });
  };
  const QString head = "Error ! Please contact the authors.";
  expect(boxText({head, "CreerTabCodes, should have at least 3 columns :", "'bad line'"}));
  expect(boxText({head, "CreerTabCodes, should have at least 3 columns :", "'a\tb'"}));
  // The 16 is the line index in the resource, counted from 0: six header lines, eight fixed rows
  // and the two short rows take 0 to 15.
  expect(boxText({head, "Should have 3 characters in code Mime.", "Mime(16) = '=ABCD' (5 car) &#1; &one;"}));
  // Only the rows with =ABCD and =E2=82=AC join the eight fixed ones, which gives 10 rows before
  // the copies. Whatever follows the third message is handled silently.
  const QByteArray res = kTete + kHuit + "bad line\n" + "a\tb\n" + "&#1;\t&one;\t=ABCD\tx\n" + "c\td\te\n" +
                         "&#8364;\t&euro;\t=E2=82=AC\t\xE2\x82\xAC\n";
  Decodage::LireTableCodes(app, res);
  EXPECT_EQ(dialogs.pending(), 0);
  EXPECT_EQ(dialogs.seen().size(), 3u) << "no fourth message";
  ASSERT_EQ(app.Ascii.size(), 10 + 3);
  EXPECT_EQ(app.Mime[8], "=ABCD");
  EXPECT_EQ(app.DecodeTexte("=E2=82=AC", 0), U("€")) << "a three-byte code is still used";
}

TEST(CodeTableLoad, WrongFirstRowsOrNoRowsGiveTheCheckMessageAndNoCopies) {
  const QString msg = boxText({"Error ! Please contact the authors.",
                               "CreerTabCodes, problem with 8 firsts rows, mut be :",
                               "= & ; tab LineFeed CarriageReturn Esc \""});
  QByteArray swapped = kHuit;
  // Only the character cell of the first row changes, from "=" to "#", which is enough to fail the
  // check on the first eight rows.
  swapped.replace("=3D\t=\n", "=3D\t#\n");
  struct Case {
    const char* name;
    QByteArray res;
    qsizetype rows;
  } cases[] = {
      {"empty resource", QByteArray(), 0},
      {"header only", kTete, 0},
      {"first row wrong", kTete + swapped + "&#233;\t&eacute;\t=C3=A9\t\xC3\xA9\n", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [&](const platform::testing::DialogRequest& r) { EXPECT_EQ(r.message, msg); });
    Decodage::LireTableCodes(app, c.res);
    EXPECT_EQ(dialogs.pending(), 0);
    // The 9 is the eight first rows plus the one for é. The rows stay loaded after a failed check,
    // but the three copies that would make 12 are not added.
    EXPECT_EQ(app.Ascii.size(), c.rows);
    // Without the copies the codes of "=", "&" and ";" are never decoded.
    for (int kind : {0, 1, 5}) EXPECT_EQ(app.DecodeTexte("=3D &amp; =26", kind), "=3D &amp; =26");
  }
}

TEST(CodeTableLoad, RowWithoutCharacterDeletesItsCodesWithoutJoiningTheRest) {
  App app;
  // The character cell is empty, so the entity, the number and the quoted-printable code of this
  // row all decode to nothing.
  Decodage::LireTableCodes(app, kTete + kHuit + "&#1;\t&zap;\t=01\t\n");
  EXPECT_EQ(app.DecodeTexte("a&zap;b=01c&#1;d", 5), "abcd");
  EXPECT_EQ(app.DecodeTexte("&am&zap;p;", 5), "&amp;") << "text left by a replacement is not decoded again";
  EXPECT_EQ(app.DecodeTexte("x", 2), "x");
}

// Hex digits match in either letter case, so =c3=a9 gives é. A code that is unknown or lacks its
// semicolon stays as it is, and so does a character without a quoted-printable code when encoding
// with kind 2, as € shows.
TEST_F(DecodingTest, ReplacesCodesByKind) {
  struct Case {
    const char* in;
    int kind;
    const char* out;
  } cases[] = {
      // Quoted-printable codes only.
      {"Caf=C3=A9", 0, "Café"},
      {"caf=c3=a9", 0, "café"},
      {"=3D", 0, "="},
      {"=3DC3=3DA9", 0, "=C3=A9"},
      {"=20=3F=5F", 0, " ?_"},
      {"&eacute; =C3=A9", 0, "&eacute; é"},
      // Entities only; names keep their letter case.
      {"th&eacute; =C3=A9", 1, "thé =C3=A9"},
      {"&Eacute;&eacute;", 1, "Éé"},
      {"&EACUTE; &Amp;", 1, "&EACUTE; &Amp;"},
      {"&#233;&#xE9;&#XE9;&#xe9;", 1, "éééé"},
      {"&#039;&#39;&apos;", 1, "'''"},
      // Both, each code once: an escaped "&" or "=" stays escaped text.
      {"Caf=C3=A9 &amp; th&eacute;", 5, "Café & thé"},
      {"&amp;eacute;", 5, "&eacute;"},
      {"&amp;semi; &amp;amp;", 5, "&semi; &amp;"},
      {"=3D26 =3D3D", 5, "=26 =3D"},
      {"&lt;b&gt; &quot;x&quot;", 5, "<b> \"x\""},
      {"a&nbsp;b", 5, "a\u00A0b"},
      {"&rsquo;&euro;&hellip;&#8220;", 5, "’€…“"},
      {"&#128512;", 5, "😀"},
      {"&bogus; &amp &#; =G1 =", 5, "&bogus; &amp &#; =G1 ="},
      {"", 5, ""},
      {"plain text", 5, "plain text"},
      // Encoding: each character once, "=" first.
      {"a=b", 2, "a=3Db"},
      {"é", 2, "=C3=A9"},
      {"=C3", 2, "=3DC3"},
      {"€", 2, "€"},
      {"<é & \"", 3, "&#60;&#233;&#32;&#38;&#32;&#34;"},
      {"€=", 3, "&#8364;&#61;"},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(app.DecodeTexte(U(c.in), c.kind), U(c.out));
  }
}

TEST_F(DecodingTest, EncodingThenDecodingGivesTheTextBack) {
  // Text full of code look-alikes: decoding never decodes what encoding left as text.
  const QStringList fragments = {"=",  "&",  ";",  "#",  "x",  "3",   "D",      "C3", "A9", "é",  "€", "😀",
                              "amp", "eacute", "nbsp", " ", "\n", "=3D", "&amp;", "&#", "<",  "'", "\t", "\u00A0"};
  // The fixed seed gives the same 500 texts on each run, so a failure can be repeated.
  std::mt19937 rng(6);
  for (int round = 0; round < 500; ++round) {
    QString t;
    const int len = int(rng() % 30);
    for (int k = 0; k < len; ++k) t += fragments[rng() % fragments.size()];
    SCOPED_TRACE(t.toStdString());
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 2), 0), t);
    // Kind 5 also decodes entities. A literal "&amp;" in the text survives because kind 2 does not
    // leave it whole; otherwise it would come back as "&".
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 2), 5), t);
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 3), 1), t);
    EXPECT_EQ(app.DecodeTexte(app.DecodeTexte(t, 3), 5), t);
  }
}

TEST_F(DecodingTest, FollowsChangesToTheTable) {
  // This call comes before the edit on purpose: a lookup prepared from the old table and then kept
  // would still give é below.
  EXPECT_EQ(app.DecodeTexte("&eacute;", 5), U("é"));
  const qsizetype row = app.Thtml.indexOf("&eacute;");
  ASSERT_GE(row, 0);
  app.Ascii[row] = "Q";
  EXPECT_EQ(app.DecodeTexte("&eacute;", 5), "Q");
  // Only the character of the row was changed, so Q now takes the number that belonged to é.
  EXPECT_EQ(app.DecodeTexte("Q", 3), "&#233;") << "the encode range sees the new character too";
}

TEST_F(DecodingTest, UnknownKindIsReportedAndTheTextComesBackUnchanged) {
  // The value 4 lies in the gap between the valid kinds 0 to 3 and 5; the others lie outside the
  // range.
  for (int kind : {4, -1, 6, 99}) {
    kgtest::ScriptedDialogs dialogs;
    dialogs.answer(1, [kind](const platform::testing::DialogRequest& r) {
      EXPECT_EQ(r.message, QString("Error ! Please contact the authors.\nDecodeTexte\nkind = %1").arg(kind));
    });
    EXPECT_EQ(app.DecodeTexte("=C3=A9", kind), "=C3=A9");
    EXPECT_EQ(dialogs.pending(), 0);
  }
}
