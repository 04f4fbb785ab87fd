/*
 * Builds mail messages as raw bytes and keeps the parts they were made from beside them.
 * MakeCorpus draws a language, a charset and a shape, has plainBody or htmlBody write the text,
 * and passes it to makePart, which turns it into charset bytes and applies a transfer encoding.
 * encodedWord and partHeader write the header text that announces those choices. One generator
 * goes by reference through the random steps, so adding, removing or moving a draw changes what
 * the later ones give for the same seed.
 */
#include "bench/decoding/Corpus.h"

#include "platform/mail/TextEncoding.h"

#include <QStringList>
#include <random>
#include <set>

namespace {

struct Language {
  QStringList words;
  QStringList charsets;
};

// Built on the first call and shared afterwards. A charset is drawn by position, so a label listed
// in two spellings gets a double share: Latin-1 takes two draws in five in the first entry.
const std::vector<Language>& languages() {
  static const std::vector<Language> list = [] {
    auto words = [](const char* s) { return QString::fromUtf8(s).split(u' '); };
    return std::vector<Language>{
        {words("café élève déjà garçon où naïve été hôtel français crème brûlée à très reçu"),
         {"iso-8859-1", "iso-8859-15", "windows-1252", "utf-8", "ISO-8859-1"}},
        {words("привет письмо скидка бесплатно сегодня новости заказ доставка"),
         {"koi8-r", "windows-1251", "iso-8859-5", "utf-8"}},
        {words("こんにちは お知らせ 無料 今日 メール ご案内 特別"), {"iso-2022-jp", "euc-jp", "utf-8"}},
        {words("안녕하세요 무료 광고 메일 할인 오늘"), {"ks_c_5601-1987", "utf-8"}},
        {words("zażółć gęślą jaźń příliš žluťoučký kůň úpěl"), {"iso-8859-2", "windows-1250", "utf-8"}},
        {words("καλημέρα προσφορά δωρεάν σήμερα"), {"iso-8859-7", "windows-1253", "utf-8"}},
        {words("şimdi güneş ığdır çok öğrenci"), {"iso-8859-9", "windows-1254", "utf-8"}},
        {words("offer free today newsletter – “quoted” it’s 😀 €5"), {"utf-8", "us-ascii", "UTF-8"}},
        {words("hello world plain words only"), {"us-ascii", "gb2312", "big5", "x-unknown"}},
    };
  }();
  return list;
}

const QStringList kEntities = {"&nbsp;", "&eacute;", "&amp;", "&lt;b&gt;", "&#8217;", "&#233;", "&rsquo;",
                               "&euro;", "&quot;",   "&#x2014;", "&hellip;", "&copy;", "&laquo;", "&raquo;"};

using Rng = std::mt19937;

// Gives 0 to n - 1; n must be above zero, since a remainder by zero is undefined. The remainder
// depends on the generator alone, whereas the standard distributions may give other values in
// another library.
int pick(Rng& rng, int n) { return int(rng() % unsigned(n)); }

QString words(Rng& rng, const Language& lang, int n) {
  QString s;
  for (int k = 0; k < n; ++k) {
    if (k) s += u' ';
    s += lang.words[pick(rng, int(lang.words.size()))];
  }
  return s;
}

// LF becomes CR LF and CR is dropped, so both kinds of line end come out as one CR LF.
QByteArray quotedPrintable(const QByteArray& in) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(in.size() * 2);
  int col = 0;
  for (qsizetype i = 0; i < in.size(); ++i) {
    // Plain char may be signed, and a negative value would index outside hex below. Byte 0xE9
    // gives hex[14] and hex[9], so "=E9".
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == '\n') {
      out += "\r\n";
      col = 0;
      continue;
    }
    if (c == '\r') continue;
    const bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ';
    const int width = plain ? 1 : 3;
    // Stopping at 75 leaves room for the "=" of the soft break, 76 in all. The test comes before
    // writing, so an escape is never split: at column 74 a three-character escape would reach 77
    // and moves to the next line.
    if (col + width > 75) {
      out += "=\r\n";
      col = 0;
    }
    if (plain) {
      out += char(c);
    } else {
      out += '=';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    col += width;
  }
  return out;
}

// A line of 76 characters carries 57 bytes. 100 bytes make 136 characters, so lines of 76 and 60;
// empty input gives no line.
QByteArray base64Lines(const QByteArray& in) {
  const QByteArray b = in.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
  return out;
}

