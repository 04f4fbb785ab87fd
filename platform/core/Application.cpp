#include "platform/core/Application.h"
#include "platform/core/Testing.h"

#include "platform/core/DesktopWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
DesktopApplication* g_app = nullptr;
int g_signalFds[2] = {-1, -1};

void signalHandler(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalFds[1], &c, 1);
}
}  // namespace

DesktopApplication::DesktopApplication() {
  g_app = this;
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    gui->setQuitOnLastWindowClosed(false);
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive)
        Event_Activated();
      else if (s == Qt::ApplicationInactive)
        Event_Deactivated();
    });
    connect(gui, &QGuiApplication::commitDataRequest, this, [this] { RequestQuit(true); });
  }
}

DesktopApplication::~DesktopApplication() {
  if (g_app == this) g_app = nullptr;
}

DesktopApplication* DesktopApplication::current() { return g_app; }

void DesktopApplication::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool DesktopApplication::HasMenuHandler(const QString& itemName) const {
  return menuHandlers_.count(itemName) > 0;
}

bool DesktopApplication::HandleMenu(const QString& itemName) {
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end() || !it->second) return false;
  return it->second();
}

DesktopWindow* DesktopApplication::Window(int index) const {
  if (index < 0 || index >= int(windows_.size())) return nullptr;
  return windows_[std::size_t(index)];
}

void DesktopApplication::registerWindow(DesktopWindow* w) { windows_.insert(windows_.begin(), w); }

void DesktopApplication::unregisterWindow(DesktopWindow* w) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
}

void DesktopApplication::windowActivated(DesktopWindow* w) {
  unregisterWindow(w);
  windows_.insert(windows_.begin(), w);
}

void DesktopApplication::Quit(int exitCode) {
  testing::NoteQuit();
  QCoreApplication::exit(exitCode);
}

void DesktopApplication::RequestQuit(bool forced) {
  if (forced) forcedQuit_ = true;
  if (!StartupFinished()) {
    // Half-read settings must not be saved: the dialogs of start-up close unanswered and
    // every loop ends, those opened later too (Qt ends them at once until exec restarts).
    quitBeforeStartup_ = true;
    CloseModalDialogs();
    Quit(0);
    return;
  }
  if (quitting_) return;
  quitting_ = true;
  // Copy: closing windows changes the list.
  std::vector<QPointer<DesktopWindow>> open;
  for (DesktopWindow* w : windows_) open.emplace_back(w);
  bool refused = false;
  for (auto& w : open) {
    if (!w || w->IsClosed()) continue;
    if (forcedQuit_ && w->IsClosing()) {
      // The close under way waits on a dialog of its own (a report, a question): the
      // dialog goes so that the close can end, and the quit comes back after it.
      quitAfterClose_ = true;
      CloseModalDialogs();
      refused = true;
      break;
    }
    if (!w->requestClose(true)) {
      refused = true;
      break;
    }
  }
  quitting_ = false;
  if (!refused) Quit(0);
}

void DesktopApplication::closeEnded() {
  if (!quitAfterClose_) return;
  quitAfterClose_ = false;
  // Once the close's own call has returned, not from inside it.
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    if (auto* app = DesktopApplication::current()) app->RequestQuit(true);
  });
}

bool DesktopApplication::CloseModalUp() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto* window = qobject_cast<detail::WindowWidget*>(modal)) {
    if (!window->owner()->requestClose(true)) modal->hide();
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->hide();
  }
  return true;
}

void DesktopApplication::CloseModalDialogs() {
  // Each pass puts one away; the bound only guards against a widget that stays.
  for (int i = 0; i < 100 && CloseModalUp(); ++i) {
  }
}

void DesktopApplication::SignalQuit() {
  // A signal during the quit (a report or a prompt of the save is up): the dialog goes
  // so that the quit can finish.
  if (quitting_) {
    forcedQuit_ = true;
    CloseModalDialogs();
    return;
  }
  RequestQuit(true);
}

void DesktopApplication::AnnounceStartupFinished() {
  const QString path = qEnvironmentVariable("KESTRELGATE_READY_FILE");
  if (path.isEmpty()) return;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
}

int DesktopApplication::QuitSignalFd() { return g_signalFds[0]; }

void DesktopApplication::InstallQuitSignals() {
  static QSocketNotifier* notifier = nullptr;
  if (notifier) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) return;
  notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char buf[16];
    [[maybe_unused]] auto n = ::read(g_signalFds[0], buf, sizeof buf);
    if (auto* app = DesktopApplication::current())
      app->SignalQuit();
    else
      QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = signalHandler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool DesktopApplication::ClaimSingleInstance(const QString& key) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QString name = dir + QLatin1Char('/') + key + QStringLiteral("-") + QString::number(::getuid());

  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) {
      probe.write("reopen\n");
      probe.waitForBytesWritten(1000);
      probe.disconnectFromServer();
      return false;
    }
  }
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(QCoreApplication::instance());
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) return true;  // run anyway; only the hand-over is lost
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
        while (s->canReadLine()) {
          if (s->readLine().trimmed() != "reopen") continue;
          if (auto* app = DesktopApplication::current())
            app->Event_AppleEventReceived(QStringLiteral("aevt"), QStringLiteral("rapp"));
        }
      });
    }
  });
  return true;
}

}  // namespace platform
