// The menu keys against the text fields' own keys, on an X server with Qt's X11 bindings
// (where Ctrl+K deletes to the end of a line): with spam listed, a menu key that is one
// of the focused field's own keys edits the field and the menu item does not act; any
// other menu key acts as from anywhere; from the message list every item acts.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "common/Fncts.h"
#include "mainwindow/WinMain.h"
#include "platform/controls/DesktopListBox.h"
#include "platform/controls/DesktopTextArea.h"
#include "platform/controls/DesktopTextField.h"
#include "platform/controls/TextControlKeys.h"
#include "platform/controls/TextView.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/support/HeldKeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <map>

using namespace platform;

namespace {

using SK = QKeySequence::StandardKey;

// Where the keyboard focus is.
enum Focus { BlockField, PassField, MessageText, MessageList };
const char* const kFocusNames[] = {"block-list field", "pass-list field", "message text", "message list"};

// What a key does from one place.
enum Outcome {
  Acts,      // the menu item acts
  Field,     // the field's own key: the field acts on it, the menu item does not
  Disabled,  // the item is disabled there, as before: neither acts
};

struct MenuKey {
  const char* item;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  std::optional<SK> fieldKey;  // its standard key in an editable field, if any
  Outcome outcome[4];          // by Focus
};

// Every menu shortcut of the program. Idle with spam listed, FichierStop is disabled;
// the Edit items follow the focused text control (disabled outside one, Undo, Cut and
// Paste in an editable one only).
const MenuKey kKeys[] = {
    {"Fich_Relever", Qt::Key_N, Qt::ControlModifier, {}, {Acts, Acts, Acts, Acts}},
    {"Fich_Purger", Qt::Key_K, Qt::ControlModifier, SK::DeleteEndOfLine, {Field, Field, Acts, Acts}},
    {"FichierStop", Qt::Key_Period, Qt::ControlModifier, {}, {Disabled, Disabled, Disabled, Disabled}},
    {"FichierQuitter", Qt::Key_Q, Qt::ControlModifier, {}, {Acts, Acts, Acts, Acts}},
    {"EditUndo", Qt::Key_Z, Qt::ControlModifier, SK::Undo, {Field, Field, Disabled, Disabled}},
    {"EditCut", Qt::Key_X, Qt::ControlModifier, SK::Cut, {Field, Field, Disabled, Disabled}},
    {"EditCopy", Qt::Key_C, Qt::ControlModifier, SK::Copy, {Field, Field, Field, Disabled}},
    {"EditPaste", Qt::Key_V, Qt::ControlModifier, SK::Paste, {Field, Field, Disabled, Disabled}},
    {"EditSelectAll", Qt::Key_A, Qt::ControlModifier, SK::SelectAll, {Field, Field, Field, Disabled}},
    {"ApplePrefs", Qt::Key_Comma, Qt::ControlModifier, {}, {Acts, Acts, Acts, Acts}},
    {"WinFermer", Qt::Key_W, Qt::ControlModifier, {}, {Acts, Acts, Acts, Acts}},
    {"AideAide", Qt::Key_Question, Qt::ControlModifier, {}, {Acts, Acts, Acts, Acts}},
};

const char* const kHandled[] = {"AideAide",     "AppleAPropos", "AppleVMaJ",  "ApplePrefs",  "FichierStop",
                                "Fich_Purger",  "Fich_Relever", "WinProgMenu", "WinFermer",  "WinLogMenu",
                                "WinTteFenPplan", "FichierQuitter"};

// The main window shown and active, idle, with two spam and one other message listed.
// Each program item (the quit item too) answers by recording its name.
class MenuKeys : public MessagesTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs on an X server of its own";
    MessagesTest::SetUp();
    SetLists({QStringLiteral("casino")}, {});
    Add(Message("From: a@club.test\r\nTo: claire@example.org\r\nSubject: Casino night", "Tonight."));
    Add(Message("From: y@spam.tes\r\nTo: claire@example.org\r\nSubject: Casino bonus", "Now."));
    Add(Message("From: b@example.org\r\nTo: claire@example.org\r\nSubject: Lunch", "Noon."));
    w().CompterMessages(true);
    ASSERT_EQ(w().NbSpam, 2);
    Fncts::DrapMenu = true;
    Fncts::AinitProg = true;
    App::instance().EnableMenuBoutons();
    for (const char* name : kHandled)
      App::instance().AddMenuHandler(name, [this, name] {
        chosen << name;
        return true;
      });
    w().Show();
    w().BringToFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w().widget()));
  }

  QWidget* Focused(Focus f) {
    switch (f) {
      case BlockField: return w().EditFieldBloquer()->lineEdit();
      case PassField: return w().EditFieldPasser()->lineEdit();
      case MessageText: return w().TxtAreaSource()->textView();
      case MessageList: return w().ListBoxMessages()->view();
    }
    return nullptr;
  }
  // Gives the focus to f, on its tab, and waits until it has it.
  void FocusOn(Focus f) {
    w().TabPanelMessFiltr()->setSelectedPanelIndex(f == BlockField || f == PassField ? 1 : 0);
    QWidget* widget = Focused(f);
    widget->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(kgtest::WaitFor([&] { return QApplication::focusWidget() == widget; })) << "the focus is elsewhere";
  }

  QStringList chosen;
};

