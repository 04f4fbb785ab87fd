/*
 * Turns a tree of menu items, each owning one QAction, into Qt menus, and routes a chosen item
 * back to the program. A triggered action climbs the parent links to its root; if that is a menu
 * bar, the application's handler gets the first say, then quitting, then the built-in edit
 * commands on the focused text control. Enabling is refreshed just before a menu opens and just
 * before a shortcut of the bar is matched, so it need not be kept current in between. Leaf items
 * lend their own action to the menus built from them, so later changes to text, state or shortcut
 * show there directly.
 */
#include "platform/controls/DesktopMenuItem.h"

#include "platform/controls/TextControlKeys.h"
#include "platform/controls/TextView.h"
#include "platform/core/Application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

// "ctrl" and "control" differ: the first gives Qt's Control modifier, like "cmd", the second Meta.
// An unknown word adds no modifier and does not make the shortcut invalid.
Qt::KeyboardModifier modifierOf(const QString& word) {
  const QString w = word.trimmed().toLower();
  if (w == u"cmd" || w == u"command" || w == u"ctrl") return Qt::ControlModifier;
  if (w == u"shift") return Qt::ShiftModifier;
  if (w == u"option" || w == u"alt" || w == u"opt") return Qt::AltModifier;
  if (w == u"control" || w == u"meta") return Qt::MetaModifier;
  return Qt::NoModifier;
}

// The focused text control, if any.
struct FocusedText {
  QLineEdit* line = nullptr;
  QTextEdit* text = nullptr;
  QPlainTextEdit* plain = nullptr;
  TextView* view = nullptr;

  // A snapshot of the focus at construction, to be used at once and not kept. qobject_cast passes
  // null through, so without a focused widget all four pointers stay null.
  FocusedText() {
    QWidget* f = QApplication::focusWidget();
    line = qobject_cast<QLineEdit*>(f);
    text = qobject_cast<QTextEdit*>(f);
    plain = qobject_cast<QPlainTextEdit*>(f);
    view = qobject_cast<TextView*>(f);
  }
  QObject* object() const {
    if (line) return line;
    if (text) return text;
    if (view) return view;
    return plain;
  }
  // view is not asked here, so a focused TextView that is none of Qt's three classes counts as not
  // editable, which turns off undo, cut, paste and clear for it.
  bool editable() const {
    if (line) return !line->isReadOnly();
    if (text) return !text->isReadOnly();
    return plain && !plain->isReadOnly();
  }
  bool hasSelection() const {
    if (view) return view->hasSelection();
    if (line) return line->hasSelectedText();
    if (text) return text->textCursor().hasSelection();
    return plain && plain->textCursor().hasSelection();
  }
  bool canUndo() const {
    if (line) return line->isUndoAvailable();
    if (text) return text->document()->isUndoAvailable();
    return plain && plain->document()->isUndoAvailable();
  }
  void clearSelection() const {
    // The selection test matters: without one, QLineEdit::del() deletes the character right of the
    // cursor. The cursor calls below do nothing when nothing is selected.
    if (line && line->hasSelectedText()) line->del();
    if (text) text->textCursor().removeSelectedText();
    if (plain) plain->textCursor().removeSelectedText();
  }
};

const char* editSlot(const QString& name) {
  if (name == u"EditUndo") return "undo";
  if (name == u"EditCut") return "cut";
  if (name == u"EditCopy") return "copy";
  if (name == u"EditPaste") return "paste";
  if (name == u"EditSelectAll") return "selectAll";
  return nullptr;
}

}  // namespace

DesktopMenuItem::DesktopMenuItem(const QString& text, const QVariant& tag) : Tag(tag), action_(new QAction()) {
  setText(text);
  QObject::connect(action_, &QAction::triggered, action_, [this] { chosen(); });
}

// Children go first, each deleting its own action. Deleting a QAction also takes it out of the
// menus that show it.
DesktopMenuItem::~DesktopMenuItem() {
  children_.clear();
  delete action_;
}

void DesktopMenuItem::setName(const QString& name) {
  name_ = name;
  action_->setObjectName(name);
}

void DesktopMenuItem::setText(const QString& text) {
  text_ = text;
  action_->setSeparator(IsSeparator());
  action_->setText(IsSeparator() ? QString() : text);
}

void DesktopMenuItem::setShortcut(const QString& shortcut) {
  shortcut_ = shortcut;
  action_->setShortcut(ParseShortcut(shortcut));
}

QKeySequence DesktopMenuItem::KeySequence() const { return action_->shortcut(); }

