#include "platform/core/Application.h"
#include "platform/core/Testing.h"

#include "platform/controls/DesktopControl.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/System.h"
#include "platform/system/Sound.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
DesktopApplication* g_app = nullptr;
int g_signalFds[2] = {-1, -1};
// The loop level of the program's main loop (QApplication::exec).
constexpr int kBaseLoopLevel = 1;
// Waits inside an event that run the loop without a loop of their own.
int g_waitsInsideEvents = 0;

void signalHandler(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalFds[1], &c, 1);
}

// Return, Enter and Escape press a window's default or cancel button, or the button that
// has the keyboard, once no control of the window took them.
bool PressesAButton(int key, const QWidget* target) {
  return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) &&
         (target->isWindow() || qobject_cast<const QAbstractButton*>(target));
}

// Keys that only change what other keys mean. X repeats none of them, and one pressed or
// let go during a hold leaves the held key repeating, its repeats carrying the new
// modifiers (and, for some keys, another key code). Qt names no key for some of them (a
// layout switch such as Caps Lock set to switch layouts, Level 5 shift, the latches and
// locks of levels and groups, Shift Lock): they are told by their X keysym, which Qt
// gives as the native virtual key.
bool IsModifierKey(const QKeyEvent* k) {
  switch (k->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: break;
  }
  // ISO_Lock to ISO_Level5_Lock (the group switches among them), Shift_L to Hyper_R.
  const quint32 keysym = k->nativeVirtualKey();
  return (keysym >= 0xfe01 && keysym <= 0xfe13) || (keysym >= 0xffe1 && keysym <= 0xffee);
}

// The modifier a modifier key holds down (none for the keys that only switch layouts).
// Its own press carries the modifiers from before it.
Qt::KeyboardModifiers HeldBy(const QKeyEvent* k) {
  switch (k->key()) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
  }
}
}  // namespace

DesktopApplication::DesktopApplication() {
  g_app = this;
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    gui->setQuitOnLastWindowClosed(false);
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      // Keys held while another application has the keyboard are not the program's, nor
      // are those still held when it comes back: only a press of their own counts.
      if (s != Qt::ApplicationActive && ownModifiers_) {
        ownModifiers_ = Qt::NoModifier;
        emit ownModifiersTakenAway(ownHold_);
      }
      if (s == Qt::ApplicationActive)
        Event_Activated();
      else if (s == Qt::ApplicationInactive)
        Event_Deactivated();
    });
    connect(gui, &QGuiApplication::commitDataRequest, this, [this] { RequestQuit(true); });
    gui->installEventFilter(this);
  }
  // Work kept for the base level is looked at whenever a loop turns: no timer polls.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &DesktopApplication::loopTurned);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &DesktopApplication::loopTurned);
  }
}

DesktopApplication::~DesktopApplication() {
  // Windows still waiting for the base level go with the application object.
  for (QPointer<QObject>& o : std::exchange(deleteAtBase_, {})) delete o.data();
  if (g_app == this) g_app = nullptr;
}

DesktopApplication* DesktopApplication::current() { return g_app; }

bool DesktopApplication::isRepeat(const QKeyEvent* k) const {
  return k->isAutoRepeat() || (k->timestamp() != 0 && k->key() == releasedKey_ && k->timestamp() == releasedAt_);
}

bool DesktopApplication::repeatsHeldKey(const QKeyEvent* k) const {
  if (!heldIn_ || !isRepeat(k)) return false;
  // The physical key when the window system names it: with Shift or AltGr down, the
  // repeats of "1" come as "!".
  if (k->nativeScanCode() != 0 && heldScanCode_ != 0) return k->nativeScanCode() == heldScanCode_;
  return k->key() == heldKey_;
}

std::optional<DesktopApplication::HeldPress> DesktopApplication::PressRepeatedBy(const QKeyEvent* e) {
  const DesktopApplication* app = current();
  if (!app || e->type() != QEvent::KeyPress || !app->repeatsHeldKey(e)) return std::nullopt;
  return app->heldPress_;
}

Qt::KeyboardModifiers DesktopApplication::OwnModifiers() {
  const DesktopApplication* app = current();
  return app ? app->ownModifiers_ : Qt::NoModifier;
}

int DesktopApplication::OwnModifiersHold() {
  const DesktopApplication* app = current();
  return app ? app->ownHold_ : 0;
}