QByteArray encodedWord(Rng& rng, const QString& text, const QString& charset) {
  const QByteArray bytes = platform::TextEncoding(charset).fromUnicode(text);
  if (pick(rng, 2)) return "=?" + charset.toLatin1() + "?B?" + bytes.toBase64() + "?=";
  QByteArray q = quotedPrintable(bytes);
  // The body encoder may have put in soft breaks, which would cut the encoded word in two. A
  // literal "=" has already become "=3D", so this matches soft breaks alone. "café élève" in
  // iso-8859-1 ends as "=?iso-8859-1?Q?caf=E9_=E9l=E8ve?=".
  q.replace("=\r\n", "");
  q.replace(' ', '_');
  return "=?" + charset.toLatin1() + "?Q?" + q + "?=";
}

// The size is in UTF-16 units, not bytes, and whole sentences are added until it is reached, so
// the text usually runs a little over.
QString plainBody(Rng& rng, const Language& lang, int size) {
  QString s;
  while (s.size() < size) {
    s += words(rng, lang, 6 + pick(rng, 10));
    s += pick(rng, 4) ? QStringLiteral(".\n") : QStringLiteral("\n\n> quoted line\n");
    if (pick(rng, 20) == 0) s += QStringLiteral("<b>bold</b> and a break<br/>\n");
  }
  return s;
}

QString htmlBody(Rng& rng, const Language& lang, int size) {
  QString s = QStringLiteral(
      "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html\"></meta>"
      "<title>Newsletter</title><style type=\"text/css\">td{padding:0} .x{color:red}</style></head>"
      "<body bgcolor=\"#ffffff\">");
  // Numbers the fragments, so that classes, ids and links differ from one to the next. The head
  // above, about 200 characters, counts towards size: a target of 150 gets no fragment at all.
  int n = 0;
  while (s.size() < size) {
    const QString w = words(rng, lang, 3 + pick(rng, 8));
    const QString e = kEntities[pick(rng, int(kEntities.size()))];
    switch (pick(rng, 9)) {
      case 0: s += QString("<table width=\"600\"><tbody><tr><td class=\"c%1\" style=\"font-size:12px\">%2 %3</td>"
                           "<td>%4</td></tr></tbody></table>").arg(n).arg(w, e, w); break;
      case 1: s += QString("<div class=\"d%1\"><p style=\"margin:0\">%2%3</p></div>").arg(n).arg(w, e); break;
      case 2: s += QString("<font face=\"Arial\" color=\"#%1\">%2</font><br>").arg(n % 999).arg(w); break;
      case 3: s += QString("<blockquote type=\"cite\">%1 <i>%2</i></blockquote>").arg(w, e); break;
      case 4: s += QString("<!-- tracking %1 --><img src=\"http://x/%1.png\" width=\"1\">").arg(n); break;
      case 5: s += QString("<span style=\"color:#333\">%1</span> <strong>%2</strong>&nbsp;").arg(w, e); break;
      case 6: s += QString("<a href=\"http://x/?id=%1\">%2</a><br />").arg(n).arg(w); break;
      case 7: s += QString("<center><B>%1</B></center><o:p></o:p>").arg(w); break;
      default: s += QString("<p>%1 %2 %3</p>").arg(w, e, words(rng, lang, 4)); break;
    }
    ++n;
  }
  return s + QStringLiteral("</body></html>");
}

// One body in ten is exactly 102400, two in ten run from 8192 to 40959, and the rest from 300 to
// 8491.
int bodySize(Rng& rng) {
  const int r = pick(rng, 100);
  if (r < 10) return 100 * 1024;
  if (r < 30) return 8 * 1024 + pick(rng, 32 * 1024);
  return 300 + pick(rng, 8 * 1024);
}

// Half the parts go as quoted-printable, three in ten as base64, and the other two keep the
// default EightBit.
CorpusPart makePart(Rng& rng, bool html, const QString& text, const platform::TextEncoding& enc) {
  CorpusPart p;
  p.html = html;
  const QByteArray bytes = enc.fromUnicode(text);
  const int t = pick(rng, 10);
  if (t < 5) {
    p.transfer = CorpusPart::Transfer::QuotedPrintable;
    p.body = quotedPrintable(bytes);
  } else if (t < 8) {
    p.transfer = CorpusPart::Transfer::Base64;
    p.body = base64Lines(bytes);
  } else {
    p.body = bytes;
    // The bodies are written with bare LF. quotedPrintable converts line ends itself, but here it
    // has to be done by hand; base64 parts keep the LF inside the encoded data.
    p.body.replace("\n", "\r\n");
  }
  return p;
}

