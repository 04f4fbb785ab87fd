#include "platform/controls/TextControlKeys.h"

#include "platform/controls/TextView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

using SK = QKeySequence::StandardKey;

// What Qt's line edit acts on: looking keys in every state, editing keys unless read-only.
constexpr SK kLineLooking[] = {
    SK::Copy,           SK::SelectAll,          SK::MoveToNextChar,     SK::MoveToPreviousChar,
    SK::SelectNextChar, SK::SelectPreviousChar, SK::MoveToNextWord,     SK::MoveToPreviousWord,
    SK::SelectNextWord, SK::SelectPreviousWord, SK::MoveToStartOfLine,  SK::MoveToEndOfLine,
    SK::MoveToStartOfBlock, SK::MoveToEndOfBlock, SK::SelectStartOfLine, SK::SelectEndOfLine,
    SK::SelectStartOfBlock, SK::SelectEndOfBlock,
};
constexpr SK kLineEditing[] = {
    SK::Undo,   SK::Redo,              SK::Cut,             SK::Paste,           SK::Delete,
    SK::DeleteStartOfWord, SK::DeleteEndOfWord, SK::DeleteEndOfLine, SK::DeleteCompleteLine,
};

// What Qt's text edits (rich and plain) act on: copy and select all always, the cursor
// moves when the keyboard may select, the page moves also when editable, the rest when
// editable. Unlike the line edit, they leave "delete the complete line" alone.
constexpr SK kTextAlways[] = {SK::Copy, SK::SelectAll};
constexpr SK kTextMoves[] = {
    SK::MoveToNextChar,      SK::MoveToPreviousChar,  SK::SelectNextChar,       SK::SelectPreviousChar,
    SK::MoveToNextWord,      SK::MoveToPreviousWord,  SK::SelectNextWord,       SK::SelectPreviousWord,
    SK::MoveToNextLine,      SK::MoveToPreviousLine,  SK::SelectNextLine,       SK::SelectPreviousLine,
    SK::MoveToStartOfLine,   SK::MoveToEndOfLine,     SK::SelectStartOfLine,    SK::SelectEndOfLine,
    SK::MoveToStartOfBlock,  SK::MoveToEndOfBlock,    SK::SelectStartOfBlock,   SK::SelectEndOfBlock,
    SK::MoveToStartOfDocument, SK::MoveToEndOfDocument, SK::SelectStartOfDocument, SK::SelectEndOfDocument,
    SK::SelectNextPage,      SK::SelectPreviousPage,
};
constexpr SK kTextPages[] = {SK::MoveToNextPage, SK::MoveToPreviousPage};
constexpr SK kTextEditing[] = {
    SK::Undo,   SK::Redo,   SK::Cut,   SK::Paste,   SK::Delete,   SK::Backspace,
    SK::DeleteStartOfWord, SK::DeleteEndOfWord, SK::DeleteEndOfLine,
    SK::InsertParagraphSeparator, SK::InsertLineSeparator,
};

// As QKeyEvent::matches: the keypad and group-switch modifiers do not count.
template <std::size_t N>
std::optional<SK> find(const SK (&keys)[N], QKeyCombination key) {
  const QKeySequence pressed(QKeyCombination(
      key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), key.key()));
  for (SK sk : keys)
    if (QKeySequence::keyBindings(sk).contains(pressed)) return sk;
  return std::nullopt;
}

std::optional<SK> textEditKey(Qt::TextInteractionFlags flags, QKeyCombination key) {
  if (auto sk = find(kTextAlways, key)) return sk;
  if (flags & Qt::TextSelectableByKeyboard)
    if (auto sk = find(kTextMoves, key)) return sk;
  if (flags & (Qt::TextSelectableByKeyboard | Qt::TextEditable))
    if (auto sk = find(kTextPages, key)) return sk;
  if (flags & Qt::TextEditable) return find(kTextEditing, key);
  return std::nullopt;
}

}  // namespace

std::optional<QKeySequence::StandardKey> TextControlKey(const QWidget* control, QKeyCombination key) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) {
    if (auto sk = find(kLineLooking, key)) return sk;
    return line->isReadOnly() ? std::nullopt : find(kLineEditing, key);
  }
  if (auto* text = qobject_cast<const QTextEdit*>(control)) return textEditKey(text->textInteractionFlags(), key);
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
    return textEditKey(plain->textInteractionFlags(), key);
  // A read-only view copies and selects all, as a read-only text edit does.
  if (qobject_cast<const TextView*>(control)) return find(kTextAlways, key);
  return std::nullopt;
}

}  // namespace platform
