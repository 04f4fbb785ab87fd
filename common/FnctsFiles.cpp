/*
 * Turns items into colon display paths and back, counts and deletes folder trees, finds or creates
 * the program's data folder, and runs the open and save dialogs. The two path directions share one
 * test of which volumes count and one name conversion, so both have to change together. The delete
 * reads and may set the global ArretUrg. The data folder lookup stores its result in the global
 * DossierPref, which the migration step also changes. Both dialogs go through one routine that
 * covers the other windows and uncovers them again.
 */
#include "common/FnctsFiles.h"

#include "common/Fncts.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageDialog.h"
#include "platform/system/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Fncts {

namespace {

// The mounted volume whose mount point holds the path most closely.
// A volume that a display path may name: the writer and the resolver use the same ones,
// so that every written path resolves back.
bool namedInPaths(const platform::Volume& v) { return v.root.Visible() && v.root.IsReadable(); }

// The longest matching mount point wins: with "/" and "/media/usb" mounted, "/media/usb/a" belongs
// to the second. The added "/" keeps "/media/usb2" from matching "/media/usb". The result points
// into volumes, so that vector must outlive it.
const platform::Volume* volumeOf(const std::vector<platform::Volume>& volumes, const QString& path) {
  const platform::Volume* best = nullptr;
  for (const platform::Volume& v : volumes) {
    if (!namedInPaths(v)) continue;
    const QString root = v.root.NativePath();
    const bool inside = root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/'));
    if (inside && (!best || root.size() > best->root.NativePath().size())) best = &v;
  }
  return best;
}

// A link to a folder fails this test, so the delete removes the link itself and does not go down
// into its target.
bool isRealFolder(const platform::FolderItem& item) { return item.IsFolder() && !item.IsAlias(); }

void countVisible(const QString& dir, std::int64_t& count, bool& ok) {
  // An unreadable folder would otherwise look like an empty one in the listing. Clearing ok ends
  // the whole walk, at every level.
  if (::access(QFile::encodeName(dir).constData(), R_OK | X_OK) != 0) {
    ok = false;
    return;
  }
  const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& e : entries) {
    if (!e.fileName().startsWith(QLatin1Char('.'))) ++count;
    // A hidden folder is not counted itself but is still entered: ".cfg/a.txt" adds one, for
    // a.txt.
    if (e.isDir() && !e.isSymLink()) countVisible(e.filePath(), count, ok);
    if (!ok) return;
  }
}

// Creates the missing folders of a path, each readable by the user only.
bool makePrivatePath(const platform::FolderItem& folder) {
  // The recursion climbs to the nearest existing folder, then creates the missing ones from the
  // top down as it returns. An item without a parent ends the climb with a failure.
  if (folder.IsFolder()) return true;
  const platform::FolderItem parent = folder.Parent();
  if (parent.isNull() || !makePrivatePath(parent)) return false;
  return folder.CreateFolder();
}

// Answers false so that a caller can report the failure and return it in one statement.
bool failPrefsFolder() {
  BeepNbT(3);
  platform::MessageBox(kErreurAuteurs +
                       QStringLiteral("\nDefDossAppDataPref, problem while creating Preferences folder!"));
  return false;
}

// Moves what an older version kept in the per-user preferences folder into the data
// folder. There is no such folder on Linux, so this runs only where one exists.
bool migrateOlderPrefs(const platform::FolderItem& appData, const platform::FolderItem& prefs) {
  const platform::FolderItem olderFolder = prefs.Child(QStringLiteral("Kestrelgate"), true);
  if (olderFolder.Exists()) {
    if (!olderFolder.MoveTo(appData)) return false;
    platform::FolderItem moved = appData.Child(olderFolder.Name());
    if (moved.Exists() && !moved.setName(DataFolderName)) return false;
    DossierPref = appData.Child(DataFolderName, true);
    return DossierPref.Exists() || DossierPref.CreateFolder();
  }
  // With no older folder to take over, the new one must exist before a lone older preferences file
  // can be moved into it.
  if (!DossierPref.CreateFolder()) return false;
  const platform::FolderItem olderFile = prefs.Child(QStringLiteral("Kestrelgate Prefs.txt"));
  if (olderFile.Exists() && DossierPref.Exists()) return olderFile.MoveTo(DossierPref);
  return true;
}

