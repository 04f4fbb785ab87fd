// A text control's own keys, on an X server with Qt's X11 bindings: which standard key a
// key is for each kind of text control, editable or read-only, and that a menu shortcut
// on such a key leaves it to the focused control in any window, while the same shortcut
// acts from anywhere else.

#include "platform/controls/DesktopMenuItem.h"
#include "platform/controls/TextControlKeys.h"
#include "platform/controls/TextView.h"
#include "platform/core/Application.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using SK = QKeySequence::StandardKey;

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

enum Kind { Line, Text, Plain };
const char* const kKindNames[] = {"line edit", "text edit", "plain text edit"};

struct KeyCase {
  const char* name;
  QKeyCombination key;
  // The standard key by kind (Line, Text, Plain), editable then read-only; none: not the
  // control's.
  std::optional<SK> editable[3];
  std::optional<SK> readOnly[3];
};

constexpr auto C = Qt::ControlModifier;
constexpr auto S = Qt::ShiftModifier;
constexpr auto A = Qt::AltModifier;
const std::nullopt_t no = std::nullopt;
constexpr QKeyCombination K(Qt::KeyboardModifiers mods, Qt::Key key) { return QKeyCombination(mods, key); }

const KeyCase kCases[] = {
    {"Ctrl+K", K(C, Qt::Key_K), {SK::DeleteEndOfLine, SK::DeleteEndOfLine, SK::DeleteEndOfLine}, {no, no, no}},
    {"Ctrl+U", K(C, Qt::Key_U), {SK::DeleteCompleteLine, no, no}, {no, no, no}},
    {"Ctrl+Backspace", K(C, Qt::Key_Backspace), {SK::DeleteStartOfWord, SK::DeleteStartOfWord, SK::DeleteStartOfWord}, {no, no, no}},
    {"Ctrl+Del", K(C, Qt::Key_Delete), {SK::DeleteEndOfWord, SK::DeleteEndOfWord, SK::DeleteEndOfWord}, {no, no, no}},
    {"Ctrl+D", K(C, Qt::Key_D), {SK::Delete, SK::Delete, SK::Delete}, {no, no, no}},
    {"Ctrl+A", K(C, Qt::Key_A), {SK::SelectAll, SK::SelectAll, SK::SelectAll}, {SK::SelectAll, SK::SelectAll, SK::SelectAll}},
    {"Ctrl+C", K(C, Qt::Key_C), {SK::Copy, SK::Copy, SK::Copy}, {SK::Copy, SK::Copy, SK::Copy}},
    {"Ctrl+X", K(C, Qt::Key_X), {SK::Cut, SK::Cut, SK::Cut}, {no, no, no}},
    {"Ctrl+V", K(C, Qt::Key_V), {SK::Paste, SK::Paste, SK::Paste}, {no, no, no}},
    {"Shift+Ins", K(S, Qt::Key_Insert), {SK::Paste, SK::Paste, SK::Paste}, {no, no, no}},
    {"Ctrl+Z", K(C, Qt::Key_Z), {SK::Undo, SK::Undo, SK::Undo}, {no, no, no}},
    {"Ctrl+Shift+Z", K(C | S, Qt::Key_Z), {SK::Redo, SK::Redo, SK::Redo}, {no, no, no}},
    {"Ctrl+E", K(C, Qt::Key_E), {SK::MoveToEndOfLine, SK::MoveToEndOfLine, SK::MoveToEndOfLine}, {SK::MoveToEndOfLine, no, no}},
    {"Ctrl+Right", K(C, Qt::Key_Right), {SK::MoveToNextWord, SK::MoveToNextWord, SK::MoveToNextWord}, {SK::MoveToNextWord, no, no}},
    {"Ctrl+Shift+Left", K(C | S, Qt::Key_Left), {SK::SelectPreviousWord, SK::SelectPreviousWord, SK::SelectPreviousWord}, {SK::SelectPreviousWord, no, no}},
    {"Ctrl+End", K(C, Qt::Key_End), {no, SK::MoveToEndOfDocument, SK::MoveToEndOfDocument}, {no, no, no}},
    // Keys no text control acts on: menu shortcuts of a program keep them.
    {"Ctrl+N", K(C, Qt::Key_N), {no, no, no}, {no, no, no}},
    {"Ctrl+W", K(C, Qt::Key_W), {no, no, no}, {no, no, no}},
    {"Ctrl+Q", K(C, Qt::Key_Q), {no, no, no}, {no, no, no}},
    {"Ctrl+.", K(C, Qt::Key_Period), {no, no, no}, {no, no, no}},
    {"Ctrl+,", K(C, Qt::Key_Comma), {no, no, no}, {no, no, no}},
    {"Alt+K", K(A, Qt::Key_K), {no, no, no}, {no, no, no}},
    {"Ctrl+Alt+K", K(C | A, Qt::Key_K), {no, no, no}, {no, no, no}},
};

