#pragma once
// An X server of the test's own (Xvfb) on a free display, for a test that drives the
// program's windows as a user does, with xdotool. Stopped when the object goes.

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

namespace kgtest {

// Only "starts" from "never starts": a loaded machine starts an X server or a window manager
// slowly.
inline constexpr int kXStartBoundMs = 120000;

class XDisplay {
public:
  ~XDisplay() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      server_.waitForFinished(5000);
    }
  }
  static bool Available() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
  }
  // Xvfb picks a free display itself and writes its number: tests that start at the same
  // moment never share one. It never resets: by default an X server starts over each time
  // its last client leaves, and drops every connection that came in meanwhile, so a window
  // manager that connects as one of the test's short xdotool calls ends (the test asks it
  // whether the window manager is up) would be turned away.
  bool start() {
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                           QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1400x1000x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(kXStartBoundMs)) return false;
    QByteArray out;
    if (!kgtest::WaitFor(
            [&] {
              out += server_.readAllStandardOutput();
              return out.contains('\n') || server_.state() == QProcess::NotRunning;
            },
            kXStartBoundMs) ||
        server_.state() != QProcess::Running)
      return false;
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
    if (!ok) return false;
    name_ = QStringLiteral(":%1").arg(n);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
    return kgtest::WaitFor([&] { return QFile::exists(socket); }, kXStartBoundMs);
  }
  QString name() const { return name_; }
  // Runs xdotool on this display; its output, trimmed (and its exit code, when asked).
  QString xdotool(const QStringList& args, int* exitCode = nullptr) const {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), name_);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(60000);  // "ends" from "hangs" only
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  struct Window {
    QString id, title;
    int width = 0, height = 0;
  };
  // The first visible window of the program that fits, or one with an empty id.
  Window window(const std::function<bool(const Window&)>& fits) const {
    const QStringList ids =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                 QStringLiteral("kestrelgate")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
      const QString shape = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
      const auto value = [&](const char* key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key))).match(shape).captured(1).toInt();
      };
      const Window w{id, xdotool({QStringLiteral("getwindowname"), id}), value("WIDTH"), value("HEIGHT")};
      if (fits(w)) return w;
    }
    return {};
  }
  // The window that fits once it shows, or one with an empty id after timeoutMs.
  Window waitWindow(const std::function<bool(const Window&)>& fits, int timeoutMs = 10000) const {
    Window found;
    kgtest::WaitFor(
        [&] {
          found = window(fits);
          return !found.id.isEmpty();
        },
        timeoutMs);
    return found;
  }
  // A click in the window, at a place counted from its top left corner.
  void click(const Window& w, int x, int y) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w.id, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
  }
  // A click in the window, at a place counted from its right and bottom edges (where the
  // controls locked to them stay, whatever the menu bar above takes).
  void clickFromBottomRight(const Window& w, int fromRight, int fromBottom) const {
    click(w, w.width - fromRight, w.height - fromBottom);
  }
  // Keys (xdotool's names: "ctrl+v", "Down", "Return") typed into the window, which gets
  // the keyboard focus first.
  void keys(const Window& w, const QStringList& names) const {
    xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), w.id, QStringLiteral("key")} + names);
  }
  // Keys typed where the keyboard focus is (a popup list that holds it, for one).
  void keys(const QStringList& names) const { xdotool(QStringList{QStringLiteral("key")} + names); }
  // Text typed where the keyboard focus is.
  void type(const QString& text) const { xdotool({QStringLiteral("type"), text}); }
  // The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW).
  QString activeWindow() const { return xdotool({QStringLiteral("getactivewindow")}); }

  static bool CanReadStacking() {
    return !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty();
  }
  // The windows, bottom first, as xdotool names them: those the window manager manages
  // (_NET_CLIENT_LIST_STACKING), or with none the root window's children as the X server
  // stacks them.
  QStringList stacking() const {
    QStringList out;
    const QString managed = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const bool withManager = managed.contains(QStringLiteral("window id"));
    // xwininfo lists the top one first.
    const QString text =
        withManager ? managed : run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(text))
      out << QString::number(m.captured().toULongLong(nullptr, 16));
    if (!withManager) std::reverse(out.begin(), out.end());
    return out;
  }
  // The actions the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS), by name.
  QString allowedActions(const QString& id) const {
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
  }
  // True when each window of above stands higher than below in the window manager's stack.
  bool stackedAbove(const QStringList& above, const QString& below) const { return Above(stacking(), above, below); }
  // The same in one reading of the stack (stacking()): several relations told from one
  // reading hold together at one moment.
  static bool Above(const QStringList& order, const QStringList& above, const QString& below) {
    const qsizetype under = order.indexOf(below);
    if (under < 0) return false;
    for (const QString& w : above)
      if (order.indexOf(w) <= under) return false;
    return true;
  }
  // Returns once the window manager has handled what came before: it changes the number
  // of desktops only after the events in its queue, twice for the focus events that its
  // own requests of the first turn made.
  bool syncWithWindowManager() const {
    for (int turn = 0; turn < 2; ++turn) {
      const QString target = xdotool({QStringLiteral("get_num_desktops")}) == QStringLiteral("4") ? QStringLiteral("5")
                                                                                                    : QStringLiteral("4");
      xdotool({QStringLiteral("set_num_desktops"), target});
      if (!kgtest::WaitFor([&] { return xdotool({QStringLiteral("get_num_desktops")}) == target; }, 10000)) return false;
    }
    return true;
  }

  // The X primary selection's text (what was last selected in a text field), or an empty
  // text when nothing holds it. Needs xclip.
  QString primarySelection() const {
    return run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
  }

  // Runs an X client of the test's own on this display to its end; its output.
  QString run(const QString& program, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), name_);
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.waitForFinished(60000);  // "ends" from "hangs" only
    return QString::fromUtf8(p.readAllStandardOutput());
  }

