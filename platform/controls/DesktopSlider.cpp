/*
 * Wraps a horizontal QSlider without tick marks as a control. The slider holds the range, value
 * and steps, and its valueChanged signal is passed on to the program's ValueChanged handler.
 */
#include "platform/controls/DesktopSlider.h"

#include "platform/core/DesktopWindow.h"

#include <QSlider>

namespace platform {

DesktopSlider::DesktopSlider(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QSlider(Qt::Horizontal, Host(window, parent))) {
  slider()->setTickPosition(QSlider::NoTicks);
  QObject::connect(slider(), &QSlider::valueChanged, context(), [this] {
    if (ValueChanged) ValueChanged();
  });
}

QSlider* DesktopSlider::slider() const { return static_cast<QSlider*>(widget()); }
int DesktopSlider::MinimumValue() const { return slider()->minimum(); }
int DesktopSlider::MaximumValue() const { return slider()->maximum(); }
// QSlider moves the value into the new range, which can run ValueChanged: a value of 80 becomes 50
// when the range shrinks to 0 to 50.
void DesktopSlider::setRange(int minimum, int maximum) { slider()->setRange(minimum, maximum); }
int DesktopSlider::Value() const { return slider()->value(); }
// Setting the value it already has runs nothing.
void DesktopSlider::setValue(int v) { slider()->setValue(v); }
void DesktopSlider::setLineStep(int step) { slider()->setSingleStep(step); }
void DesktopSlider::setPageStep(int step) { slider()->setPageStep(step); }
void DesktopSlider::setLiveScroll(bool live) { slider()->setTracking(live); }

}  // namespace platform
