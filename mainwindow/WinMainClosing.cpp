// Closing the main window and quitting. A quit goes through TimerQuit twice: the first
// run closes the main window, whose close runs the saving pass once; the second ends the
// program. Both run from the main event loop only. The main window is one object for the
// whole run: when it is done it hides instead of being destroyed, so that a late access
// never builds and opens it again.

#include "app/App.h"
#include "common/Fncts.h"
#include "history/HistoryStore.h"
#include "mainwindow/WinMain.h"
#include "platform/core/MessageDialog.h"
#include "platform/core/Testing.h"
#include "storage/SharedState.h"

#include <QPointer>
#include <QTimer>

namespace {

// The process is on its way out: nothing more may start (start-up stops at its next step).
bool g_processEnding = false;
// A forced quit (SIGTERM, SIGINT, end of session) asked the running fetch or purge to stop.
bool g_stopAsked = false;
// ... and the time granted to its QUIT is over, or the run has ended.
bool g_stopWaitOver = false;
// The forced quit goes ahead although the program is not idle.
bool g_forcedGoAhead = false;
// How long a forced quit waits for the stopped run's QUIT (a silent peer times out in 5 s).
constexpr int kForcedStopWaitMs = 8000;

QString Frame(const auto& window) {
  return QStringLiteral("%1,%2,%3,%4").arg(window.Left()).arg(window.Top()).arg(window.Width()).arg(window.Height());
}

}  // namespace

bool WinMain::ProcessEnding() const {
  // A quit before the end of start-up ends the run without asking the windows.
  const auto* app = App::existing();
  return g_processEnding || (app && app->QuitBeforeStartup());
}

void WinMain::ResetQuitState() {
  g_processEnding = g_stopAsked = g_stopWaitOver = g_forcedGoAhead = false;
}

void WinMain::ResumePendingQuit() {
  if (!g_stopAsked || App::instance().DrapOkQuit || BtnReleverMessOn || BtnSupprMessOn) return;
  g_stopWaitOver = true;
  TimerQuit()->setRunMode(platform::Timer::RunModes::Single);
}

bool WinMain::Event_CancelClosing(bool appQuitting) {
  App& app = App::instance();
  if (!platform::testing::ProgramStartup()) return false;  // a bare test window just closes
  bool done = false;
  if (app.DrapOkQuit) {
    if (!appQuitting)
      platform::MessageBox(Fncts::kErreurAuteurs + QStringLiteral("\nThe application should be quitting!"));
    done = true;
  } else if (appQuitting) {
    if (app.ForcedQuitAsked() && !Fncts::AinitProg) {
      // Before start-up has finished nothing is saved: the process just ends.
      done = true;
    } else {
      TimerQuit()->setRunMode(platform::Timer::RunModes::Single);
    }
  } else if (app.PasQuitQdClose && !DrapTimerFVM && Fncts::AinitProg) {
    app.WMvisible = false;
    Hide();
    if (auto* item = WinProgMenu()) item->setHasCheckMark(false);
  } else if (!Fncts::DrapMenu && !g_forcedGoAhead) {
    Fncts::BeepNbT(1);
  } else {
    // The saving pass. The quit begins: every sound stops, and nothing timed (the
    // automatic fetch, the update check) starts while a wait of the pass (the keyring)
    // runs the event loop.
    app.BeginQuit();
    app.MemParamSauv[0] = SegButtCpteMess()->SegmentAt(0)->Selected() ? QStringLiteral("True") : QStringLiteral("False");
    app.MemParamSauv[1] = Frame(Storage::DetailsWindow());
    app.MemParamSauv[2] = Frame(Storage::SocketWindow());
    app.DrapOkQuit = true;
    if (Fncts::AinitProg) {
      Fncts::AinitProg = false;
      DicosSauver();
      if (SegButtAffLog()->SegmentAt(0)->Selected()) CloseLogWindow();
      app.AffCpteMess(app.WinCptMessGlobal, SegButtCpteMess()->SegmentAt(0)->Selected(), false, false);
      if (const platform::FolderItem history = Hist::Fichier()) app.HistSauver(history, Fncts::DefAppEncod);
      app.PrefsSauver(true);
    }
    Fncts::DrapMenu = false;
    TimerQuit()->setRunMode(platform::Timer::RunModes::Single);
  }
  DrapTimerFVM = false;
  if (done) {
    Fncts::WAcrashWinClose(this);
    Hide();
    // The framework's quit stops at a window that stays: the program ends from here.
    if (appQuitting) {
      g_processEnding = true;
      app.Quit(0);
    }
  }
  return true;
}

void WinMain::TimerQuit_Action(platform::Timer*) {
  App& app = App::instance();
  if (!platform::DesktopApplication::AtBaseLevel()) {
    // The timer fired in a loop that an event started (a question, a sound, a pause):
    // closing and saving from here would free windows under that event. The quit goes on
    // once the loops are back at the main one.
    app.CallAtBaseLevel(this, [this] { TimerQuit()->setRunMode(platform::Timer::RunModes::Single); });
    return;
  }
  if (app.DrapOkQuit || (app.ForcedQuitAsked() && !Fncts::AinitProg)) {
    g_processEnding = true;
    // Every other window closes as part of the quit; this one hides.
    std::vector<QPointer<platform::DesktopWindow>> others;
    for (int i = 0; i < app.WindowCount(); ++i)
      if (app.Window(i) != this) others.emplace_back(app.Window(i));
    for (auto& w : others)
      if (w && !w->IsClosed()) w->requestClose(true);
    Fncts::WAcrashWinClose(this);
    Hide();
    app.Quit(0);
    return;
  }
  if (app.ForcedQuitAsked()) {
    // SIGTERM or the end of the session: a dialog up is closed, a running fetch or purge
    // is stopped and its QUIT awaited for a bounded time, then everything is saved.
    if (platform::DesktopApplication::CloseModalUp()) {
      TimerQuit()->setRunMode(platform::Timer::RunModes::Single);
      return;
    }
    if ((BtnReleverMessOn || BtnSupprMessOn) && !g_stopWaitOver) {
      if (!g_stopAsked) {
        g_stopAsked = true;
        QTimer::singleShot(kForcedStopWaitMs, this, [this] {
          g_stopWaitOver = true;
          TimerQuit()->setRunMode(platform::Timer::RunModes::Single);
        });
        TraitArretUrg();
      }
      return;  // the run's end (EnableMenuBoutons) or the time limit starts the timer again
    }
    g_forcedGoAhead = true;
  }
  DrapTimerFVM = true;
  Close();
}
