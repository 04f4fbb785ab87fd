// The history store: App::HistCharger reads the history file at start, App::HistSauver
// trims the history and writes it, to the history file or to an export.

#include "history/HistoryStore.h"

#include "app/App.h"
#include "common/Fncts.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/DataFile.h"
#include "storage/PrefsText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A history file that could not be read whole (or not as valid text) and whose copy
// could not be made at start: the first write to it moves it aside as ".bak" first, so
// what it held is never lost under the history of this run.
QString g_aMettreDeCote;

QString cheminBak(const QString& path) { return path + QStringLiteral(".bak"); }

// Far above the history's limit: the history window sets at most 9,900 kilobytes.
constexpr qsizetype kLectureMax = 64 * 1024 * 1024;
// The most a save keeps, whatever limit a preferences file gives, in kilobytes of UTF-8:
// in any encoding of the history (UTF-16 takes twice the bytes at most) the file written
// is one the read takes.
constexpr std::int32_t kGardeMaxKo = std::int32_t(kLectureMax / 2 / 1000);

// Three beeps and the developer message that names the routine.
void erreur(const QString& text) {
  Fncts::BeepNbT(3);
  platform::MessageBox(Fncts::kErreurAuteurs + Hist::kFinDeLigne + text);
}

// Where the first separator line at or after from begins, -1 when none does. Only a whole
// line counts: a run of asterisks inside a message's text is not the end of a record.
qsizetype ligneSeparateur(const QByteArray& bytes, qsizetype from, const QByteArray& eol) {
  for (qsizetype p = bytes.indexOf(Hist::kSeparateur, from); p >= 0; p = bytes.indexOf(Hist::kSeparateur, p + 1)) {
    const bool lineStart = p == 0 || bytes.at(p - 1) == '\n';
    if (lineStart && bytes.mid(p + Hist::kSeparateur.size(), eol.size()) == eol) return p;
  }
  return -1;
}

// At most max bytes of a line, ending between two characters.
QByteArray debutUtf8(const QByteArray& line, qsizetype max) {
  if (line.size() <= max) return line;
  while (max > 0 && (uchar(line.at(max)) & 0xC0) == 0x80) --max;
  return line.left(max);
}

// The lines of a record's text (the part before its separator line), each cut to
// lineMax bytes, from the first as long as they fit in room bytes.
QByteArray couperTexte(const QByteArray& text, qsizetype room, qsizetype lineMax, const QByteArray& eol) {
  QByteArray kept;
  for (qsizetype start = 0; start < text.size();) {
    const qsizetype end = text.indexOf(eol, start);
    const qsizetype lineEnd = end < 0 ? text.size() : end;
    const QByteArray line = debutUtf8(text.mid(start, lineEnd - start), lineMax) + eol;
    if (kept.size() + line.size() > room) break;
    kept += line;
    start = end < 0 ? text.size() : end + eol.size();
  }
  return kept;
}

}  // namespace

