#pragma once
// Desktop entries (the .desktop files that name installed applications) and the folders
// that hold them.

#include <QString>
#include <QStringList>

namespace platform {

// The program and its arguments that start the application of a desktop entry file
// (its Exec line, with the file and URL codes dropped); empty when it has none.
QStringList DesktopEntryCommand(const QString& desktopFilePath);

// The name a desktop entry file gives its application, in language (its "Name[language]"
// key) when it has one, else its plain "Name"; empty when it has none.
QString DesktopEntryName(const QString& desktopFilePath, const QString& language = {});

// Splits an Exec value into the program and its arguments.
QStringList SplitDesktopExec(const QString& exec, const QString& desktopFilePath = {});

// The folders of desktop entries, most personal first: the one in the XDG data home,
// then those of the XDG data folders (whether they exist or not).
QStringList ApplicationsFolderPaths();

// The desktop entry ids that handle mailto links, first choice first, as xdg-mime finds
// them: the defaults of the desktop's mimeapps.list files, then the associations they add,
// then the entries that declare the scheme (mimeinfo.cache); empty when none does.
QStringList DefaultMailHandlerIds();

}  // namespace platform