// Example: "Cmd+Shift+z" is cut at the last "+", giving the key "z", whose upper-case code is
// Qt::Key_Z, and the modifiers Control and Shift. A longer key text such as "F5" is looked up by
// Qt's portable name; an empty or unknown one gives an empty sequence.
QKeySequence DesktopMenuItem::ParseShortcut(const QString& shortcut) {
  if (shortcut.isEmpty()) return {};
  // The key is what follows the last "+" ("Cmd++" names the plus key).
  int cut = shortcut.lastIndexOf(QLatin1Char('+'));
  // "Cmd++" has its last "+" at index 4; stepping back to 3 leaves "+" as the key and "Cmd" as the
  // modifiers.
  if (cut == shortcut.size() - 1 && cut > 0 && shortcut.at(cut - 1) == QLatin1Char('+')) --cut;
  const QString keyText = cut < 0 ? shortcut : shortcut.mid(cut + 1);
  Qt::KeyboardModifiers mods;
  if (cut > 0)
    for (const QString& word : shortcut.left(cut).split(QLatin1Char('+'), Qt::SkipEmptyParts))
      mods |= modifierOf(word);
  if (keyText.isEmpty()) return {};
  int key = 0;
  if (keyText.size() == 1) {
    // Printable keys: Qt's key code of a Latin-1 character is its upper-case code.
    key = keyText.at(0).toUpper().unicode();
  } else {
    const QKeySequence named = QKeySequence::fromString(keyText, QKeySequence::PortableText);
    if (named.isEmpty() || named[0].key() == Qt::Key_unknown) return {};
    key = named[0].key();
  }
  return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

bool DesktopMenuItem::Visible() const { return action_->isVisible(); }
void DesktopMenuItem::setVisible(bool v) { action_->setVisible(v); }
bool DesktopMenuItem::Enabled() const { return action_->isEnabled(); }
void DesktopMenuItem::setEnabled(bool v) { action_->setEnabled(v); }
bool DesktopMenuItem::HasCheckMark() const { return action_->isChecked(); }
void DesktopMenuItem::setHasCheckMark(bool v) {
  // Qt ignores setChecked on an action that is not checkable, so this comes first. Clearing the
  // mark leaves the action checkable.
  if (v) action_->setCheckable(true);
  action_->setChecked(v);
}

// Takes ownership: the item must be non-null, created with new, and not already belong to another
// menu.
void DesktopMenuItem::AddMenu(DesktopMenuItem* item) {
  item->parent_ = this;
  children_.emplace_back(item);
}

DesktopMenuItem* DesktopMenuItem::MenuAt(int index) const {
  return (index >= 0 && index < Count()) ? children_[std::size_t(index)].get() : nullptr;
}

DesktopMenuItem* DesktopMenuItem::Child(const QString& name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Searches the whole subtree depth first, a child before its own children; with duplicate names
// the first one met wins. Child looks at direct children only.
DesktopMenuItem* DesktopMenuItem::FindItem(const QString& name) {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (DesktopMenuItem* found = c->FindItem(name)) return found;
  }
  return nullptr;
}

DesktopMenuItem* DesktopMenuItem::itemOf(const QAction* a) {
  for (const auto& c : children_) {
    if (c->action_ == a) return c.get();
    if (DesktopMenuItem* found = c->itemOf(a)) return found;
  }
  return nullptr;
}

// An item with children becomes a new submenu owned by the menu; a leaf adds its own action, which
// the menu does not own. bar is null for a pop-up, which then opens without the enabling pass.
void DesktopMenuItem::fillMenu(QMenu* menu, DesktopMenuBar* bar) const {
  for (const auto& c : children_) {
    if (c->Count() > 0) {
      QMenu* sub = menu->addMenu(c->text_);
      sub->setObjectName(c->name_);
      if (bar) QObject::connect(sub, &QMenu::aboutToShow, sub, [bar] { bar->PrepareToShow(); });
      c->fillMenu(sub, bar);
    } else {
      menu->addAction(c->action_);
    }
  }
}

// Blocks until the menu closes and returns the chosen item, or null when it is dismissed. The
// local menu may go afterwards because the actions belong to the items.
DesktopMenuItem* DesktopMenuItem::PopUp(const QPoint& globalPos) {
  QMenu menu;
  fillMenu(&menu, nullptr);
  QAction* a = menu.exec(globalPos);
  return a ? itemOf(a) : nullptr;
}

void DesktopMenuItem::chosen() {
  DesktopMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  if (auto* bar = dynamic_cast<DesktopMenuBar*>(root)) bar->itemChosen(this);
}

DesktopApplicationMenuItem::DesktopApplicationMenuItem(const QString& text) : DesktopMenuItem(text) {
  action_->setMenuRole(QAction::ApplicationSpecificRole);
}

DesktopPreferencesMenuItem::DesktopPreferencesMenuItem(const QString& text) : DesktopMenuItem(text) {
  action_->setMenuRole(QAction::PreferencesRole);
}

// itemChosen recognizes this item by its class, so the quit behaviour depends on neither its name
// nor its text.
DesktopQuitMenuItem::DesktopQuitMenuItem(const QString& text) : DesktopMenuItem(text) {
  action_->setMenuRole(QAction::QuitRole);
}

// Sees every key press before Qt looks its shortcut up (the shortcut-override pass), so
// the enabling is current when a shortcut of the bar is pressed with the menus closed.
// A key that the focused text control acts on itself is claimed for it there, in every
// window: Qt's line edit claims only some of its own keys (not Ctrl+K, delete to the end
// of the line), and a menu shortcut on one of the others would act instead of the field.
class DesktopMenuBar::ShortcutWatch : public QObject {
public:
  explicit ShortcutWatch(DesktopMenuBar* bar) : bar_(bar) {
    if (qApp) qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == 0 || k->key() == Qt::Key_unknown) return false;
    if (TextControlKey(QApplication::focusWidget(), k->keyCombination())) {
      // Accepting the override makes Qt deliver the key as an ordinary key press instead of trying
      // it as a shortcut.
      k->accept();
      return true;
    }
    // A symbol typed with Shift ("?" on most keyboards) is matched by Qt to a shortcut
    // written without it, so it is looked up both ways.
    const QKeyCombination pressed = k->keyCombination();
    // Example: Ctrl+Shift+? is also looked up as Ctrl+?.
    const QKeyCombination unshifted(pressed.keyboardModifiers() & ~Qt::ShiftModifier, pressed.key());
    if (bar_->matchesShortcut(QKeySequence(pressed)) || bar_->matchesShortcut(QKeySequence(unshifted)))
      bar_->PrepareToShow();
    return false;
  }

private:
  DesktopMenuBar* bar_;
};

