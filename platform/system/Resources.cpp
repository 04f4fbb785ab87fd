#include "platform/system/Resources.h"

#include <QFileInfo>

namespace platform {

namespace {
std::optional<QString> g_folder;
}

QString ResourcesFolder() { return g_folder.value_or(QStringLiteral(":/resources")); }

QPixmap OpenPicture(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  QString file = name;
  if (QFileInfo(name).suffix().isEmpty()) file += QStringLiteral(".png");
  QPixmap pic;
  pic.load(ResourcesFolder() + QLatin1Char('/') + file);
  return pic;
}

namespace testing {
void SetResourcesFolder(std::optional<QString> folder) { g_folder = std::move(folder); }
}  // namespace testing

}  // namespace platform
