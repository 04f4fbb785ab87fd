/*
 * Keeps a process-wide table of file types by name, filled when a type's text form is taken and
 * read when a dialog turns that name into filters.
 */
#include "platform/system/FileType.h"

#include <QHash>

namespace platform {

namespace {
QHash<QString, FileType>& registry() {
  static QHash<QString, FileType> r;
  return r;
}
}  // namespace

QString FileType::text() const {
  // The first type of a name stays; a later one with other extensions does not replace it.
  if (!registry().contains(Name)) registry().insert(Name, *this);
  return Name;
}

const FileType* FileType::Registered(const QString& name) {
  auto it = registry().constFind(name);
  return it == registry().constEnd() ? nullptr : &*it;
}

QStringList FileType::DialogNameFilters(const QString& filterText) {
  const QString everything = QStringLiteral("* (*)");
  const FileType* t = Registered(filterText);
  if (!t) return {everything};
  QStringList patterns;
  for (const QString& e : t->Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString ext = e.trimmed();
    if (ext == QLatin1String(".*") || ext == QLatin1String("*")) return {everything};
    // Extensions "txt; .md" of a type named Text end up as "Text (*.txt *.md)".
    patterns << QLatin1Char('*') + (ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext);
  }
  if (patterns.isEmpty()) return {everything};
  return {t->Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'), everything};
}

}  // namespace platform
