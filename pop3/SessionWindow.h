#pragma once
// What the connection and details windows share: their blocking labels, their part in
// the blocking of all windows while a dialog is up, Escape as the emergency stop, and a
// close that only hides them unless the program quits.

#include "common/WindowKit.h"

namespace platform {
class DesktopSegmentedButton;
}

class SessionWindow : public WindowKit::Fenetre {
public:
  explicit SessionWindow(const QString& name) : WindowKit::Fenetre(name) {}

  void Event_Activated() override;

protected:
  // Element 0 of the blocking labels.
  void MakeBlockLabel(int tabIndex) { CreerLabBlockUI(tabIndex); }
  // Escape while a fetch or a purge runs stops it.
  static void StopOnEscape(const QString& key);
  // The quit closes the window once the main window has saved its place and options (a
  // quit that asks this window first hands over to the main window's quit); the window
  // manager's close only hides it and deselects its toggle. True: refused.
  bool HideUnlessQuitting(bool appQuitting, platform::DesktopSegmentedButton* toggle);
};
