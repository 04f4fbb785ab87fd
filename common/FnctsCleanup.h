#pragma once
// Text clean-up and validation: typed text, address lists, encodings, small conversions.

#include "platform/mail/TextEncoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace Fncts {

// Cleans typed text: removes line ends (when asked), the control characters other than
// TAB, LF and CR, and every character of extraRemove; reduces each run of a character of
// collapse to one; trims those characters at both ends (when asked); then keeps at most
// maxLength characters (0 or less: no limit).
QString PurgeTexte(const QString& text, int maxLength, const QString& extraRemove, const QString& collapse, bool trim,
                   bool removeLineEnds);

// A comma-separated list of addresses with count entries (0: at least one), each of
// which passes the address syntax rules.
bool ValidEmails(const QString& list, int count);

// The build description: platform, word size, separator, toolkit and version.
QString TypeCompil(const QString& separator);

// An independent copy of a date (an invalid date stands for none).
QDateTime MemeDate(const QDateTime& date);

// Unicode normal forms: 0 D, 1 KD, 2 C, 3 KC; the default stands for C.
inline constexpr std::uint32_t NrmDefaultForm = std::uint32_t(-128);
QString NrmStgEnc(const QString& text, std::uint32_t form = NrmDefaultForm);

// The text of bytes that failed the validity test of encoding, with the offending bytes
// dropped; three beeps and an empty text when nothing valid can be made of them.
QString NettoiBadEncod(const QByteArray& text, const platform::TextEncoding& encoding);

// Normalises an address list entry by entry: "Name <address>" becomes the bare address
// (bareAddresses) or "\"Name\" <address>"; a badly bracketed entry becomes "#"; an entry
// without brackets stays as it is. Commas inside quoted names or comments do not split.
QString VrifLabelEmail(const QString& list, bool bareAddresses);

// Normalises the blanks and commas of an address list; can drop empty entries and write
// the separators as " , ".
QString SepEmailsVirg(const QString& list, bool dropEmpty, bool spaced);

// A Boolean as text: mode 0 "True"/"False", 1 "1"/"0", 2 "Y"/"N", other modes empty.
QString MyCstr(bool value, int mode);

// Whether an item dragged onto a list is accepted.
bool RetAcceptFilDrop(bool isFolder, bool isAlias, const QString& extension, bool foldersAccepted,
                      bool aliasesAccepted, const QStringList& acceptedExtensions);

}  // namespace Fncts
