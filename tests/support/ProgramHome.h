#pragma once
// The real program's environment in a home of its own: HOME and the XDG folders inside it
// (the user's own out of reach), offscreen; or this process's own. Header only: the
// benchmarks use it too.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <utility>
#include <vector>

namespace kgtest {

// The XDG folders inside home, made for its owner alone: each variable with its folder.
inline std::vector<std::pair<QString, QString>> HomeFolders(const QString& home) {
  std::vector<std::pair<QString, QString>> folders;
  for (const char* sub : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = home + QLatin1Char('/') + QString::fromLatin1(sub).toLower();
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folders.emplace_back(QString::fromLatin1(sub), path);
  }
  return folders;
}

inline QProcessEnvironment ProgramHomeEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  for (const auto& [name, path] : HomeFolders(home)) env.insert(name, path);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

// This process in that home, before its application object: for a benchmark whose
// windows read and make the data folder themselves.
inline void UseHome(const QString& home) {
  qputenv("HOME", home.toLocal8Bit());
  for (const auto& [name, path] : HomeFolders(home)) qputenv(name.toLatin1().constData(), path.toLocal8Bit());
}

}  // namespace kgtest
