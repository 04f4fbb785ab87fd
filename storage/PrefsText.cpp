/*
 * Turns preference text into typed values and back, and moves the file's bytes from and to disk.
 * ReadFile yields cleaned lines with damage flags, Split cuts a line at its separator, and the
 * Read functions convert the value, giving zero or false for text they can't use. Writer::Line
 * builds the same key, separator, value layout.
 */
#include "storage/PrefsText.h"

#include "common/Fncts.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace PrefsText {

bool SameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0); }

}  // namespace

bool ReadBool(const QString& value) {
  qsizetype from = 0, to = value.size();
  while (from < to && (IsBlank(value[from]) || value[from].isSpace())) ++from;
  while (to > from && (IsBlank(value[to - 1]) || value[to - 1].isSpace())) --to;
  return SameKey(value.mid(from, to - from), QStringLiteral("True"));
}

QString WriteBool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Reads the leading number and ignores the rest, with a point as the decimal mark: "-12.5px" gives
// -12.5, "1e3" gives 1.
double ReadNumber(const QString& value) {
  qsizetype i = 0;
  const qsizetype n = value.size();
  while (i < n && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < n && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) {
    negative = value[i] == QLatin1Char('-');
    ++i;
  }
  double result = 0;
  bool digits = false;
  while (i < n && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9')) {
    result = result * 10 + (value[i].unicode() - '0');
    digits = true;
    ++i;
  }
  if (i < n && value[i] == QLatin1Char('.')) {
    ++i;
    double scale = 0.1;
    while (i < n && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9')) {
      result += (value[i].unicode() - '0') * scale;
      scale /= 10;
      digits = true;
      ++i;
    }
  }
  // Without this, a lone "-" would come out as negative zero.
  if (!digits) return 0;
  return negative ? -result : result;
}

std::int32_t ReadInt32(const QString& value) {
  const double x = std::trunc(ReadNumber(value));
  // Checked while still a double, since converting an out-of-range double is undefined; 2147483648
  // gives 0, not the nearest limit.
  if (x < double(std::numeric_limits<std::int32_t>::min()) || x > double(std::numeric_limits<std::int32_t>::max()))
    return 0;
  return std::int32_t(x);
}

std::int16_t ReadInt16(const QString& value) {
  // Keeps the low 16 bits, so large values wrap instead of clamping: 40000 becomes -25536.
  return std::int16_t(std::uint16_t(std::uint32_t(ReadInt32(value)) & 0xFFFFu));
}

QString Field(const QString& text, QChar sep, int n) {
  // Fields count from 1; a number outside the list gives the same empty string as an empty field.
  if (n < 1) return {};
  const QStringList parts = text.split(sep);
  return n <= parts.size() ? parts[n - 1] : QString();
}

QString SqlDateTime(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

std::optional<QDateTime> ParseSqlDateTime(const QString& text) {
  QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) {
    // A date without a time is accepted as the start of that day.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) d = day.startOfDay();
  }
  if (!d.isValid()) return std::nullopt;
  return d;
}

std::optional<KeyValue> Split(const QString& line) {
  // Only the first separator cuts, so a value may contain kSep but a key can't.
  const qsizetype at = line.indexOf(kSep);
  if (at < 0) return std::nullopt;
  return KeyValue{line.left(at), line.mid(at + kSep.size())};
}

QString LinesToTabs(const QString& text) {
  QString out = text;
  // Must come first, or each CRLF would become two tabs.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\t'));
  out.replace(QLatin1Char('\n'), QLatin1Char('\t'));
  return out;
}

QString TabsToLines(const QString& text) {
  QString out = text;
  // Tabs that were in the text before LinesToTabs also come back as line breaks.
  out.replace(QLatin1Char('\t'), QLatin1Char('\n'));
  return out;
}

void Writer::Line(const QString& key, const QString& value) {
  QString v = value;
  // ReadFile cuts at line feeds, so a break left in the value would split the entry. Breaks are
  // dropped, not replaced: "a\nb" is stored as "ab".
  v.remove(QLatin1Char('\r'));
  v.remove(QLatin1Char('\n'));
  v.remove(QChar(0x2028));
  v.remove(QChar(0x2029));
  text_ += key;
  text_ += kSep;
  text_ += v;
  text_ += QLatin1Char('\n');
}

ReadResult ReadFile(const QString& path) {
  ReadResult r;
  const platform::DataFileRead file = platform::ReadDataFile(path, kMaxFileBytes);
  if (file.outcome == platform::DataFileRead::Missing) return r;
  r.exists = true;
  // A folder, a FIFO or a device in the file's place, or a file far too long, is read as
  // nothing; a read that stopped part way keeps what it got.
  if (!file.ok()) {
    r.readError = true;
    r.damaged = true;
  }
  // Keeps the bytes as read; the cleaning below works on a copy.
  r.raw = file.bytes;

  QByteArray bytes = r.raw;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // A missing final newline is taken as a sign of a cut-off file, yet the last line is still kept.
  if (!bytes.isEmpty() && !bytes.endsWith('\n')) r.damaged = true;
  const QList<QByteArray> rawLines = bytes.split('\n');
  // Splitting "a\nb\n" gives three parts, the last one empty, so only two are counted.
  const qsizetype count = bytes.endsWith('\n') ? rawLines.size() - 1 : rawLines.size();
  for (qsizetype i = 0; i < count; ++i) {
    QByteArray line = rawLines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.contains('\0')) {
      r.damaged = true;
      line.replace('\0', QByteArray());
    }
    // A fresh stateless decoder per line keeps an error from spreading to the next line, and
    // reports a sequence cut short at the line's end.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(line);
    if (decode.hasError()) {
      // The bytes that make it invalid are dropped; the rest of the line still counts.
      r.damaged = true;
      text = Fncts::NettoiBadEncod(line, Fncts::DefAppEncod.isNull() ? platform::TextEncoding::UTF8() : Fncts::DefAppEncod);
    }
    // The line is still added to the result, though Split will return nothing for it.
    if (!text.isEmpty() && !text.contains(kSep)) r.damaged = true;
    r.lines << text;
  }
  return r;
}

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
  // 0600 is the Unix mode for reading and writing by the owner alone.
  return platform::WriteFileAtomically(path, bytes, reason, 0600);
}

}  // namespace PrefsText
