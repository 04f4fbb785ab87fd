#pragma once
// Base of every control: a Qt widget placed at exact coordinates in its window (or in a
// container control), with the Lock properties that keep its edges at a fixed distance
// from the window's edges when the window is resized.

#include <QString>
#include <QWidget>

namespace platform {

class DesktopWindow;

class DesktopControl {
public:
  // The control belongs to window; parent is the widget it is drawn in (the window's own
  // widget when null, or a container such as a tab page).
  DesktopControl(DesktopWindow* window, const QString& name, QWidget* widget, int index = -1);
  virtual ~DesktopControl();
  DesktopControl(const DesktopControl&) = delete;
  DesktopControl& operator=(const DesktopControl&) = delete;

  QWidget* widget() const { return widget_; }
  DesktopWindow* Window() const { return window_; }
  const QString& Name() const { return name_; }
  // Index within a control set, -1 for a single control.
  int Index() const { return index_; }

  int Left() const { return widget_->x(); }
  int Top() const { return widget_->y(); }
  int Width() const { return widget_->width(); }
  int Height() const { return widget_->height(); }
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  void setBounds(int left, int top, int width, int height);

  bool Visible() const { return !widget_->isHidden(); }
  void setVisible(bool v) { widget_->setVisible(v); }
  bool Enabled() const { return widget_->isEnabled(); }
  void setEnabled(bool v) { widget_->setEnabled(v); }
  QString Tooltip() const { return widget_->toolTip(); }
  void setTooltip(const QString& t) { widget_->setToolTip(t); }
  void SetFocus() { widget_->setFocus(); }
  bool HasFocus() const { return widget_->hasFocus(); }
  void Refresh() { widget_->update(); }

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

  // The window is going: the control must not reach it any more.
  void Detach() { window_ = nullptr; }

  // Called by the window when it is resized: keeps the locked margins.
  void followParent(int oldWidth, int oldHeight, int newWidth, int newHeight);

private:
  DesktopWindow* window_;
  QString name_;
  QWidget* widget_;
  int index_;
};

class DesktopLabel : public DesktopControl {
public:
  DesktopLabel(DesktopWindow* window, const QString& name, QWidget* parent = nullptr, int index = -1);
  QString Text() const;
  void setText(const QString& text);
  class QLabel* label() const;
};

}  // namespace platform
