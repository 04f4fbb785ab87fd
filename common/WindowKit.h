#pragma once
// What the program's secondary windows share: placing a control, owning the controls,
// the blocking-label set and, for the modal ones, the modal-window convention.

#include "common/LabBlockUI.h"
#include "platform/core/DesktopWindow.h"
#include "platform/core/Timer.h"

#include <memory>
#include <vector>

namespace WindowKit {

// Place and size in the window's content coordinates, the anchors as letters of "LTRB",
// and the keyboard order.
void Place(platform::DesktopControl* c, int left, int top, int width, int height, const char* locks, int tabIndex);

// A timer of the window, off, with its period; the window finds it among its members by
// name, and it goes with the window.
platform::Timer* NewTimer(platform::DesktopWindow* window, const char* name, int period);

// A window that owns its controls and holds a "LabBlockUI" set: element 0 is made with
// the controls, element 1 ("LabBlockUI1") when the window opens.
class Fenetre : public platform::DesktopWindow {
public:
  using DesktopWindow::DesktopWindow;
  ~Fenetre() override;

  // Element 0 from construction, element 1 from the opening on; none for another index.
  platform::DesktopLabel* LabBlockUI(int index) const;
  // The opening of an element of the set: the first one makes element 1; an element 2
  // is reported.
  void LabBlockUI_Opening(::LabBlockUI* element);

protected:
  template <class T>
  T* own(T* control) {
    owned_.emplace_back(control);
    return control;
  }
  // Makes element 0 of the set, with the window's keyboard order for it.
  void CreerLabBlockUI(int tabIndex);

private:
  int blockTabIndex_ = 0;
  std::vector<std::unique_ptr<platform::DesktopControl>> owned_;
};

// The close request comes from a forced quit (SIGTERM, SIGINT, the end of the desktop
// session), which no window may hold.
bool ForcedQuitClose(bool appQuitting);
// Whether a modal window refuses a close request now (one beep when it does): while its
// own buttons have not ended it, unless a forced quit asks, which closes it as its
// Cancel would.
bool RefuseModalClose(bool drapMovableModal, bool appQuitting);

// A modal window: while DrapMovableModal is set every close request but a forced quit's
// is refused with a beep; the program counts as busy (Fncts::DrapMenu false) from the
// opening to the close, which puts the flag back.

class FenetreModale : public Fenetre {
public:
  using Fenetre::Fenetre;
  bool Event_CancelClosing(bool appQuitting) override;

protected:
  // At the opening, after the controls' nudge.
  void OuvrirModale();
  // The window's own buttons: the close is allowed, then asked.
  void FermeFentr();

  bool DrapMovableModal = false;
  bool DrapMenuTemp = false;
};

}  // namespace WindowKit
