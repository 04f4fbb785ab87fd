#pragma once
// Files and folders: the colon display path, alias and folder tests, the count of visible
// entries, the recursive delete, revealing in the file manager, the preferences folder
// and the open and save dialogs.

#include "platform/system/FolderItem.h"

#include <QString>
#include <cstdint>

namespace platform {
class DesktopWindow;
}

namespace Fncts {

// Name of the data folder in the XDG data home.
inline const QString DataFolderName = QStringLiteral("org.kestrelgate.Kestrelgate Datas");

// The colon display path of an item: its volume's name, then the folders from the
// volume's mount point down, then its name, joined by ":" (a ":" inside a name is shown
// as "/"). With folderColon a folder's path ends with ":".
QString AbsPath_f(const platform::FolderItem& item, bool folderColon);
// The item a colon display path names, looked for on every mounted volume of that name;
// a missing last item in an existing folder is returned too. Nil when no volume holds the
// path (and for a relative path, one that begins with ":").
platform::FolderItem GetFitemAbsPath(const QString& path, bool resolveAlias);
// A file-system name to its displayed form (":" becomes "/", normalised when asked), or
// back.
QString Naff(const QString& name, bool toDisplay, bool normalise);

// The item is set and exists; with checkAlias, a link must lead to an existing item.
bool PasNil_Existe_Alias(const platform::FolderItem& item, bool checkAlias);
// A fresh item for the same place; with resolveAlias a link gives its target, or nil
// when the target is gone.
platform::FolderItem GetItemMoT_f(const platform::FolderItem& item, bool resolveAlias);
// A folder that is not a package.
bool IsDoss_f(const platform::FolderItem& item);
// There are no packages here.
bool IsPackage_f(const platform::FolderItem& item);
// "." and the item's extension, or empty (with withoutFolders, always empty for a folder).
QString Extension_f(const platform::FolderItem& item, bool withoutFolders);
// The folder itself and every entry at any depth below it whose own name does not begin
// with "." (links are counted, never followed); 0 when the folder cannot be read.
std::int32_t CountVis_fSH(const platform::FolderItem& folder);
// Deletes an item with everything in it; a link is deleted, never followed. True when
// something was not deleted. With obeyStop it does nothing while Fncts::ArretUrg is set,
// and sets it on a failure.
bool RemoveFileOrFolder(const platform::FolderItem& item, bool obeyStop);
// Shows the item in the file manager.
void RevealEltFinder(const platform::FolderItem& item);

// Sets Fncts::DossierPref to the data folder in the XDG data home, creating both when
// missing (readable by the user only). True when it names an existing folder.
bool DefDossAppDataPref();
// The folder that holds the program's executable.
platform::FolderItem RetDossCetApp();

// The open and save dialogs: the chosen item, nil when cancelled. The program counts as
// busy while they show; with block, the other windows are covered.
platform::FolderItem MyDialogLoad(const platform::FolderItem& initial, const QString& prompt, const QString& filter,
                                  platform::DesktopWindow* parent, bool block);
platform::FolderItem MyDialogSave(const platform::FolderItem& initial, const QString& prompt, const QString& filter,
                                  const QString& suggestedName, platform::DesktopWindow* parent, bool block);

}  // namespace Fncts