QByteArray partHeader(const CorpusPart& p, const QString& charset) {
  QByteArray h = "Content-Type: text/" + QByteArray(p.html ? "html" : "plain") + "; charset=\"" +
                 charset.toLatin1() + "\"\r\nContent-Transfer-Encoding: ";
  switch (p.transfer) {
    case CorpusPart::Transfer::QuotedPrintable: h += "quoted-printable"; break;
    case CorpusPart::Transfer::Base64: h += "base64"; break;
    case CorpusPart::Transfer::EightBit: h += "8bit"; break;
  }
  // The blank line ends a header block, so the caller can append the body directly.
  return h + "\r\n\r\n";
}

}  // namespace

// A count of zero gives an empty list; a negative one would turn into a huge size in reserve and
// throw. Statistics are gathered in a local and copied out at the end if stats is not null.
std::vector<CorpusMessage> MakeCorpus(int count, unsigned seed, CorpusStats* stats) {
  Rng rng(seed);
  std::vector<CorpusMessage> out;
  out.reserve(size_t(count));
  std::set<QString> charsets;
  CorpusStats st;
  for (int i = 0; i < count; ++i) {
    const Language& lang = languages()[size_t(pick(rng, int(languages().size())))];
    const QString charset = lang.charsets[pick(rng, int(lang.charsets.size()))];
    charsets.insert(charset.toLower());
    const platform::TextEncoding enc(charset);
    const int size = bodySize(rng);
    const int shape = pick(rng, 3);  // 0 plain, 1 html, 2 both

    CorpusMessage m;
    // In about one message in three the From header is labelled utf-8 whatever the body uses, so
    // one message can mix two charsets.
    const QByteArray headerCharset = pick(rng, 3) ? charset.toLatin1() : QByteArray("utf-8");
    m.headers = "Return-Path: <bounce@example.net>\r\nFrom: " +
                encodedWord(rng, words(rng, lang, 2), QString::fromLatin1(headerCharset)) +
                " <sender" + QByteArray::number(i) + "@example.net>\r\nTo: " +
                encodedWord(rng, words(rng, lang, 1), charset) + " <me@example.org>\r\nCC: other@example.org\r\n" +
                "Subject: " + encodedWord(rng, words(rng, lang, 4), charset) +
                "\r\nDate: Mon, 3 Jun 2024 10:00:00 +0200\r\nMIME-Version: 1.0\r\n";
    if (shape == 2) {
      m.parts.push_back(makePart(rng, false, plainBody(rng, lang, size / 2), enc));
      m.parts.push_back(makePart(rng, true, htmlBody(rng, lang, size / 2), enc));
      m.headers += "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n";
      // The source starts as a copy, so the headers must be complete by now, including the blank
      // line after the boundary.
      m.source = m.headers;
      for (const CorpusPart& p : m.parts) m.source += "--b1\r\n" + partHeader(p, charset) + p.body + "\r\n";
      m.source += "--b1--\r\n";
      ++st.twoParts;
    } else {
      const bool html = shape == 1;
      m.parts.push_back(makePart(rng, html, html ? htmlBody(rng, lang, size) : plainBody(rng, lang, size), enc));
      const CorpusPart& p = m.parts.front();
      m.headers += partHeader(p, charset);
      m.source = m.headers + p.body;
    }
    for (const CorpusPart& p : m.parts) {
      (p.html ? st.html : st.plain) += 1;
      if (p.transfer == CorpusPart::Transfer::QuotedPrintable) ++st.qp;
      if (p.transfer == CorpusPart::Transfer::Base64) ++st.base64;
    }
    // Tests the size asked for, not the bytes sent. The smaller draws stop at 40959, so this
    // counts just the fixed 100 KB draw.
    if (size >= 100 * 1024) ++st.large;
    st.bytes += m.source.size();
    out.push_back(std::move(m));
  }
  st.messages = count;
  st.charsets = int(charsets.size());
  if (stats) *stats = st;
  return out;
}
