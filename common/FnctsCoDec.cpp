#include "common/FnctsCoDec.h"
#include "common/Fncts.h"

#include "platform/core/MessageDialog.h"

#include <QByteArray>

namespace Fncts {

namespace {

// The stored format's alphabet: digits, capital letters and punctuation, no blank and no
// two characters that differ only in letter case. Its order is part of the format.
const QString& table62() {
  static const QString t = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-./;<=>?[]^_{|}~");
  return t;
}

QString byteTable() {
  QString t;
  for (int i = 0; i < 256; ++i) t += QChar(i);
  return t;
}

// Position of a character in the alphabet, -1 when absent. Letter case is ignored where
// that cannot confuse two characters of the alphabet.
int position(const QString& alphabet, QChar c, bool ignoreCase) {
  const int exact = alphabet.indexOf(c);
  if (exact >= 0 || !ignoreCase) return exact;
  return alphabet.indexOf(c, 0, Qt::CaseInsensitive);
}

}  // namespace

QString CoDec(const QString& text, const QString& key, bool encode, int alphabetType) {
  if (text.isEmpty() || key.isEmpty()) return text;
  QString alphabet;
  if (alphabetType == 1) {
    alphabet = table62();
  } else {
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nCoDec. TypeCrypt = ") +
                         QString::number(alphabetType) + QStringLiteral(" shouldn't be used !"));
    alphabet = byteTable();
  }
  const int L = int(alphabet.size());
  const QByteArray k = key.toUtf8();
  const int K = int(k.size());
  auto keyByte = [&](qsizetype i) { return int(quint8(k[int(i % K)])); };

  if (encode) {
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 1; i <= bytes.size(); ++i) {
      const int n = (int(quint8(bytes[i - 1])) + keyByte(i)) % 256;
      out += alphabet[n / L];
      out += alphabet[n % L];
    }
    return out;
  }

  // Text that scrambling did not make (a foreign character, an odd length, a pair out of
  // range) still gives some text: the byte is taken modulo 256 and a lone last character
  // is dropped.
  QByteArray bytes;
  bytes.reserve(text.size() / 2);
  for (qsizetype m = 1; 2 * m <= text.size(); ++m) {
    const int p = position(alphabet, text[2 * m - 2], alphabetType == 1);
    const int q = position(alphabet, text[2 * m - 1], alphabetType == 1);
    int v = p * L + q - keyByte(m);
    v = ((v % 256) + 256) % 256;
    bytes += char(v);
  }
  return QString::fromUtf8(bytes);
}

}  // namespace Fncts
