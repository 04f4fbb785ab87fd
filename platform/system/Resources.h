#pragma once
// The program's own resources (sounds, pictures, text tables), embedded in the program
// as a Qt resource. Tests can point the lookup at a folder of their own.

#include <QPixmap>
#include <QString>
#include <optional>

namespace platform {

// The folder that holds the resources: ":/resources", or the folder a test set.
QString ResourcesFolder();

// A picture among the program's images, by name: a name with an extension is the file of
// that name, a bare name the PNG file of that name. A null pixmap when there is none.
QPixmap OpenPicture(const QString& name);

namespace testing {
// Resources are looked up in this folder instead (nullopt: the embedded ones again).
void SetResourcesFolder(std::optional<QString> folder);
}  // namespace testing

}  // namespace platform
