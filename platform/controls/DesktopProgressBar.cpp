/*
 * Wraps a QProgressBar, without its percentage text, as a control whose range starts at 0 and runs
 * to 100 until changed.
 */
#include "platform/controls/DesktopProgressBar.h"

#include "platform/core/DesktopWindow.h"

#include <QProgressBar>

namespace platform {

DesktopProgressBar::DesktopProgressBar(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QProgressBar(Host(window, parent))) {
  progressBar()->setTextVisible(false);
  progressBar()->setRange(0, 100);
}

QProgressBar* DesktopProgressBar::progressBar() const { return static_cast<QProgressBar*>(widget()); }
int DesktopProgressBar::MaximumValue() const { return progressBar()->maximum(); }
void DesktopProgressBar::setMaximumValue(int maximum) { progressBar()->setRange(0, maximum); }
int DesktopProgressBar::Value() const { return progressBar()->value(); }
// QProgressBar ignores a value outside its range, so raise the maximum before setting a value
// beyond the old one.
void DesktopProgressBar::setValue(int value) { progressBar()->setValue(value); }

}  // namespace platform
