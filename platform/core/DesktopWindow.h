#pragma once
// Window base class. Each program window class has one implicit instance (see
// ImplicitInstance below), created on first use and destroyed when it closes.
// Controls are children of widget() placed at exact coordinates.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <utility>
#include <vector>

class QMenuBar;

namespace platform {

class DesktopWindow;
class DesktopControl;
class DesktopMenuBar;

namespace detail {
// The Qt widget behind a DesktopWindow; forwards window events to it.
class WindowWidget : public QWidget {
  Q_OBJECT
public:
  explicit WindowWidget(DesktopWindow* owner);
  DesktopWindow* owner() const { return owner_; }

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  DesktopWindow* owner_;
};
}  // namespace detail

class DesktopWindow : public QObject {
  Q_OBJECT
public:
  enum class Types { Document, Floating, GlobalFloating, ModalDialog, Plain };

  explicit DesktopWindow(const QString& name);
  ~DesktopWindow() override;

  // The top-level widget of the window.
  QWidget* widget() const { return widget_; }
  // The content area, where the controls lie: below the menu bar when the window has one.
  QWidget* contentWidget() const { return content_ ? content_ : widget_; }
  const QString& Name() const { return name_; }

  // The window shows this menu bar above its content (one Qt menu bar per window, built
  // from the bar's shared items). Set it before the controls are made.
  DesktopMenuBar* MenuBar() const { return menuBar_; }
  void setMenuBar(DesktopMenuBar* bar);
  QMenuBar* qMenuBar() const { return qMenuBar_; }

  // Events (the program's windows override what they handle).
  virtual void Event_Opening() {}
  virtual void Event_Activated() {}
  virtual void Event_Deactivated() {}
  // Return true to refuse the close. appQuitting is true when the quit asks.
  virtual bool Event_CancelClosing(bool appQuitting) { return false; }
  virtual void Event_Closing() {}
  // Return true when the key was handled.
  virtual bool Event_KeyDown(const QString& key) { return false; }
  virtual void Event_Moved() {}
  virtual void Event_Resized() {}
  virtual void Event_Minimized() {}
  virtual void Event_Restored() {}

  void Show();
  // Shows the window modally and returns once it is hidden or closed. With a visible
  // parent, the window is attached to it and opens centred over it.
  void ShowModal(DesktopWindow* parent = nullptr);
  void Hide();
  // Asks the window to close (its close request may refuse). Returns true when closed.
  bool Close();
  void Minimize();
  void Restore();
  void BringToFront();

  bool Visible() const;
  void setVisible(bool visible);
  // Shown, but minimised by the user or the window manager.
  bool Minimized() const;
  bool IsModalShowing() const { return modalDepth_ > 0; }
  bool IsClosed() const { return closed_; }
  // Its close has begun and not yet ended (a dialog of the close may be up).
  bool IsClosing() const { return closing_ && !closed_; }

  // Content area in screen coordinates.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  void setBounds(int left, int top, int width, int height);

  QString Title() const;
  void setTitle(const QString& title);
  int MinimumWidth() const;
  int MinimumHeight() const;
  void setMinimumSize(int width, int height);
  void setMaximumSize(int width, int height);
  void setResizeable(bool resizeable);
  Types Type() const { return type_; }
  void setType(Types type);
  // Shown at the end of the opening when true (the window's own visibility setting).
  void setDefaultVisible(bool visible) { defaultVisible_ = visible; }

  // Runs the opening: called once, right after construction, by the implicit instance.
  void runOpening();
  // Called by the implicit instance so the slot is emptied when the window goes.
  void setInstanceReleaser(std::function<void()> releaser) { releaser_ = std::move(releaser); }

  // Presses the enabled, visible default button; false when there is none.
  bool PressDefaultButton();
  // Close request coming from the window system (close box) or from Close()/the quit.
  bool requestClose(bool appQuitting);

  // Controls in creation order (a control set's elements under one name).
  int ControlCount() const { return int(controls_.size()); }
  DesktopControl* ControlAt(int i) const;
  // The control of that name (and index within a set, -1 for a single control).
  DesktopControl* Control(const QString& name, int index = -1) const;
  void registerControl(DesktopControl* c);
  // Applies the keyboard order (TabIndex) of the controls, window level and tab pages.
  void applyTabOrder();

  // Members that are no controls (timers, threads, connections), found by name and class.
  template <class T>
  void registerMember(const QString& name, T* member) {
    members_.emplace_back(name, std::any(member));
  }
  template <class T>
  T* Member(const QString& name) const {
    for (const auto& [n, m] : members_)
      if (n.compare(name, Qt::CaseInsensitive) == 0)
        if (auto p = std::any_cast<T*>(&m)) return *p;
    return nullptr;
  }
  int MemberCount() const { return int(members_.size()); }
  // Moves and stretches the locked controls to the window's present size.
  void relayout();
  void unregisterControl(DesktopControl* c);

signals:
  void hidden();
  void closed();

private:
  friend class detail::WindowWidget;
  void finishClose();
  void applyFlags();
  void placeOver(DesktopWindow* parent);
  void attachToProgram();
  void restoreIfMinimised();
  bool floating() const { return type_ == Types::Floating || type_ == Types::GlobalFloating; }
  int menuBarHeight() const;
  void layoutContent();

  QString name_;
  detail::WindowWidget* widget_;
  Types type_ = Types::Document;
  bool defaultVisible_ = true;
  bool opened_ = false;
  bool closed_ = false;
  bool closing_ = false;
  int modalDepth_ = 0;
  std::function<void()> releaser_;
  std::vector<DesktopControl*> controls_;
  std::vector<std::pair<QString, std::any>> members_;
  DesktopMenuBar* menuBar_ = nullptr;
  QMenuBar* qMenuBar_ = nullptr;
  QWidget* content_ = nullptr;
};

// Made before a modal window or dialog shows: when it goes, the keyboard goes back to the
// window that had it (some window managers give it to the window on top, which may be a
// floating window). Not while another modal window is still up, nor in a forced quit.
class KeyboardReturn {
public:
  KeyboardReturn();
  ~KeyboardReturn();
  KeyboardReturn(const KeyboardReturn&) = delete;
  KeyboardReturn& operator=(const KeyboardReturn&) = delete;

private:
  QPointer<QWidget> origin_;
};

// One implicit instance per window class: X::instance() creates it on first use (and
// runs its opening), X::existing() answers without creating.
template <class T>
class ImplicitInstance {
public:
  static T& instance() {
    if (!slot_) {
      T* w = new T();
      slot_ = w;
      w->setInstanceReleaser([w] {
        if (slot_ == w) slot_ = nullptr;
      });
      w->runOpening();
    }
    return *slot_;
  }
  static T* existing() { return slot_; }

private:
  inline static T* slot_ = nullptr;
};

}  // namespace platform