private:
  QProcess server_;
  QString name_;
};

// A window manager on the display (openbox unless named): only one decides which window
// takes the keyboard when a window shows. Stopped when the object goes, before the display.
class WindowManager {
public:
  explicit WindowManager(QString name = QStringLiteral("openbox")) : name_(std::move(name)) {}
  ~WindowManager() {
    for (QProcess* p : {&wm_, &bus_})
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        p->waitForFinished(5000);
      }
  }
  static bool Available(const QString& name = QStringLiteral("openbox")) {
    return !QStandardPaths::findExecutable(name).isEmpty();
  }
  bool start(const XDisplay& display) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display.name());
    // A session bus of its own (xfwm4 reads its settings through it, and the tests' own
    // address leads nowhere); settings kept in memory, so that metacity changes the
    // number of desktops when asked.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray address;
    if (!bus_.waitForStarted(kXStartBoundMs) || !kgtest::WaitFor(
                                                    [&] {
                                                      address += bus_.readAllStandardOutput();
                                                      return address.contains('\n') ||
                                                             bus_.state() == QProcess::NotRunning;
                                                    },
                                                    kXStartBoundMs))
      return false;
    e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
    e.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    wm_.setProcessEnvironment(e);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    // No session manager for any of them; xfwm4 without its compositor, as on a plain X server.
    QStringList args{QStringLiteral("--sm-disable")};
    if (name_ == QStringLiteral("xfwm4")) args = {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
    wm_.start(name_, args);
    if (!wm_.waitForStarted(kXStartBoundMs)) return false;
    // Ready once it answers for the desktops of the display. Each look is a short X client
    // of its own: the server must not reset as one ends (start()).
    return kgtest::WaitFor(
        [&] {
          int code = 1;
          display.xdotool({QStringLiteral("get_num_desktops")}, &code);
          return code == 0 || wm_.state() == QProcess::NotRunning;
        },
        kXStartBoundMs) &&
           wm_.state() == QProcess::Running;
  }
  const QString& name() const { return name_; }
  // What it printed so far (for a failure's message).
  std::string output() { return wm_.readAll().toStdString(); }

private:
  QString name_;
  QProcess bus_;
  QProcess wm_;
};

}  // namespace kgtest
