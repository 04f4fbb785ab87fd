#include "messages/MailText.h"

#include "platform/mail/TransferEncodings.h"

#include <QRegularExpression>

namespace MailText {

platform::TextEncoding EncodingOf(const QString& label) { return platform::MailCharset(label); }

QString ToText(const QByteArray& bytes, const QString& charset) {
  if (bytes.isEmpty()) return {};
  const platform::TextEncoding e = EncodingOf(charset);
  if (!e.isNull()) return e.toUnicode(bytes);
  return platform::UndeclaredText(bytes);
}

QByteArray Undo(const QByteArray& body, const QString& transferEncoding) {
  const QString cte = transferEncoding.trimmed();
  if (cte.compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0) return platform::DecodeBase64(body);
  if (cte.compare(QLatin1String("quoted-printable"), Qt::CaseInsensitive) == 0)
    return platform::DecodeQuotedPrintable(body);
  return body;
}

namespace {

QString normalisedLineEnds(QString t) {
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

// The charset an HTML document declares in its head (<meta charset=...> or the
// http-equiv form), looked for in its first bytes only.
QString metaCharset(const QByteArray& html) {
  static const QRegularExpression re(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.+-]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(QString::fromLatin1(html.left(4096)));
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

QString PartText(const QByteArray& body, const platform::EmailBodyInfo& info, bool html) {
  if (body.isEmpty()) return {};
  const QByteArray bytes = Undo(body, info.TransferEncoding);
  QString charset = info.Charset;
  if (html && EncodingOf(charset).isNull()) charset = metaCharset(bytes);
  return normalisedLineEnds(ToText(bytes, charset));
}

namespace {

// Whether the encoding reads the letters, digits, blanks and common signs of ASCII as
// themselves (not so UTF-16, UTF-32, UTF-7 or EBCDIC): a header line is mostly those.
bool readsAsciiAsAscii(const platform::TextEncoding& e) {
  QByteArray probe = "\t";
  for (char c = ' '; c < 127; ++c)
    if (c != '\\' && c != '~') probe += c;  // the two some Japanese tables give other signs
  return e.isValid(probe) && e.toUnicode(probe) == QLatin1String(probe);
}

}  // namespace

QString HeaderLinesText(const QByteArray& lines, const QString& charset) {
  if (lines.isEmpty()) return {};
  const platform::TextEncoding utf8 = platform::TextEncoding::UTF8();
  platform::TextEncoding named = EncodingOf(charset);
  if (!named.isNull() && !readsAsciiAsAscii(named)) named = {};
  QString out;
  for (qsizetype start = 0; start < lines.size();) {
    const qsizetype nl = lines.indexOf('\n', start);
    const qsizetype end = nl < 0 ? lines.size() : nl + 1;
    const QByteArrayView line = QByteArrayView(lines).sliced(start, end - start);
    const bool utf8Line = utf8.isValid(line) && !(line.contains('\x1b') && named != utf8);
    if (!utf8Line && !named.isNull() && named.isValid(line)) out += named.toUnicode(line);
    else out += platform::UndeclaredText(line);
    start = end;
  }
  return normalisedLineEnds(out);
}

QString GroupedNumber(qint64 n) {
  const bool negative = n < 0;
  QString digits = QString::number(negative ? -n : n);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
  return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace MailText
