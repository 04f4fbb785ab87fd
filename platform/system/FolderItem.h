#pragma once
// A file or folder, named by its absolute path. A default-constructed item is "nil".
// An alias is a symbolic link; nothing is a package.

#include <QString>
#include <optional>
#include <vector>

namespace platform {

class FolderItem {
public:
  FolderItem() = default;
  explicit FolderItem(const QString& absolutePath);

  bool isNull() const { return path_.isEmpty(); }
  explicit operator bool() const { return !isNull(); }

  QString NativePath() const { return path_; }
  // file:// form of the path.
  QString URLPath() const;
  QString Name() const;
  // The text after the name's last dot, without the dot; empty when none.
  QString Extension() const;
  // True for an existing item and for a symbolic link whose target is gone.
  bool Exists() const;
  // A folder, or a link to one.
  bool IsFolder() const;
  bool IsAlias() const;  // a symbolic link
  bool IsReadable() const;
  // The name does not begin with ".".
  bool Visible() const;

  // The entry of that name (it need not exist). With resolveAlias, an entry that is a
  // link to an existing file or folder gives that item; a link whose target is gone, or
  // is anything else (a device, a FIFO, a socket), gives the link.
  // A stored name in another Unicode normal form is found too.
  FolderItem Child(const QString& name, bool resolveAlias = false) const;
  FolderItem Parent() const;
  // The entries of a folder sorted by name, hidden ones included.
  std::vector<FolderItem> Children(bool resolveAliases = false) const;

  // Each answers false when the system refuses.
  // Creates this item as a folder, readable by its owner only.
  bool CreateFolder() const;
  // Removes a file or link, or an empty folder (a folder with entries is refused).
  bool Remove() const;
  // Moves the item into destinationFolder under its own name; this item keeps naming the
  // old place.
  bool MoveTo(const FolderItem& destinationFolder) const;
  // Copies the item into destinationFolder under its own name; a folder with everything
  // in it, links copied as links.
  bool CopyTo(const FolderItem& destinationFolder) const;
  // Renames the item in its folder; on success this item names the new place.
  bool setName(const QString& newName);

  // Opens the item with the desktop: a folder in the file manager, an application (a
  // desktop entry or an executable file) started, any other file in its default
  // application.
  bool Open() const;

  bool operator==(const FolderItem& o) const { return path_ == o.path_; }
  bool operator!=(const FolderItem& o) const { return path_ != o.path_; }

private:
  QString path_;
};

// A mounted volume: the name shown for it and the folder it is mounted on.
struct Volume {
  QString name;
  FolderItem root;
};

// The mounted volumes in a fixed order: the root file system first (named "Root"), then
// the others by mount point, each named after its mount point's folder.
std::vector<Volume> MountedVolumes();

// Shows the item selected in the file manager (its ShowItems call over D-Bus), or opens
// its folder when no file manager answers.
void RevealInFileManager(const FolderItem& item);

namespace testing {
// Replaces the mounted volumes (names and mount folders) until called with nullopt.
void SetMountedVolumes(std::optional<std::vector<Volume>> volumes);
}  // namespace testing

}  // namespace platform
