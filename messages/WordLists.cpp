// The block and pass word lists: loaded from their files at the end of start-up (built-in
// defaults for a missing file), written back at the orderly quit.

#include "app/App.h"
#include "common/Fncts.h"
#include "common/FnctsCleanup.h"
#include "common/FnctsDialogs.h"
#include "common/FnctsFiles.h"
#include "common/FnctsSystem.h"
#include "common/FnctsTexts.h"
#include "mainwindow/WinMain.h"
#include "messages/MessagesShared.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kBlockFile = QStringLiteral("Dico Block Word.txt");
const QString kPassFile = QStringLiteral("Dico LetPass Word.txt");

const QStringList& blockDefaults() {
  static const QStringList words = {
      QStringLiteral("*** spam ***"),     QStringLiteral("drug"),
      QStringLiteral("enhanced size"),    QStringLiteral("enlargement pill"),
      QStringLiteral("free doctor consultation"), QStringLiteral("little blue pill"),
      QStringLiteral("make money"),       QStringLiteral("making money"),
      QStringLiteral("our pill"),         QStringLiteral("penis"),
      QStringLiteral("sex"),              QStringLiteral("viagra"),
      QStringLiteral("videos x"),         QStringLiteral("xxx")};
  return words;
}

// Neutral examples of the kinds a user lists: two mail domains and one address.
const QStringList& passDefaults() {
  static const QStringList words = {QStringLiteral("example.com"), QStringLiteral("example.fr"),
                                    QStringLiteral("kestrelgate@example.org")};
  return words;
}

// A list holds at most 32,767 entries, its count being 16-bit: past them the file is not
// read further. Its bytes are bounded too, and what the program writes stays within them.
constexpr qsizetype kMaxListBytes = 16 * 1024 * 1024;

platform::FolderItem listFile(const QString& name) {
  return Fncts::GetItemMoT_f(Fncts::DossierPref, true).Child(name);
}

// The entries of a file, and where the first entry it could not take begins (-1: none).
struct Entries {
  QStringList words;
  qsizetype restAt = -1;
};

// Lower-cased without locale, as QString::toLower does, in runs: its cost grows with the
// square of a text whose letters lengthen when lowered ("İ"), so a long entry is lowered
// a run at a time (never between the two halves of a surrogate pair).
QString lowered(const QString& text) {
  constexpr qsizetype kRun = 4096;
  if (text.size() <= kRun) return text.toLower();
  QString out;
  out.reserve(text.size());
  for (qsizetype at = 0; at < text.size();) {
    qsizetype n = std::min(kRun, text.size() - at);
    if (at + n < text.size() && text[at + n - 1].isHighSurrogate()) --n;
    out += QStringView(text).mid(at, n).toString().toLower();
    at += n;
  }
  return out;
}

// One entry per line (LF, CR LF or CR); the line end after the last entry starts none.
// A line that is not valid UTF-8 keeps its valid runs; entries are lower-cased without
// locale.
Entries entriesOf(const QByteArray& bytes) {
  Entries out;
  const platform::TextEncoding utf8 = platform::TextEncoding::UTF8();
  qsizetype start = 0;
  while (start < bytes.size()) {
    if (out.words.size() == Messages::kMaxWords) {
      out.restAt = start;
      break;
    }
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const QByteArray line = bytes.mid(start, end - start);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line);
    if (decoder.hasError()) text = Fncts::NettoiBadEncod(line, utf8);
    out.words.append(lowered(text));
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return out;
}

QString shownName(const QString& path) { return Fncts::Naff(QFileInfo(path).fileName(), true, true); }

// The text of a box with two names put in.
QString withNames(const QString& text, const QString& first, const QString& second) {
  return Fncts::FracTexte(text, 1) + first + Fncts::FracTexte(text, 2) + second + Fncts::FracTexte(text, 3);
}

