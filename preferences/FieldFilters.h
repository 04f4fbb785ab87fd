#pragma once
// The input filters shared by the Preferences window and its dialogs: a field's text is
// cleaned as it changes; when the cleaning changed it, one beep and the field takes the
// cleaned text (which the filter then finds clean).

#include <QString>

namespace platform {
class DesktopTextField;
class DesktopTextArea;
}  // namespace platform

namespace FieldFilters {

// The whole number at the start of the text (blanks and a sign allowed); 0 when none.
long long LeadingNumber(const QString& text);
// A port: 1 to 65535, anything else gives the default.
int Port(const QString& text, int defaultPort);
// A port field's cleaned text: an empty field stays empty while the user types (erasing
// the port to type another must not bring the default back under the cursor).
QString PortText(const QString& text, int defaultPort);
// An empty port field takes the default when the user leaves it.
void FillEmptyPort(platform::DesktopTextField* field, int defaultPort);
// A connection-type number through App::VrifSockType.
int SockType(const QString& text, bool secure);
// One line of at most maxLength characters: no line ends, control characters or TAB.
QString Line(const QString& text, int maxLength);
// A password field: a TAB or a line end, typed, pasted or set, would break the packed
// passwords, so the text holding one is refused with a message and the field gets back
// its last accepted text; otherwise as Line.
void Password(platform::DesktopTextField* field, int maxLength);
// Writes cleaned into the field (one beep) when it differs from what the field shows.
void Apply(platform::DesktopTextField* field, const QString& cleaned);
void Apply(platform::DesktopTextArea* area, const QString& cleaned);

}  // namespace FieldFilters
