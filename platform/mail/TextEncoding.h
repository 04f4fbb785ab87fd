#pragma once
// Named text encodings and conversion between their bytes and text. The encodings the
// platform knows carry a numeric code (the macOS text-encoding scheme: base code, variant
// and format) and an internet name (the charset name used in mail). Conversion runs on
// ICU converters, or on glibc iconv for the few that ICU lacks. An encoding that no
// converter on this machine offers keeps its code but reports an empty internet name.
//
// A default-constructed encoding is "nil".

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>

namespace platform {

namespace detail {
struct EncodingInfo;
struct Access;
}  // namespace detail

class TextEncoding {
public:
  TextEncoding() = default;
  // The known encoding of that internet name (letter case ignored), else whatever a
  // converter offers under that name; nil for an empty name.
  explicit TextEncoding(const QString& internetName);
  // An encoding with the given code and internet name, converted by the converter that
  // the name opens (if any).
  TextEncoding(int code, const QString& internetName);

  static TextEncoding UTF8();
  static TextEncoding UTF16();
  // How many names outside the known table are remembered (bounded: names come from mail).
  static int CachedNameCount();

  bool isNull() const { return !d_; }
  // -1 when nil or when the encoding is not one of the platform's.
  int code() const;
  QString internetName() const;
  // The platform's own name ("UTF8", "ISOLatin1", "MacRoman"...), empty for other encodings.
  QString platformName() const;
  // A converter for this encoding exists on this machine.
  bool isAvailable() const;

  // Whether the bytes are well-formed in this encoding (a nil or unavailable encoding
  // accepts nothing but the empty text).
  bool isValid(QByteArrayView bytes) const;
  // Bytes to text; malformed sequences become U+FFFD. Nil and unavailable encodings read
  // the bytes as ISO 8859-1, so that no byte is lost.
  QString toUnicode(QByteArrayView bytes) const;
  // Text to bytes; each character the encoding cannot hold (a lone surrogate included)
  // becomes one "?" written in the encoding, never a control byte; `replaced` counts them.
  QByteArray fromUnicode(QStringView text, qsizetype* replaced = nullptr) const;

  // Two encodings are the same when their codes are (or, for encodings of no code, their
  // internet names, letter case ignored).
  bool operator==(const TextEncoding& o) const;
  bool operator!=(const TextEncoding& o) const { return !(*this == o); }

private:
  explicit TextEncoding(std::shared_ptr<const detail::EncodingInfo> d) : d_(std::move(d)) {}
  friend struct detail::Access;
  std::shared_ptr<const detail::EncodingInfo> d_;
};

// The encoding of a base code, variant and format of the macOS scheme. A code the platform
// does not know gives an encoding of that code with no internet name.
TextEncoding GetTextEncoding(int base, int variant = 0, int format = 0);

// The encoding of a charset label from mail (a Content-Type parameter, an encoded word),
// by any alias the converters know; blanks, quotes and an RFC 2231 language ("*fr")
// around the name are ignored. The labels of ISO-8859-1 and US-ASCII read as
// windows-1252, as mail readers do (WHATWG Encoding Standard): senders label Windows
// text so. Nil when the label names nothing a converter offers.
TextEncoding MailCharset(QStringView label);

// Bytes whose charset nobody declared: UTF-8 when they are valid UTF-8, else windows-1252
// (the default of mail text, read as above).
QString UndeclaredText(QByteArrayView bytes);

namespace Encodings {
// The platform's encoding of that name ("UTF8", "UTF16BE", "ISOLatin1", "DOSLatinUS",
// "MacRoman", "WindowsANSI", ...); nil for a name the platform does not have.
TextEncoding Named(QStringView platformName);
}  // namespace Encodings

}  // namespace platform
