/*
 * Wraps a QComboBox as a control showing a list of text rows, which may carry tags. Rows and
 * selection live in the box alone, so queries read it directly. Changes of its current index reach
 * the program through SelectionChanged, except while rows are being added.
 */
#include "platform/controls/DesktopPopupMenu.h"

#include "platform/core/DesktopWindow.h"

#include <QComboBox>
#include <QRegularExpression>

namespace platform {

DesktopPopupMenu::DesktopPopupMenu(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new QComboBox(Host(window, parent))) {
  QObject::connect(comboBox(), &QComboBox::currentIndexChanged, context(), [this] {
    if (SelectionChanged) SelectionChanged();
  });
}

QComboBox* DesktopPopupMenu::comboBox() const { return static_cast<QComboBox*>(widget()); }

// Clearing comes before the blocker, so losing a selected row still runs SelectionChanged; the
// filling is silent.
void DesktopPopupMenu::setInitialValue(const QString& lines) {
  RemoveAllRows();
  const QSignalBlocker block(comboBox());
  // The pair \r\n stands first in the pattern so that it counts as one line end: "A\r\nB" gives
  // two rows, not three.
  comboBox()->addItems(lines.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
  comboBox()->setCurrentIndex(-1);
}

void DesktopPopupMenu::AddRow(const QString& text, const QVariant& tag) {
  // Adding rows never selects one.
  const QSignalBlocker block(comboBox());
  // QComboBox makes the first row put into an empty box current; restoring the old index, -1 in
  // that case, undoes it.
  const int selected = comboBox()->currentIndex();
  comboBox()->addItem(text, tag);
  comboBox()->setCurrentIndex(selected);
}

void DesktopPopupMenu::AddAllRows(const QStringList& rows) {
  for (const QString& r : rows) AddRow(r);
}

void DesktopPopupMenu::RemoveAllRows() { comboBox()->clear(); }
int DesktopPopupMenu::RowCount() const { return comboBox()->count(); }
QString DesktopPopupMenu::RowTextAt(int row) const { return comboBox()->itemText(row); }
QVariant DesktopPopupMenu::RowTagAt(int row) const { return comboBox()->itemData(row); }
int DesktopPopupMenu::SelectedRowIndex() const { return comboBox()->currentIndex(); }
void DesktopPopupMenu::setSelectedRowIndex(int row) { comboBox()->setCurrentIndex(row); }
QString DesktopPopupMenu::SelectedRowText() const { return comboBox()->currentText(); }

}  // namespace platform
