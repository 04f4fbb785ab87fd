// Temporary blocking-label helper (mode 0 only); replaced by the shared helpers at merge.

#include "common/PendingFncts_i8.h"

#include "platform/DesktopControl.h"

namespace Fncts {

bool CmLabBlockUI(int mode, platform::DesktopWindow* window, platform::DesktopLabel* label,
                  platform::DesktopLabel* newLabel) {
  if (mode != 0 || !label || !newLabel) return true;
  newLabel->setText(QStringLiteral(" "));
  newLabel->setBounds(label->Left(), label->Top(), label->Width(), label->Height());
  label->setText(QStringLiteral(" "));
  return true;
}

}  // namespace Fncts
