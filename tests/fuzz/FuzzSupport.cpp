/*
 * Gives the process a throwaway home, an offscreen QApplication and test hooks, set up on the
 * first call only.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "platform/core/Testing.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace kgfuzz {

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kgfuzz-XXXXXX"));
  const QByteArray h = home.path().toUtf8();
  setenv("HOME", h.constData(), 1);
  setenv("XDG_DATA_HOME", (h + "/data").constData(), 1);
  setenv("XDG_RUNTIME_DIR", h.constData(), 1);
  // Nothing here creates a socket at this path, so session bus connections fail instead of
  // reaching the user's own bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", (QByteArray("unix:path=") + h + "/no-bus").constData(), 1);
  // Must precede the QApplication, which picks its platform plugin while it is built.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps referring to argc and argv after this call returns, so they are static.
  static int argc = 1;
  static char name[] = "kgfuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  platform::testing::Enable();
  // A dialog is answered with its first button; a test failure report means nothing here.
  platform::testing::SetDialogResponder([](const platform::testing::DialogRequest&) {
    return platform::testing::DialogAnswer{1, {}};
  });
  platform::testing::SetFailureHandler([](const QString&) {});
}

}  // namespace kgfuzz
