#pragma once
// The application object: application events, menu handlers by item name, the list of
// open windows, version data, the orderly quit (also on SIGTERM, SIGINT and the end of
// the desktop session) and the hand-over of a second launch to the running program.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLocalServer;
class QSocketNotifier;

namespace platform {

class DesktopWindow;
class DesktopMenuBar;

class DesktopApplication : public QObject {
  Q_OBJECT
public:
  DesktopApplication();
  ~DesktopApplication() override;

  // The single application object, or nullptr before it exists.
  static DesktopApplication* current();

  // Events.
  virtual void Event_Opening() {}
  virtual void Event_Activated() {}
  virtual void Event_Deactivated() {}
  virtual void Event_MenuBarSelected() {}
  // The reopen request arrives as class "aevt", identifier "rapp".
  virtual bool Event_AppleEventReceived(const QString& eventClass, const QString& eventID) { return false; }

  // Version data.
  int MajorVersion = 0;
  int MinorVersion = 0;
  int BugVersion = 0;
  int NonReleaseVersion = 0;
  int StageCode = 0;
  QString Version;
  QString LongVersion;
  QString PackageInfo;

  // Menu handlers registered by item name.
  void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
  bool HasMenuHandler(const QString& itemName) const;
  bool HandleMenu(const QString& itemName);
  // Menus call this just before they show, and before a shortcut is matched.
  void NotifyMenuBarSelected() { Event_MenuBarSelected(); }
  // The application's menu bar (the windows that have a bar show the same one).
  DesktopMenuBar* MenuBar() const { return menuBar_; }
  void setMenuBar(DesktopMenuBar* bar) { menuBar_ = bar; }

  // Open windows, front first.
  int WindowCount() const { return int(windows_.size()); }
  DesktopWindow* Window(int index) const;

  // Ends the event loop (and every nested one) with this exit code.
  void Quit(int exitCode = 0);
  // The orderly quit: every window is asked to close (front first); the first refusal
  // stops it. When all closed, the program quits with exit code 0. forced: the request
  // comes from SIGTERM, SIGINT or the end of the desktop session, which must end the
  // process whatever the program is doing. Before start-up has finished no window is
  // asked: the open dialogs close, every event loop ends, and the run ends with exit code
  // 0 without saving anything. A forced quit asked below the main loop (an event's
  // question, wait or drag and drop is up) puts the questions away at once, as their
  // Cancel, calls the drag off, and asks the windows only once the loops are back at the
  // main one: no window is closed and freed under its own event.
  void RequestQuit(bool forced = false);
  // A forced quit was asked during this run (it stays asked).
  bool ForcedQuitAsked() const { return forcedQuit_; }
  // The quit has begun: a forced quit was asked, or the program began its saving pass.
  // Every sound stops, and no sound, run or timed work starts from then on; a wait for
  // a sound's end ends (quitBegun).
  void BeginQuit();
  bool QuitHasBegun() const { return quitBegun_; }
  // The running program's quit has begun (false when there is no program object).
  static bool QuitBegun() {
    const DesktopApplication* app = current();
    return app && app->QuitHasBegun();
  }
  // The running program's forced quit was asked (false when there is no program object).
  static bool InForcedQuit() {
    const DesktopApplication* app = current();
    return app && app->ForcedQuitAsked();
  }
  // Start-up has finished (the program says when); until then a quit saves nothing.
  virtual bool StartupFinished() const { return true; }
  // Called by the end of start-up. Program tests that start the real binary set
  // KESTRELGATE_READY_FILE to a path: the file is made here, so they know when a quit
  // will save.
  static void AnnounceStartupFinished();
  // Called by main once the quit signals are caught. Program tests that set
  // KESTRELGATE_MAIN_FILE to a path learn so when the file is made: a signal from then on
  // is the program's to act on.
  static void AnnounceMainBegun();
  // A quit was asked before start-up finished: the program must not enter its event loop.
  bool QuitBeforeStartup() const { return quitBeforeStartup_; }

  // Puts away the window or dialog that holds the program modally: a popup menu closes,
  // a program window is asked to close as part of the quit (hidden when it stays), a
  // dialog is rejected. False when none is up.
  static bool CloseModalUp();
  // SIGTERM, SIGINT, SIGHUP: RequestQuit, or, while a quit runs, the close of its dialogs.
  void SignalQuit();
  // The descriptor that becomes readable when a quit signal arrived (-1 before the signals
  // are caught): a blocking wait outside the event loop can watch it.
  static int QuitSignalFd();
  // The first thing main does, before Qt: SIGTERM, SIGINT and SIGHUP are caught from here
  // on, and kept on QuitSignalFd until the event loop acts on them. A SIGHUP the launcher
  // set to be ignored (nohup) stays ignored.
  static void CatchQuitSignals();
  // Connects the caught signals and the end of the desktop session to RequestQuit (one
  // that came before acts once the event loop runs).
  static void InstallQuitSignals();
  // Makes this process the running instance. Returns false when another instance is
  // running: it has been sent the reopen request and this process should end.
  static bool ClaimSingleInstance(const QString& key);

