#pragma once
// A pop-up menu of text rows, one of them selected.

#include "platform/controls/DesktopControl.h"

#include <QVariant>
#include <functional>

class QComboBox;

namespace platform {

class DesktopPopupMenu : public DesktopControl {
public:
  DesktopPopupMenu(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  // The rows, one per line of text.
  void setInitialValue(const QString& lines);
  void AddRow(const QString& text, const QVariant& tag = QVariant());
  void AddAllRows(const QStringList& rows);
  void RemoveAllRows();
  int RowCount() const;
  QString RowTextAt(int row) const;
  QVariant RowTagAt(int row) const;

  // -1 when no row is selected. A change, by the user or by the program, runs
  // SelectionChanged.
  int SelectedRowIndex() const;
  void setSelectedRowIndex(int row);
  QString SelectedRowText() const;

  std::function<void()> SelectionChanged;

  QComboBox* comboBox() const;
};

}  // namespace platform
