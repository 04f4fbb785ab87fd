#include "platform/core/WindowGroup.h"

#include "platform/core/Application.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Last: Xlib's macros clash with Qt's names. Only its DefaultRootWindow macro is used,
// which reads the display structure and links nothing.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform::detail {

namespace {

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  std::unique_ptr<xcb_get_property_reply_t, FreeReply> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 256), nullptr));
  if (!r || r->type != type) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

// The name the running window manager gives itself (EWMH), empty without one.
QByteArray windowManagerName(xcb_connection_t* c, xcb_window_t root) {
  const QByteArray check = property(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() != sizeof(xcb_window_t)) return {};
  xcb_window_t wm = 0;
  std::memcpy(&wm, check.constData(), sizeof wm);
  return property(c, wm, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
}

}  // namespace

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

bool WindowManagerRuns() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  return c && display && !windowManagerName(c, xcb_window_t(DefaultRootWindow(display))).isEmpty();
}

void TypeAsFloating(QWindow* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!c || !display || !window) return;
  const bool openbox = windowManagerName(c, xcb_window_t(DefaultRootWindow(display))) == "Openbox";
  const xcb_atom_t utility = atom(c, "_NET_WM_WINDOW_TYPE_UTILITY");
  const xcb_atom_t types[] = {openbox ? atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR") : utility, utility};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom(c, "_NET_WM_WINDOW_TYPE"),
                      XCB_ATOM_ATOM, 32, openbox ? 2 : 1, types);
}

// The state asked of the mapped window (EWMH), as a remove then an add: a window manager
// that still has it above takes the pair as no change, and xfwm4, which keeps the state
// but stops stacking by it, puts the window back in the layer above.
void KeepAbove(QWindow* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!c || !display || !window) return;
  const xcb_window_t root = xcb_window_t(DefaultRootWindow(display));
  const xcb_atom_t state = atom(c, "_NET_WM_STATE"), above = atom(c, "_NET_WM_STATE_ABOVE");
  for (uint32_t action : {0u /* remove */, 1u /* add */}) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = state;
    event.data.data32[0] = action;
    event.data.data32[1] = above;
    event.data.data32[3] = 1;  // a normal application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  xcb_flush(c);
}

}  // namespace platform::detail
