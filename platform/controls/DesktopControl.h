#pragma once
// Base of every control: a Qt widget placed at exact coordinates in its window (or in a
// container control), with the Lock properties that keep its edges at a fixed distance
// from the window's edges when the window is resized.
//
// Positions are in the coordinates of the window's content area, also for a control that
// lies inside another control (a label on a button): the parent's offset is added and
// removed here.

#include <QColor>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QObject;
class QKeyEvent;
class QLabel;

namespace platform {

// The key of a key event as the program reads it: the typed text, or one control
// character for the special keys (arrows left 28, right 29, up 30, down 31; Return 13,
// Enter 3, Backspace 8, Delete 127, Tab 9, Escape 27, Home 1, End 4, Page Up 11, Page
// Down 12). Letters typed with Ctrl come as the letter. Empty for a lone modifier.
QString KeyText(const QKeyEvent* e);
// Hands the key of e to a key handler of the program (KeyDown, Event_KeyDown) and answers
// what it answers; false for an event without a key. A repeat of the key held down is
// handed as its press was, with the modifier keys held then (see
// DesktopApplication::PressRepeatedBy).
bool HandKey(const QKeyEvent* e, const std::function<bool(const QString& key)>& handler);

class DesktopWindow;
class DesktopTabPanel;
class DesktopMenuItem;

namespace detail {
class ControlHook;
}

// A widget made for a control calls back into it only while the control lives: the
// control's context object goes first when the control is destroyed.
template <class Control>
class ControlLink {
public:
  void bind(Control* control, QObject* context) {
    control_ = control;
    alive_ = context;
  }
  Control* control() const { return alive_ ? control_ : nullptr; }

private:
  Control* control_ = nullptr;
  QPointer<QObject> alive_;
};

class DesktopControl {
public:
  // The control belongs to window; parent is the widget it is drawn in (the window's own
  // widget when null, or a container such as a tab page).
  DesktopControl(DesktopWindow* window, const QString& name, QWidget* widget, int index = -1);
  virtual ~DesktopControl();
  DesktopControl(const DesktopControl&) = delete;
  DesktopControl& operator=(const DesktopControl&) = delete;

  // The control's widget (none once deleted with its parent widget).
  QWidget* widget() const { return widget_.data(); }
  // The widget a new control is drawn in: the given container, else the window's content.
  static QWidget* Host(DesktopWindow* window, QWidget* parent);
  DesktopWindow* Window() const { return window_; }
  const QString& Name() const { return name_; }
  // Index within a control set, -1 for a single control.
  int Index() const { return index_; }

  int Left() const;
  int Top() const;
  // The size the anchoring gives, which may be below zero while the window is too small
  // to show the control (it then shows with no size): code that moves controls by
  // differences stays right when the window grows again.
  int Width() const;
  int Height() const;
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  void setBounds(int left, int top, int width, int height);

  // The control's own visibility; a control on a tab page that is not selected keeps it
  // but is not drawn.
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  bool Enabled() const { return widget_->isEnabled(); }
  void setEnabled(bool v) { widget_->setEnabled(v); }
  // The help tag as given; every kind of line end in it breaks the line when it shows.
  QString Tooltip() const { return tooltip_; }
  void setTooltip(const QString& t);
  void SetFocus() { widget_->setFocus(); }
  bool HasFocus() const { return widget_->hasFocus(); }
  void Refresh() { widget_->update(); }

  // The locks are read when the window is resized; set them with setLocks so that the
  // control's present place becomes the one they keep.
  bool LockLeft = true;
  bool LockTop = true;
  bool LockRight = false;
  bool LockBottom = false;
  void setLocks(bool left, bool top, bool right, bool bottom);

  // The kind of control, for the helpers that treat kinds differently. By default it is
  // told from the Qt widget (line edit, text edit, label, slider, progress bar, spin box);
  // a control whose widget does not tell (the segmented button) overrides it.
  enum class Kinds { Other, TextField, TextArea, Label, Slider, ProgressBar, UpDownArrows, SegmentedButton };
  virtual Kinds Kind() const;
  // Keyboard order among the controls of the same parent (the window, or one tab panel).
  int TabIndex = 0;
  // Reached with the Tab key.
  virtual bool TabStop() const;
  virtual void setTabStop(bool v);
  // Takes the keyboard focus at all (a click included).
  virtual bool AllowFocus() const;
  virtual void setAllowFocus(bool v);

  // Font size in points of 72 per inch (one point is one pixel), 0 for the system's
  // default size.
  int FontSize() const { return fontSize_; }
  virtual void setFontSize(int points);
  bool Bold() const;
  void setBold(bool v);

  // The tab panel page the control lies on (none and -1 for a control at window level).
  DesktopTabPanel* PanelParent() const { return panel_; }
  int PanelIndex() const { return panelIndex_; }

  // The window is going: the control must not reach it any more.
  void Detach() { window_ = nullptr; }

  // Called by the window when it is resized: keeps the locked margins. The place is
  // worked out from the distances the program gave, never from the last size, so a
  // window shrunk below a control's size and grown back gets its layout back unchanged.
  void followParent(int newWidth, int newHeight);

  // Events common to every control. The mouse positions are in the control's own
  // coordinates. MouseDrag and MouseUp follow only a MouseDown that answered true (the
  // press is then the program's, not the widget's).
  std::function<void()> Opening;
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseDrag;
  std::function<void(int x, int y)> MouseUp;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  // Contextual click: the program fills base and answers true to show it; the chosen item
  // then arrives in ContextualMenuItemSelected.
  std::function<bool(DesktopMenuItem* base, int x, int y)> ConstructContextualMenu;
  std::function<bool(DesktopMenuItem* selected)> ContextualMenuItemSelected;

  // Used by the tab panel.
  void setPanel(DesktopTabPanel* panel, int page);
  void setShownByPanel(bool shown);

  // Owner of the Qt connections of this control: they end with the control object.
  QObject* context() const;

protected:
  // Also sends the mouse events of w (a scroll area's viewport) to this control.
  void watchMouse(QWidget* w);

private:
  friend class detail::ControlHook;
  QPoint parentOrigin() const;
  void applyShown();
  QSize parentSize() const;
  // The place the locks give for a parent of that size, before any clamping.
  QRect anchored(QSize parent) const;
  // Takes r (in parent coordinates) as the control's own place at the parent's present
  // size, and shows it.
  void place(const QRect& r);

  DesktopWindow* window_;
  QString name_;
  QPointer<QWidget> widget_;
  int index_;
  detail::ControlHook* hook_;
  bool visible_ = true;
  bool shownByPanel_ = true;
  DesktopTabPanel* panel_ = nullptr;
  int panelIndex_ = -1;
  int fontSize_ = 0;
  QString tooltip_;
  // The place the program gave, and the size of the parent it was given for.
  QRect given_;
  QSize givenFor_;
};

class DesktopLabel : public DesktopControl {
public:
  DesktopLabel(DesktopWindow* window, const QString& name, QWidget* parent = nullptr, int index = -1);
  QString Text() const;
  void setText(const QString& text);
  QLabel* label() const;

  enum class TextAlignments { Default = 0, Left = 1, Center = 2, Right = 3 };
  TextAlignments TextAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignments a);
  QColor TextColor() const;
  void setTextColor(const QColor& c);
  bool Multiline() const;
  void setMultiline(bool v);
  // An opaque label paints the window's background under its text.
  bool Transparent() const;
  void setTransparent(bool v);
  bool Selectable() const;
  void setSelectable(bool v);

private:
  TextAlignments alignment_ = TextAlignments::Default;
};

}  // namespace platform
