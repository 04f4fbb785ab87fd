/*
 * Table-driven checks of three App text functions, one searching between tags, one replacing
 * tagged spans, one stripping encoded-word prefixes. The tests use plain TEST with their own App,
 * so DecodingTest's SetUp and its table building do not run. Each row is an independent call, and
 * the trace names the row that failed.
 */
#include "tests/decoding/DecodingFixture.h"

namespace {

// Reply-To stands before To so that a search not tied to line starts meets "To: " inside it first
// and gives "reply@x". The lower-case cc, the folded Subject and the last line without a line end
// each serve a row below.
const char* kSource =
    "Return-Path: <a@b>\r\n"
    "Reply-To: reply@x\r\n"
    "To: Jean <j@x>\r\n"
    "cc: c@x\r\n"
    "Subject: hi\r\n"
    "\tmore\r\n"
    "Date: Mon";

}  // namespace

TEST(TagText, EntreTetTFindsTheValueBetweenTags) {
  App app;
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    // When true, the end tag must be on the start tag's line. Otherwise that start is passed over
    // and the search goes on: "<a>1\n<a>2</a>" gives "2".
    bool stopAtEol;
    // A negative position counts as 0, and one past the end finds nothing.
    int pos;
    bool lineStart;
    const char* out;
  } cases[] = {
      // Header values as the message decoding reads them.
      {kSource, "To: ", "", true, 0, true, "Jean <j@x>"},
      {kSource, "CC: ", "", true, 0, true, "c@x"},
      {kSource, "Subject: ", "", true, 0, true, "hi"},
      {kSource, "Date: ", "", true, 0, true, "Mon"},
      {kSource, "From: ", "", true, 0, true, ""},
      {kSource, "To: ", "", true, 0, false, "reply@x"},
      {"to: x", "To: ", "", true, 0, true, "x"},
      {"a\nTo: v\r\nTo: w", "To: ", "", true, 0, true, "v"},
      {"To: \r\n", "To: ", "", true, 0, true, ""},
      // Between two tags.
      {"<a>1</a>", "<a>", "</a>", false, 0, false, "1"},
      {"<A>1</a>", "<a>", "</A>", false, 0, false, "1"},
      {"<a></a>", "<a>", "</a>", false, 0, false, ""},
      {"<a>1", "<a>", "</a>", false, 0, false, ""},
      {"<a>1\n2</a>", "<a>", "</a>", false, 0, false, "1\n2"},
      {"<a>1\n2</a>", "<a>", "</a>", true, 0, false, ""},
      {"<a>1\n<a>2</a>", "<a>", "</a>", true, 0, false, "2"},
      {"<a>1\r\n\r\n<a>2</a>", "<a>", "</a>", true, 0, false, "2"},
      {"k=v;rest", "k=", "", false, 0, false, "v;rest"},
      {"k=v\nrest", "k=", "", true, 0, false, "v"},
      // Start position.
      {"x<a>1</a><a>2</a>", "<a>", "</a>", false, 5, false, "2"},
      {"<a>1</a>", "<a>", "</a>", false, 500, false, ""},
      {"<a>1</a>", "<a>", "</a>", false, -3, false, "1"},
      {"", "<a>", "</a>", false, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.start);
    EXPECT_EQ(app.EntreTetT(U(c.text), U(c.start), U(c.end), c.stopAtEol, c.pos, c.lineStart), U(c.out));
  }
}

// The start tag is matched as a prefix, ignoring case, so "<p" also takes "<pre>" but not
// "</pre>". A span that is never closed stays as it is, and an empty start tag changes nothing.
TEST(TagText, RemplTaTReplacesEverySpan) {
  App app;
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    bool stopAtEol;
    int pos;
    const char* by;
    const char* out;
  } cases[] = {
      {"a<p>b", "<p", ">", false, 0, "\n\n", "a\n\nb"},
      {"<P class=x>t<p>u<pre>v</pre>", "<p", ">", false, 0, "|", "|t|u|v</pre>"},
      {"<p x>1<p x>2<p y>", "<p", ">", false, 0, "|", "|1|2|"},
      {"no tags", "<p", ">", false, 0, "|", "no tags"},
      {"<p", "<p", ">", false, 0, "|", "<p"},
      {"a<p b", "<p", ">", false, 0, "", "a<p b"},
      {"<p a\n b>x", "<p", ">", true, 0, "|", "<p a\n b>x"},
      {"<p a\n<p b>x", "<p", ">", true, 0, "|", "<p a\n|x"},
      {"<p a\n b>x", "<p", ">", false, 0, "|", "|x"},
      {"<p>1<p>2", "<p", ">", false, 3, "|", "<p>1|2"},
      {"{font a}x{FONT b}", "{font", "}", false, 0, "", "x"},
      {"<x>a<x>", "<x", "", false, 0, "|", "|"},
      {"<x a\n<x b", "<x", "", true, 0, "|", "|\n|"},
      // What a replacement leaves is not searched again.
      {"<<p>p>", "<p", ">", false, 0, "", "<p>"},
      {"", "<p", ">", false, 0, "|", ""},
      {"abc", "", ">", false, 0, "|", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.start);
    EXPECT_EQ(app.RemplTaT(U(c.text), U(c.start), U(c.end), c.stopAtEol, c.pos, U(c.by)), U(c.out));
  }
}

// A prefix is "=?", a charset that may be empty, "?", exactly one character and "?", so "?QQ?"
// does not match. The payload is not decoded and its closing "?=" stays.
TEST(TagText, NettoieIsoRemovesEncodedWordPrefixes) {
  App app;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"=?UTF-8?Q?caf=C3=A9?=", "caf=C3=A9?="},
      {"=?iso-8859-1?q?a?= =?utf-8?B?Yg==?=", "a?= Yg==?="},
      {"Re: =?utf-8?Q?x?=", "Re: x?="},
      {"=??Q?x?=", "x?="},
      {"a =? b", "a =? b"},
      {"=?abc", "=?abc"},
      {"=?utf-8?QQ?x", "=?utf-8?QQ?x"},
      {"x=?utf-8?Q", "x=?utf-8?Q"},
      {"=?a?b?=?c?d?e", "e"},
      {"=?=?=?", ""},
      {"", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(app.NettoieIso(U(c.in)), U(c.out));
  }
}
