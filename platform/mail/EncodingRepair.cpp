/*
 * Decodes bytes to UTF-16 through an ICU converter opened for the call, whose callback drops
 * malformed input.
 */
#include "platform/mail/EncodingRepair.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace platform {

QString DecodeDroppingInvalid(const QByteArray& bytes, const TextEncoding& encoding, bool* ok) {
  if (ok) *ok = false;
  if (encoding.isNull()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const QByteArray name = encoding.internetName().toLatin1();
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(name.constData(), &status), &ucnv_close);
  if (U_FAILURE(status) || !conv) return {};
  // ICU's default callback would write a substitution character for a bad sequence.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return {};
  // Set before the empty check, so empty input in a known encoding succeeds.
  if (ok) *ok = true;
  if (bytes.isEmpty()) return {};

  // At most one UTF-16 unit per input byte, plus a surrogate's partner.
  QString out(bytes.size() + 2, Qt::Uninitialized);
  UChar* target = reinterpret_cast<UChar*>(out.data());
  UChar* const targetStart = target;
  const char* source = bytes.constData();
  // The flush flag (true) makes a sequence cut off at the end invalid, not pending.
  ucnv_toUnicode(conv.get(), &target, targetStart + out.size(), &source, bytes.constData() + bytes.size(), nullptr,
                 true, &status);
  if (U_FAILURE(status)) {
    if (ok) *ok = false;
    return {};
  }
  // target has moved past the last unit written; what follows is uninitialized.
  out.truncate(int(target - targetStart));
  return out;
}

}  // namespace platform