DesktopMenuBar::DesktopMenuBar() : watch_(std::make_unique<ShortcutWatch>(this)) {}

// Defined here, where ShortcutWatch is complete, as the unique_ptr needs to delete it.
DesktopMenuBar::~DesktopMenuBar() = default;

// Builds from the tree as it stands; items added later are not in the result. The menus call back
// into this object, so it must outlive them.
QMenuBar* DesktopMenuBar::createQMenuBar(QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  // Drawn in the window, where the content area leaves room for it.
  bar->setNativeMenuBar(false);
  for (int i = 0; i < Count(); ++i) {
    DesktopMenuItem* menuItem = MenuAt(i);
    QMenu* menu = bar->addMenu(menuItem->Text());
    menu->setObjectName(menuItem->Name());
    menu->menuAction()->setVisible(menuItem->Visible());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { PrepareToShow(); });
    menuItem->fillMenu(menu, this);
  }
  return bar;
}

// Disabled items match too: their enabling may be out of date, and a match is what triggers the
// refresh.
bool DesktopMenuBar::matchesShortcut(const QKeySequence& keys) {
  std::vector<DesktopMenuItem*> pending{this};
  while (!pending.empty()) {
    DesktopMenuItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->Count(); ++i) {
      DesktopMenuItem* c = item->MenuAt(i);
      if (!c->Shortcut().isEmpty() && c->KeySequence() == keys) return true;
      pending.push_back(c);
    }
  }
  return false;
}

// A selection in a read-only line edit, for example, enables copy and select all and disables the
// rest. Items with AutoEnabled off are left alone. The application is notified last, so it finds
// the edit items already set.
void DesktopMenuBar::PrepareToShow() {
  const FocusedText focus;
  const bool text = focus.object() != nullptr;
  const bool editable = focus.editable();
  const bool selection = focus.hasSelection();
  const struct {
    const char* name;
    bool enabled;
  } editItems[] = {
      {"EditUndo", editable && focus.canUndo()},
      {"EditCut", editable && selection},
      {"EditCopy", selection},
      {"EditPaste", editable},
      {"EditClear", editable && selection},
      {"EditSelectAll", text},
  };
  for (const auto& e : editItems)
    if (DesktopMenuItem* item = FindItem(QString::fromLatin1(e.name)); item && item->AutoEnabled())
      item->setEnabled(e.enabled);
  if (auto* app = DesktopApplication::current()) app->NotifyMenuBarSelected();
}

void DesktopMenuBar::itemChosen(DesktopMenuItem* item) {
  auto* app = DesktopApplication::current();
  // A handler that returns true ends the matter; one that returns false lets the built-in action
  // run.
  if (app && app->HasMenuHandler(item->Name()) && app->HandleMenu(item->Name())) return;
  if (dynamic_cast<DesktopQuitMenuItem*>(item)) {
    if (app) app->RequestQuit();
    return;
  }
  const FocusedText focus;
  if (!focus.object()) return;
  // Clear removes the selection only and has no entry in editSlot. The other commands are invoked
  // by slot name, which Qt's text classes share; a name without a slot does nothing.
  if (item->Name() == u"EditClear")
    focus.clearSelection();
  else if (const char* slot = editSlot(item->Name()))
    QMetaObject::invokeMethod(focus.object(), slot);
}

}  // namespace platform
