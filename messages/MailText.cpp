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

QString GroupedNumber(qint64 n) {
  const bool negative = n < 0;
  QString digits = QString::number(negative ? -n : n);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
  return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace MailText
