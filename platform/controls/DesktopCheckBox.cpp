/*
 * Wraps a QCheckBox and reports changes of its state through ValueChanged.
 */
#include "platform/controls/DesktopCheckBox.h"

#include "platform/core/DesktopWindow.h"

#include <QCheckBox>

namespace platform {

DesktopCheckBox::DesktopCheckBox(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QCheckBox(Host(window, parent))) {
  // toggled fires for setValue as well as for clicks, but only when the state really changes:
  // setting true on a checked box calls nothing.
  QObject::connect(checkBox(), &QCheckBox::toggled, context(), [this] {
    if (ValueChanged) ValueChanged();
  });
}

QCheckBox* DesktopCheckBox::checkBox() const { return static_cast<QCheckBox*>(widget()); }
QString DesktopCheckBox::Caption() const { return checkBox()->text(); }
void DesktopCheckBox::setCaption(const QString& caption) { checkBox()->setText(caption); }
bool DesktopCheckBox::Value() const { return checkBox()->isChecked(); }
void DesktopCheckBox::setValue(bool v) { checkBox()->setChecked(v); }

}  // namespace platform
