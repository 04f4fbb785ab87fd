// Header values and charset labels straight in: any bytes through the RFC 2047 decoding,
// and any label through the charset lookup and the encoding it finds.

#include "platform/mail/EmailMessage.h"
#include "platform/mail/TextEncoding.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString decoded = platform::DecodeHeaderText(raw);
  // Plain ASCII that holds no encoded word once unfolded reads as it stands, unfolded.
  QByteArray unfolded = raw;
  unfolded.replace("\r", "").replace("\n", "");
  bool plain = !unfolded.contains("=?");
  for (const char c : raw) plain = plain && c > 0 && static_cast<unsigned char>(c) < 0x80;
  if (plain) Check(decoded == QString::fromLatin1(unfolded));

  // A label (up to the first line end), then the bytes after it in the charset it names.
  const qsizetype end = raw.indexOf('\n');
  const QByteArray label = end < 0 ? raw : raw.left(end);
  const QByteArray bytes = end < 0 ? QByteArray() : raw.mid(end + 1);
  for (const QString& name : {QString::fromLatin1(label), QString::fromUtf8(label)}) {
    const platform::TextEncoding e = platform::MailCharset(name);
    if (e.isNull()) continue;
    Check(e.isAvailable());
    const QString text = e.toUnicode(bytes);
    (void)e.isValid(bytes);
    qsizetype replaced = 0;
    (void)e.fromUnicode(text, &replaced);
    Check(replaced >= 0);
  }
  Check(platform::TextEncoding::CachedNameCount() <= 256);
  return 0;
}
