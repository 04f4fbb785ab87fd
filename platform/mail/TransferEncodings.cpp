/*
 * Turns bytes into quoted-printable or base64 text and back, holding no state between calls. The
 * quoted-printable encoder splits its input at hard breaks and hands each line to a helper that
 * escapes and folds it, while the decoder walks the text once, trying each "=" as a soft break
 * before trying it as a hex code. Base64 encoding folds Qt's flat output; decoding gathers six
 * bits per character.
 */
#include "platform/mail/TransferEncodings.h"

namespace platform {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Encodes one line (no line break in it) and appends it, cut by soft breaks.
void encodeQpLine(const char* p, qsizetype n, QByteArray& out) {
  int column = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    const bool last = i + 1 == n;
    char token[3];
    int len = 1;
    // A blank stays literal only inside a line, since transport may strip one at the end: "a "
    // becomes "a=20".
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
    if (literal) {
      token[0] = char(c);
    } else {
      token[0] = '=';
      token[1] = kHex[c >> 4];
      token[2] = kHex[c & 15];
      len = 3;
    }
    // A line holds at most 76 characters, the "=" of a soft break included.
    const int room = last ? 76 : 75;
    // The token moves whole to the next line, so an "=XX" is never split. At column 73 a
    // three-character token fits if it is the last (76), but otherwise breaks first, as the "="
    // needs the 76th place.
    if (column + len > room) {
      out.append("=\r\n");
      column = 0;
    }
    out.append(token, len);
    column += len;
  }
}

}  // namespace

QByteArray EncodeQuotedPrintable(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size() + data.size() / 8 + 16);
  const char* p = data.constData();
  const qsizetype n = data.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] != '\r' && p[i] != '\n') continue;
    encodeQpLine(p + start, i - start, out);
    out.append("\r\n");
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // The rest after the last break, empty when the data ends with one, so no extra break is added.
  encodeQpLine(p + start, n - start, out);
  return out;
}

QByteArray DecodeQuotedPrintable(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size());
  const char* p = data.constData();
  const qsizetype n = data.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = p[i];
    if (c != '=') {
      out.append(c);
      continue;
    }
    // A soft break: "=", maybe blanks added in transport, then the line break.
    qsizetype j = i + 1;
    while (j < n && (p[j] == ' ' || p[j] == '\t')) ++j;
    if (j < n && (p[j] == '\r' || p[j] == '\n')) {
      if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n') ++j;
      // The loop's own increment then steps past the line break.
      i = j;
      continue;
    }
    if (j == n && j > i + 1) {  // "=" and blanks closing the text
      i = j - 1;
      continue;
    }
    if (i + 2 < n) {
      const int hi = hexValue(p[i + 1]);
      const int lo = hexValue(p[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.append(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    if (i + 1 == n) continue;  // a soft break at the very end
    // Only the "=" is written here; the characters after it go through the loop as plain text, so
    // "=ZZ" comes out unchanged.
    out.append('=');
  }
  return out;
}

QByteArray EncodeBase64(const QByteArray& data, int lineLength) {
  const QByteArray flat = data.toBase64();
  if (lineLength <= 0 || flat.size() <= lineLength) return flat;
  QByteArray out;
  out.reserve(flat.size() + (flat.size() / lineLength + 1) * 2);
  for (qsizetype i = 0; i < flat.size(); i += lineLength) {
    if (i > 0) out.append("\r\n");
    out.append(flat.constData() + i, std::min<qsizetype>(lineLength, flat.size() - i));
  }
  return out;
}

QByteArray DecodeBase64(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size() * 3 / 4 + 3);
  unsigned int group = 0;
  int count = 0;
  for (const char c : data) {
    if (c == '=') break;
    const int v = base64Value(c);
    if (v < 0) continue;
    group = (group << 6) | unsigned(v);
    if (++count == 4) {
      out.append(char((group >> 16) & 0xFF));
      out.append(char((group >> 8) & 0xFF));
      out.append(char(group & 0xFF));
      group = 0;
      count = 0;
    }
  }
  // Two left-over characters carry 12 bits, one byte and four spare: "TQ" gives 19 * 64 + 16 =
  // 1232, shifted by 4 is 77, "M". Three carry two bytes and two spare bits; a single one is too
  // short for a byte and is dropped.
  if (count == 2) {
    out.append(char((group >> 4) & 0xFF));
  } else if (count == 3) {
    out.append(char((group >> 10) & 0xFF));
    out.append(char((group >> 2) & 0xFF));
  }
  return out;
}

}  // namespace platform
