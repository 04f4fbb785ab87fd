/*
 * Wraps one absolute path and asks the file system anew at each question, so an item may name
 * something that does not exist yet. Child() is the gate through which names become items: moving,
 * copying and renaming build their target with it and then refuse one that already exists. Copying
 * and removing trees treat a link as an object of its own and never walk through it. Volumes come
 * from the kernel's mount table, and opening or revealing an item hands it to another program or,
 * under test, at most records its URL.
 */
#include "platform/system/FolderItem.h"

#include "platform/system/DataFile.h"
#include "platform/system/DesktopEntry.h"
#include "platform/core/Testing.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::vector<Volume>> g_fakeVolumes;

QFileInfo info(const QString& path) {
  QFileInfo fi(path);
  fi.setCaching(false);
  return fi;
}

bool isRealFolder(const QString& path) {
  const QFileInfo fi = info(path);
  return fi.isDir() && !fi.isSymLink();
}

// Removes a tree without ever following a link (used when a move has to copy).
bool removeTree(const QString& path) {
  if (isRealFolder(path)) {
    // System brings in dangling links and FIFOs; left unlisted, they would keep the folder from
    // being empty and rmdir would fail.
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries)
      if (!removeTree(e.filePath())) return false;
    return QDir().rmdir(path);
  }
  return QFile::remove(path);
}

// Stops at the first failure and leaves the partial copy, which MoveTo and CopyTo then remove.
bool copyTree(const QString& from, const QString& to) {
  const QFileInfo fi = info(from);
  if (fi.isSymLink()) {
    // The link itself, with its target written as it was (relative stays relative).
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(from).constData(), target.data(), target.size());
    // readlink cuts a long target without an error, so a full buffer counts as a failure.
    if (n < 0 || n >= target.size()) return false;
    target.resize(n);
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
  }
  if (fi.isDir()) {
    if (!QDir().mkdir(to)) return false;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& n : names)
      if (!copyTree(from + QLatin1Char('/') + n, to + QLatin1Char('/') + n)) return false;
    // Set last: a read-only folder would refuse the entries copied into it.
    QFile::setPermissions(to, fi.permissions());
    return true;
  }
  return QFile::copy(from, to);
}

// Mount points are written with octal escapes for blanks and backslashes.
QByteArray unescapeMountField(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      // For "\040" the three digits are read as octal, giving 32, a blank; "\777" would be 511 and
      // stays as written.
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && code < 256) {
        out += char(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool isPseudoMount(const QString& root, const QByteArray& type) {
  static const char* const pseudoTypes[] = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                            "debugfs", "tracefs", "mqueue", "hugetlbfs", "pstore", "bpf", "configfs",
                                            "fusectl", "binfmt_misc", "autofs", "squashfs", "efivarfs", "nsfs"};
  for (const char* t : pseudoTypes)
    if (type == t) return true;
  // The slash added to each prefix keeps a mount at "/devel" from being taken for one under
  // "/dev".
  for (const char* prefix : {"/proc", "/sys", "/dev", "/snap", "/var/lib/docker"})
    if (root == QLatin1String(prefix) || root.startsWith(QLatin1String(prefix) + QLatin1Char('/'))) return true;
  // Removable media live under /run/media; the rest of /run is the system's.
  if (root.startsWith(QLatin1String("/run/")) && !root.startsWith(QLatin1String("/run/media/"))) return true;
  return false;
}

}  // namespace

// An empty path stays empty instead of becoming the current folder. A relative one is fixed
// against the current folder now, so a later change of folder does not move the item.
FolderItem::FolderItem(const QString& absolutePath)
    : path_(absolutePath.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(absolutePath))) {}

QString FolderItem::URLPath() const { return isNull() ? QString() : QUrl::fromLocalFile(path_).toString(); }

QString FolderItem::Name() const { return path_ == "/" ? QString() : QFileInfo(path_).fileName(); }

