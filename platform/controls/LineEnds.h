#pragma once
// The line ends a text is drawn with: every mandatory line break of Unicode, LF, VT, FF,
// CR, NEL and the line and paragraph separators (CR LF counts once). What is taken as one
// line of a text cuts at the same places.

#include <QString>

namespace platform {

constexpr bool IsLineEnd(char16_t c) {
  return char16_t(c - u'\n') <= 3 || c == 0x85 || char16_t(c | 1) == 0x2029;
}

// The text up to its first line end.
inline QString FirstLine(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (IsLineEnd(text.at(i).unicode())) return text.left(i);
  return text;
}

}  // namespace platform
