#pragma once
// What the connection and details windows share: their blocking labels, their part in
// the blocking of all windows while a dialog is up, Escape as the emergency stop, and a
// close that only hides them unless the program quits.

#include "common/LabBlockUI.h"
#include "platform/core/DesktopWindow.h"

#include <memory>
#include <vector>

namespace platform {
class DesktopSegmentedButton;
}

class SessionWindow : public platform::DesktopWindow {
public:
  explicit SessionWindow(const QString& name) : platform::DesktopWindow(name) {}

  platform::DesktopLabel* LabBlockUI(int index) const;
  void LabBlockUI_Opening(::LabBlockUI* element);
  void Event_Activated() override;

protected:
  template <class T>
  T* own(T* control) {
    owned_.emplace_back(control);
    return control;
  }
  // Element 0 of the blocking labels.
  void MakeBlockLabel(int tabIndex);
  // Escape while a fetch or a purge runs stops it.
  static void StopOnEscape(const QString& key);
  // The quit closes the window (after the main window, which keeps its place); the
  // window manager's close only hides it and deselects its toggle. True: refused.
  bool HideUnlessQuitting(bool appQuitting, platform::DesktopSegmentedButton* toggle);

private:
  std::vector<std::unique_ptr<platform::DesktopControl>> owned_;
};
