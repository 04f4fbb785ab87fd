// The message model: any bytes as the top lines of a message, then everything the
// program reads of it, and the header decoding.

#include "platform/mail/EmailMessage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kgfuzz::Init();
  const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
  const platform::EmailMessage m = platform::EmailMessage::Parse(raw);
  (void)m.Source();
  (void)m.NonFieldLines().size();
  (void)m.Charset().size();
  (void)m.SenderAddress();
  (void)m.ToAddress();
  (void)m.CCAddress();
  (void)m.Attachments().size();
  (void)platform::DecodeHeaderText(raw.left(4096));
  // The same text as the fields of a message to send.
  platform::EmailMessage out;
  const QString text = QString::fromUtf8(raw.left(2048));
  out.setFromAddress(text);
  out.setSubject(text);
  out.AddRecipient(text);
  out.Headers().AddHeader(QStringLiteral("X-Fuzz"), text);
  (void)out.Source();
  return 0;
}
