/*
 * Resolves standard folders and two special files as FolderItem values, building each answer
 * afresh on every call. The mail lookup combines the handler ids and applications folders from
 * DesktopEntry, while the executable path can be replaced through an override shared with the
 * testing namespace.
 */
#include "platform/system/SystemFolders.h"

#include "platform/system/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform::SpecialFolder {

FolderItem ApplicationData() {
  const QString v = qEnvironmentVariable("XDG_DATA_HOME");
  // Only an absolute value is used: "data" or an unset variable gives ~/.local/share.
  return FolderItem(v.startsWith(QLatin1Char('/')) ? v : QDir::homePath() + QStringLiteral("/.local/share"));
}

FolderItem Home() { return FolderItem(QDir::homePath()); }

FolderItem Documents() {
  const FolderItem d(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  return d.IsFolder() ? d : FolderItem();
}

FolderItem Preferences() { return {}; }

std::vector<FolderItem> Applications() {
  std::vector<FolderItem> out;
  for (const QString& p : ApplicationsFolderPaths()) out.emplace_back(p);
  return out;
}

FolderItem DefaultMailApplication() {
  for (const QString& id : DefaultMailHandlerIds()) {
    // An id "vendor-app.desktop" may also name the file vendor/app.desktop.
    QStringList names{id};
    // "a-b-c.desktop" adds "a/b-c.desktop" and "a-b/c.desktop", one candidate for each dash.
    for (int dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1))
      names << id.left(dash) + QLatin1Char('/') + id.mid(dash + 1);
    // Ids form the outer loop, so an earlier id found in the last folder beats a later id in the
    // first.
    for (const FolderItem& folder : Applications())
      for (const QString& name : names) {
        const FolderItem f(folder.NativePath() + QLatin1Char('/') + name);
        if (f.Exists() && !f.IsFolder()) return f;
      }
  }
  return {};
}

namespace {
std::optional<QString>& executableOverride() {
  // Starts as nullopt, so the real application path is answered until a test sets one.
  static std::optional<QString> path;
  return path;
}
}  // namespace

FolderItem ExecutableFile() {
  if (const auto& path = executableOverride()) return FolderItem(*path);
  return FolderItem(QCoreApplication::applicationFilePath());
}

}  // namespace platform::SpecialFolder

namespace platform::testing {
void SetExecutableFile(std::optional<QString> path) { SpecialFolder::executableOverride() = std::move(path); }
}  // namespace platform::testing
