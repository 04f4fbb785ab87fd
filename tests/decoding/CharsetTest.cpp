/*
 * Checks two charset searches with tables of input text and expected names. CherchEncod2 looks for
 * an encoding name anywhere in one loose text. ChercheEncod reads headers and then a body, and a
 * flag tells it whether the html or the plain part is wanted. Both fall back to ISO-8859-1 when
 * nothing usable is found. The fixture builds the encodings list before each test, because the
 * names found are matched to that list.
 */
#include "tests/decoding/DecodingFixture.h"

// A name counts only when it stands whole: "utf-16le" must not stop at UTF-16, "iso-8859-15" must
// not stop at ISO-8859-1, and "x-utf-8z" holds no whole name, so it gives the default.
TEST_F(DecodingTest, CherchEncod2FindsTheFirstWholeCharsetName) {
  struct Case {
    const char* text;
    const char* charset;
  } cases[] = {
      {"", "ISO-8859-1"},
      {"some words", "ISO-8859-1"},
      {"utf-8", "UTF-8"},
      {"=?UTF-8?Q?caf=C3=A9?=", "UTF-8"},
      {"\"Jean\" =?koi8-r?B?8NLJ?= <j@x>", "KOI8-R"},
      {"iso-8859-15\"", "ISO-8859-15"},
      {"ISO-8859-1", "ISO-8859-1"},
      {"utf-16le", "UTF-16LE"},
      {"utf-16", "UTF-16"},
      {"iso-2022-jp-2", "ISO-2022-JP-2"},
      {"iso-2022-jp", "ISO-2022-JP"},
      {"windows-1251;", "windows-1251"},
      {"x-utf-8z", "ISO-8859-1"},
      {"gb2312", "GB2312"},
      {"=?shift_jis?B?grGC8YLJgr+CzQ==?= <y@x>", "shift_jis"},
      {"latin1", "latin1"},
      {"utf8", "utf8"},
      {"\"Jean\" <j@x>", "ISO-8859-1"},
      {"us-ascii\r\nContent", "US-ASCII"},
      {"macintosh", "macintosh"},
      {"ks_c_5601-1987", "KS_C_5601-1987"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Letter case is no part of a charset name (a name met earlier in the process keeps
    // the spelling it was first seen with).
    EXPECT_EQ(app.CherchEncod2(U(c.text)).internetName().toLower().toStdString(), QString(c.charset).toLower().toStdString());
  }
  // Two list entries share this internet name, so only the platform name shows which of them came
  // back.
  EXPECT_EQ(app.CherchEncod2("windows-1252").platformName(), "WindowsANSI") << "the first of the two entries";
}

TEST_F(DecodingTest, ChercheEncodTakesTheCharsetOfTheAskedPart) {
  // One text with two declarations: the flag alone decides whether koi8-r or utf-8 is the answer.
  const char* both =
      "Content-type: text/plain; charset=koi8-r\r\n\r\nx\r\nContent-type: text/html; charset=\"utf-8\"\r\n";
  // The body matters only when the headers yield nothing. With a plain type standing between the
  // html type and charset=utf-8, an empty body gives ISO-8859-1, and a body with a koi8-r meta tag
  // gives KOI8-R.
  struct Case {
    const char* what;
    bool html;
    const char* headers;
    const char* body;
    const char* charset;
  } cases[] = {
      {"nothing declared", true, "Subject: x", "", "ISO-8859-1"},
      {"quoted value", false, "Content-Type: text/plain; charset=\"UTF-8\"", "", "UTF-8"},
      {"3D before the quote", false, "Content-Type: text/plain; charset=3D\"utf-8\"", "", "UTF-8"},
      {"=3D before the name", false, "Content-Type: text/plain; charset==3Dutf-8", "", "UTF-8"},
      {"unknown name", false, "Content-type: text/plain; charset=\"x-unknown\"", "", "ISO-8859-1"},
      {"value at the very end", false, "Content-type: text/plain; charset=", "", "ISO-8859-1"},
      {"letter case of names", false, "CONTENT-TYPE: TEXT/PLAIN; CHARSET=WINDOWS-1252", "", "windows-1252"},
      {"whole name only", false, "Content-Type: text/plain; charset=utf-16le", "", "UTF-16LE"},
      {"plain part of two", false, both, "", "KOI8-R"},
      {"html part of two", true, both, "", "UTF-8"},
      {"html: second charset when no html type", true, "charset=koi8-r\r\ncharset=windows-1251", "", "windows-1251"},
      {"html: only one charset", true, "charset=koi8-r", "", "KOI8-R"},
      {"html: the plain type stands before the charset", true,
       "Content-type: text/html\r\nContent-type: text/plain; charset=utf-8", "", "ISO-8859-1"},
      {"html: ... then the body is searched", true,
       "Content-type: text/html\r\nContent-type: text/plain; charset=utf-8", "<meta charset=koi8-r>", "KOI8-R"},
      {"plain: html type before the charset", false, "Content-type: text/html; charset=utf-8", "", "ISO-8859-1"},
      {"plain: html type between", false, "Content-type: text/plain\r\nContent-type: text/html; charset=utf-8", "",
       "ISO-8859-1"},
      {"plain: from the body", false, "Subject: s", "x charset=iso-8859-15\r\n", "ISO-8859-15"},
      {"a type without its blank does not count", true, "Content-type:text/html; charset=utf-8\ncharset=koi8-r", "",
       "KOI8-R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison is exact here, so the expected names carry the list's own spelling: koi8-r in
    // a header comes back as KOI8-R.
    EXPECT_EQ(app.ChercheEncod(c.html, U(c.headers), U(c.body)).internetName(), c.charset);
  }
}
