/*
 * Builds a row of tool buttons that act as one control. The button holds a segment's caption,
 * checked state and enabled state, while the segment keeps the width from which the row is laid
 * out. A click goes through segmentClicked, which settles the selection before the program's
 * Pressed handler runs.
 */
#include "platform/controls/DesktopSegmentedButton.h"

#include "platform/core/DesktopWindow.h"

#include <QEvent>
#include <QToolButton>

namespace platform {

QString DesktopSegment::Caption() const { return button_->text(); }
void DesktopSegment::setCaption(const QString& caption) { button_->setText(caption); }
bool DesktopSegment::Selected() const { return button_->isChecked(); }
// Has no effect in the None style, whose buttons are not checkable. In the Single style, selecting
// one segment clears the others, while deselecting it leaves none selected. Pressed does not run,
// since setChecked sends no clicked signal.
void DesktopSegment::setSelected(bool v) {
  if (!button_->isCheckable()) return;
  button_->setChecked(v);
  if (v && owner_->style_ == DesktopSegmentedButton::SelectionStyles::Single)
    for (int i = 0; i < owner_->SegmentCount(); ++i)
      if (owner_->SegmentAt(i) != this) owner_->SegmentAt(i)->button_->setChecked(false);
}
void DesktopSegment::setWidth(int w) {
  width_ = w;
  owner_->placeSegments();
}
bool DesktopSegment::Enabled() const { return button_->isEnabled(); }
void DesktopSegment::setEnabled(bool v) { button_->setEnabled(v); }

DesktopSegmentedButton::DesktopSegmentedButton(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QWidget(Host(window, parent))) {
  // The segments take no focus of their own; the control's focus settings apply to it.
  widget()->setFocusPolicy(Qt::StrongFocus);
}

DesktopSegmentedButton::~DesktopSegmentedButton() = default;

void DesktopSegmentedButton::setSelectionStyle(SelectionStyles s) {
  style_ = s;
  for (auto& seg : segments_) {
    seg->button_->setCheckable(s != SelectionStyles::None);
    if (s == SelectionStyles::None) seg->button_->setChecked(false);
  }
}

void DesktopSegmentedButton::AddSegment(const QString& caption, int width) {
  auto* b = new QToolButton(widget());
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setCheckable(style_ != SelectionStyles::None);
  b->setFocusPolicy(Qt::NoFocus);
  b->setObjectName(Name() + QStringLiteral("_segment") + QString::number(segments_.size()));
  const int index = SegmentCount();
  // The segment's constructor is private and open to this class as a friend, so make_unique could
  // not call it.
  segments_.emplace_back(new DesktopSegment(this, b, width));
  // The handler keeps the index, not the segment, so it relies on segments staying in the order
  // they were added.
  QObject::connect(b, &QToolButton::clicked, context(), [this, index] { segmentClicked(index); });
  // Qt does not show a child by itself when it is added to a parent already on screen.
  if (widget()->isVisible()) b->show();
  placeSegments();
}

DesktopSegment* DesktopSegmentedButton::SegmentAt(int index) const {
  return (index >= 0 && index < SegmentCount()) ? segments_[std::size_t(index)].get() : nullptr;
}

void DesktopSegmentedButton::ResizeSegmentsToFit() {
  int total = 0;
  for (auto& s : segments_) total += std::max(1, s->width_);
  int left = Width();
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const bool last = i + 1 == segments_.size();
    // Integer division rounds down, so the last segment takes what is left and the row fills the
    // width exactly: three equal segments in a width of 100 get 33, 33 and 34. A width below 1
    // counts as 1.
    const int w = last ? left : Width() * std::max(1, segments_[i]->width_) / std::max(1, total);
    segments_[i]->width_ = w;
    left -= w;
  }
  placeSegments();
}

void DesktopSegmentedButton::placeSegments() {
  int x = 0;
  for (auto& s : segments_) {
    s->button_->setGeometry(x, 0, s->width_, Height());
    x += s->width_;
  }
}

void DesktopSegmentedButton::segmentClicked(int index) {
  // A checkable button has flipped itself; single selection keeps only this one.
  if (style_ == SelectionStyles::Single) SegmentAt(index)->setSelected(true);
  if (Pressed) Pressed(index);
}

}  // namespace platform