// A field's state: its text, its selected text and the clipboard's.
struct State {
  QString text, selected, clipboard;
  bool operator==(const State&) const = default;
};
std::ostream& operator<<(std::ostream& os, const State& s) {
  return os << '"' << s.text.toStdString() << "\" selected \"" << s.selected.toStdString() << "\" clipboard \""
            << s.clipboard.toStdString() << '"';
}

// An editable field holding "casino.tes", where the user typed "x" after "casino" and then
// selected it with Shift+Left: what each of its own keys leaves.
State AfterFieldKey(SK key) {
  switch (key) {
    case SK::DeleteEndOfLine: return {"casino", "", "x.tes"};  // from the cursor, the selection's start
    case SK::Undo: return {"casino.tes", "", "clip"};
    case SK::Cut: return {"casino.tes", "", "x"};
    case SK::Copy: return {"casinox.tes", "x", "x"};
    case SK::Paste: return {"casinoclip.tes", "", "clip"};
    case SK::SelectAll: return {"casinox.tes", "casinox.tes", "clip"};
    default: return {};
  }
}

}  // namespace

TEST_F(MenuKeys, EveryMenuKeyInEveryPlaceWithSpamListed) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const MenuKey& k : kKeys) {
    for (Focus f : {BlockField, PassField, MessageText, MessageList}) {
      SCOPED_TRACE(std::string(k.item) + " in the " + kFocusNames[f]);
      const Outcome expected = k.outcome[f];
      QWidget* target = Focused(f);
      FocusOn(f);
      if (HasFatalFailure()) return;
      auto* line = qobject_cast<QLineEdit*>(target);
      auto* text = qobject_cast<platform::TextView*>(target);
      auto state = [&] {
        if (line) return State{line->text(), line->selectedText(), clipboard->text()};
        if (text) return State{text->text(), text->selectedText(), clipboard->text()};
        return State{{}, {}, clipboard->text()};
      };
      clipboard->setText(QStringLiteral("clip"));
      ASSERT_TRUE(kgtest::WaitFor([&] { return clipboard->text() == "clip"; }));
      if (line) {
        line->setText(QStringLiteral("casino.tes"));
        line->setCursorPosition(6);
        QTest::keyClick(line, Qt::Key_X);
        QTest::keyClick(line, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(line->selectedText(), "x");
      } else if (text) {
        w().TxtAreaSource()->setText(QStringLiteral("Win at the casino tonight"));
        text->setSelection(11, 17);
      }
      const State before = state();
      MenuBar1::instance().FindItem(k.item)->setEnabled(true);
      QSignalSpy triggered(MenuBar1::instance().FindItem(k.item)->action(), &QAction::triggered);
      chosen.clear();

      QTest::keyClick(target, k.key, k.mods);

      EXPECT_EQ(triggered.count(), expected == Acts ? 1 : 0) << "the menu item acted or not";
      const bool handled = std::find(std::begin(kHandled), std::end(kHandled), std::string_view(k.item)) != std::end(kHandled);
      if (handled) {
        EXPECT_EQ(chosen, expected == Acts ? QStringList{k.item} : QStringList{});
      }
      const State after = state();
      if (expected == Field && line) {
        ASSERT_TRUE(k.fieldKey);
        EXPECT_EQ(TextControlKey(line, QKeyCombination(k.mods, k.key)), k.fieldKey);
        EXPECT_TRUE(kgtest::WaitFor([&] { return state() == AfterFieldKey(*k.fieldKey); }))
            << "the field's own key: " << state() << " from " << before;
      } else if (expected == Field && text) {
        const State want = k.fieldKey == SK::Copy ? State{before.text, "casino", "casino"}
                                                  : State{before.text, before.text, "clip"};
        EXPECT_TRUE(kgtest::WaitFor([&] { return state() == want; })) << state() << " from " << before;
      } else {
        EXPECT_EQ(after.text, before.text) << "a menu key leaves the text as it is";
        EXPECT_EQ(TextControlKey(target, QKeyCombination(k.mods, k.key)), std::nullopt);
      }
    }
  }
}

