#pragma once
// The reversible keyed scrambling of stored passwords.

#include <QString>

namespace Fncts {

// Scrambles (encode) or unscrambles a text with a key: each byte of the text's UTF-8 form
// is shifted by a byte of the key's and written as two characters of the alphabet.
// Alphabet type 1 is the program's 62-character table; any other type is a caller error
// (reported, then the 256 byte values serve). An empty text or key gives the text back.
QString CoDec(const QString& text, const QString& key, bool encode, int alphabetType);

}  // namespace Fncts
