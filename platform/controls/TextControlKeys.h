#pragma once
// The keys a text control acts on itself: the standard keys (delete to the end of the
// line, select all, undo, move by word, ...) that Qt's line edit and text edits act on,
// each with the bindings the platform theme gives it. Such a key in a focused text
// control is the control's, whatever the window: no menu shortcut acts on it.

#include <QKeySequence>
#include <optional>

class QWidget;

namespace platform {

// The standard key that `key` is for `control` on this platform, when the control (a
// line edit, a text edit, a plain text edit or a read-only text view) acts on that key itself in its present
// state: a read-only control only on the keys that do not edit (copy, select all, and
// the moves it makes). None for any other widget or key.
std::optional<QKeySequence::StandardKey> TextControlKey(const QWidget* control, QKeyCombination key);

}  // namespace platform
