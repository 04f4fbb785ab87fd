#pragma once
// The real program's environment in a home of its own: HOME and the XDG folders inside it
// (the user's own out of reach), offscreen. Header only: the benchmarks use it too.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace kgtest {

inline QProcessEnvironment ProgramHomeEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  for (const char* sub : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = home + QLatin1Char('/') + QString::fromLatin1(sub).toLower();
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QString::fromLatin1(sub), path);
  }
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

}  // namespace kgtest
