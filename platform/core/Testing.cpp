/*
 * Keeps the switches, overrides and records through which tests steer the platform layer and see
 * what it did. A test sets values here, the platform code reads them at the point where it would
 * touch the desktop, and the test then reads back what was recorded. Dialogs and links are
 * diverted only once Enable() has been called, while the clock, screen and modifier overrides take
 * effect whenever they are set. All of it is global, so a value stays until it is set again or
 * reset.
 */
#include "platform/core/Testing.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <QDebug>

namespace platform::testing {

namespace {
bool g_enabled = false;
DialogResponder g_responder;
std::function<void(const QString&)> g_failure;
int g_beeps = 0;
// Guards the count and the tick list together, so that a reset on one thread cannot fall between
// the two updates of a beep on another.
std::mutex g_beepsMutex;
QList<std::int64_t> g_beepTicks;
bool g_quit = false;
std::int64_t g_clockOffset = 0;
std::optional<std::int64_t> g_wallOffset;
std::optional<QRect> g_screen;
QList<QRect> g_otherScreens;
std::optional<Qt::KeyboardModifiers> g_modifiers;
QStringList g_urls;
bool g_keychain = false;
std::atomic<int> g_keychainCalls{0};
bool g_realAudio = false;
}  // namespace

void Enable() { g_enabled = true; }
bool Enabled() { return g_enabled; }

namespace {
bool g_programStartup = false;
}
void SetProgramStartup(bool on) { g_programStartup = on; }
// Outside test mode the flag is not consulted: the answer is true even after
// SetProgramStartup(false).
bool ProgramStartup() { return !g_enabled || g_programStartup; }

void SetDialogResponder(DialogResponder responder) { g_responder = std::move(responder); }

DialogAnswer AnswerDialog(const DialogRequest& request) {
  if (g_responder) return g_responder(request);
  ReportFailure(QStringLiteral("unexpected dialog: ") + request.message +
                (request.explanation.isEmpty() ? QString() : QStringLiteral(" / ") + request.explanation));
  // The caller still gets an answer, button 0 and an empty path, which reads as a dialog closed
  // without a choice.
  return {};
}

void SetFailureHandler(std::function<void(const QString&)> handler) { g_failure = std::move(handler); }

void ReportFailure(const QString& what) {
  if (g_failure)
    g_failure(what);
  else
    qWarning().noquote() << "test failure:" << what;
}

void NoteQuit() { g_quit = true; }
// Reads and clears in one step, so a second call without a new quit returns false.
bool TakeQuit() { return std::exchange(g_quit, false); }
int BeepCount() {
  std::lock_guard lock(g_beepsMutex);
  return g_beeps;
}
QList<std::int64_t> BeepTicks() {
  std::lock_guard lock(g_beepsMutex);
  return g_beepTicks;
}
void ResetBeepCount() {
  std::lock_guard lock(g_beepsMutex);
  g_beeps = 0;
  g_beepTicks.clear();
}
void CountBeep(std::int64_t tick) {
  std::lock_guard lock(g_beepsMutex);
  ++g_beeps;
  if (g_enabled) g_beepTicks.append(tick);  // the program itself keeps no list of its beeps
}

void AdvanceClock(std::int64_t milliseconds) {
  g_clockOffset += milliseconds;
  if (g_wallOffset) *g_wallOffset += milliseconds;
}
void SetNow(const QDateTime& now) {
  // Kept as a distance from the real clock, not as a fixed time, so Now() goes on running from the
  // moment set.
  g_wallOffset = now.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
}
void ResetClock() {
  g_clockOffset = 0;
  g_wallOffset.reset();
}
std::int64_t ClockOffsetMs() { return g_clockOffset; }
// A wall offset stands alone and is not added to the clock offset, as AdvanceClock already moves
// both. Advance by 1000, set a time 50000 ahead, advance by 2000: the clock offset is 3000, the
// wall offset 52000.
std::optional<std::int64_t> WallClockOffsetMs() {
  if (g_wallOffset) return g_wallOffset;
  if (g_clockOffset) return g_clockOffset;
  return std::nullopt;
}

void SetScreenRect(std::optional<QRect> rect) { g_screen = rect; }
std::optional<QRect> ScreenRect() { return g_screen; }
// TitleBarOnScreen reads these only while SetScreenRect has a rectangle set.
void SetOtherScreenRects(QList<QRect> rects) { g_otherScreens = std::move(rects); }
QList<QRect> OtherScreenRects() { return g_otherScreens; }
void SetModifiers(std::optional<Qt::KeyboardModifiers> modifiers) { g_modifiers = modifiers; }
std::optional<Qt::KeyboardModifiers> Modifiers() { return g_modifiers; }

void SetKeychainEnabled(bool enabled) { g_keychain = enabled; }
bool KeychainEnabled() { return g_keychain; }
int KeychainCalls() { return g_keychainCalls; }
void ResetKeychainCalls() { g_keychainCalls = 0; }
void CountKeychainCall() { ++g_keychainCalls; }

void SetRealAudio(bool on) { g_realAudio = on; }
bool RealAudio() { return g_realAudio; }

QStringList OpenedUrls() { return g_urls; }
void RecordUrl(const QString& url) { g_urls << url; }
void ClearOpenedUrls() { g_urls.clear(); }

namespace {
bool g_urlHandler = true;
}
void SetUrlHandler(bool present) { g_urlHandler = present; }
bool UrlHandler() { return g_urlHandler; }

namespace {
bool g_desktopOpener = false;
}
// While on, ShowURL skips both UrlHandler() and RecordUrl(), so OpenedUrls() does not grow.
void SetDesktopOpener(bool on) { g_desktopOpener = on; }
bool DesktopOpener() { return g_desktopOpener; }

}  // namespace platform::testing
