#pragma once
// A tab panel. Its pages hold no widgets of their own: a control on a page stays a child
// of the window's content area at its exact place (above the panel, which it was created
// after) and is drawn only while its page is selected.

#include "platform/controls/DesktopControl.h"

#include <functional>
#include <vector>

class QTabWidget;

namespace platform {

class DesktopTabPanel : public DesktopControl {
public:
  DesktopTabPanel(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  // The pages, from their captions separated by carriage returns (or line feeds).
  void setPanels(const QString& definition);
  int PanelCount() const;
  QString PanelCaption(int page) const;

  int SelectedPanelIndex() const;
  void setSelectedPanelIndex(int page);

  bool SmallTabs() const { return smallTabs_; }
  void setSmallTabs(bool v) { smallTabs_ = v; }

  // Puts control on a page: it is shown exactly while that page is selected.
  void Append(DesktopControl* control, int page);
  // The controls on a page, in the order they were put there.
  std::vector<DesktopControl*> PageControls(int page) const;

  std::function<void()> PanelChanged;

  QTabWidget* tabWidget() const;

private:
  void showPage(int page);
  std::vector<DesktopControl*> members_;
  bool smallTabs_ = false;
};

}  // namespace platform
