#pragma once
// Window base class. Each program window class has one implicit instance (see
// ImplicitInstance below), created on first use and destroyed when it closes.
// Controls are children of widget() placed at exact coordinates.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform {

class DesktopWindow;
class DesktopControl;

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

  QWidget* widget() const { return widget_; }
  const QString& Name() const { return name_; }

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
  // Shows the window modally and returns once it is hidden or closed.
  void ShowModal();
  void Hide();
  // Asks the window to close (its close request may refuse). Returns true when closed.
  bool Close();
  void Minimize();
  void Restore();
  void BringToFront();

  bool Visible() const;
  void setVisible(bool visible);
  bool IsModalShowing() const { return modalDepth_ > 0; }
  bool IsClosed() const { return closed_; }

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
  // Shown at the end of the opening when true (the window's designed visibility).
  void setDefaultVisible(bool visible) { defaultVisible_ = visible; }

  // Runs the opening: called once, right after construction, by the implicit instance.
  void runOpening();
  // Called by the implicit instance so the slot is emptied when the window goes.
  void setInstanceReleaser(std::function<void()> releaser) { releaser_ = std::move(releaser); }

  // Close request coming from the window system (close box) or from Close()/the quit.
  bool requestClose(bool appQuitting);

  // Controls in creation order (a control set's elements under one name).
  int ControlCount() const { return int(controls_.size()); }
  DesktopControl* ControlAt(int i) const;
  // The control of that name (and index within a set, -1 for a single control).
  DesktopControl* Control(const QString& name, int index = -1) const;
  void registerControl(DesktopControl* c);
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
  QSize lastSize_;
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
