/*
 * Cleans typed text, puts address lists into a standard form, checks them, and holds a few small
 * conversions. VrifLabelEmail purges a list, splits it outside quotes and comments, rewrites each
 * entry from its bracket positions and joins the result. ValidEmails evens out the blanks with
 * SepEmailsVirg, splits at every comma and accepts bare addresses only, so a list with display
 * names must first go through VrifLabelEmail with bareAddresses set.
 */
#include "common/FnctsCleanup.h"
#include "common/Fncts.h"

#include "common/FnctsFiles.h"
#include "platform/mail/EncodingRepair.h"

#include <QSysInfo>
#include <QtGlobal>

namespace Fncts {

namespace {

// The characters of a text one by one, a surrogate pair kept whole.
QStringList characters(const QString& text) {
  QStringList out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out << text.mid(i, 2);
      ++i;
    } else {
      out << QString(text[i]);
    }
  }
  return out;
}

bool isRemovedControl(QChar c) {
  const ushort u = c.unicode();
  return u < 32 && u != 9 && u != 10 && u != 13;
}

// ASCII only: an accented letter fails, and so does a quotation mark, which rules out quoted local
// parts.
bool inLocalPartSet(QChar c) {
  static const QString extra = QStringLiteral("-._+!#$%&'*/=?^`{|}~");
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || extra.contains(c);
}

