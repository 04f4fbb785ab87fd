// Values between tags, replacement of tag spans, and encoded-word prefixes.

#include "app/App.h"
#include "decoding/TextSearch.h"

#include <algorithm>

namespace {

using Decodage::ChercheSansCasse;
using Decodage::EstFinDeLigne;

// Answers the text's size when no line end follows, so the result can serve as a limit without a
// test for -1.
qsizetype finDeLigneApres(const QString& t, qsizetype from) {
  for (qsizetype i = from; i < t.size(); ++i)
    if (EstFinDeLigne(t[i])) return i;
  return t.size();
}

// The end tag from `from`, counted only where it starts at or before `limite`.
qsizetype chercheFin(const QString& t, const QString& fin, qsizetype from, qsizetype limite) {
  // The view ends just far enough for a tag that starts at limite: with limite 10 and a tag of 3
  // characters it holds 13. The minimum keeps it within the text.
  const qsizetype borne = std::min<qsizetype>(t.size(), limite + fin.size());
  return ChercheSansCasse(QStringView(t).first(borne), fin, from);
}

}  // namespace

// Returns what stands between the first usable pair of tags, without the tags, or a null string if
// there is none. An empty end tag makes the value run to the line end or the end of the text.
QString App::EntreTetT(const QString& text, const QString& startTag, const QString& endTag, bool stopAtLineEnd,
                       int startPos, bool onlyAtLineStart) {
  const qsizetype n = text.size();
  auto chercheDebut = [&](qsizetype from) -> qsizetype {
    while (from <= n) {
      const qsizetype p = ChercheSansCasse(text, startTag, from);
      if (p < 0) return -1;
      // Position 0 and a place just behind a line end count as line starts; other hits are skipped
      // and the search moves on by one.
      if (!onlyAtLineStart || p == 0 || EstFinDeLigne(text[p - 1])) return p;
      from = p + 1;
    }
    return -1;
  };
  qsizetype s = chercheDebut(std::clamp<qsizetype>(startPos, 0, n));
  while (s >= 0) {
    const qsizetype e = s + startTag.size();
    const qsizetype limite = stopAtLineEnd ? finDeLigneApres(text, e) : n;
    const qsizetype fin = endTag.isEmpty() ? limite : chercheFin(text, endTag, e, limite);
    if (fin >= 0) return text.mid(e, fin - e);
    if (limite >= n) break;
    // No end tag lies between e and the limit, so another start tag on this line could not succeed
    // either; the search resumes on the next line.
    s = chercheDebut(limite + 1);
  }
  return QString();
}

// Every span from the start position on is replaced once, from left to right; what a
// replacement puts in is not searched again.
QString App::RemplTaT(const QString& text, const QString& startTag, const QString& endTag, bool stopAtLineEnd,
                      int startPos, const QString& replacement) {
  // An empty start tag would match at each position, so the text is returned unchanged.
  if (startTag.isEmpty()) return text;
  const qsizetype n = text.size();
  QString out;
  qsizetype copie = 0;
  bool change = false;
  qsizetype from = std::clamp<qsizetype>(startPos, 0, n);
  for (;;) {
    const qsizetype s = ChercheSansCasse(text, startTag, from);
    if (s < 0) break;
    const qsizetype e = s + startTag.size();
    const qsizetype limite = stopAtLineEnd ? finDeLigneApres(text, e) : n;
    const qsizetype fin = endTag.isEmpty() ? limite : chercheFin(text, endTag, e, limite);
    if (fin < 0) {
      if (limite >= n) break;
      from = limite + 1;
      continue;
    }
    // The output is begun only at the first replacement; without one, the original text is
    // returned.
    if (!change) {
      out.reserve(n);
      change = true;
    }
    out.append(QStringView(text).mid(copie, s - copie));
    out.append(replacement);
    // Both tags go with the span. With an empty end tag, copie stops at the line end itself, which
    // therefore stays in the text.
    copie = fin + endTag.size();
    from = copie;
  }
  if (!change) return text;
  out.append(QStringView(text).mid(copie));
  return out;
}

// Removes only the prefix of an encoded word, up to its third question mark. In
// "=?utf-8?Q?Bonjour?=" q is 7 and position 9 holds a question mark, so copying resumes at 10 and
// gives "Bonjour?=".
QString App::NettoieIso(const QString& text) {
  const qsizetype n = text.size();
  QString out;
  qsizetype copie = 0;
  bool change = false;
  qsizetype p = text.indexOf(QLatin1String("=?"));
  while (p >= 0) {
    const qsizetype q = text.indexOf(u'?', p + 2);
    qsizetype suite = p + 2;
    // Exactly one character must stand between the second and third question marks; otherwise the
    // text is kept and the search resumes just behind "=?".
    if (q >= 0 && q + 2 < n && text[q + 2] == u'?') {
      if (!change) {
        out.reserve(n);
        change = true;
      }
      out.append(QStringView(text).mid(copie, p - copie));
      copie = q + 3;
      suite = q + 3;
    }
    p = suite < n ? text.indexOf(QLatin1String("=?"), suite) : -1;
  }
  if (!change) return text;
  out.append(QStringView(text).mid(copie));
  return out;
}
