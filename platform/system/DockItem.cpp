/*
 * Keeps one off-screen picture and pushes it outwards only on request: drawing on the tile changes
 * nothing visible until UpdateNow() copies it to the tray icon. The launcher count travels
 * separately, as a D-Bus signal. Both paths note the request in file-level variables before
 * checking whether there is anywhere to show it, so tests can read it back.
 */
#include "platform/system/DockItem.h"

#include "platform/core/Application.h"
#include "platform/core/Testing.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace platform {

namespace {
int g_updates = 0;
std::optional<qint64> g_launcherCount;
}  // namespace

DockItem* DockItem::instance() {
  static DockItem* item = nullptr;
  // Tried again on each call until a graphical application exists; the item then belongs to it as
  // its QObject child.
  if (!item && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) item = new DockItem();
  return item;
}

DockItem::DockItem() : QObject(QCoreApplication::instance()), tile_(1024, 1024, QImage::Format_ARGB32_Premultiplied) {
  tile_.fill(Qt::transparent);
  // Without a tray the pointer stays null for good and UpdateNow() only counts.
  if (testing::Enabled() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(this);
  tray_->setToolTip(QCoreApplication::applicationName());
  connect(tray_, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
    // Other activations, such as a middle click, do not ask for a reopen.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    if (auto* app = DesktopApplication::current())
      app->Event_AppleEventReceived(QStringLiteral("aevt"), QStringLiteral("rapp"));
  });
}

void DockItem::UpdateNow() {
  ++g_updates;
  if (!tray_) return;
  // Tray icons are small: a 256-pixel copy keeps the badge readable and the icon light.
  tray_->setIcon(QIcon(QPixmap::fromImage(tile_.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
  tray_->show();
}

void DockItem::setLauncherCount(std::optional<qint64> count) {
  g_launcherCount = count;
  if (testing::Enabled()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/kestrelgate/Kestrelgate/LauncherEntry"),
                                                   QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                   QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("count"), count.value_or(0));
  // A count of 0 is sent as visible; nullopt also sends 0 but with the visible flag off.
  properties.insert(QStringLiteral("count-visible"), count.has_value());
  signal << QString::fromLatin1(kLauncherAppUri) << properties;
  bus.send(signal);
}

namespace testing {
int DockUpdates() { return g_updates; }
std::optional<qint64> LauncherCount() { return g_launcherCount; }
}  // namespace testing

}  // namespace platform