bool inDomainSet(QChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool validEntry(const QString& e) {
  if (e.size() <= 4) return false;
  const int at = e.indexOf(QLatin1Char('@'));
  if (at <= 0 || e.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
  const int lastDot = e.lastIndexOf(QLatin1Char('.'));
  // The last dot must lie after the at sign and before the last character; this also keeps the
  // read of e[at + 1] within the text.
  if (lastDot < 0 || lastDot == e.size() - 1 || lastDot < at) return false;
  if (e[at - 1] == QLatin1Char('.') || e[at + 1] == QLatin1Char('.')) return false;
  if (e.contains(QLatin1String(".."))) return false;
  const QString local = e.left(at);
  const QString domain = e.mid(at + 1);
  if (local.size() > 64 || domain.size() > 255) return false;
  for (QChar c : local)
    if (!inLocalPartSet(c)) return false;
  for (QChar c : domain)
    if (!inDomainSet(c)) return false;
  return true;
}

// Splits an address list at the commas that separate addresses: a comma inside a quoted
// name ("Dupont, Jean") or a comment ((Dupont, Jean)) belongs to its address.
QStringList splitAddresses(const QString& list) {
  QStringList out;
  QString cur;
  bool quoted = false;
  int comment = 0;
  for (int i = 0; i < list.size(); ++i) {
    const QChar c = list[i];
    // Inside quotes or a comment, a backslash and the character after it are copied as a pair, so
    // an escaped quotation mark does not end the quoted name.
    if ((quoted || comment > 0) && c == QLatin1Char('\\') && i + 1 < list.size()) {
      cur += c;
      cur += list[++i];
      continue;
    }
    if (c == QLatin1Char('"') && comment == 0) {
      quoted = !quoted;
    } else if (!quoted && c == QLatin1Char('(')) {
      ++comment;
    } else if (!quoted && c == QLatin1Char(')') && comment > 0) {
      --comment;
    } else if (!quoted && comment == 0 && c == QLatin1Char(',')) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  // The piece after the last comma is added even when empty, so an empty list gives one empty
  // entry. An unclosed quote or comment keeps the rest of the list in this entry.
  out << cur;
  return out;
}

// Positions of the angle brackets of an entry, outside quoted names and comments.
struct Brackets {
  int lt = -1;
  int gt = -1;
  bool secondLt = false;
};

// Follows quotes, comments and escapes as splitAddresses does, so both agree on what belongs to a
// name. An absent bracket stays at -1.
Brackets findBrackets(const QString& e) {
  Brackets b;
  bool quoted = false;
  int comment = 0;
  for (int i = 0; i < e.size(); ++i) {
    const QChar c = e[i];
    if ((quoted || comment > 0) && c == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('"') && comment == 0) {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == QLatin1Char('(')) {
      ++comment;
    } else if (c == QLatin1Char(')') && comment > 0) {
      --comment;
    } else if (comment == 0 && c == QLatin1Char('<')) {
      if (b.lt < 0)
        b.lt = i;
      else
        b.secondLt = true;
    } else if (comment == 0 && c == QLatin1Char('>') && b.gt < 0) {
      // Only the first '>' counts; a later one leaves gt short of the end, and VrifLabelEmail
      // refuses the entry.
      b.gt = i;
    }
  }
  return b;
}

QString trimStart(const QString& s) {
  int i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  return s.mid(i);
}

QString trimEnd(const QString& s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

}  // namespace

QString PurgeTexte(const QString& text, int maxLength, const QString& extraRemove, const QString& collapse, bool trim,
                   bool removeLineEnds) {
  if (text.isEmpty()) return text;
  QString s;
  s.reserve(text.size());
  for (QChar c : text) {
    if (isRemovedControl(c)) continue;
    if (removeLineEnds && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) continue;
    s += c;
  }
  // Removal comes before the collapse because it can bring repeated characters together: with "-"
  // removed and blanks collapsed, "a - b" gets two blanks in a row, then one.
  for (const QString& c : characters(extraRemove)) s.remove(c);

  const QStringList collapseSet = characters(collapse);
  for (const QString& c : collapseSet) {
    // One pass only about halves a run, so it is repeated: five blanks become three, then two,
    // then one.
    const QString twice = c + c;
    while (s.contains(twice)) s.replace(twice, c);
  }
  if (trim && !collapseSet.isEmpty()) {
    bool cut = true;
    // Different collapse characters can alternate at an end, so one round may not do: with blank
    // and comma, ", ,a" becomes " ,a" in the first round and "a" in the second.
    while (cut && !s.isEmpty()) {
      cut = false;
      for (const QString& c : collapseSet)
        if (s.startsWith(c)) {
          s.remove(0, c.size());
          cut = true;
        }
    }
    cut = true;
    while (cut && !s.isEmpty()) {
      cut = false;
      for (const QString& c : collapseSet)
        if (s.endsWith(c)) {
          s.chop(c.size());
          cut = true;
        }
    }
  }
  // The limit counts UTF-16 units and comes after the trim, so a shortened text can end in a
  // blank: "a b" cut to 2 gives "a ".
  if (maxLength > 0 && s.size() > maxLength) {
    int keep = maxLength;
    // Never leave half a surrogate pair.
    if (s[keep - 1].isHighSurrogate()) --keep;
    s.truncate(keep);
  }
  return s;
}

bool ValidEmails(const QString& list, int count) {
  const QStringList entries = SepEmailsVirg(list, count == 0, false).split(QLatin1Char(','));
  if (count == 0 ? entries.isEmpty() : entries.size() != count) return false;
  for (const QString& e : entries)
    if (!validEntry(e)) return false;
  return true;
}

QString TypeCompil(const QString& separator) {
  return QStringLiteral("Linux") + (QSysInfo::WordSize == 64 ? QStringLiteral(" 64-bit") : QStringLiteral(" 32-bit")) +
         separator + QStringLiteral("Qt") + QStringLiteral(QT_VERSION_STR);
}

QDateTime MemeDate(const QDateTime& date) { return date.isValid() ? QDateTime(date) : QDateTime(); }

// An unknown form number gives the text back unchanged. The default, -128 taken as unsigned, is
// 4294967168 and cannot collide with 0 to 3.
QString NrmStgEnc(const QString& text, std::uint32_t form) {
  if (text.isEmpty()) return text;
  switch (form) {
    case 0: return text.normalized(QString::NormalizationForm_D);
    case 1: return text.normalized(QString::NormalizationForm_KD);
    case 2:
    case NrmDefaultForm: return text.normalized(QString::NormalizationForm_C);
    case 3: return text.normalized(QString::NormalizationForm_KC);
    default: return text;
  }
}

QString NettoiBadEncod(const QByteArray& text, const platform::TextEncoding& encoding) {
  if (text.isEmpty()) return {};
  bool ok = false;
  const QString repaired = platform::DecodeDroppingInvalid(text, encoding, &ok);
  if (!ok) {
    BeepNbT(3);
    return {};
  }
  return repaired;
}

QString VrifLabelEmail(const QString& list, bool bareAddresses) {
  const QString cleaned = PurgeTexte(list, 0, QString(), QStringLiteral(" "), true, true);
  QStringList entries = splitAddresses(cleaned);
  for (QString& entry : entries) {
    // The purge left no run of blanks, so one blank on each side is enough to restore the spacing
    // around the commas.
    const QString lead = entry.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString();
    const QString trail = entry.endsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString();
    const QString e = entry.trimmed();
    const Brackets b = findBrackets(e);
    if (b.lt < 0 && b.gt < 0) continue;
    const QString bad = lead + QLatin1Char('#') + trail;
    if (b.lt < 0 || b.gt < b.lt || b.gt != e.size() - 1 || b.secondLt) {
      entry = bad;
      continue;
    }
    const QString address = e.mid(b.lt + 1, b.gt - b.lt - 1);
    if (bareAddresses || b.lt == 0) {
      entry = lead + address + trail;
      continue;
    }
    QString name = e.left(b.lt).trimmed();
    if (name.startsWith(QLatin1Char('"'))) {
      name = trimStart(name.mid(1));
      if (name.endsWith(QLatin1Char('"'))) name = trimEnd(name.chopped(1));
      // A quoted name carries its own escapes: undo them so they are not doubled below.
      QString plain;
      for (int i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('\\') && i + 1 < name.size()) ++i;
        plain += name[i];
      }
      name = plain;
    }
    // Backslashes are doubled first; done second, this would also double those added before the
    // quotation marks.
    name.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    name.replace(QLatin1String("\""), QLatin1String("\\\""));
    entry = lead + QLatin1Char('"') + name + QStringLiteral("\" <") + address + QLatin1Char('>') + trail;
  }
  return entries.join(QLatin1Char(','));
}

// Blank runs shrink first, so that at most one blank stands on each side of a comma when the three
// replacements run.
QString SepEmailsVirg(const QString& list, bool dropEmpty, bool spaced) {
  QString s = list;
  while (s.contains(QLatin1String("  "))) s.replace(QLatin1String("  "), QLatin1String(" "));
  if (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
  if (s.endsWith(QLatin1Char(' '))) s.chop(1);
  s.replace(QLatin1String(" , "), QLatin1String(","));
  s.replace(QLatin1String(" ,"), QLatin1String(","));
  s.replace(QLatin1String(", "), QLatin1String(","));
  if (dropEmpty) {
    while (s.contains(QLatin1String(",,"))) s.replace(QLatin1String(",,"), QLatin1String(","));
    if (s.startsWith(QLatin1Char(','))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char(','))) s.chop(1);
  }
  // The spaced separators are written last, since the steps above would strip them.
  if (spaced) s.replace(QLatin1String(","), QLatin1String(" , "));
  return s;
}

QString MyCstr(bool value, int mode) {
  switch (mode) {
    case 0: return value ? QStringLiteral("True") : QStringLiteral("False");
    case 1: return value ? QStringLiteral("1") : QStringLiteral("0");
    case 2: return value ? QStringLiteral("Y") : QStringLiteral("N");
    default: return {};
  }
}

// The order decides: an alias is judged as an alias even when isFolder is set too, and ".*"
// accepts even a file without an extension. Otherwise the whole extension must match, in any
// letter case.
bool RetAcceptFilDrop(bool isFolder, bool isAlias, const QString& extension, bool foldersAccepted,
                      bool aliasesAccepted, const QStringList& acceptedExtensions) {
  if (isAlias) return aliasesAccepted;
  if (isFolder) return foldersAccepted;
  if (acceptedExtensions.contains(QStringLiteral(".*"))) return true;
  if (extension.isEmpty()) return false;
  return acceptedExtensions.contains(extension, Qt::CaseInsensitive);
}

}  // namespace Fncts
