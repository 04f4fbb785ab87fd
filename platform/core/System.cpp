#include "platform/core/System.h"

#include "platform/core/Application.h"
#include "platform/core/Testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFile>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {
std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

std::int64_t Microseconds() { return monotonicNs() / 1000 + testing::ClockOffsetMs() * 1000; }

std::int64_t Ticks() { return Microseconds() * 60 / 1000000; }

QDateTime Now() {
  QDateTime now = QDateTime::currentDateTime();
  if (auto offset = testing::WallClockOffsetMs()) now = now.addMSecs(*offset);
  return now;
}

void Beep() {
  testing::CountBeep(Ticks());
  if (!testing::Enabled()) QApplication::beep();
}

void EndProcessNow(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

QRect ScreenRect() {
  if (auto r = testing::ScreenRect()) return *r;
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
  return QRect(0, 0, 1024, 768);
}

bool TitleBarOnScreen(const QRect& frame) {
  const QRect edge(frame.left(), frame.top(), frame.width(), 1);
  if (edge.width() <= 0) return false;
  // Screens side by side join: a title bar across two of them can still be taken.
  QRegion screens;
  if (auto main = testing::ScreenRect()) {
    screens += *main;
    for (const QRect& r : testing::OtherScreenRects()) screens += r;
  } else {
    for (const QScreen* s : QGuiApplication::screens()) screens += s->availableGeometry();
    if (screens.isEmpty()) screens += ScreenRect();
  }
  return (QRegion(edge) - screens).isEmpty();
}

namespace {
// The key state of a press, and the loop level its repeat is handled at: a loop run from
// the handler (a question asked) reads the keys as they are.
std::optional<Qt::KeyboardModifiers> g_pressModifiers;
int g_pressLoopLevel = 0;
}  // namespace
KeyStateOfPress::KeyStateOfPress(std::optional<Qt::KeyboardModifiers> atPress)
    : previous_(g_pressModifiers), previousLevel_(g_pressLoopLevel) {
  if (!atPress) return;
  g_pressModifiers = atPress;
  g_pressLoopLevel = QThread::currentThread()->loopLevel();
}
KeyStateOfPress::~KeyStateOfPress() {
  g_pressModifiers = previous_;
  g_pressLoopLevel = previousLevel_;
}

Qt::KeyboardModifiers KeyModifiers() {
  if (g_pressModifiers && g_pressLoopLevel == QThread::currentThread()->loopLevel()) return *g_pressModifiers;
  if (auto m = testing::Modifiers()) return *m;
  // Only keys pressed in the program's own windows: a modifier held for another window or
  // since before the program had the keyboard is not read. The window system's state
  // drops one let go where the program did not hear it.
  const Qt::KeyboardModifiers own = DesktopApplication::OwnModifiers();
  return own ? own & QGuiApplication::queryKeyboardModifiers() : own;
}
bool ControlKey() { return KeyModifiers() & Qt::ControlModifier; }
bool OptionKey() { return KeyModifiers() & Qt::AltModifier; }
bool ShiftKey() { return KeyModifiers() & Qt::ShiftModifier; }
bool MetaKey() { return KeyModifiers() & Qt::MetaModifier; }

namespace {
bool g_contextualClick = false;
}
bool IsContextualClick() { return g_contextualClick; }
ContextualClick::ContextualClick(bool contextual) : previous_(g_contextualClick) { g_contextualClick = contextual; }
ContextualClick::~ContextualClick() { g_contextualClick = previous_; }

namespace {

// The end of an opener, heard while the program runs. It belongs to the application
// object: once that goes, nothing waits for the opener nor reports on it.
class OpenerWatch : public QObject {
public:
  OpenerWatch(pid_t pid, int pidFd, std::function<void()> failed, QObject* parent)
      : QObject(parent), pid_(pid), pidFd_(pidFd), failed_(std::move(failed)) {
    auto* ended = new QSocketNotifier(pidFd_, QSocketNotifier::Read, this);
    connect(ended, &QSocketNotifier::activated, this, [this, ended] {
      ended->setEnabled(false);
      int status = 0;
      const bool failed = ::waitpid(pid_, &status, WNOHANG) != pid_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
      std::function<void()> report = std::move(failed_);
      deleteLater();
      if (failed && report && !DesktopApplication::InForcedQuit()) report();
    });
  }
  ~OpenerWatch() override { ::close(pidFd_); }

private:
  pid_t pid_;
  int pidFd_;
  std::function<void()> failed_;
};

// The opener is the user's program (often the browser itself, run in the foreground): it
// is started on its own, in a session of its own so that a Ctrl+C meant for us does not
// reach it, and nothing of ours waits for it or ends it, a quit included. It reads and
// writes nothing of ours, so it never writes into a closed pipe once we are gone. Its end
// is heard through a process descriptor, which neither waits nor holds it.
bool runOpener(const QString& opener, const QUrl& url, std::function<void()> failed) {
  QObject* app = DesktopApplication::current();
  if (!app) app = QCoreApplication::instance();
  const auto reportLater = [app, failed] {
    if (failed && app)
      QMetaObject::invokeMethod(
          app, [failed] { if (!DesktopApplication::InForcedQuit()) failed(); }, Qt::QueuedConnection);
  };
  const QByteArray program = QFile::encodeName(opener);
  const QByteArray argument = url.toEncoded();
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGTERM, SIGINT}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.constData(), &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) {
    reportLater();
    return true;
  }
  const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) {
    // No process descriptor (a kernel before 5.3): the opener is left to end unheard, and
    // taken back by the system once we have ended.
    return true;
  }
  new OpenerWatch(pid, pidFd, std::move(failed), app);
  return true;
}

}  // namespace

bool ShowURL(const QString& url, std::function<void()> failed) {
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  if (testing::Enabled() && !testing::DesktopOpener()) {
    if (!testing::UrlHandler()) return false;
    testing::RecordUrl(url);
    return true;
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(u);
  return runOpener(opener, u, std::move(failed));
}

}  // namespace platform
