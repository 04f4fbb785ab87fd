#pragma once
// Shared by the main window's opening and its closing.

#include "common/Fncts.h"

namespace StartupQuit {

// The deleted-messages history in the preferences folder (nil without a folder).
inline platform::FolderItem HistoryFile() {
  if (!Fncts::DossierPref) return platform::FolderItem();
  const platform::FolderItem folder = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
  return folder ? folder.Child(QStringLiteral("Historic Removed Mess.txt")) : platform::FolderItem();
}

}  // namespace StartupQuit