QString FolderItem::Extension() const {
  const QString name = Name();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

bool FolderItem::Exists() const {
  if (isNull()) return false;
  // exists() is false for a dangling link, yet its name is taken; the methods that check a target
  // before writing rely on that.
  const QFileInfo fi = info(path_);
  return fi.exists() || fi.isSymLink();
}
bool FolderItem::IsFolder() const { return !isNull() && info(path_).isDir(); }
bool FolderItem::IsAlias() const { return !isNull() && info(path_).isSymLink(); }
bool FolderItem::IsReadable() const { return !isNull() && info(path_).isReadable(); }
bool FolderItem::Visible() const { return !Name().startsWith(QLatin1Char('.')); }

FolderItem FolderItem::Child(const QString& name, bool resolveAlias) const {
  // A name never walks out of its folder.
  if (isNull() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == "." || name == "..") return {};
  FolderItem child(path_ + QLatin1Char('/') + name);
  const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 128; });
  if (!child.Exists() && !ascii) {
    // Names are stored as bytes here: one written in another normal form is still the
    // same name to the user.
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    // An "é" asked for as one character finds an entry stored as "e" plus a combining accent; the
    // item returned carries the stored spelling, so later calls reach the file.
    const QStringList entries = QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
      if (e != name && e.normalized(QString::NormalizationForm_C) == wanted) {
        child = FolderItem(path_ + QLatin1Char('/') + e);
        break;
      }
  }
  if (resolveAlias && child.IsAlias()) {
    const QFileInfo fi = info(child.path_);
    const QString target = fi.canonicalFilePath();
    // A device or the like is never taken for a data file's place: what is written there
    // would replace it.
    if (!target.isEmpty() && (fi.isDir() || IsRegularFile(target))) return FolderItem(target);
  }
  return child;
}

FolderItem FolderItem::Parent() const {
  if (isNull() || path_ == "/") return {};
  return FolderItem(QFileInfo(path_).absolutePath());
}

std::vector<FolderItem> FolderItem::Children(bool resolveAliases) const {
  std::vector<FolderItem> out;
  if (!IsFolder()) return out;
  const QStringList names =
      QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  out.reserve(names.size());
  for (const QString& n : names) out.push_back(Child(n, resolveAliases));
  return out;
}

bool FolderItem::CreateFolder() const {
  if (isNull()) return false;
  // Makes one level only, open to its owner alone, and fails when the name is taken.
  return ::mkdir(QFile::encodeName(path_).constData(), 0700) == 0;
}

bool FolderItem::Remove() const {
  if (isNull()) return false;
  // Takes an empty folder only; a link to a folder goes as a link, its target untouched.
  if (isRealFolder(path_)) return QDir().rmdir(path_);
  return QFile::remove(path_);
}

bool FolderItem::MoveTo(const FolderItem& destinationFolder) const {
  if (!Exists() || !destinationFolder.IsFolder()) return false;
  const FolderItem target = destinationFolder.Child(Name());
  // rename() silently replaces an existing file, so a taken name is refused first.
  if (target.isNull() || target.Exists()) return false;
  const QByteArray from = QFile::encodeName(path_);
  const QByteArray to = QFile::encodeName(target.path_);
  if (std::rename(from.constData(), to.constData()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another volume: copy, then remove the original only when the copy is whole.
  if (!copyTree(path_, target.path_)) {
    removeTree(target.path_);
    return false;
  }
  // False here can also mean that the copy is whole but some of the original could not be removed.
  // Even after a success this item still names the old place.
  return removeTree(path_);
}

// With "/a/b" copied to "/a/b/c" the target "/a/b/c/b/" begins with "/a/b/" and is refused, since
// the copy would keep finding itself; the added slash keeps "/a/bc" apart.
bool FolderItem::CopyTo(const FolderItem& destinationFolder) const {
  if (!Exists() || !destinationFolder.IsFolder()) return false;
  const FolderItem target = destinationFolder.Child(Name());
  if (target.isNull() || target.Exists()) return false;
  // Never copy a folder into itself.
  if (isRealFolder(path_) && (target.path_ + QLatin1Char('/')).startsWith(path_ + QLatin1Char('/'))) return false;
  if (copyTree(path_, target.path_)) return true;
  removeTree(target.path_);
  return false;
}

bool FolderItem::setName(const QString& newName) {
  const FolderItem parent = Parent();
  const FolderItem target = parent.Child(newName);
  if (!Exists() || target.isNull() || target.Exists()) return false;
  if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target.path_).constData()) != 0)
    return false;
  path_ = target.path_;
  return true;
}

