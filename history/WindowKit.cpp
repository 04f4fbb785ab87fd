/*
 * Places controls and opens a window's blocking-label set, whose first opening creates element 1
 * and hands it to the caller, while later ones return null.
 */
#include "history/WindowKit.h"

#include "common/Fncts.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/MessageDialog.h"

namespace WindowKit {

void Place(platform::DesktopControl* c, int left, int top, int width, int height, const char* locks, int tabIndex) {
  c->setBounds(left, top, width, height);
  const QString l = QString::fromLatin1(locks);
  // Letter order is free; "RB" gives false, false, true, true for left, top, right, bottom.
  c->setLocks(l.contains(QLatin1Char('L')), l.contains(QLatin1Char('T')), l.contains(QLatin1Char('R')),
              l.contains(QLatin1Char('B')));
  c->TabIndex = tabIndex;
}

::LabBlockUI* OuvrirLabBlockUI(platform::DesktopWindow* window, platform::DesktopLabel* opened, int tabIndex) {
  const QString name = QStringLiteral("LabBlockUI");
  if (!window->Control(name, 1)) {
    auto* element1 = ::LabBlockUI::NextElement(window);
    element1->TabIndex = tabIndex;
    Fncts::CmLabBlockUI(0, window, opened, element1);
    return element1;
  }
  // A second element is only reported; the caller still gets null.
  if (window->Control(name, 2))
    platform::MessageBox(QStringLiteral("Error !\nPlease contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil"));
  return nullptr;
}

}  // namespace WindowKit