// Fills the list from its file, or from the defaults when there is no file. False when
// the file exists but cannot be read whole: a file is then kept aside as ".bak" under a
// second name, which copies nothing whatever its size (what is no file, a FIFO or a
// device, is left as it is). Should the file system refuse a second name, the file still
// stands where it is: the program quits without writing the lists. The entries past what
// a list holds are kept in a copy beside the file (said in notice); should none be
// written, the load fails the same way, so that the save cannot lose them.
bool loadList(platform::DesktopListBox* list, int& count, const QString& name, const QStringList& defaults,
              QString& notice) {
  const platform::FolderItem file = listFile(name);
  list->RemoveAllRows();
  bool ok = true;
  Entries entries;
  if (file.Exists()) {
    const platform::DataFileRead read = platform::ReadDataFile(file.NativePath(), kMaxListBytes);
    ok = read.ok();
    entries = entriesOf(read.bytes);
    if (!ok && read.outcome != platform::DataFileRead::NotAFile) {
      const QString bak = file.NativePath() + QStringLiteral(".bak");
      QFile::remove(bak);
      // The file a link in the list's place leads to, as the read did.
      (void)::linkat(AT_FDCWD, QFile::encodeName(file.NativePath()).constData(), AT_FDCWD,
                     QFile::encodeName(bak).constData(), AT_SYMLINK_FOLLOW);
    } else if (ok && entries.restAt >= 0) {
      QString copy;
      if (platform::KeepCopyBeside(file.NativePath(), read.bytes.mid(entries.restAt), &copy, nullptr))
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n")) +
                  withNames(Localisation::Txt_ListeTropLongue(), shownName(name), shownName(copy));
      else
        ok = false;
    }
  } else {
    entries.words = defaults;
  }
  std::vector<QStringList> rows;
  rows.reserve(size_t(entries.words.size()));
  for (const QString& e : entries.words) rows.push_back(QStringList{e});
  list->AddRows(rows);
  count = list->RowCount();
  return ok;
}

// Writes the first count rows. The rows that would take the file past what the load
// reads are left out of it and kept in a copy beside it, said in notice.
bool saveList(platform::DesktopListBox* list, int count, const QString& name, QString* reason, QString& notice) {
  QByteArray text, rest;
  for (int r = 0; r < count && r < list->RowCount(); ++r) {
    const QByteArray entry = list->CellTextAt(r, 0).toUtf8() + '\n';
    if (rest.isEmpty() && text.size() + entry.size() <= kMaxListBytes)
      text += entry;
    else
      rest += entry;
  }
  const QString path = listFile(name).NativePath();
  if (!rest.isEmpty()) {
    QString copy;
    if (!platform::KeepCopyBeside(path, rest, &copy, reason)) return false;
    notice += (notice.isEmpty() ? QString() : QStringLiteral("\n")) +
              withNames(Localisation::Txt_ListeTropGrande(), shownName(name), shownName(copy));
  }
  return platform::WriteFileAtomically(path, text, reason);
}

}  // namespace

void WinMain::DicosCharger() {
  QString failed, notice;
  if (!loadList(ListBoxMotsBloquer(), NbBloquer, kBlockFile, blockDefaults(), notice)) failed = kBlockFile;
  if (!loadList(ListBoxMotsPasser(), NbPasser, kPassFile, passDefaults(), notice)) failed = kPassFile;
  if (failed.isEmpty()) {
    // Both lists in one box.
    if (!notice.isEmpty()) {
      Fncts::BeepNbT(1);
      Fncts::MyDialogBox(notice, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
    }
    return;
  }
  Fncts::BeepNbT(1);
  const QString error = Localisation::Txt_ErrorOnLoad();
  Fncts::MyDialogBox(Fncts::FracTexte(error, 1) + Fncts::Naff(failed, true, true) + Fncts::FracTexte(error, 2) +
                         QStringLiteral("\n") + Localisation::Txt_ApplicVaQuitter(),
                     QString(), Localisation::Btn_Quit(), QString(), QString(), 1, nullptr, true);
  // Nothing is saved on the way out: the lists on disk stay as they are.
  App& app = App::instance();
  app.DrapOkQuit = true;
  app.Quit(0);
}

void WinMain::DicosSauver() {
  if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true)) return;
  const struct {
    platform::DesktopListBox* list;
    int count;
    const QString& name;
  } lists[] = {{ListBoxMotsBloquer(), NbBloquer, kBlockFile}, {ListBoxMotsPasser(), NbPasser, kPassFile}};
  QString notice;
  for (const auto& l : lists) {
    QString reason;
    if (saveList(l.list, l.count, l.name, &reason, notice)) continue;
    Fncts::BeepNbT(3);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nEnregistrerDicos, problem while writing file!\nError : ") +
                         reason);
  }
  if (notice.isEmpty()) return;
  Fncts::BeepNbT(1);
  Fncts::MyDialogBox(notice, QString(), Localisation::Btn_Ok(), QString(), QString(), 1, nullptr, true);
}
