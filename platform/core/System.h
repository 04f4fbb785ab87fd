#pragma once
// Small system services: the tick counter, the clock, beeps, the screen, modifier keys and
// opening links with the desktop's default application.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Sixtieths of a second since the machine started.
std::int64_t Ticks();
// Microseconds since the machine started.
std::int64_t Microseconds();
// The current date and time.
QDateTime Now();

void Beep();

// Ends the process at once with this exit code, its standard streams flushed, without the
// cleanup at exit (static objects, the libraries' own): for a process one of whose threads
// is held inside a library whose cleanup would wait on it.
[[noreturn]] void EndProcessNow(int code);

// The available area of the main screen.
QRect ScreenRect();
// True when the top edge of a window's content area at frame (where the desktop hangs its
// title bar) lies within the available area of the screens: the user can reach the title bar.
bool TitleBarOnScreen(const QRect& frame);

// Modifier keys held now that the user pressed in one of the program's windows while it
// had the keyboard (DesktopApplication::OwnModifiers): a modifier held for another window,
// for the desktop (Alt+Tab) or since before the program had the keyboard reads as up.
Qt::KeyboardModifiers KeyModifiers();
bool ControlKey();   // Ctrl, the shortcut key
bool OptionKey();    // Alt
bool ShiftKey();
bool MetaKey();      // the Meta key (Super on most keyboards)
// For as long as it lives (the program handles a repeat of a key held down), the modifier
// keys read as they were held at the key's press: the repeat does what the press did. An
// event loop run meanwhile (a question) reads them as they are.
class KeyStateOfPress {
public:
  explicit KeyStateOfPress(std::optional<Qt::KeyboardModifiers> atPress);
  ~KeyStateOfPress();
  KeyStateOfPress(const KeyStateOfPress&) = delete;
  KeyStateOfPress& operator=(const KeyStateOfPress&) = delete;

private:
  std::optional<Qt::KeyboardModifiers> previous_;
  int previousLevel_ = 0;
};

// While a control handles a mouse press: the press is a contextual (right-button) click.
bool IsContextualClick();
// Marks the mouse press being handled for as long as it lives.
class ContextualClick {
public:
  explicit ContextualClick(bool contextual);
  ~ContextualClick();
  ContextualClick(const ContextualClick&) = delete;
  ContextualClick& operator=(const ContextualClick&) = delete;

private:
  bool previous_;
};

// Opens an http, https or mailto link with the desktop's handler; other schemes are
// refused (false), and so is a link no handler could be started for. The desktop's opener
// (xdg-open) is the user's program: it is run and left to end by itself, and a quit
// neither waits for it nor ends it. failed, when given, is called later from the event
// loop should it fail to start or end with a failure, only while the program runs.
bool ShowURL(const QString& url, std::function<void()> failed = {});

}  // namespace platform
