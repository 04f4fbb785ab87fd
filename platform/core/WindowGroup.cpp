#include "platform/core/WindowGroup.h"

#include "platform/core/Application.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qguiapplication_platform.h>

// Last: Xlib's macros clash with Qt's names. Only its DefaultRootWindow macro is used,
// which reads the display structure and links nothing.
#include <X11/Xlib.h>

namespace platform::detail {

QWindow* ProgramGroupWindow() {
  static QPointer<QWindow> group;
  if (group) return group;
  auto* app = DesktopApplication::current();
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!app || !display) return nullptr;
  QWindow* root = QWindow::fromWinId(WId(DefaultRootWindow(display)));
  if (!root) return nullptr;
  // It goes with the application object, before Qt's window system does.
  static_cast<QObject*>(root)->setParent(app);
  group = root;
  return group;
}

}  // namespace platform::detail