bool FolderItem::Open() const {
  if (!Exists()) return false;
  const QFileInfo fi = info(path_);
  const bool program = !fi.isDir() && (fi.suffix() == QLatin1String("desktop") || fi.isExecutable());
  if (testing::Enabled()) {
    // A program is started by itself; a folder or a document needs the desktop's handler.
    if (!program && !testing::UrlHandler()) return false;
    testing::RecordUrl(URLPath());
    return true;
  }
  if (program) {
    if (fi.suffix() == QLatin1String("desktop")) {
      const QStringList command = DesktopEntryCommand(path_);
      if (command.isEmpty()) return false;
      // Runs without a shell, so the arguments arrive exactly as the entry's splitting left them.
      return QProcess::startDetached(command.front(), command.mid(1));
    }
    return QProcess::startDetached(fi.absoluteFilePath(), {});
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path_));
}

std::vector<Volume> MountedVolumes() {
  if (g_fakeVolumes) return *g_fakeVolumes;
  std::vector<Volume> out;
  out.push_back({QStringLiteral("Root"), FolderItem(QStringLiteral("/"))});
  // Read from the kernel's table rather than asked of each file system, so that a network
  // volume that stopped answering cannot hold the program up.
  std::vector<QString> roots;
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  if (table.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : table.readAll().split('\n')) {
      const QList<QByteArray> fields = line.split(' ');
      // Optional fields make the lines vary in length, so the type is found from the dash: in "36
      // 35 98:0 / /mnt/usb rw shared:1 - ext4 /dev/sdb1 rw", counting from 0, field 4 is the mount
      // point, the dash is field 7 and the type field 8.
      const qsizetype dash = fields.indexOf("-");
      if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
      // Unescaped only after the split, or a blank in the name would cut it.
      const QString root = QFile::decodeName(unescapeMountField(fields[4]));
      if (root == "/" || !root.startsWith(QLatin1Char('/')) || isPseudoMount(root, fields[dash + 1])) continue;
      // Several mounts can be stacked on one point; it is listed once.
      if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
  }
  std::sort(roots.begin(), roots.end());
  for (const QString& r : roots) {
    FolderItem item(r);
    out.push_back({item.Name(), item});
  }
  return out;
}

void RevealInFileManager(const FolderItem& item) {
  if (item.isNull()) return;
  if (testing::Enabled()) {
    testing::RecordUrl(item.URLPath());
    return;
  }
  // The root has no parent and is opened itself when the file manager cannot be asked.
  const FolderItem folder = item.Parent().isNull() ? item : item.Parent();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    folder.Open();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{item.URLPath()} << QString();
  // Answered later, so the main thread never waits for the file manager.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // The folder is captured by value because the caller's item may be gone by the time the reply
  // comes. An error, such as no file manager on the bus, opens the folder instead; the watcher is
  // then freed here.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* w) {
    if (QDBusPendingReply<>(*w).isError()) folder.Open();
    w->deleteLater();
  });
}

namespace testing {
// nullopt brings the real mount table back.
void SetMountedVolumes(std::optional<std::vector<Volume>> volumes) { g_fakeVolumes = std::move(volumes); }
}  // namespace testing

}  // namespace platform
