/*
 * Uses a QTabWidget for the tabs alone and shows or hides the controls assigned to its pages.
 * Append records a control with its page number, and each change of the current tab goes through
 * showPage, which compares those numbers with the selected page.
 */
#include "platform/controls/DesktopTabPanel.h"

#include "platform/core/DesktopWindow.h"

#include <QRegularExpression>
#include <QTabWidget>
#include <algorithm>

namespace platform {

DesktopTabPanel::DesktopTabPanel(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QTabWidget(Host(window, parent))) {
  QObject::connect(tabWidget(), &QTabWidget::currentChanged, context(), [this](int page) {
    // The controls are switched first, so a PanelChanged handler already finds the new page's
    // controls shown.
    showPage(page);
    if (PanelChanged) PanelChanged();
  });
}

QTabWidget* DesktopTabPanel::tabWidget() const { return static_cast<QTabWidget*>(widget()); }

void DesktopTabPanel::setPanels(const QString& definition) {
  QTabWidget* tabs = tabWidget();
  // Removing and adding tabs changes the current tab several times; blocked, these changes reach
  // neither showPage nor PanelChanged, so showPage is called by hand at the end.
  const QSignalBlocker block(tabs);
  while (tabs->count() > 0) {
    QWidget* page = tabs->widget(0);
    tabs->removeTab(0);
    // removeTab only detaches the page, so it has to be deleted here.
    delete page;
  }
  for (const QString& caption : definition.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    tabs->addTab(page, caption);
  }
  showPage(tabs->currentIndex());
}

int DesktopTabPanel::PanelCount() const { return tabWidget()->count(); }
QString DesktopTabPanel::PanelCaption(int page) const { return tabWidget()->tabText(page); }
int DesktopTabPanel::SelectedPanelIndex() const { return tabWidget()->currentIndex(); }
void DesktopTabPanel::setSelectedPanelIndex(int page) { tabWidget()->setCurrentIndex(page); }

// The panel keeps a plain pointer and does not delete the control. The page is set before the
// control is listed, because showPage and PageControls go by PanelIndex.
void DesktopTabPanel::Append(DesktopControl* control, int page) {
  control->setPanel(this, page);
  members_.push_back(control);
  control->setShownByPanel(page == SelectedPanelIndex());
}

std::vector<DesktopControl*> DesktopTabPanel::PageControls(int page) const {
  std::vector<DesktopControl*> out;
  std::copy_if(members_.begin(), members_.end(), std::back_inserter(out),
               [page](DesktopControl* c) { return c->PanelIndex() == page; });
  return out;
}

void DesktopTabPanel::showPage(int page) {
  // Hide the leaving page first so no control of it keeps the focus.
  for (DesktopControl* c : members_)
    if (c->PanelIndex() != page) c->setShownByPanel(false);
  for (DesktopControl* c : members_)
    if (c->PanelIndex() == page) c->setShownByPanel(true);
}

}  // namespace platform
