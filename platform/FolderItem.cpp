/*
 * Answers questions about a path and derives child and parent items from it, asking the file
 * system on each call and keeping only the cleaned path.
 */
#include "platform/FolderItem.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

FolderItem::FolderItem(const QString& absolutePath)
    : path_(absolutePath.isEmpty() ? QString() : QDir::cleanPath(absolutePath)) {}

QString FolderItem::Name() const { return QFileInfo(path_).fileName(); }
bool FolderItem::Exists() const {
  if (isNull()) return false;
  QFileInfo fi(path_);
  // exists() follows links, so a link whose target is gone is found only by isSymLink().
  return fi.exists() || fi.isSymLink();
}
bool FolderItem::IsFolder() const { return !isNull() && QFileInfo(path_).isDir(); }
bool FolderItem::IsAlias() const { return !isNull() && QFileInfo(path_).isSymLink(); }

FolderItem FolderItem::Child(const QString& name) const {
  // A name never walks out of its folder.
  if (isNull() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == "." || name == "..")
    return {};
  // Under "/" this joins to "//name", which the constructor's cleaning reduces on Unix.
  return FolderItem(path_ + QLatin1Char('/') + name);
}

FolderItem FolderItem::Parent() const {
  // The root's parent is nil, so a walk upwards ends.
  if (isNull() || path_ == "/") return {};
  return FolderItem(QFileInfo(path_).absolutePath());
}

}  // namespace platform