namespace {

// Counts the presses of keys that reach a widget, past the application's filters.
struct PressCounter : QObject {
  explicit PressCounter(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    return false;
  }
  int presses = 0;
};

// Keys that only change what other keys mean, pressed during a hold: the modifiers, and
// two that Qt names no key for, told by their X keysym (Caps Lock set to switch layouts,
// and Level 5 shift; their scan codes on a PC keyboard).
struct MidHold {
  const char* name;
  kgtest::HeldKeys::Key key;
};
const MidHold kMidHold[] = {
    {"Shift", {Qt::Key_Shift, {}}},
    {"Ctrl", {Qt::Key_Control, {}}},
    {"Alt", {Qt::Key_Alt, {}}},
    {"Meta", {Qt::Key_Meta, {}}},
    {"layout switch", {0, {}, 66, 0xfe08}},
    {"Level 5 shift", {0, {}, 94, 0xfe11}},
};

}  // namespace

// A key held in the message list, a field or the message text goes on repeating when a
// key that only changes what other keys mean goes down or up during the hold, as X
// repeats it: each repeat reaches the control with the modifiers of the moment, and the
// program reads it as it read the press. The field's key is told by its scan code, since
// with Shift the repeats of "1" come as "!".
TEST_F(MenuKeys, AKeyHeldRepeatsThroughAModifierPressedAndLetGoDuringTheHold) {
  for (int i = 0; i < 5; ++i)
    Add(Message("From: c@example.org\r\nTo: claire@example.org\r\nSubject: Row " + QByteArray::number(i), "Text."));
  ASSERT_EQ(w().ListBoxMessages()->RowCount(), 8);
  QString lines;
  for (int i = 0; i < 300; ++i) lines += QStringLiteral("line %1\n").arg(i);
  using Key = kgtest::HeldKeys::Key;
  const auto keyIn = [](Focus f, Qt::KeyboardModifiers mods) -> Key {
    if (f != BlockField) return {Qt::Key_Down, QString()};
    // US layout: the "1" key is scan code 10 under X.
    if (mods & Qt::ShiftModifier) return {Qt::Key_Exclam, QStringLiteral("!"), 10};
    return {Qt::Key_1, QStringLiteral("1"), 10};
  };
  for (Focus f : {MessageList, BlockField, MessageText})
    for (const MidHold& modifier : kMidHold)
      for (bool marked : {false, true}) {
        SCOPED_TRACE(std::string(kFocusNames[f]) + ", " + modifier.name + (marked ? ", marked" : ", unmarked"));
        QWidget* target = Focused(f);
        FocusOn(f);
        if (HasFatalFailure()) return;
        if (f == MessageList) w().ListBoxMessages()->setSelectedRowIndex(0);
        if (f == BlockField) w().EditFieldBloquer()->lineEdit()->clear();
        if (f == MessageText) {
          w().TxtAreaSource()->setText(lines);
          ASSERT_EQ(w().TxtAreaSource()->textView()->topLine(), 0);
        }
        PressCounter reached(target);
        kgtest::HeldKeys keys;
        const auto hold = [&](int repeats) {
          if (repeats == 0) keys.press(target, keyIn(f, keys.modifiers()));
          else keys.repeats(target, keyIn(f, keys.modifiers()), marked, repeats);
        };
        hold(0);
        hold(2);
        keys.pressModifier(target, modifier.key);
        hold(2);
        keys.releaseModifier(target, modifier.key);
        hold(2);
        keys.release(target, keyIn(f, keys.modifiers()));
        // The press and six repeats, besides the modifier's own press.
        EXPECT_EQ(reached.presses, 8) << "the repeats stopped";
        if (f == MessageList) {
          // A row down at each press and repeat, those with Ctrl too (which leaves the
          // list's arrows alone only when it was down at the press).
          EXPECT_EQ(w().ListBoxMessages()->SelectedRowIndex(), 7);
        } else if (f == BlockField) {
          // The field types as any Qt field: "!" with Shift, nothing with Ctrl.
          const char* typed = modifier.key.key == Qt::Key_Shift     ? "111!!11"
                              : modifier.key.key == Qt::Key_Control ? "11111"
                                                                    : "1111111";
          EXPECT_EQ(w().EditFieldBloquer()->lineEdit()->text(), typed);
        } else if (f == MessageText) {
          EXPECT_EQ(w().TxtAreaSource()->textView()->topLine(), 7) << "a line down at each press";
        }
      }
  EXPECT_TRUE(chosen.isEmpty()) << "a menu item acted";
}

