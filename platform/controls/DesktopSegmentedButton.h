#pragma once
// A segmented button: a row of segments, each with a caption and a width, selected on its
// own (multiple), one at a time (single) or never (none, momentary).

#include "platform/controls/DesktopControl.h"

#include <functional>
#include <memory>
#include <vector>

class QToolButton;

namespace platform {

class DesktopSegmentedButton;

class DesktopSegment {
public:
  QString Caption() const;
  void setCaption(const QString& caption);
  bool Selected() const;
  void setSelected(bool v);
  int Width() const { return width_; }
  void setWidth(int w);
  bool Enabled() const;
  void setEnabled(bool v);

  QToolButton* button() const { return button_; }

private:
  friend class DesktopSegmentedButton;
  DesktopSegment(DesktopSegmentedButton* owner, QToolButton* button, int width)
      : owner_(owner), button_(button), width_(width) {}
  DesktopSegmentedButton* owner_;
  QToolButton* button_;
  int width_;
};

class DesktopSegmentedButton : public DesktopControl {
public:
  DesktopSegmentedButton(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);
  ~DesktopSegmentedButton() override;

  enum class SelectionStyles { Single = 0, Multiple = 1, None = 2 };
  SelectionStyles SelectionStyle() const { return style_; }
  void setSelectionStyle(SelectionStyles s);
  // The desktop's look of the button; 0 is its default look.
  int MacButtonStyle = 0;

  void AddSegment(const QString& caption, int width);
  int SegmentCount() const { return int(segments_.size()); }
  DesktopSegment* SegmentAt(int index) const;
  // Gives the segments the button's width, shared in proportion to their own widths.
  void ResizeSegmentsToFit();

  Kinds Kind() const override { return Kinds::SegmentedButton; }

  // A press of a segment, after its selection has changed.
  std::function<void(int segmentIndex)> Pressed;

private:
  friend class DesktopSegment;
  void placeSegments();
  void segmentClicked(int index);
  std::vector<std::unique_ptr<DesktopSegment>> segments_;
  SelectionStyles style_ = SelectionStyles::Single;
};

}  // namespace platform
