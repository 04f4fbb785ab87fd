#pragma once
// Texts of the shapes a message text can take, for the tests and the benchmark of the
// read-only text area: many short lines, long lines of words, and lines of every length
// mixing every line end with characters that are hard to lay out.

#include <QChar>
#include <QString>

namespace kgtest {

inline QString ShortLines(int chars) {
  QString t;
  t.reserve(chars + 64);
  for (int i = 0; t.size() < chars; ++i) t += QStringLiteral("line %1 of some ordinary words of mail\n").arg(i);
  return t;
}

// Words, chars characters in all (no line end).
inline QString Words(int chars) {
  QString t;
  t.reserve(chars + 16);
  for (int i = 0; t.size() < chars; ++i) t += QStringLiteral("word%1 ").arg(i % 1000);
  t.truncate(chars);
  return t;
}

inline QString LongLines(int lines, int chars) {
  const QString line = Words(chars) + u'\n';
  return line.repeated(lines);
}

// Lines of every length and every line end, with tabs, emoji, combining marks, text
// written right to left, NULs, replacement characters for bytes no charset reads, and
// lone surrogates.
inline QString Mixed(int chars) {
  QString t;
  quint32 seed = 12345;
  const auto next = [&seed](quint32 below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  const QString ends[] = {"\n", "\r\n", "\r", QString(QChar(0x2028)), QString(QChar(0x2029)),
                          QString(QChar(0x0B)), QString(QChar(0x0C)), QString(QChar(0x85))};
  const QString pieces[] = {QStringLiteral("\t"),
                            QString::fromUtf8("\xF0\x9F\x98\x80"),
                            QString::fromUtf8("e\xCC\x81"),
                            QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),
                            QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
                            QString(QChar(0)),
                            QString(QChar(0xFFFD)),
                            QString(QChar(0xD800)),
                            QStringLiteral(" ")};
  const int lengths[] = {0, 1, 40, 999, 1000, 1001, 2000, 5000};
  t.reserve(chars + 6000);
  while (t.size() < chars) {
    const int length = next(4) == 0 ? int(next(3000)) : lengths[next(8)];
    for (int i = 0; i < length; ++i) {
      if (next(40) == 0) t += pieces[next(9)];
      else t += QChar(u'a' + char16_t(next(26)));
    }
    t += ends[next(8)];
  }
  return t;
}

}  // namespace kgtest
