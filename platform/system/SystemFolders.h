#pragma once
// The user's and the system's standard folders.

#include "platform/system/FolderItem.h"

#include <optional>
#include <vector>

namespace platform::SpecialFolder {

// The XDG data home (it need not exist yet).
FolderItem ApplicationData();
// The user's home folder.
FolderItem Home();
// The user's documents folder; nil when it does not exist.
FolderItem Documents();
// The folder of older per-user preferences files; there is none on Linux, so nil.
FolderItem Preferences();
// The folders of installed applications' desktop entries, most personal first (they
// need not exist).
std::vector<FolderItem> Applications();
// The desktop entry of the desktop's default mail application; nil when none is set or
// its file is not found.
FolderItem DefaultMailApplication();
// The program's own executable file.
FolderItem ExecutableFile();

}  // namespace platform::SpecialFolder

namespace platform::testing {
// Makes ExecutableFile answer path (a file in a test's own folder, so the portable
// preferences folder beside it is the test's) until called with nullopt.
void SetExecutableFile(std::optional<QString> path);

}  // namespace platform::SpecialFolder
