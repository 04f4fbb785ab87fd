#pragma once
// Reading bytes that are not all valid in their encoding.

#include "platform/mail/TextEncoding.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The text of bytes in encoding, every byte sequence that is not valid there dropped.
// ok is set false (and the text is empty) when the encoding is unknown.
QString DecodeDroppingInvalid(const QByteArray& bytes, const TextEncoding& encoding, bool* ok = nullptr);

}  // namespace platform
