#pragma once
// Menus and menu items addressed by name, with text, shortcut, enabled state and check
// mark; the menu bar that windows show; pop-up (contextual) menus.
//
// Each item owns one QAction, shared by every window's Qt menu bar, so its enabled state
// and check mark are the same in all of them. Choosing an item of a bar calls the
// application's menu handler registered under the item's name; without one, the Edit
// items act on the focused text control and the quit item asks the application to quit.

#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class DesktopMenuBar;

class DesktopMenuItem {
public:
  explicit DesktopMenuItem(const QString& text = QString(), const QVariant& tag = QVariant());
  virtual ~DesktopMenuItem();
  DesktopMenuItem(const DesktopMenuItem&) = delete;
  DesktopMenuItem& operator=(const DesktopMenuItem&) = delete;

  QString Name() const { return name_; }
  void setName(const QString& name);
  // A text of "-" makes the item a separator.
  QString Text() const { return text_; }
  void setText(const QString& text);
  bool IsSeparator() const { return text_ == QLatin1String("-"); }

  // Modifier words and the key joined by "+": "Cmd+N". Cmd is Ctrl, Option and Alt are
  // Alt, Control is Meta, Shift is Shift; a modifier named twice counts once.
  QString Shortcut() const { return shortcut_; }
  void setShortcut(const QString& shortcut);
  QKeySequence KeySequence() const;
  static QKeySequence ParseShortcut(const QString& shortcut);

  // On, the platform decides the enabled state itself (the Edit items follow the focused
  // text control); off, only the program sets it.
  bool AutoEnabled() const { return autoEnabled_; }
  void setAutoEnabled(bool v) { autoEnabled_ = v; }
  bool Visible() const;
  void setVisible(bool v);
  bool Enabled() const;
  void setEnabled(bool v);
  bool HasCheckMark() const;
  void setHasCheckMark(bool v);

  QVariant Tag;

  // Appends item (the menu takes it over).
  void AddMenu(DesktopMenuItem* item);
  int Count() const { return int(children_.size()); }
  DesktopMenuItem* MenuAt(int index) const;
  DesktopMenuItem* Parent() const { return parent_; }
  // The direct child of that name.
  DesktopMenuItem* Child(const QString& name) const;
  // The item of that name anywhere below this one.
  DesktopMenuItem* FindItem(const QString& name);

  // Shows the items as a pop-up menu at a screen position and waits for the choice;
  // answers the chosen item, or none.
  DesktopMenuItem* PopUp(const QPoint& globalPos);

  QAction* action() const { return action_; }

protected:
  QAction* action_;

private:
  friend class DesktopMenuBar;
  void fillMenu(QMenu* menu, DesktopMenuBar* bar) const;
  DesktopMenuItem* itemOf(const QAction* a);
  void chosen();

  QString name_;
  QString text_;
  QString shortcut_;
  bool autoEnabled_ = true;
  DesktopMenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<DesktopMenuItem>> children_;
};

// Shown by a desktop with an application menu in that menu (on Linux, where declared).
class DesktopApplicationMenuItem : public DesktopMenuItem {
public:
  explicit DesktopApplicationMenuItem(const QString& text = QString());
};

class DesktopPreferencesMenuItem : public DesktopMenuItem {
public:
  explicit DesktopPreferencesMenuItem(const QString& text = QString());
};

// Without a handler of its own, choosing it runs the application's orderly quit.
class DesktopQuitMenuItem : public DesktopMenuItem {
public:
  explicit DesktopQuitMenuItem(const QString& text = QString());
};

class DesktopMenuBar : public DesktopMenuItem {
public:
  DesktopMenuBar();
  ~DesktopMenuBar() override;

  // A Qt menu bar for one window, built from the shared items. Each menu recomputes the
  // enabling before it shows; so does a key press that matches an item's shortcut, before
  // the shortcut is looked up, so shortcuts work while the menus are closed. A key that
  // the focused text control acts on itself (TextControlKey) stays the control's.
  QMenuBar* createQMenuBar(QWidget* parent);

  // The enabling: the auto-enabled Edit items first, then the application's rule.
  void PrepareToShow();

private:
  friend class DesktopMenuItem;
  class ShortcutWatch;
  void itemChosen(DesktopMenuItem* item);
  bool matchesShortcut(const QKeySequence& keys);

  std::unique_ptr<ShortcutWatch> watch_;
};

}  // namespace platform