  // True when no event is being handled below the main event loop: the program's main
  // loop (level 1) turns, or none runs yet, and no wait inside an event runs the loop.
  // A control whose event started a question or a wait is then no longer on the stack.
  static bool AtBaseLevel();
  // Runs call once the event loop is back at the base level (see AtBaseLevel), from a
  // queued call of the main loop; dropped when context is gone by then.
  void CallAtBaseLevel(QObject* context, std::function<void()> call);
  // Deletes object from the main loop: at once (deleteLater) when at the base level,
  // else once the loops above it have returned, so that no event of it is on the stack.
  void DeleteAtBaseLevel(QObject* object);
  // Made for the length of a wait that runs the event loop without a loop of its own
  // (processEvents) while an event may be on the stack: the loop level does not count it.
  class WaitInsideAnEvent {
  public:
    WaitInsideAnEvent();
    ~WaitInsideAnEvent();
    WaitInsideAnEvent(const WaitInsideAnEvent&) = delete;
    WaitInsideAnEvent& operator=(const WaitInsideAnEvent&) = delete;
  };

  // A repeat of the key held down is read by the program as its press was: the press's
  // key (see KeyText) and the modifier keys held at the press, so that it does what the
  // press did. A modifier pressed during the hold changes no command: a command that a
  // modifier changes needs a press of its own. Nothing for any other key event.
  struct HeldPress {
    QString key;
    Qt::KeyboardModifiers modifiers;
  };
  static std::optional<HeldPress> PressRepeatedBy(const QKeyEvent* e);
  // The modifier keys the user pressed in one of the program's windows while it was
  // active, and has not let go since. A modifier pressed for another window (Alt+Tab on
  // the desktop among others) or held since before the program's window became active
  // is not among them: it was never the program's. Gone when the program is no longer
  // the active application.
  static Qt::KeyboardModifiers OwnModifiers();
  // Which hold of those keys is under way: a new one each time the first goes down.
  static int OwnModifiersHold();

  // Used by DesktopWindow.
  void registerWindow(DesktopWindow* w);
  void unregisterWindow(DesktopWindow* w);
  void windowActivated(DesktopWindow* w);
  // A window's close has run to its end, closed or kept.
  void closeEnded();

signals:
  void quitBegun();
  // The keyboard went to another application while keys pressed in the program were still
  // down (hold: OwnModifiersHold): they were pressed for the desktop (Alt+Tab) or another
  // window, not for the program, and what they changed meanwhile should be put back.
  void ownModifiersTakenAway(int hold);

protected:
  // A modal window minimised by the user or the window manager comes straight back: it
  // blocks every other window, and hidden it would leave a program that takes no input
  // and says nothing of why. The repeats of a key held down stay in the window where it
  // was pressed and press no button.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Keeps ownModifiers_ from the key events of the program's windows.
  void followModifiers(QObject* watched, const QEvent* event);
  // The event is a repeat of a key held down that must not act.
  bool heldKeyRepeat(QObject* watched, QEvent* event);
  // The key event is a repeat (marked, or a press of the instant its key was let go).
  bool isRepeat(const QKeyEvent* k) const;
  // The key event is a repeat of the key held down.
  bool repeatsHeldKey(const QKeyEvent* k) const;
  void CloseModalDialogs();
  // Each turn of any event loop (the dispatcher is about to wait, or woke up).
  void loopTurned();
  void runAtBaseLevel();

  std::map<QString, std::function<bool()>> menuHandlers_;
  std::vector<DesktopWindow*> windows_;
  DesktopMenuBar* menuBar_ = nullptr;
  bool quitting_ = false;
  bool forcedQuit_ = false;
  bool quitBegun_ = false;
  bool quitBeforeStartup_ = false;
  // A forced quit met a window in the middle of its own close: it runs again once that
  // close has ended.
  bool quitAfterClose_ = false;
  // A forced quit came while not at the base level: it goes on from there.
  bool quitAtBase_ = false;
  // Work for the base level, and whether its queued call is posted.
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> atBase_;
  std::vector<QPointer<QObject>> deleteAtBase_;
  bool basePosted_ = false;
  // A queued close of what a forced quit found up at a deeper level is posted.
  bool closePosted_ = false;
  // The last key pressed (not a repeat, nor a modifier), its scan code (0: unknown), the
  // window it was pressed in and how the program read it; the last key let go and when;
  // whether the key a shortcut answers is a repeat.
  int heldKey_ = 0;
  quint32 heldScanCode_ = 0;
  QPointer<QObject> heldIn_;
  HeldPress heldPress_;
  int releasedKey_ = 0;
  quint64 releasedAt_ = 0;
  bool shortcutRepeat_ = false;
  Qt::KeyboardModifiers ownModifiers_;
  int ownHold_ = 0;
};

}  // namespace platform
