#pragma once
// Transfer encodings of mail (RFC 2045): quoted-printable and base64. They work on bytes;
// the caller says in which text encoding the bytes are to be read.

#include <QByteArray>

namespace platform {

// Quoted-printable: CR LF, lone CR and lone LF are hard line breaks (written CR LF); lines
// are cut at 76 characters with soft breaks ("=" CR LF); "=", control bytes, bytes above
// 126 and white space before a line break are written as "=XX".
QByteArray EncodeQuotedPrintable(const QByteArray& data);
// Soft breaks are removed and "=XX" codes (either letter case) become their byte. An "="
// that starts no valid code is kept as it is, so damaged text is never lost.
QByteArray DecodeQuotedPrintable(const QByteArray& data);

// Base64 with CR LF after every lineLength characters (0: one line).
QByteArray EncodeBase64(const QByteArray& data, int lineLength = 0);
// Characters outside the base64 alphabet (line breaks, blanks) are skipped; missing
// padding is accepted; decoding stops at the first padding sign.
QByteArray DecodeBase64(const QByteArray& data);

}  // namespace platform