std::unique_ptr<QWidget> Make(Kind kind, bool readOnly) {
  switch (kind) {
    case Line: {
      auto w = std::make_unique<QLineEdit>();
      w->setReadOnly(readOnly);
      return w;
    }
    case Text: {
      auto w = std::make_unique<QTextEdit>();
      w->setReadOnly(readOnly);
      return w;
    }
    case Plain: {
      auto w = std::make_unique<QPlainTextEdit>();
      w->setReadOnly(readOnly);
      return w;
    }
  }
  return nullptr;
}

}  // namespace

TEST(TextControlKeys, TheKeysEachKindOfTextControlActsOnInEachState) {
  if (!OnX11()) GTEST_SKIP() << "runs on an X server of its own";
  for (Kind kind : {Line, Text, Plain})
    for (bool readOnly : {false, true}) {
      const auto control = Make(kind, readOnly);
      for (const KeyCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " in a " + (readOnly ? "read-only " : "") + kKindNames[kind]);
        EXPECT_EQ(TextControlKey(control.get(), c.key), readOnly ? c.readOnly[kind] : c.editable[kind]);
      }
    }
  // A read-only text view acts on the keys a read-only text edit acts on.
  TextView view;
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " in a read-only text view");
    EXPECT_EQ(TextControlKey(&view, c.key), c.readOnly[Text]);
  }
  // The keypad modifier does not count; a widget that is not a text control has no keys.
  QLineEdit line;
  EXPECT_EQ(TextControlKey(&line, QKeyCombination(Qt::KeypadModifier, Qt::Key_End)), SK::MoveToEndOfLine);
  QPushButton button;
  EXPECT_EQ(TextControlKey(&button, QKeyCombination(C, Qt::Key_A)), std::nullopt);
  EXPECT_EQ(TextControlKey(nullptr, QKeyCombination(C, Qt::Key_A)), std::nullopt);
}

namespace {

// A window of its own with a Ctrl+K shortcut of the bar, a line edit, a text edit, a
// read-only text edit and a button.
struct BarWindow {
  DesktopMenuBar bar;
  DesktopMenuItem* item = nullptr;
  QWidget window;
  QLineEdit* line = new QLineEdit(QStringLiteral("casino.tes"));
  QTextEdit* text = new QTextEdit;
  QTextEdit* shown = new QTextEdit;
  QPushButton* button = new QPushButton(QStringLiteral("Go"));

  BarWindow() {
    auto* menu = new DesktopMenuItem(QStringLiteral("File"));
    menu->setName(QStringLiteral("FileMenu"));
    bar.AddMenu(menu);
    item = new DesktopMenuItem(QStringLiteral("Purge"));
    item->setName(QStringLiteral("Purge"));
    item->setShortcut(QStringLiteral("Cmd+K"));
    menu->AddMenu(item);
    item->setEnabled(true);
    window.addAction(item->action());
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{line, text, shown, button}) layout->addWidget(w);
    text->setPlainText(QStringLiteral("casino.tes\nsecond line"));
    shown->setPlainText(QStringLiteral("casino.tes"));
    shown->setReadOnly(true);
    window.show();
    window.activateWindow();
  }
};

}  // namespace

TEST(TextControlKeys, AShortcutOnAFieldsOwnKeyLeavesItToTheFieldAndActsFromElsewhere) {
  if (!OnX11()) GTEST_SKIP() << "runs on an X server of its own";
  BarWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  QSignalSpy triggered(w.item->action(), &QAction::triggered);
  auto press = [&](QWidget* target) {
    target->setFocus();
    EXPECT_TRUE(kgtest::WaitFor([&] { return QApplication::focusWidget() == target; }));
    QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
  };

  w.line->setCursorPosition(6);
  press(w.line);
  EXPECT_EQ(w.line->text(), "casino") << "deleted to the end of the line";
  EXPECT_EQ(triggered.count(), 0);

  QTextCursor c = w.text->textCursor();
  c.setPosition(6);
  w.text->setTextCursor(c);
  press(w.text);
  EXPECT_EQ(w.text->toPlainText(), "casino\nsecond line");
  EXPECT_EQ(triggered.count(), 0);

  // Read-only, the text is not the user's to edit: the shortcut acts, the text stays.
  press(w.shown);
  EXPECT_EQ(triggered.count(), 1);
  EXPECT_EQ(w.shown->toPlainText(), "casino.tes");

  press(w.button);
  EXPECT_EQ(triggered.count(), 2);
}