// Common steps of the open and save dialogs.
platform::FolderItem runFileDialog(platform::FolderItemDialog& dialog, bool saving, const platform::FolderItem& initial,
                                   const QString& prompt, const QString& filter, QString suggestedName,
                                   platform::DesktopWindow* parent, bool block) {
  // The flags come back, and the windows are uncovered, however the dialog ends.
  const DialogUp up;
  // Declared after up, so it is destroyed first: the windows are uncovered before the flags are
  // put back.
  struct Restore {
    platform::DesktopWindow* parent = nullptr;
    bool covered = false;
    ~Restore() {
      if (covered) CtrlDsFenetrDiag(parent, false);
    }
  } restore;
  restore.parent = parent;

  dialog.Title = QString();
  dialog.PromptText = prompt;
  // With block and no visible parent the covering answers false: the dialog then gets no parent
  // and there is nothing to uncover. Without block the dialog still belongs to the parent, but no
  // window is covered.
  const bool attach = block ? CtrlDsFenetrDiag(parent, true) : true;
  restore.covered = block && attach;

  if (initial && IsDoss_f(initial)) {
    dialog.InitialFolder = initial;
  } else if (initial && !initial.Parent().isNull()) {
    // An initial item that is not a folder opens the dialog in its parent. When saving without a
    // suggested name, its own name is proposed less the extension: "report.txt" loses four
    // characters and gives "report".
    dialog.InitialFolder = initial.Parent();
    if (saving && suggestedName.isEmpty()) {
      suggestedName = NrmStgEnc(initial.Name());
      suggestedName.chop(Extension_f(initial, true).size());
    }
  } else {
    // Not the program's own folder: the user has nothing to open or save there.
    const platform::FolderItem documents = platform::SpecialFolder::Documents();
    dialog.InitialFolder = documents ? documents : platform::SpecialFolder::Home();
  }
  // The cast holds only because saving is true solely when the caller passes a SaveFileDialog.
  if (saving) static_cast<platform::SaveFileDialog&>(dialog).SuggestedFileName = suggestedName;
  dialog.Filter = filter;

  const platform::FolderItem chosen = dialog.ShowModal(attach ? parent : nullptr);
  if (restore.covered) {
    // Cleared first, so that the destructor does not uncover the windows a second time. The
    // uncovering is done here, not left to the destructor, because the focus is put in order after
    // it.
    restore.covered = false;
    CtrlDsFenetrDiag(parent, false);
  }
  if (block && parent) WrkArrSegButBugF(parent);
  return chosen;
}

}  // namespace

// A file name cannot contain "/", so it can stand for ":" on display and leave ":" free as the
// separator. The way back ignores normalise.
QString Naff(const QString& name, bool toDisplay, bool normalise) {
  QString s = name;
  if (!toDisplay) return s.replace(QLatin1Char('/'), QLatin1Char(':'));
  s.replace(QLatin1Char(':'), QLatin1Char('/'));
  return normalise ? NrmStgEnc(s) : s;
}

QString AbsPath_f(const platform::FolderItem& item, bool folderColon) {
  if (item.isNull()) return {};
  const std::vector<platform::Volume> volumes = platform::MountedVolumes();
  const QString path = item.NativePath();
  const platform::Volume* volume = volumeOf(volumes, path);
  // On a volume "Disk" mounted at /media/disk, the file /media/disk/a:b/c.txt becomes
  // "Disk:a/b:c.txt". Without a volume the result begins with ":", which GetFitemAbsPath refuses
  // as relative.
  QString out = volume ? Naff(volume->name, true, true) : QString();
  const QString below = volume ? path.mid(volume->root.NativePath().size()) : path;
  for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    out += QLatin1Char(':') + Naff(part, true, true);
  if (folderColon && item.IsFolder()) out += QLatin1Char(':');
  return out;
}

