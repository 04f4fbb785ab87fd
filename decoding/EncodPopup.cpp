// Filling an encoding popup: the one place that touches the popup control.

#include "decoding/Decoding.h"

#include "platform/controls/DesktopPopupMenu.h"

#include <algorithm>

namespace Decodage {

int RemplirPopup(platform::DesktopPopupMenu& popup, const QStringList& noms, int fin) {
  popup.RemoveAllRows();
  popup.AddAllRows(noms.mid(0, std::clamp<qsizetype>(qsizetype(fin) + 1, 0, noms.size())));
  return popup.RowCount();
}

}  // namespace Decodage