// A command acts once per press of its key: the repeats of the key held down (a purge's
// or a fetch's key held past the first one's end) act no more.
TEST(TextControlKeys, AMenuCommandActsOncePerPressOfItsKey) {
  if (!OnX11()) GTEST_SKIP() << "runs on an X server of its own";
  platform::DesktopApplication app;
  BarWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  QSignalSpy triggered(w.item->action(), &QAction::triggered);
  w.button->setFocus();
  ASSERT_TRUE(kgtest::WaitFor([&] { return QApplication::focusWidget() == w.button; }));
  QTest::simulateEvent(w.button, true, Qt::Key_K, Qt::ControlModifier, QString(), false);
  EXPECT_EQ(triggered.count(), 1);
  // Marked as repeats, or (as X gives them) a release and a press of one instant.
  for (int k = 0; k < 5; ++k) QTest::simulateEvent(w.button, true, Qt::Key_K, Qt::ControlModifier, QString(), true);
  for (ulong time = 1000; time < 1200; time += 40) {
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);
    up.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&up);
    qApp->notify(w.button, &up);
    if (!qt_sendShortcutOverrideEvent(w.button, time, Qt::Key_K, Qt::ControlModifier)) {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
      down.setTimestamp(time);
      QSpontaneKeyEvent::setSpontaneous(&down);
      qApp->notify(w.button, &down);
    }
  }
  QTest::simulateEvent(w.button, false, Qt::Key_K, Qt::ControlModifier, QString(), false);
  EXPECT_EQ(triggered.count(), 1) << "acted again from a key held down";
  QTest::keyClick(w.button, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(triggered.count(), 2);
}

// What acts once for a key held down (a button's Return, a menu command's shortcut, a key
// that went down in another window) still acts once when a modifier goes down and up
// during the hold, its repeats then carrying the modifier.
TEST(TextControlKeys, AButtonOrACommandActsOnceWhenAModifierGoesDownDuringTheHold) {
  if (!OnX11()) GTEST_SKIP() << "runs on an X server of its own";
  platform::DesktopApplication app;
  BarWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  w.button->setAutoDefault(true);  // Return presses it, as in a dialog
  QSignalSpy clicked(w.button, &QPushButton::clicked);
  QSignalSpy triggered(w.item->action(), &QAction::triggered);
  QWidget box;  // the window a key went down in, that the key closed
  const QString text = w.text->toPlainText();
  using Key = kgtest::HeldKeys::Key;
  const Key ret{Qt::Key_Return, QStringLiteral("\r")};
  const Key k{Qt::Key_K, QString()};
  const auto focus = [](QWidget* target) {
    target->setFocus();
    return kgtest::WaitFor([&] { return QApplication::focusWidget() == target; });
  };
  int presses = 0, commands = 0;
  for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
    for (bool marked : {false, true}) {
      SCOPED_TRACE(QKeySequence(modifier).toString().toStdString() + (marked ? ", marked" : ", unmarked"));
      kgtest::HeldKeys keys;
      const auto hold = [&](QWidget* to, const Key& key, Qt::Key midHold) {
        keys.repeats(to, key, marked, 2);
        keys.pressModifier(to, midHold);
        keys.repeats(to, key, marked, 2);
        keys.releaseModifier(to, midHold);
        keys.repeats(to, key, marked, 2);
        keys.release(to, key);
      };
      ASSERT_TRUE(focus(w.button));
      keys.press(w.button, ret);
      hold(w.button, ret, modifier);
      EXPECT_EQ(clicked.count(), ++presses) << "the button pressed again";

      if (modifier != Qt::Key_Control) {
        keys.pressModifier(w.button, Qt::Key_Control);
        keys.press(w.button, k);
        hold(w.button, k, modifier);
        keys.releaseModifier(w.button, Qt::Key_Control);
        EXPECT_EQ(triggered.count(), ++commands) << "the command acted again";
      }

      keys.press(&box, ret);
      ASSERT_TRUE(focus(w.text));
      hold(w.text, ret, modifier);
      EXPECT_EQ(w.text->toPlainText(), text) << "typed where the key did not go down";
    }
  EXPECT_EQ(clicked.count(), 6);
  EXPECT_EQ(triggered.count(), 4);
}
