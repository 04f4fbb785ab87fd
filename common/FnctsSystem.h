#pragma once
// Pauses, beeps, sounds, control nudging and small desktop services.

#include <QPointer>
#include <QString>
#include <cstdint>

namespace platform {
class DesktopWindow;
class FolderItem;
class Sound;
}  // namespace platform

namespace Fncts {

// Returns once at least ticks (1/60 s) have passed. Meanwhile the workers go on: on the
// main thread the event loop runs without user input, in a worker the worker sleeps.
// pump is a developer error (no caller asks for it): it is reported on every turn.
void Pause(std::uint16_t ticks, bool pump = false);

// count system beeps, 10 ticks apart; nothing for 0 or less.
void BeepNbT(int count);

// Plays sound (none is allowed and counts as a play) unless more than 50 plays came in a
// burst: the count leaks one play per 12 ticks. A sound already playing is played again
// as an overlapping copy. With wait, returns when the sound it started has stopped, at
// the latest its length plus a margin later and never more than three seconds later (a
// longer sound plays on), and at once when the quit begins.
void PlayT(platform::Sound* sound, bool wait);
// Forgets the plays PlayT counted and the copies it holds (program start).
void InitPlayCount();

// Taken by a handler before a wait that runs the event loop (a pause, a sound played to
// its end, a modal question or window): meanwhile a forced quit may begin and close the
// handler's window. Afterwards the handler goes on only when GoOn() says so.
class AfterWait {
public:
  // window: the window whose handler waits; none for a handler that has no window.
  explicit AfterWait(platform::DesktopWindow* window = nullptr);
  // The window is still open and no forced quit is under way.
  bool GoOn() const;

private:
  QPointer<QObject> guard_;
  platform::DesktopWindow* window_;
};

// Shifts the window's controls vertically by a small amount that depends on their kind;
// every window calls it when it opens.
void DecPosCtrl(platform::DesktopWindow* window);

// Replaces the clipboard's text.
void PressPapTxt(const QString& text);

// Brings the program in front of the other programs.
void AppliAuPplan();

// Asks for the user's attention until the program is activated.
void BounceIconDock();

// Opens a web or mailto address with the desktop's handler; when none opens it, one beep
// and a dialog naming the address: at once when none could be started, once it has ended
// when the one started failed. Answers whether one was started.
bool ShowAddress(const QString& address);

// Opens a folder in the file manager; when nothing opens it, the same beep and dialog,
// naming the folder. Answers whether it was opened.
bool ShowFolder(const platform::FolderItem& folder);

}  // namespace Fncts