platform::FolderItem GetFitemAbsPath(const QString& path, bool resolveAlias) {
  QString text = path;
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  text = NrmStgEnc(text);
  // The split must come before the names are converted back, since that puts ":" into them.
  // "Disk:a/b:c.txt" gives "Disk", "a:b" and "c.txt", so n is 2 and the walk visits only "a:b".
  QStringList parts = text.split(QLatin1Char(':'));
  for (QString& p : parts) p = Naff(p, false, false);
  if (parts.front().isEmpty()) return {};
  const int n = int(parts.size()) - 1;

  // Walks from a volume's mount point down to the last folder of the path.
  auto walk = [&](const platform::FolderItem& root) -> platform::FolderItem {
    platform::FolderItem item = root;
    for (int i = 1; i < n; ++i) {
      if (parts[i].isEmpty()) return {};
      item = item.Child(parts[i]);
      if (!item.Exists()) return {};
    }
    return item;
  };

  // Several volumes may bear the same name. The first one where the last item exists is chosen;
  // failing that, the first one that at least has its folder.
  const platform::FolderItem* chosen = nullptr;
  std::optional<platform::FolderItem> fallback;
  const std::vector<platform::Volume> volumes = platform::MountedVolumes();
  // Sized in advance and never resized, so chosen can safely point at an element.
  std::vector<platform::FolderItem> folders(volumes.size());
  for (size_t i = 0; i < volumes.size() && !chosen; ++i) {
    const platform::Volume& v = volumes[i];
    if (!namedInPaths(v)) continue;
    if (NrmStgEnc(v.name).compare(parts.front(), Qt::CaseInsensitive) != 0) continue;
    folders[i] = walk(v.root);
    if (folders[i].isNull()) continue;
    if (n == 0) {
      chosen = &folders[i];
    } else if (!parts[n].isEmpty()) {
      if (folders[i].Child(parts[n]).Exists())
        chosen = &folders[i];
      else if (!fallback)
        fallback = folders[i];
    }
  }
  if (!chosen && !fallback) return {};
  const platform::FolderItem folder = chosen ? *chosen : *fallback;
  return n == 0 ? folder : folder.Child(parts[n], resolveAlias);
}

platform::FolderItem GetItemMoT_f(const platform::FolderItem& item, bool resolveAlias) {
  if (item.isNull()) return {};
  const platform::FolderItem parent = item.Parent();
  if (parent.isNull()) return item.Exists() ? platform::FolderItem(item.NativePath()) : platform::FolderItem();
  platform::FolderItem fresh = parent.Child(item.Name(), resolveAlias);
  // A link whose target is nil or missing, or which resolves to itself, counts as broken.
  if (resolveAlias && item.IsAlias() && (fresh.isNull() || !fresh.Exists() || fresh.URLPath() == item.URLPath()))
    return {};
  return fresh;
}

bool PasNil_Existe_Alias(const platform::FolderItem& item, bool checkAlias) {
  if (item.isNull() || !item.Exists()) return false;
  if (checkAlias && item.IsAlias()) return !GetItemMoT_f(item, true).isNull();
  return true;
}

bool IsPackage_f(const platform::FolderItem&) { return false; }

bool IsDoss_f(const platform::FolderItem& item) { return item.IsFolder() && !IsPackage_f(item); }

QString Extension_f(const platform::FolderItem& item, bool withoutFolders) {
  if (withoutFolders && IsDoss_f(item)) return {};
  const QString ext = item.Extension();
  if (ext.isEmpty()) return {};
  const QString dotted = QLatin1Char('.') + ext;
  // A name that consists only of the dotted extension, such as ".profile", is treated as having
  // none.
  return dotted == item.Name() ? QString() : dotted;
}

