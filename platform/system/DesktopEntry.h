#pragma once
// Desktop entries (the .desktop files that name installed applications) and the folders
// that hold them.

#include <QString>
#include <QStringList>

namespace platform {

// The program and its arguments that start the application of a desktop entry file
// (its Exec line, with the file and URL codes dropped); empty when it has none.
QStringList DesktopEntryCommand(const QString& desktopFilePath);

// Splits an Exec value into the program and its arguments.
QStringList SplitDesktopExec(const QString& exec, const QString& desktopFilePath = {});

// The folders of desktop entries, most personal first: the one in the XDG data home,
// then those of the XDG data folders (whether they exist or not).
QStringList ApplicationsFolderPaths();

// The desktop entry ids set for mailto links, first choice first (from the mimeapps.list
// files of the desktop); empty when none is set.
QStringList DefaultMailHandlerIds();

}  // namespace platform
