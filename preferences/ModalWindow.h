#pragma once
// What the Preferences window and its three dialogs share as modal windows: the two
// flags (a close is refused with a beep until a button of the window ends it; the menus
// are held while it is open), the blocking labels, the activation, and the controls the
// window owns.

#include "common/LabBlockUI.h"
#include "common/WindowKit.h"
#include "platform/controls/DesktopButton.h"
#include "platform/core/DesktopWindow.h"

#include <memory>
#include <vector>

class ModalWindow : public WindowKit::Fenetre {
  Q_OBJECT
public:
  explicit ModalWindow(const QString& name);
  ~ModalWindow() override;

  // The window is in its modal editing state: every close request but a forced quit's is
  // refused.
  bool DrapMovableModal = false;
  // Fncts::DrapMenu as it was when the window opened.
  bool DrapMenuTemp = false;

  bool Event_CancelClosing(bool appQuitting) override;
  void Event_Activated() override;

protected:
  // A fixed-size modal dialog, shown by its caller.
  void FixedDialog(const QString& title, int width, int height);
  // A push button kept at the bottom right: the default button (Return) or the cancel
  // button (Escape).
  enum class ButtonRole { Default, Cancel };
  platform::DesktopButton* BottomButton(const char* name, const QString& caption, ButtonRole role, int left, int top,
                                        int width, int tabIndex);
  // A one-line label kept along the top (black, not selectable).
  platform::DesktopLabel* TopLabel(const char* name, const QString& text, int left, int top, int width, int height,
                                   int fontSize, int tabIndex);
  // Element 0 of the blocking labels, with its keyboard order.
  void PlaceBlockLabel(int tabIndex) { CreerLabBlockUI(tabIndex); }
  // The opening's common steps: the nudge, then the modal state.
  void EnterModal();
  // A button of the window ends it.
  void EndModal();
  // Called by the close request once the close is allowed, before the menus come back.
  virtual void Closing() {}
  // Called instead when a forced quit closes the window before its buttons ended it: what
  // its Cancel does.
  virtual void Cancelled() {}
};
