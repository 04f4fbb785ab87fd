/*
 * Answers questions about installed applications straight from the freedesktop files on disk,
 * reading them anew on each call and keeping no state. One key-file reader serves every lookup,
 * and an unreadable file, a missing group and a missing key all come back as the same empty
 * string, so callers simply move on to the next source. A start command passes through two layers:
 * the reader undoes the key file's escapes first, then the Exec splitter handles quotes and field
 * codes. The mail handler search builds its list of files from the environment's folders and
 * merges the ids in order of precedence.
 */
#include "platform/system/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace platform {

namespace {

// A relative value is ignored like an unset one, since it would depend on the current folder.
QString envPath(const char* name, const QString& fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.startsWith(QLatin1Char('/')) ? v : fallback;
}

// Relative entries are dropped one by one. Cleaning turns "/usr/share/" into "/usr/share", so that
// the duplicate check in ApplicationsFolderPaths sees them as equal.
QStringList envPathList(const char* name, const QString& fallback) {
  QStringList out;
  for (const QString& p : qEnvironmentVariable(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (p.startsWith(QLatin1Char('/'))) out << QDir::cleanPath(p);
  return out;
}

// The value of key in the group of a freedesktop key file, with its string escapes undone.
QString keyFileValue(const QString& path, const QString& group, const QString& key) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&f);
  bool inGroup = false;
  const QString header = QLatin1Char('[') + group + QLatin1Char(']');
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Any other header ends the group, so a Name under an action's group is not taken for the
      // application's.
      inGroup = line == header;
      continue;
    }
    if (!inGroup) continue;
    const int eq = line.indexOf(QLatin1Char('='));
    // The key must match whole: "Name" does not match "Name[de]", nor a commented "#Name".
    if (eq <= 0 || line.left(eq).trimmed() != key) continue;
    const QString raw = line.mid(eq + 1).trimmed();
    QString value;
    for (int i = 0; i < raw.size(); ++i) {
      if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
        // Skipping the second character keeps an escaped backslash from starting another escape:
        // the three characters \\s give \s, not a blank.
        const QChar c = raw[++i];
        value += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == 'r' ? QChar('\r') : c;
      } else {
        value += raw[i];
      }
    }
    return value;
  }
  return {};
}

}  // namespace

QStringList SplitDesktopExec(const QString& exec, const QString& desktopFilePath) {
  QStringList args;
  QString cur;
  // Tells an argument that is empty so far from none at all: in "mail %u -x" the dropped code
  // leaves it false, so the blanks around it add no empty argument.
  bool inArg = false;
  bool quoted = false;
  for (int i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        quoted = false;
      } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
        cur += exec[++i];
      } else {
        cur += c;
      }
      continue;
    }
    if (c == QLatin1Char('"')) {
      quoted = inArg = true;
    } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      if (inArg) args << cur;
      cur.clear();
      inArg = false;
    } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
      // Field codes: the application is started without a file, so they go.
      const QChar code = exec[++i];
      if (code == QLatin1Char('%')) {
        cur += code;
        inArg = true;
      } else if (code == QLatin1Char('k') && !desktopFilePath.isEmpty()) {
        // Added straight to the argument, so blanks in the path do not split it.
        cur += desktopFilePath;
        inArg = true;
      }
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg && !cur.isEmpty()) args << cur;
  return args;
}

QString DesktopEntryName(const QString& desktopFilePath, const QString& language) {
  const QString group = QStringLiteral("Desktop Entry");
  if (!language.isEmpty()) {
    const QString localised = keyFileValue(desktopFilePath, group, QStringLiteral("Name[%1]").arg(language));
    if (!localised.isEmpty()) return localised;
  }
  return keyFileValue(desktopFilePath, group, QStringLiteral("Name"));
}

QStringList DesktopEntryCommand(const QString& desktopFilePath) {
  return SplitDesktopExec(keyFileValue(desktopFilePath, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")),
                          desktopFilePath);
}

QStringList ApplicationsFolderPaths() {
  QStringList out;
  out << envPath("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) + QStringLiteral("/applications");
  for (const QString& d : envPathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
    out << d + QStringLiteral("/applications");
  // The first of two equal folders stays, which keeps the personal one ahead.
  out.removeDuplicates();
  return out;
}

QStringList DefaultMailHandlerIds() {
  // The mimeapps.list files in the order the freedesktop MIME applications standard reads
  // them; the desktop's own file comes before the common one in each folder.
  QStringList folders;
  folders << envPath("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
  folders << envPathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
  const QStringList applications = ApplicationsFolderPaths();
  folders << applications;
  QStringList desktops;
  for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    desktops << d.toLower();
  QStringList lists;
  for (const QString& folder : folders) {
    for (const QString& d : desktops) lists << folder + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list");
    lists << folder + QStringLiteral("/mimeapps.list");
  }
  const QString mailto = QStringLiteral("x-scheme-handler/mailto");
  QStringList ids;
  const auto add = [&](const QString& file, const QString& group) {
    for (const QString& id : keyFileValue(file, group, mailto).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!ids.contains(id.trimmed())) ids << id.trimmed();
  };
  // A default in the last folder still outranks an added association in the first; an id found
  // again keeps its earlier place.
  for (const QString& file : lists) add(file, QStringLiteral("Default Applications"));
  for (const QString& file : lists) add(file, QStringLiteral("Added Associations"));
  for (const QString& folder : applications) add(folder + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"));
  return ids;
}

}  // namespace platform
