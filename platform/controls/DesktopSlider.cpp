#include "platform/controls/DesktopSlider.h"

#include "platform/core/DesktopWindow.h"

#include <QSlider>

namespace platform {

DesktopSlider::DesktopSlider(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QSlider(Qt::Horizontal, Host(window, parent))) {
  QObject::connect(slider(), &QSlider::valueChanged, context(), [this] {
    if (ValueChanged) ValueChanged();
  });
}

QSlider* DesktopSlider::slider() const { return static_cast<QSlider*>(widget()); }
int DesktopSlider::MinimumValue() const { return slider()->minimum(); }
int DesktopSlider::MaximumValue() const { return slider()->maximum(); }
void DesktopSlider::setMinimumValue(int v) { slider()->setMinimum(v); }
void DesktopSlider::setMaximumValue(int v) { slider()->setMaximum(v); }
int DesktopSlider::Value() const { return slider()->value(); }
void DesktopSlider::setValue(int v) { slider()->setValue(v); }
int DesktopSlider::LineStep() const { return slider()->singleStep(); }
int DesktopSlider::PageStep() const { return slider()->pageStep(); }
void DesktopSlider::setLineStep(int v) { slider()->setSingleStep(v); }
void DesktopSlider::setPageStep(int v) { slider()->setPageStep(v); }
bool DesktopSlider::LiveScroll() const { return slider()->hasTracking(); }
void DesktopSlider::setLiveScroll(bool v) { slider()->setTracking(v); }
bool DesktopSlider::HasTickMarks() const { return slider()->tickPosition() != QSlider::NoTicks; }
void DesktopSlider::setHasTickMarks(bool v) { slider()->setTickPosition(v ? QSlider::TicksBelow : QSlider::NoTicks); }

}  // namespace platform
