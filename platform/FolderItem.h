#pragma once
// A file or folder, named by its absolute path. A default-constructed item is "nil".

#include <QString>

namespace platform {

class FolderItem {
public:
  FolderItem() = default;
  explicit FolderItem(const QString& absolutePath);

  bool isNull() const { return path_.isEmpty(); }
  explicit operator bool() const { return !isNull(); }

  QString NativePath() const { return path_; }
  QString Name() const;
  bool Exists() const;
  bool IsFolder() const;
  bool IsAlias() const;  // a symbolic link
  FolderItem Child(const QString& name) const;
  FolderItem Parent() const;

  bool operator==(const FolderItem& o) const { return path_ == o.path_; }

private:
  QString path_;
};

}  // namespace platform
