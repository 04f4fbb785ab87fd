/*
 * Checks NettoieHtml, which turns markup into readable text by deleting tags or putting line
 * breaks in their place. The second argument keeps a tag from reaching past the end of its line,
 * and the third selects plain-text mode, where only a few inline tags and line breaks are handled.
 * Each test runs on a bare App, since this step needs neither the encodings list nor the code
 * table; entities such as &amp; therefore pass through unchanged.
 */
#include "tests/decoding/DecodingFixture.h"

namespace {

// The rule of 30 dashes that replaces both the opening and the closing blockquote tag, so nested
// quotes give one for each tag.
QString sep() { return QString(30, QChar(0x2014)) + "\n"; }

struct Case {
  const char* in;
  QString out;
};

}  // namespace

// Some tags match only in their bare form: <b> goes, but <B class=k> stays while its closing tag
// is removed. Others match by how they begin, so <pre> and <param name=a> give the same two line
// breaks as <p>. A comment ends at its first ">", and one that is never closed stays in the text.
TEST(HtmlText, HtmlModeFollowsTheTagRules) {
  App app;
  const QString s = sep();
  const Case cases[] = {
      {"", ""},
      {"just text", "just text"},
      {"a<br/>b<br />c</br>d", "a\nb\ncd"},
      {"<br>x<BR CLEAR=all>", "\nx\n"},
      {"<b>x</B><U>y</u><i>z</I><s>w</s><strong>v</STRONG><em>e</em><l>l</l>", "xyzwvel"},
      {"<B class=k>x</B><strong id=1>y</strong>", "<B class=k>x<strong id=1>y"},
      {"<center>c</center>", "c\n"},
      {"<center x>c</center>", "<center x>c\n"},
      {"<p>para</p>", "\n\npara\n\n"},
      {"<P ALIGN=left>x", "\n\nx"},
      {"<div class=a>x</DIV>", "\nx\n"},
      {"<table><tbody><tr><td>a</td><td class=c>b</td></tr></tbody></table>", "ab\n"},
      {"<blockquote type=cite>q</BLOCKQUOTE>", s + "q" + s},
      {"<blockquote>a<blockquote>b</blockquote></blockquote>", s + "a" + s + "b" + s + s},
      {"<html><head><title>T</title><style>p{}</style></head><body bgcolor=w>x</body></html>", "x\n"},
      {"<HEAD><META name=a></HEAD>x", "x"},
      {"<title>T</title>x", "T\nx"},
      {"<head profile=y><title>T</title></head>x", "<head profile=y>T\n</head>x"},
      {"<style type=t>a{}</style>x", "x"},
      {"<meta charset=utf-8>x", "<meta charset=utf-8>x"},
      {"<!DOCTYPE html><!-- c -->x", "x"},
      {"<!-- a > b -->x", " b -->x"},
      {"<!-- open", "<!-- open"},
      {"<pre>p</pre><param name=a>", "\n\np</pre>\n\n"},
      {"<track src=x>t", "t"},
      {"<img src=a.png>t</img>", "t"},
      {"<font color=red>r</font>{font x}y{/font}<span style=s>z</span>", "ryz"},
      {"<o:p></o:p>", "\n\n\n\n"},
      {"<form action=u><input type=text><select><option value=1>o</option></select></form>", "o"},
      {"<a href=u>l</a><ul><li>i</li></ul><h1>h</h1><hr><th>c</th><script>s</script>",
       "<a href=u>l</a><ul><li>i</li></ul><h1>h</h1><hr><th>c</th><script>s</script>"},
      {"&amp; &lt;p&gt;", "&amp; &lt;p&gt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(app.NettoieHtml(U(c.in), false, false), c.out);
  }
}

TEST(HtmlText, PlainTextModeOnlyCleansInlineTagsAndLineBreaks) {
  App app;
  const Case cases[] = {
      {"", ""},
      {"line one\nline two", "line one\nline two"},
      {"a<br/>b<br />c</br>d", "a\nb\ncd"},
      {"a<BR>b<br>c", "a\nb\nc"},
      {"a<br class=x>b", "a<br class=x>b"},
      {"<b>x</B><U>y</u><i>z</I><s>w</s>", "xyzw"},
      {"<p>t</p><div>d</div><blockquote>q</blockquote><strong>s</strong>",
       "<p>t</p><div>d</div><blockquote>q</blockquote><strong>s</strong>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(app.NettoieHtml(U(c.in), false, true), c.out);
    // The line-end flag must make no difference in this mode, so both calls share one expected
    // text.
    EXPECT_EQ(app.NettoieHtml(U(c.in), true, true), c.out) << "no span rule in plain-text mode";
  }
}

TEST(HtmlText, StopAtLineEndKeepsSpansOnOneLine) {
  App app;
  // The ">" of the first tag is on the next line, so that tag stays, while the later <p> still
  // becomes two line breaks. Without the flag, as in the next check, both are replaced.
  EXPECT_EQ(app.NettoieHtml("<p class=a\n>x<p>y", true, false), "<p class=a\n>x\n\ny");
  EXPECT_EQ(app.NettoieHtml("<p class=a\n>x<p>y", false, false), "\n\nx\n\ny");
  EXPECT_EQ(app.NettoieHtml("<!-- a\n-->x<!-- b -->", true, false), "<!-- a\n-->x");
}
