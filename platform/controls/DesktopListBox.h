#pragma once
// A list box of text rows in columns (model/view: the rows live in one table model, no
// widget per row, so tens of thousands of rows stay fast). Headings, column widths in
// pixels or shares, hidden (zero-width) columns, a picture per row, a tag per row,
// single or multiple selection, and sorting through the RowComparison hook.

#include "platform/controls/DesktopControl.h"
#include "platform/system/FolderItem.h"

#include <QPixmap>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QTreeView;

class QMimeData;

namespace platform {

namespace detail {
class ListModel;
class ListView;
}  // namespace detail

// The items of a drag or drop: one per URL (null for one that is no local file), or one
// null item for data without URLs.
std::vector<FolderItem> DraggedItems(const QMimeData* data);

class DesktopListBox : public DesktopControl {
public:
  DesktopListBox(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);
  ~DesktopListBox() override;

  // Columns and headings.
  int ColumnCount() const;
  void setColumnCount(int count);
  bool HasHeader() const;
  void setHasHeader(bool v);
  QString HeaderAt(int column) const;
  void setHeaderAt(int column, const QString& heading);
  // The initial content: with a header, the first line holds the headings separated by
  // TAB; every other line is a row whose cells are separated by TAB.
  void setInitialValue(const QString& text);

  // Widths as a list separated by commas: a number of pixels, "n%" of the list's width,
  // or "*" / "n*" for one or n shares of what the other columns leave. Columns without a
  // width take one share. Shares follow the list's width until the user drags a column.
  QString ColumnWidths() const;
  void setColumnWidths(const QString& widths);
  int ColumnWidthAt(int column) const;
  void setColumnWidthAt(int column, int width);
  // A shown column is never narrower than its minimum, whatever width the program or the
  // user gives it; a maximum limits what the user gives, and a maximum of 0 keeps the
  // column hidden.
  void setColumnMinimumWidthAt(int column, int width);
  void setColumnMaximumWidthAt(int column, int width);
  // The width a column needs to show its whole heading, in the list's font, with the sort
  // indicator beside it.
  int HeadingWidthAt(int column) const;
  enum class Alignments { Default = 0, Left = 1, Center = 2, Right = 3 };
  Alignments ColumnAlignmentAt(int column) const;
  void setColumnAlignmentAt(int column, Alignments a);
  bool ColumnsResizable() const;
  void setColumnsResizable(bool v);

  // Rows.
  int RowCount() const;
  void AddRow(const QStringList& cells);
  void AddRow(const QString& firstCell) { AddRow(QStringList{firstCell}); }
  // Many rows in one step (one view update).
  void AddRows(const std::vector<QStringList>& rows);
  int LastAddedRowIndex() const { return lastAdded_; }
  void RemoveRowAt(int row);
  // Puts a row at another index; the rows between shift by one.
  void MoveRow(int from, int to);
  // The user may drag rows inside the list into another order.
  bool AllowRowReordering() const { return allowReordering_; }
  void setAllowRowReordering(bool v) { allowReordering_ = v; }
  void RemoveAllRows();
  QString CellTextAt(int row, int column) const;
  void setCellTextAt(int row, int column, const QString& text);
  QVariant RowTagAt(int row) const;
  void setRowTagAt(int row, const QVariant& tag);
  // The row's picture, drawn in column 0: the one RowPicture gives when it is set, else
  // the one stored.
  QPixmap RowImageAt(int row) const;
  void setRowImageAt(int row, const QPixmap& picture);
  // When set, a row's picture is asked of it each time the row is drawn, from the row's
  // cells as they are then: no stored copy can fall behind a change of a cell, a sort or
  // an insertion. A change of any cell redraws the picture.
  std::function<QPixmap(int row)> RowPicture;

  // Selection.
  enum class RowSelectionTypes { Single = 0, Multiple = 1 };
  RowSelectionTypes RowSelectionType() const { return selectionType_; }
  void setRowSelectionType(RowSelectionTypes t);
  // The first selected row, -1 when none. Setting it selects that row alone (-1: none).
  int SelectedRowIndex() const;
  void setSelectedRowIndex(int row);
  bool RowSelectedAt(int row) const;
  void setRowSelectedAt(int row, bool selected);
  int SelectedRowCount() const;
  // The first row shown at the top; setting a row past the last one scrolls to the end.
  int ScrollPosition() const;
  void setScrollPosition(int row);

  // Sorting: by SortingColumn (-1: none) in the column's direction.
  enum class SortDirections { Descending = -1, None = 0, Ascending = 1 };
  int SortingColumn() const { return sortColumn_; }
  void setSortingColumn(int column);
  SortDirections ColumnSortDirectionAt(int column) const;
  void setColumnSortDirectionAt(int column, SortDirections d);
  // Sorts the rows now; the selected rows stay selected.
  void Sort();

  bool HasBorder() const;
  void setHasBorder(bool v);
  bool HasVerticalScrollbar() const;
  void setHasVerticalScrollbar(bool v);
  bool HasHorizontalScrollbar() const;
  void setHasHorizontalScrollbar(bool v);
  void setFontSize(int points) override;

  // Events. RowComparison compares two rows (indices as they are before the sort) by a
  // column: answer true with result < 0, 0 or > 0, or false for the default comparison
  // (the cells' text, letter case ignored). CellPressed and KeyDown answer true to keep
  // the press or key from the list. HeaderPressed answers true to keep the list from
  // sorting by that column.
  std::function<bool(int row1, int row2, int column, int& result)> RowComparison;
  std::function<bool(int row, int column, int x, int y)> CellPressed;
  std::function<void()> DoublePressed;
  std::function<bool(const QString& key)> KeyDown;
  std::function<void()> SelectionChanged;
  std::function<bool(int column)> HeaderPressed;

  // Files dropped from outside. With AcceptFileDrop, DragEnter answers whether a drag is
  // refused (true) and DropObject takes the items; each item of the drag is a file-system
  // item, or a null FolderItem for data that is not one (text, a picture).
  bool AcceptFileDrop() const { return acceptFileDrop_; }
  void setAcceptFileDrop(bool accept);
  std::function<bool(const std::vector<FolderItem>& items)> DragEnter;
  std::function<void(const std::vector<FolderItem>& items)> DropObject;
  std::function<void()> DragExit;

  QTreeView* view() const;

private:
  friend class detail::ListView;
  void applyColumnWidths();
  int availableWidth() const;
  void sectionResized(int column, int newSize);
  void headerClicked(int column);

  std::unique_ptr<detail::ListModel> model_;
  RowSelectionTypes selectionType_ = RowSelectionTypes::Single;
  QString widthSpec_;
  std::vector<int> minWidth_;
  std::vector<int> maxWidth_;
  std::vector<SortDirections> sortDirections_;
  int sortColumn_ = -1;
  int lastAdded_ = -1;
  bool applyingWidths_ = false;
  bool allowReordering_ = false;
  bool acceptFileDrop_ = false;
};

}  // namespace platform
