#pragma once
// A kind of file named to the desktop: the filter of the open and save dialogs and the
// accepted type of a drop target. Its text form is its name; taking it registers the type,
// so that a dialog given that name knows the extensions to show.

#include <QString>
#include <QStringList>

namespace platform {

class FileType {
public:
  QString Name;
  // Extensions with their leading dot, joined by ";"; ".*" stands for every file.
  QString Extensions;
  QString MacType;
  QString MacCreator;
  QString MIMEType;
  QString UTI;
  bool Imported = false;
  QString ConformsTo;

  // The text form (the name); registers the type the first time.
  QString text() const;

  // The registered type of that name, or nullptr.
  static const FileType* Registered(const QString& name);
  // Dialog name filters for a filter text: the type's patterns first, then every file.
  static QStringList DialogNameFilters(const QString& filterText);
};

}  // namespace platform
