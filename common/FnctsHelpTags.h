#pragma once
// Help tags that the user can hide and show again. A control holds one tooltip, so hiding
// a help tag empties it; the texts are kept in a per-window store so they can come back.

#include <QString>
#include <QStringList>

namespace platform {
class DesktopWindow;
}

namespace Fncts {

// The store of a window is empty until its first call, which captures every control's
// tooltip: entries 0..N-1 hold the tooltips and N..2N-1 the controls' keys (the name, with
// the index appended for an element of a control set), in the window's control order.
//
// With an empty controlName, applies the user's choice (Fncts::AffHelpTag) to every help tag
// of the window; otherwise replaces the stored help tag of that control with newTip, shown
// at once only while help tags are on. Returns the store, which the window keeps.
QStringList CmAffMasqHelpTag(platform::DesktopWindow* window, QStringList store, const QString& controlName,
                             const QString& newTip);

}  // namespace Fncts