namespace Hist {

QString Rogner(const QString& history, std::int32_t limitKb) {
  if (limitKb <= 0) return history;
  const QByteArray bytes = history.toUtf8();
  const std::int64_t excess = std::int64_t(bytes.size()) - std::int64_t(limitKb) * 1000;
  if (excess <= 0) return history;
  const QByteArray eol = kFinDeLigne.toUtf8();
  if (const qsizetype p = ligneSeparateur(bytes, qsizetype(excess - 1), eol); p >= 0)
    return QString::fromUtf8(bytes.mid(p + kSeparateur.size() + eol.size()));
  // No record ends far enough (a file edited by hand): keep the whole lines that fit.
  qsizetype start = qsizetype(excess);
  if (bytes.at(start - 1) != '\n') {
    const qsizetype nl = bytes.indexOf('\n', start);
    start = nl < 0 ? bytes.size() : nl + 1;
  }
  return QString::fromUtf8(bytes.mid(start));
}

QString BornerEnregistrements(const QString& history, std::int32_t limitKb) {
  if (limitKb <= 0) return history;
  const qsizetype max = qsizetype(limitKb) * 1000 / 10;
  const QByteArray eol = kFinDeLigne.toUtf8();
  const QByteArray fin = kSeparateur + eol;
  const QByteArray bytes = history.toUtf8();
  QByteArray out;
  bool cut = false;
  qsizetype start = 0;
  for (qsizetype p = ligneSeparateur(bytes, 0, eol); p >= 0; p = ligneSeparateur(bytes, start, eol)) {
    const qsizetype end = p + fin.size();
    if (end - start <= max) {
      out += bytes.mid(start, end - start);
    } else {
      out += couperTexte(bytes.mid(start, p - start), max - fin.size(), max / 10, eol) + fin;
      cut = true;
    }
    start = end;
  }
  if (!cut) return history;
  // After the last record: what a hand-edited file may hold, left to the trim.
  return QString::fromUtf8(out + bytes.mid(start));
}

QString FermerDernier(const QString& history, std::int32_t limitKb) {
  const QByteArray bytes = history.toUtf8();
  const QByteArray eol = kFinDeLigne.toUtf8();
  const QByteArray fin = kSeparateur + eol;
  qsizetype start = 0;
  for (qsizetype p = ligneSeparateur(bytes, 0, eol); p >= 0; p = ligneSeparateur(bytes, start, eol))
    start = p + fin.size();
  if (start == bytes.size()) return history;
  QByteArray tail = bytes.mid(start);
  const qsizetype stars = tail.size() - kSeparateur.size();
  if (tail.endsWith(kSeparateur) && (stars == 0 || tail.at(stars - 1) == '\n')) {
    tail += eol;
  } else {
    if (!tail.endsWith(eol)) tail += eol;
    tail += fin;
  }
  return QString::fromUtf8(bytes.first(start)) + BornerEnregistrements(QString::fromUtf8(tail), limitKb);
}

platform::FolderItem Fichier() {
  const platform::FolderItem folder = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
  if (folder.isNull() || !folder.IsFolder()) return {};
  // A link is followed to a file only: in place of anything else (a folder, a device) the
  // link itself is the history file, which the save sets aside, never its target.
  const platform::FolderItem file = folder.Child(kFileName, true);
  const platform::FolderItem link = folder.Child(kFileName);
  return file == link || platform::IsRegularFile(file.NativePath()) ? file : link;
}

}  // namespace Hist

void App::HistCharger(const platform::FolderItem& file, const platform::TextEncoding& encoding) {
  if (file.isNull() || !file.Exists()) return;
  const QString path = file.NativePath();
  const platform::DataFileRead read = platform::ReadDataFile(path, kLectureMax);
  if (!read.ok()) {
    erreur(QStringLiteral("HistCharger, problem while reading file!"));
    g_aMettreDeCote = path;
    return;
  }
  const QByteArray& bytes = read.bytes;
  const platform::TextEncoding enc = encoding.isNull() ? platform::TextEncoding::UTF8() : encoding;
  // The bytes that make the text invalid are dropped.
  const bool valide = enc.isValid(bytes);
  const QString texte = valide ? enc.toUnicode(bytes) : Fncts::NettoiBadEncod(bytes, enc);
  // A last record left open is closed now, before the purge appends to it.
  HistMessSupp = Hist::FermerDernier(texte, HistMaxTaille);
  if (valide && HistMessSupp == texte) return;
  // The file as it was is kept aside.
  if (!PrefsText::WriteAtomically(cheminBak(path), bytes, nullptr)) g_aMettreDeCote = path;
}

void App::HistSauver(const platform::FolderItem& file, const platform::TextEncoding& encoding, qsizetype* replaced) {
  if (replaced) *replaced = 0;
  HistMessSupp = Hist::Rogner(HistMessSupp, HistMaxTaille > 0 ? std::min(HistMaxTaille, kGardeMaxKo) : kGardeMaxKo);
  static const QString routine = QStringLiteral("HistSauver, problem while writing file!");
  if (file.isNull()) {
    erreur(routine);
    return;
  }
  const QString path = file.NativePath();
  if (!g_aMettreDeCote.isEmpty() && path == g_aMettreDeCote && QFileInfo::exists(path)) {
    QFile::remove(cheminBak(path));
    if (!QFile::rename(path, cheminBak(path))) {
      erreur(routine);
      return;
    }
  }
  if (path == g_aMettreDeCote) g_aMettreDeCote.clear();
  const platform::TextEncoding enc = encoding.isNull() ? platform::TextEncoding::UTF8() : encoding;
  qsizetype lacking = 0;
  const QByteArray bytes = enc.fromUnicode(HistMessSupp, &lacking);
  if (!PrefsText::WriteAtomically(path, bytes, nullptr)) {
    erreur(routine);
    return;
  }
  if (replaced) *replaced = lacking;
}
