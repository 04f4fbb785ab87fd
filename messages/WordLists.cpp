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
#include "platform/core/MessageDialog.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"
#include "texts/Localisation.h"

#include <QFile>
#include <QStringDecoder>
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

// A list holds at most 32,767 entries: far more than they would ever take.
constexpr qsizetype kMaxListBytes = 16 * 1024 * 1024;

platform::FolderItem listFile(const QString& name) {
  return Fncts::GetItemMoT_f(Fncts::DossierPref, true).Child(name);
}

// One entry per line (LF, CR LF or CR); the line end after the last entry starts none.
// A line that is not valid UTF-8 keeps its valid runs; entries are lower-cased without
// locale.
QStringList entriesOf(const QByteArray& bytes) {
  QStringList entries;
  const platform::TextEncoding utf8 = platform::TextEncoding::UTF8();
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const QByteArray line = bytes.mid(start, end - start);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line);
    if (decoder.hasError()) text = Fncts::NettoiBadEncod(line, utf8);
    entries.append(text.toLower());
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return entries;
}

// Fills the list from its file, or from the defaults when there is no file. False when
// the file exists but cannot be read whole: a file is then kept aside as ".bak" under a
// second name, which copies nothing whatever its size (what is no file, a FIFO or a
// device, is left as it is). Should the file system refuse a second name, the file still
// stands where it is: the program quits without writing the lists.
bool loadList(platform::DesktopListBox* list, int& count, const QString& name, const QStringList& defaults) {
  const platform::FolderItem file = listFile(name);
  list->RemoveAllRows();
  bool ok = true;
  QStringList entries;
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
    }
  } else {
    entries = defaults;
  }
  std::vector<QStringList> rows;
  rows.reserve(size_t(entries.size()));
  for (const QString& e : entries) rows.push_back(QStringList{e});
  list->AddRows(rows);
  count = list->RowCount();
  return ok;
}

bool saveList(platform::DesktopListBox* list, int count, const QString& name, QString* reason) {
  QByteArray text;
  for (int r = 0; r < count && r < list->RowCount(); ++r) {
    text += list->CellTextAt(r, 0).toUtf8();
    text += '\n';
  }
  return platform::WriteFileAtomically(listFile(name).NativePath(), text, reason);
}

}  // namespace

void WinMain::DicosCharger() {
  QString failed;
  if (!loadList(ListBoxMotsBloquer(), NbBloquer, kBlockFile, blockDefaults())) failed = kBlockFile;
  if (!loadList(ListBoxMotsPasser(), NbPasser, kPassFile, passDefaults())) failed = kPassFile;
  if (failed.isEmpty()) return;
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
  for (const auto& l : lists) {
    QString reason;
    if (saveList(l.list, l.count, l.name, &reason)) continue;
    Fncts::BeepNbT(3);
    platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nEnregistrerDicos, problem while writing file!\nError : ") +
                         reason);
  }
}
