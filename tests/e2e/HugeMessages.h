#pragma once
// Messages that are long to lay out, as a POP3 server holds them: in turn one line of
// 2 MB and 2 MB of short lines. The forced quit during their fetch is both a test and a
// benchmark.

#include <QByteArray>
#include <QList>

namespace kgtest {

inline QList<QByteArray> HugeMessages(int count = 8) {
  QByteArray oneLine, shortLines;
  while (oneLine.size() < 2 * 1024 * 1024) oneLine += "word" + QByteArray::number(oneLine.size() % 997) + ' ';
  oneLine += "\r\n";
  while (shortLines.size() < 2 * 1024 * 1024) shortLines += "some ordinary words on a line of mail text\r\n";
  QList<QByteArray> out;
  for (int i = 0; i < count; ++i) {
    const QByteArray n = QByteArray::number(i);
    out << "Message-ID: <huge" + n + "@kg.test>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
           "From: Big <big@kg.test>\r\nTo: Ann <ann@kg.test>\r\nSubject: Huge " + n +
               "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + (i % 2 ? shortLines : oneLine);
  }
  return out;
}

}  // namespace kgtest
