#pragma once
// The program's tile, standing in for a dock icon: a 1024 by 1024 picture that the
// program draws on and then shows as the tray icon, a message count sent to the desktop's
// launcher (the freedesktop launcher-entry count), and a click on the tray icon, which
// is the reopen request.

#include <QImage>
#include <QObject>
#include <optional>

class QSystemTrayIcon;

namespace platform {

class DockItem : public QObject {
  Q_OBJECT
public:
  // The application's tile, or nullptr when there is no graphical application.
  static DockItem* instance();

  // The drawing surface of the tile.
  QImage& Graphics() { return tile_; }
  // Shows what was drawn on the tile now.
  void UpdateNow();
  // The count the desktop's launcher shows on the program's entry; nullopt hides it.
  void setLauncherCount(std::optional<qint64> count);

private:
  DockItem();
  QImage tile_;
  QSystemTrayIcon* tray_ = nullptr;
};

// The desktop entry named by the launcher-entry signal.
inline constexpr const char* kLauncherAppUri = "application://org.kestrelgate.Kestrelgate.desktop";

namespace testing {
// How many times the tile was shown, and the launcher count last sent.
int DockUpdates();
std::optional<qint64> LauncherCount();
}  // namespace testing

}  // namespace platform