void DesktopApplication::followModifiers(QObject* watched, const QEvent* event) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType()) return;
  const auto* k = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers held = HeldBy(k);
  if (event->type() == QEvent::KeyRelease) {
    ownModifiers_ &= held ? ~held : k->modifiers();
    return;
  }
  // Every other key tells which modifiers are down: one let go where the program did not
  // hear it (a window manager's grab) is no longer held.
  if (!held) {
    ownModifiers_ &= k->modifiers();
    return;
  }
  // A press counts only in a window of the program that has the keyboard (a popup menu
  // or list of the program has it while it shows).
  const QWidget* window = static_cast<const QWidget*>(watched)->window();
  if (QGuiApplication::applicationState() != Qt::ApplicationActive || !window->isActiveWindow()) return;
  if (!ownModifiers_) ++ownHold_;
  ownModifiers_ |= held;
}

bool DesktopApplication::heldKeyRepeat(QObject* watched, QEvent* event) {
  // A key held down acts where it was pressed, and a button or a command only once: its
  // repeats never reach another window (the key that closed a question must not act in
  // the window under it), nor press a button or call a menu command, so that a second
  // send, stop or close needs a press of its own. Repeats still type, move and scroll
  // where the key went down, also once a modifier went down or up during the hold. Under
  // X a repeat comes as a release and a press of the same instant, which Qt does not
  // always mark as a repeat.
  switch (event->type()) {
    case QEvent::KeyRelease: {
      const auto* k = static_cast<const QKeyEvent*>(event);
      releasedKey_ = k->key();
      releasedAt_ = k->timestamp();
      shortcutRepeat_ = false;
      return false;
    }
    case QEvent::ShortcutOverride:
      shortcutRepeat_ = isRepeat(static_cast<const QKeyEvent*>(event));
      return false;
    case QEvent::Shortcut: return shortcutRepeat_;
    case QEvent::KeyPress: {
      if (!watched->isWidgetType()) return false;
      auto* k = static_cast<QKeyEvent*>(event);
      // A modifier neither ends a hold nor acts by itself.
      if (IsModifierKey(k)) return false;
      const auto* target = static_cast<const QWidget*>(watched);
      if (!isRepeat(k)) {
        heldKey_ = k->key();
        heldScanCode_ = k->nativeScanCode();
        heldIn_ = target->window();
        heldPress_ = {KeyText(k), KeyModifiers()};
        return false;
      }
      if (repeatsHeldKey(k) && heldIn_.data() == target->window() && !PressesAButton(k->key(), target)) return false;
      k->accept();
      return true;
    }
    default: return false;
  }
}

bool DesktopApplication::eventFilter(QObject* watched, QEvent* event) {
  followModifiers(watched, event);
  if (heldKeyRepeat(watched, event)) return true;
  if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal() && w->isMinimized())
      QMetaObject::invokeMethod(
          w,
          [w] {
            if (!w->isVisible() || !w->isModal() || !w->isMinimized()) return;
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
            w->activateWindow();
          },
          Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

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

void DesktopApplication::BeginQuit() {
  if (quitBegun_) return;
  quitBegun_ = true;
  Sound::StopAll();
  emit quitBegun();
}

void DesktopApplication::RequestQuit(bool forced) {
  if (forced) {
    forcedQuit_ = true;
    BeginQuit();
  }
  if (!StartupFinished()) {
    // Half-read settings must not be saved: the dialogs of start-up close unanswered and
    // every loop ends, those opened later too (Qt ends them at once until exec restarts).
    quitBeforeStartup_ = true;
    CloseModalDialogs();
    Quit(0);
    return;
  }
  if (quitting_) return;
  if (forcedQuit_ && !AtBaseLevel()) {
    // A control's event (or a loop it started) is on the stack: closing here would free
    // its window under it. The questions go now as their Cancel; the nested loops return,
    // their handlers unwind, and the quit goes on from the main loop.
    CloseModalDialogs();
    if (!quitAtBase_) {
      quitAtBase_ = true;
      CallAtBaseLevel(this, [this] {
        quitAtBase_ = false;
        RequestQuit(true);
      });
    }
    return;
  }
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
  // A popup menu runs a loop of its own.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return true;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) {
    // A program window whose modal loop runs while Qt names no modal widget (its handler
    // waits in a loop of its own): its loop must return too. The innermost one first.
    DesktopApplication* app = current();
    if (!app) return false;
    for (auto it = app->windows_.rbegin(); it != app->windows_.rend(); ++it) {
      DesktopWindow* w = *it;
      if (!w || w->IsClosed() || !w->IsModalShowing() || !w->widget()->isVisible()) continue;
      if (!w->requestClose(true)) w->widget()->hide();
      return true;
    }
    return false;
  }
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
  // A drag and drop runs a loop of its own until the button comes up.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QDrag::cancel();
  // Each pass puts one away; the bound only guards against a widget that stays.
  for (int i = 0; i < 100 && CloseModalUp(); ++i) {
  }
}

