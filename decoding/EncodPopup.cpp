// Filling an encoding popup: the one place that touches the popup control.

#include "decoding/Decoding.h"
#include "platform/controls/DesktopPopupMenu.h"

namespace Decodage {

int RemplirPopup(platform::DesktopPopupMenu& popup, const QStringList& noms, int fin) {
  popup.RemoveAllRows();
  for (int i = 0; i <= fin && i < noms.size(); ++i) popup.AddRow(noms.at(i));
  return popup.RowCount();
}

}  // namespace Decodage