// A mark key held on one row marks that row alone, whatever modifier goes down during the
// hold: each repeat does what the press did. The mark of every row that Shift makes of it
// needs a press of its own.
TEST_F(MenuKeys, AMarkKeyHeldOnOneRowMarksItAloneThroughAModifierPressedDuringTheHold) {
  for (int i = 0; i < 5; ++i)
    Add(Message("From: c@example.org\r\nTo: claire@example.org\r\nSubject: Row " + QByteArray::number(i), "Text."));
  DesktopListBox* list = w().ListBoxMessages();
  ASSERT_EQ(list->RowCount(), 8);
  // The class of each message by its number (the list sorts its rows after a mark).
  const auto classes = [&] {
    std::map<QString, QString> byNumber;
    for (int r = 0; r < list->RowCount(); ++r) byNumber[list->CellTextAt(r, 1)] = list->CellTextAt(r, 10);
    return byNumber;
  };
  const auto markAll = [&](const char* cls) {
    for (int r = 0; r < list->RowCount(); ++r) list->setCellTextAt(r, 10, QString::fromLatin1(cls));
    w().CompterMessages(true);
  };
  // The row of "Row 2", a message no word classes.
  const auto selectOne = [&] {
    for (int r = 0; r < list->RowCount(); ++r)
      if (list->CellTextAt(r, 5) == "Row 2") list->setSelectedRowIndex(r);
    ASSERT_EQ(list->CellTextAt(list->SelectedRowIndex(), 5), "Row 2");
  };
  using Key = kgtest::HeldKeys::Key;
  struct MarkKey {
    const char* name;
    Key key;  // a letter's text follows the modifiers
    const char* from;  // the class of every row before
    bool spam;         // marks spam
  };
  const MarkKey kMarks[] = {
      {"Right", {Qt::Key_Right, {}, 114}, "inco", true},
      {"Delete", {Qt::Key_Delete, QStringLiteral("\x7f"), 119}, "inco", true},
      {"BackSpace", {Qt::Key_Backspace, QStringLiteral("\b"), 22}, "inco", true},
      {"Left", {Qt::Key_Left, {}, 113}, "spam", false},
      {"space", {Qt::Key_Space, QStringLiteral(" "), 65}, "inco", false},
      {"V", {Qt::Key_V, QStringLiteral("v"), 55}, "spam", false},
      {"B", {Qt::Key_B, QStringLiteral("b"), 56}, "inco", false},
  };
  const auto typed = [](Key k, Qt::KeyboardModifiers mods) {
    if (k.key >= Qt::Key_A && k.key <= Qt::Key_Z)
      k.text = (mods & Qt::ControlModifier) ? QString(QChar(k.key - Qt::Key_A + 1))
               : (mods & Qt::ShiftModifier) ? k.text.toUpper()
                                            : k.text;
    return k;
  };
  FocusOn(MessageList);
  if (HasFatalFailure()) return;
  QWidget* target = Focused(MessageList);
  for (const MarkKey& m : kMarks) {
    SCOPED_TRACE(m.name);
    // What one press does, alone.
    markAll(m.from);
    selectOne();
    const std::map<QString, QString> before = classes();
    {
      kgtest::HeldKeys keys;
      keys.press(target, m.key);
      keys.release(target, m.key);
    }
    const std::map<QString, QString> once = classes();
    int changed = 0;
    for (const auto& [no, cls] : once) changed += before.at(no) != cls;
    ASSERT_EQ(changed, 1) << "one press marks the selected row";

    for (const MidHold& modifier : kMidHold)
      for (bool marked : {false, true}) {
        SCOPED_TRACE(std::string(modifier.name) + (marked ? ", marked" : ", unmarked"));
        markAll(m.from);
        selectOne();
        kgtest::HeldKeys keys;
        // Odd counts of acts, before and with the modifier: space turns a mark over at each.
        keys.press(target, m.key);
        keys.repeats(target, m.key, marked, 1);
        keys.pressModifier(target, modifier.key);
        keys.repeats(target, typed(m.key, keys.modifiers()), marked, 3);
        keys.release(target, typed(m.key, keys.modifiers()));
        EXPECT_EQ(classes(), once) << "the repeats did more than the press";
        if (modifier.key.key == Qt::Key_Shift && m.spam) {
          keys.press(target, m.key);
          keys.release(target, m.key);
          EXPECT_EQ(w().NbSpam, list->RowCount()) << "a press with Shift marks every row";
        }
        keys.releaseModifier(target, modifier.key);
      }
  }
  EXPECT_TRUE(chosen.isEmpty()) << "a menu item acted";
}
