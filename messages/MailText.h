#pragma once
// Decoding of the parts of a fetched message into text: each part by its own
// Content-Transfer-Encoding and charset.

#include "platform/mail/EmailMessage.h"
#include "platform/mail/TextEncoding.h"

#include <QByteArray>
#include <QString>

namespace MailText {

// The encoding a charset label names (platform::MailCharset, the resolver of header words
// too); nil when the label is empty or names nothing usable.
platform::TextEncoding EncodingOf(const QString& label);

// Bytes to text in that charset label. Without a usable charset: UTF-8 when the bytes are
// valid UTF-8, else windows-1252 (the default mail charset as mail readers read it).
// Never fails.
QString ToText(const QByteArray& bytes, const QString& charset);

// The bytes of a part body undone from its transfer encoding (base64, quoted-printable;
// anything else as it stands).
QByteArray Undo(const QByteArray& body, const QString& transferEncoding);

// A part's body as text: transfer encoding, then charset (for HTML without a declared
// charset, the charset of its own <meta>). Line ends are normalised to LF.
QString PartText(const QByteArray& body, const platform::EmailBodyInfo& info, bool html);

// The header's lines that are no field (EmailMessage::NonFieldLines), each line read on
// its own: as UTF-8 where it is valid UTF-8 (plain ASCII included, whatever the message
// declares), else in the charset the message names when that charset reads ASCII as
// ASCII and reads the line without fault, else as windows-1252. A 7-bit line holding an
// escape is ISO-2022 text: the charset named reads it first. Line ends are normalised to LF.
QString HeaderLinesText(const QByteArray& lines, const QString& charset);

// "1 234 567": the decimal digits in groups of three separated by single spaces.
QString GroupedNumber(qint64 n);

}  // namespace MailText