std::int32_t CountVis_fSH(const platform::FolderItem& folder) {
  if (!folder.Exists() || (folder.IsAlias() && !folder.IsFolder())) return 0;
  // The folder counts itself when visible: "a" holding "b.txt", ".c" and "d/e" gives 4, for a,
  // b.txt, d and e.
  std::int64_t count = folder.Visible() ? 1 : 0;
  bool ok = true;
  if (folder.IsFolder()) countVisible(folder.NativePath(), count, ok);
  // One unreadable folder at any depth makes the answer 0, not a partial count.
  if (!ok) return 0;
  return std::int32_t(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// The answer is inverted from what the name suggests: true means that something remains.
bool RemoveFileOrFolder(const platform::FolderItem& item, bool obeyStop) {
  if (obeyStop && ArretUrg) return true;
  // A refusal ends this folder; its parent goes on with its other entries.
  auto failed = [obeyStop] {
    if (obeyStop) ArretUrg = true;
    return true;
  };
  if (item.isNull()) return failed();
  bool notAll = false;
  if (isRealFolder(item)) {
    std::vector<platform::FolderItem> files;
    std::vector<platform::FolderItem> folders;
    for (const platform::FolderItem& e : item.Children(false)) (isRealFolder(e) ? folders : files).push_back(e);
    // Files go before subfolders, so a file that cannot be removed ends this folder while its
    // subfolders are still untouched.
    for (const platform::FolderItem& f : files)
      if (!f.Remove()) return failed();
    // A failure below is remembered and the loop goes on, but with obeyStop it has set ArretUrg,
    // so the remaining calls return at once.
    for (const platform::FolderItem& d : folders)
      if (RemoveFileOrFolder(d, obeyStop)) notAll = true;
  }
  if (!item.Remove()) return failed();
  return notAll || item.Exists();
}

void RevealEltFinder(const platform::FolderItem& item) {
  // An item without a parent has no folder to be shown in, so it is opened itself.
  if (!item.Parent().isNull())
    platform::RevealInFileManager(item);
  else if (IsDoss_f(item))
    item.Open();
}

bool DefDossAppDataPref() {
  const platform::FolderItem appData = platform::SpecialFolder::ApplicationData();
  // The XDG data home may not exist yet on a fresh account.
  if (!PasNil_Existe_Alias(appData, true) && !makePrivatePath(appData)) return failPrefsFolder();

  DossierPref = appData.Child(DataFolderName, true);
  if (!DossierPref.Exists()) {
    const platform::FolderItem prefs = platform::SpecialFolder::Preferences();
    // Migration is tried only when the data folder is missing, so existing data is never replaced
    // by older files.
    if (PasNil_Existe_Alias(prefs, true)) {
      if (!migrateOlderPrefs(appData, prefs)) return failPrefsFolder();
    } else if (!DossierPref.CreateFolder()) {
      return failPrefsFolder();
    }
    if (!DossierPref.Exists()) DossierPref = {};
  }
  // Only a folder can hold the program's files.
  if (!PasNil_Existe_Alias(DossierPref, true) || !DossierPref.IsFolder()) {
    DossierPref = {};
    return false;
  }
  // It holds passwords: a folder left open to others (made by hand, restored from a copy)
  // becomes the user's own again. A folder reached through a link is left as it is.
  if (!DossierPref.IsAlias()) {
    const QByteArray path = QFile::encodeName(DossierPref.NativePath());
    struct stat st {};
    // lstat looks at the entry itself, not at a link's target. Mode 0755 has group and other bits
    // set and becomes 0700; the owner's own bits stay as they were, so 0550 becomes 0500.
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
      ::chmod(path.constData(), st.st_mode & 0700);
  }
  return true;
}

platform::FolderItem RetDossCetApp() { return platform::SpecialFolder::ExecutableFile().Parent(); }

platform::FolderItem MyDialogLoad(const platform::FolderItem& initial, const QString& prompt, const QString& filter,
                                  platform::DesktopWindow* parent, bool block) {
  platform::OpenFileDialog dialog;
  // The empty suggested name is not read when saving is false.
  return runFileDialog(dialog, false, initial, prompt, filter, QString(), parent, block);
}

platform::FolderItem MyDialogSave(const platform::FolderItem& initial, const QString& prompt, const QString& filter,
                                  const QString& suggestedName, platform::DesktopWindow* parent, bool block) {
  platform::SaveFileDialog dialog;
  return runFileDialog(dialog, true, initial, prompt, filter, suggestedName, parent, block);
}

}  // namespace Fncts
