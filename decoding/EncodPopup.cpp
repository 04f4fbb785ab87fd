// Filling an encoding popup: the one place that touches the popup control.

#include "decoding/Decoding.h"

namespace Decodage {

// To connect once platform::DesktopPopupMenu exists: remove every row, add one row per
// name from 0 to fin in order, and answer the popup's row count. Until then no popup can
// be handed in, and answering -1 makes CreerEncodPopup report the unfilled popup.
int RemplirPopup(platform::DesktopPopupMenu& popup, const QStringList& noms, int fin) { return -1; }

}  // namespace Decodage
