#pragma once
// Test seams of the platform layer. Tests call Enable() once: from then on no real beep,
// URL open or dialog happens; dialogs are answered by the installed responder, and a
// dialog nobody expected is reported to the failure handler.

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::testing {

void Enable();
bool Enabled();

struct DialogRequest {
  enum class Kind { MessageBox, MessageDialog, OpenFile, SaveFile, SelectFolder };
  Kind kind = Kind::MessageBox;
  QString message;
  QString explanation;
  QString actionCaption;
  QString cancelCaption;
  QString alternateCaption;
  int icon = 0;
  // File dialogs: the folder it opens in, the proposed name (save), the file type filter.
  QString initialFolder;
  QString suggestedName;
  QString filter;
};

struct DialogAnswer {
  // For a message dialog: 1 action, 2 cancel, 3 alternate, 0 none. For file dialogs the
  // chosen path, empty when cancelled.
  int button = 0;
  QString path;
};

using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
void SetDialogResponder(DialogResponder responder);
// Answers a dialog in test mode (used by the dialog classes).
DialogAnswer AnswerDialog(const DialogRequest& request);

// Something a test did not expect (an unanswered dialog, an unexpected error box).
void SetFailureHandler(std::function<void(const QString&)> handler);
void ReportFailure(const QString& what);

// The program's quit, which exits Qt's event loops: until the application's loop runs
// again no other loop runs. True once after each quit.
void NoteQuit();
bool TakeQuit();

// Beeps, and under Enable() the tick of each at its call (from any thread), since the last
// reset.
int BeepCount();
QList<std::int64_t> BeepTicks();
void ResetBeepCount();
void CountBeep(std::int64_t tick);

// Clock: moves ticks, microseconds and the wall clock forward together.
void AdvanceClock(std::int64_t milliseconds);
void SetNow(const QDateTime& now);
void ResetClock();
std::int64_t ClockOffsetMs();
std::optional<std::int64_t> WallClockOffsetMs();

// Screen and keyboard.
void SetScreenRect(std::optional<QRect> rect);
std::optional<QRect> ScreenRect();
// Further screens beside the one SetScreenRect sets (their available areas).
void SetOtherScreenRects(QList<QRect> rects);
QList<QRect> OtherScreenRects();
// The modifier keys KeyModifiers reads while set; unset, it reads the keys pressed in the
// program's windows, as the program does.
void SetModifiers(std::optional<Qt::KeyboardModifiers> modifiers);
std::optional<Qt::KeyboardModifiers> Modifiers();

// The keychain is off in tests until a test that started its own Secret Service turns it
// on, so no test reaches the user's keychain.
void SetKeychainEnabled(bool enabled);
bool KeychainEnabled();
// The exchanges the program began with the keychain's service (each call, each ping),
// since the last reset.
int KeychainCalls();
void ResetKeychainCalls();
void CountKeychainCall();

// Sounds are only recorded in tests until a test that started its own sound server turns
// the real audio output on.
void SetRealAudio(bool on);
bool RealAudio();

// The program's own start-up (what its main window does when it opens: preferences,
// history, the end of start-up) runs in a test program only when a test turns it on, so
// that window and storage tests get a bare main window. Always on outside tests.
void SetProgramStartup(bool on);
bool ProgramStartup();

// URLs the program asked the desktop to open.
QStringList OpenedUrls();
void RecordUrl(const QString& url);
void ClearOpenedUrls();
// Whether the desktop has a handler for the URLs asked (true until a test says otherwise):
// without one, opening fails and nothing is recorded.
void SetUrlHandler(bool present);
bool UrlHandler();
// The URLs asked go to the desktop's opener for real (the xdg-open found on PATH), as
// outside the tests. Off (the start value): nothing is run, the URLs are recorded.
void SetDesktopOpener(bool on);
bool DesktopOpener();

}  // namespace platform::testing
