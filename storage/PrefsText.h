#pragma once
// The line syntax of the preferences file and its value forms, and the file itself:
// reading it into lines, telling a damaged file, writing it atomically.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace PrefsText {

// The most the read takes; a longer file is not read. The save writes no more.
inline constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;

// Between key and value on every line.
inline const QString kSep = QStringLiteral(" :@: ");

// Keys and the Boolean "True" are compared with letter case ignored, without locale.
bool SameKey(const QString& a, const QString& b);

// "True" (any letter case, blanks and TABs around it ignored) is true; anything else false.
bool ReadBool(const QString& value);
QString WriteBool(bool b);

// The decimal number the value begins with (sign, digits, fraction), 0 when none.
double ReadNumber(const QString& value);
// Truncated toward zero; a number beyond 32 bits reads as 0.
std::int32_t ReadInt32(const QString& value);
// The low 16 bits of ReadInt32 (70000 reads as 4464).
std::int16_t ReadInt16(const QString& value);

// Field n (from 1) of text cut at sep; empty when there is no such field.
QString Field(const QString& text, QChar sep, int n);

// "2025-03-07 14:05:09".
QString SqlDateTime(const QDateTime& d);
std::optional<QDateTime> ParseSqlDateTime(const QString& text);

// Splits at the first separator; nothing when the line holds none.
struct KeyValue {
  QString key;
  QString value;
};
std::optional<KeyValue> Split(const QString& line);

// Multi-line text on one line: every line end (CR LF, CR, LF) becomes a TAB, and back
// every TAB becomes a LF.
QString LinesToTabs(const QString& text);
QString TabsToLines(const QString& text);

// Builds the file text. A value never breaks its line: line ends left in it are dropped.
class Writer {
public:
  void Line(const QString& key, const QString& value);
  void Bool(const QString& key, bool value) { Line(key, WriteBool(value)); }
  void Int(const QString& key, long long value) { Line(key, QString::number(value)); }
  QByteArray Bytes() const { return text_.toUtf8(); }

private:
  QString text_;
};

struct ReadResult {
  QStringList lines;
  QByteArray raw;          // the bytes read
  bool exists = false;     // there was a file
  bool readError = false;  // opening or reading failed part way
  // Not as the writer leaves a file: invalid text, a cut last line, a line that is no
  // setting. Such a file is kept as a backup before it is overwritten.
  bool damaged = false;
};
ReadResult ReadFile(const QString& path);

// Writes through a temporary file renamed over the target, the file readable by its
// owner only. On failure returns false with the reason.
bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* reason);

}  // namespace PrefsText
