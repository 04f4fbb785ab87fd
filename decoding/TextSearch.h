#pragma once
// Text searches of the decoding routines: letter case ignored without a locale (Unicode
// simple case folding, the same rule as Qt::CaseInsensitive), positions as QString indices.

#include <QString>
#include <QStringView>

namespace Decodage {

// The line end the decoding inserts: the platform's, to which message text is normalised.
inline const QString& FinDeLigne() {
  static const QString eol = QStringLiteral("\n");
  return eol;
}

inline bool EstFinDeLigne(QChar c) { return c == u'\r' || c == u'\n'; }

inline char16_t Replie(char16_t u) {
  if (u < 0x80) return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
  const char32_t f = QChar::toCaseFolded(char32_t(u));
  return f <= 0xFFFF ? char16_t(f) : u;
}

// First position at or after `from` where `needle` occurs, letter case ignored; -1 when
// none. An empty needle is found at `from` while `from` lies within the text.
inline qsizetype ChercheSansCasse(QStringView hay, QStringView needle, qsizetype from) {
  if (from < 0) from = 0;
  if (needle.isEmpty()) return from <= hay.size() ? from : -1;
  if (from >= hay.size() || needle.size() > hay.size() - from) return -1;
  const QChar first = needle.front();
  if (first.isLetter()) return hay.indexOf(needle, from, Qt::CaseInsensitive);
  // A first character without letter case: jump between its occurrences.
  const qsizetype last = hay.size() - needle.size();
  const char16_t* h = hay.utf16();
  const char16_t* nd = needle.utf16();
  while (from <= last) {
    const qsizetype p = hay.indexOf(first, from);
    if (p < 0 || p > last) return -1;
    qsizetype k = 1;
    while (k < needle.size() && Replie(h[p + k]) == Replie(nd[k])) ++k;
    if (k == needle.size()) return p;
    from = p + 1;
  }
  return -1;
}

// Whether `name` occurs in `text` as a whole charset name (not as part of a longer name).
bool ContientNom(QStringView text, QStringView name);

}  // namespace Decodage