bool DesktopApplication::AtBaseLevel() {
  return QThread::currentThread()->loopLevel() <= kBaseLoopLevel && g_waitsInsideEvents == 0;
}

void DesktopApplication::CallAtBaseLevel(QObject* context, std::function<void()> call) {
  atBase_.emplace_back(context, std::move(call));
}

void DesktopApplication::DeleteAtBaseLevel(QObject* object) {
  if (!object) return;
  if (AtBaseLevel())
    object->deleteLater();
  else
    deleteAtBase_.emplace_back(object);
}

DesktopApplication::WaitInsideAnEvent::WaitInsideAnEvent() { ++g_waitsInsideEvents; }
DesktopApplication::WaitInsideAnEvent::~WaitInsideAnEvent() { --g_waitsInsideEvents; }

void DesktopApplication::loopTurned() {
  if (atBase_.empty() && deleteAtBase_.empty() && !forcedQuit_) return;
  if (!AtBaseLevel()) {
    // A forced quit also puts away a question or modal window that came up after it, so
    // that every loop above the main one returns.
    if (forcedQuit_ && !quitBeforeStartup_ && !closePosted_ &&
        (QApplication::activePopupWidget() || QApplication::activeModalWidget())) {
      closePosted_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            closePosted_ = false;
            CloseModalDialogs();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  if ((!atBase_.empty() || !deleteAtBase_.empty()) && !basePosted_) {
    basePosted_ = true;
    QMetaObject::invokeMethod(this, &DesktopApplication::runAtBaseLevel, Qt::QueuedConnection);
  }
}

void DesktopApplication::runAtBaseLevel() {
  basePosted_ = false;
  // An event handled before this call may have started a loop: the next turn at the
  // base level posts it again.
  if (!AtBaseLevel()) return;
  for (QPointer<QObject>& o : std::exchange(deleteAtBase_, {}))
    if (o) o->deleteLater();
  for (auto& [context, call] : std::exchange(atBase_, {}))
    if (context) call();
}

void DesktopApplication::SignalQuit() {
  // A signal during the quit (a report or a prompt of the save is up): the dialog goes
  // so that the quit can finish.
  if (quitting_) {
    forcedQuit_ = true;
    BeginQuit();
    CloseModalDialogs();
    return;
  }
  RequestQuit(true);
}

namespace {
// Makes the file that the variable names, if any: how a test that runs the program sees a
// stage reached.
void announce(const char* variable) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty()) return;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
}
}  // namespace

void DesktopApplication::AnnounceStartupFinished() { announce("KESTRELGATE_READY_FILE"); }
void DesktopApplication::AnnounceMainBegun() { announce("KESTRELGATE_MAIN_FILE"); }

int DesktopApplication::QuitSignalFd() { return g_signalFds[0]; }

void DesktopApplication::CatchQuitSignals() {
  if (g_signalFds[0] >= 0) return;
  constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  for (int s : kQuitSignals) sigaddset(&quitSignals, s);
  // Held while the handler is put in place, so that none ends the process by its default
  // action, and let through before any thread or child process is made: both inherit the
  // mask. One the launcher left blocked is let through too.
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) == 0) {
    struct sigaction sa {};
    sa.sa_handler = signalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kQuitSignals) {
      struct sigaction old {};
      if (s == SIGHUP && sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      sigaction(s, &sa, nullptr);
    }
  }
  pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

void DesktopApplication::InstallQuitSignals() {
  static QSocketNotifier* notifier = nullptr;
  if (notifier) return;
  CatchQuitSignals();
  if (g_signalFds[0] < 0) return;
  // A signal that came before is waiting in the socket: the notifier reads it at once.
  notifier = new QSocketNotifier(g_signalFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char buf[16];
    [[maybe_unused]] auto n = ::read(g_signalFds[0], buf, sizeof buf);
    if (auto* app = DesktopApplication::current())
      app->SignalQuit();
    else
      QCoreApplication::exit(0);
  });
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
