/*
 * Shows rows of text cells, each row with an optional picture and a tag, in a QTreeView that
 * leaves selection, keys and sorting to the program's rules. The control owns a ListModel with the
 * data; a delegate draws pictures without text, and ListView passes keys, presses, row drags and
 * file drops to the control's callbacks before or instead of Qt's own handling. The control's row
 * methods check the row and then call the model, whose signals make the view follow. Column widths
 * go from a width text through applyColumnWidths to the header, and applyingWidths_ tells these
 * resizes from the user's, which replace the text with fixed widths. A header click goes to
 * HeaderPressed first, then sets the sorting column and sorts.
 */
#include "platform/controls/DesktopListBox.h"

#include "platform/core/DesktopWindow.h"
#include "platform/core/System.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace detail {

// A flat table of rows. Each insertion, removal, move or reset is wrapped in the matching begin
// and end calls, which let the view's selection follow its rows. The row methods expect a valid
// row; the checks are made in DesktopListBox.
class ListModel : public QAbstractTableModel {
public:
  // The cells may be fewer or more than the columns: a missing cell reads as empty, an extra one
  // is kept but not drawn. The tag is never shown to the view.
  struct Row {
    QStringList cells;
    QPixmap picture;
    QVariant tag;
  };

  // A valid parent means the children of a row, and rows here have none; any other answer would
  // make the tree view nest the table in itself.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[std::size_t(index.row())];
    switch (role) {
      case Qt::DisplayRole:
        return shown(cell(index.row(), index.column()));
      case Qt::DecorationRole: {
        if (index.column() != 0) return {};
        // Asked for again each time the view wants the picture and not stored, so the source has
        // to be quick.
        const QPixmap picture = drawsFromCells() ? (*pictureOf_)(index.row()) : r.picture;
        if (!picture.isNull()) return picture;
        // An empty variant rather than a null pixmap, so that the delegate sees no decoration and
        // keeps no room for one.
        return {};
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()) | Qt::AlignVCenter);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole) return section < headings_.size() ? headings_.at(section) : QString();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(section) | Qt::AlignVCenter);
    return {};
  }

  // Telling the view that no row has children spares it from asking each one.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren) : Qt::NoItemFlags;
  }

  // What a cell shows of its text: no more than a column can hold. Laying out and eliding
  // a text of megabytes (a word list's entry, a subject) would hold the window for seconds
  // and take hundreds of megabytes at each paint; the cell keeps its whole text.
  static QString shown(const QString& text) {
    constexpr qsizetype kShownChars = 4096;
    if (text.size() <= kShownChars) return text;
    // Leaves off a high surrogate in the last place, where the cut would split a character in two:
    // the text is then 4095 units long, not 4096.
    return text.left(text[kShownChars - 1].isHighSurrogate() ? kShownChars - 1 : kShownChars);
  }

  // The row must exist; the column may be any number.
  QString cell(int row, int column) const {
    const QStringList& cells = rows_[std::size_t(row)].cells;
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
  }

  // A short row is filled up with empty cells: setting column 3 in a row with one cell leaves it
  // with four.
  void setCell(int row, int column, const QString& text) {
    QStringList& cells = rows_[std::size_t(row)].cells;
    while (cells.size() <= column) cells.append(QString());
    cells[column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
    // The picture drawn from the cells may have changed with this one, hidden or not.
    if (drawsFromCells() && column != 0) emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
  }

  // The list's RowPicture: when the program sets it, the pictures are drawn from the cells.
  void setPictureSource(const std::function<QPixmap(int)>* source) { pictureOf_ = source; }
  // Holds a pointer to the control's function rather than a copy, so a RowPicture set or cleared
  // later takes effect without another call here.
  bool drawsFromCells() const { return pictureOf_ && *pictureOf_; }

  // Going from 1 column to 3 announces the insertion of columns 1 to 2. Cells and headings of
  // removed columns stay stored, and show again when the columns come back.
  void setColumns(int n) {
    alignments_.resize(std::size_t(n), DesktopListBox::Alignments::Default);
    if (n == columns_) return;
    if (n > columns_) {
      beginInsertColumns({}, columns_, n - 1);
      columns_ = n;
      endInsertColumns();
    } else {
      beginRemoveColumns({}, n, columns_ - 1);
      columns_ = n;
      endRemoveColumns();
    }
  }
  int columns() const { return columns_; }

  void setHeading(int column, const QString& text) {
    while (headings_.size() <= column) headings_.append(QString());
    headings_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
  }
  QString heading(int column) const { return column >= 0 && column < headings_.size() ? headings_.at(column) : QString(); }

  void setAlignment(int column, DesktopListBox::Alignments a) {
    if (column < 0 || column >= columns_) return;
    alignments_[std::size_t(column)] = a;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Without rows there is no valid last index to name, so nothing is announced.
    if (!rows_.empty()) emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
  }
  DesktopListBox::Alignments alignment(int column) const {
    return column >= 0 && column < columns_ ? alignments_[std::size_t(column)] : DesktopListBox::Alignments::Default;
  }

  void append(std::vector<Row>&& rows) {
    // Qt expects at least one row between the first and last it is told of, so an empty batch must
    // not get further.
    if (rows.empty()) return;
    const int first = rowCount();
    // With 3 rows present and 2 to add, the new rows are announced as 3 to 4.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (Row& r : rows) rows_.push_back(std::move(r));
    endInsertRows();
  }

  void remove(int row) {
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }

  // Moves one row to another place; the rows between shift by one.
  void move(int from, int to) {
    if (from == to) return;
    // Qt wants the row before which the moved one lands, counted before the move. Moving 1 to 3
    // therefore says 4, moving 3 to 1 says 1. The insert below uses the plain target, because the
    // erase has already shifted the rows.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    Row r = std::move(rows_[std::size_t(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(r));
    endMoveRows();
  }

  // A reset makes the selection model forget its selection without a signal, so SelectionChanged
  // does not run for it.
  void clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
  }

  Row& row(int r) { return rows_[std::size_t(r)]; }
  const Row& row(int r) const { return rows_[std::size_t(r)]; }

  void rowChanged(int r) { emit dataChanged(index(r, 0), index(r, std::max(0, columns_ - 1))); }

  // Puts the rows in the order that less gives (on the row indices before the sort); the
  // view's selection and current row follow their rows.
  void sortRows(const std::function<bool(int, int)>& less) {
    const int n = rowCount();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The sort works on row numbers while the rows stay in place, so less may read any row by its
    // old index. Being stable, it keeps equal rows in their order.
    std::stable_sort(order.begin(), order.end(), less);

    // Must come before the persistent indexes are read: the view and its selection may create some
    // in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(static_cast<std::size_t>(n));
    // Turns the order around, from "which old row goes here" to "where did this row go". An order
    // of 2, 0, 1 gives the new positions 1, 2, 0, so a selection on old row 2 moves to row 0.
    for (int i = 0; i < n; ++i) newPosition[std::size_t(order[std::size_t(i)])] = i;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
      to.append(i.isValid() ? index(newPosition[std::size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    std::vector<Row> sorted;
    sorted.reserve(std::size_t(n));
    // The rows are moved out one by one; order names each row once, so none is taken twice.
    for (int i : order) sorted.push_back(std::move(rows_[std::size_t(i)]));
    rows_.swap(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

private:
  // Shared by cells and headings, so that a heading lines up with its column. Default counts as
  // left.
  Qt::Alignment alignmentOf(int column) const {
    switch (alignment(column)) {
      case DesktopListBox::Alignments::Center: return Qt::AlignHCenter;
      case DesktopListBox::Alignments::Right: return Qt::AlignRight;
      default: return Qt::AlignLeft;
    }
  }

  std::vector<Row> rows_;
  const std::function<QPixmap(int)>* pictureOf_ = nullptr;
  QStringList headings_;
  // Starts with one entry to match the single column; setColumns keeps the two in step.
  std::vector<DesktopListBox::Alignments> alignments_{DesktopListBox::Alignments::Default};
  int columns_ = 1;
};

// Draws a row's picture centred in its cell when the cell has no text.
class ListDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    // A row with text, or without a picture, is drawn the standard way.
    if (!(o.features & QStyleOptionViewItem::HasDecoration) || !o.text.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    // The item is first drawn without its picture, for the background and the selection, and the
    // picture then goes on top. Left in the option, it would also be drawn at its usual place.
    o.features &= ~QStyleOptionViewItem::HasDecoration;
    o.icon = QIcon();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    // The size in layout units, so a picture of 40 pixels at a device ratio of 2 takes 20. It is
    // not reduced to the view's icon size.
    const QSize size = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QStyle::alignedRect(o.direction, Qt::AlignCenter, size, o.rect), picture);
  }
};

// The view's handlers ask control() anew for each event. It is null before bind and once the
// control's context is gone, and the plain Qt behaviour is then what remains.
class ListView : public QTreeView, public ControlLink<DesktopListBox> {
public:
  using QTreeView::QTreeView;

protected:
  void keyPressEvent(QKeyEvent* e) override {
    // KeyDown sees the key before the list does; a true answer ends the matter.
    if (auto* c = control(); c && HandKey(e, c->KeyDown)) return;
    // These keys only scroll. The program follows the selection through the arrow keys
    // and the clicks it hears of; a selection moved by them alone would leave it showing
    // one row while its commands act on another.
    QAbstractSlider::SliderAction scroll = QAbstractSlider::SliderNoAction;
    switch (e->key()) {
      case Qt::Key_Home: scroll = QAbstractSlider::SliderToMinimum; break;
      case Qt::Key_End: scroll = QAbstractSlider::SliderToMaximum; break;
      case Qt::Key_PageUp: scroll = QAbstractSlider::SliderPageStepSub; break;
      case Qt::Key_PageDown: scroll = QAbstractSlider::SliderPageStepAdd; break;
      default: break;
    }
    if (scroll != QAbstractSlider::SliderNoAction) {
      verticalScrollBar()->triggerAction(scroll);
      return;
    }
    // The arrows up and down are the only keys the list itself moves by. Any other key
    // (a letter's type-ahead search, the left and right arrows, space) would move or
    // collapse the selection behind the program's back: it goes on to the window.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
      QTreeView::keyPressEvent(e);
      return;
    }
    e->ignore();
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Stays alive to the end of the handler, so the program's callbacks run within it.
    const ContextualClick click(e->button() == Qt::RightButton);
    dragRow_ = -1;
    pressTaken_ = false;
    if (auto* c = control(); c && c->AllowRowReordering() && e->button() == Qt::LeftButton)
      dragRow_ = indexAt(e->position().toPoint()).row();
    if (auto* c = control(); c && c->CellPressed) {
      const QModelIndex i = indexAt(e->position().toPoint());
      if (i.isValid()) {
        const QRect r = visualRect(i);
        const QPoint p = e->position().toPoint();
        // The position is given within the cell: a press at x 57 in a cell that starts at 50
        // arrives as 7. A true answer keeps the press from QTreeView, so the selection stays as it
        // is.
        if (c->CellPressed(i.row(), i.column(), p.x() - r.left(), p.y() - r.top())) {
          pressTaken_ = true;
          return;
        }
      }
    }
    QTreeView::mousePressEvent(e);
  }
  // A row dragged inside the list follows the mouse: it moves as the pointer reaches
  // another row.
  void mouseMoveEvent(QMouseEvent* e) override {
    // The press was the program's: the mouse moving with the button down selects nothing
    // from where an earlier press started.
    if (pressTaken_) return;
    auto* c = control();
    if (c && dragRow_ >= 0 && (e->buttons() & Qt::LeftButton)) {
      const int over = indexAt(e->position().toPoint()).row();
      if (over >= 0 && over != dragRow_) {
        // MoveRow changes the row numbers, so the dragged row must be renamed at once: after
        // moving 2 to 4 the drag goes on with row 4. Otherwise the next step would move a
        // different row.
        c->MoveRow(dragRow_, over);
        dragRow_ = over;
      }
      // Keeps the base view from selecting along the way while a row is dragged.
      return;
    }
    QTreeView::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    dragRow_ = -1;
    // The base view did not see this press, so it must not see its release either.
    if (pressTaken_) {
      pressTaken_ = false;
      return;
    }
    QTreeView::mouseReleaseEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeView::mouseDoubleClickEvent(e);
    // A double click on the empty area under the rows is not reported.
    if (auto* c = control(); c && c->DoublePressed && indexAt(e->position().toPoint()).isValid()) c->DoublePressed();
  }
  void resizeEvent(QResizeEvent* e) override {
    QTreeView::resizeEvent(e);
    // Percentages and shares depend on the list's width, so they are worked out again at each
    // resize.
    if (auto* c = control()) c->applyColumnWidths();
  }
  // Files dragged from another application.
  void dragEnterEvent(QDragEnterEvent* e) override {
    auto* c = control();
    if (!c || !c->AcceptFileDrop()) return QTreeView::dragEnterEvent(e);
    // A true answer from DragEnter means refusal, and so does having no DragEnter at all:
    // accepting files takes both AcceptFileDrop and a handler that answers false.
    const bool refused = !c->DragEnter || c->DragEnter(DraggedItems(e->mimeData()));
    if (refused) e->ignore();
    else e->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    auto* c = control();
    if (!c || !c->AcceptFileDrop()) return QTreeView::dragMoveEvent(e);
    // The base view would judge the position by what the model takes, and this model declares no
    // drops.
    e->acceptProposedAction();
  }
  void dragLeaveEvent(QDragLeaveEvent* e) override {
    auto* c = control();
    if (!c || !c->AcceptFileDrop()) return QTreeView::dragLeaveEvent(e);
    if (c->DragExit) c->DragExit();
  }
  void dropEvent(QDropEvent* e) override {
    auto* c = control();
    if (!c || !c->AcceptFileDrop()) return QTreeView::dropEvent(e);
    e->acceptProposedAction();
    if (c->DropObject) c->DropObject(DraggedItems(e->mimeData()));
  }

public:
  // Selects the one row as the user's click would: a Shift+click then makes its range from
  // this row.
  void selectOnly(const QModelIndex& index) {
    // setCurrentIndex asks selectionCommand how to select, and the flag must be up just for that
    // call. Left set, it would turn the user's Shift and Ctrl clicks into plain ones.
    programSelects_ = true;
    setCurrentIndex(index);
    programSelects_ = false;
  }

protected:
  // The usual command can depend on the modifier keys held at the moment; a selection made by the
  // program must not turn into a toggle or a range because the user holds Ctrl or Shift.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
    if (programSelects_) return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return QTreeView::selectionCommand(index, event);
  }

private:
  // The row being dragged at its present place, -1 for none.
  int dragRow_ = -1;
  // Set from a press the program took until its release.
  bool pressTaken_ = false;
  bool programSelects_ = false;
};

}  // namespace detail

DesktopListBox::DesktopListBox(DesktopWindow* window, const QString& name, QWidget* parent)
    : DesktopControl(window, name, new detail::ListView(Host(window, parent))),
      model_(std::make_unique<detail::ListModel>()) {
  // The base constructor has already made the context, so the view can be bound before anything
  // else calls into it.
  static_cast<detail::ListView*>(widget())->bind(this, context());
  model_->setPictureSource(&RowPicture);
  QTreeView* v = view();
  // The view does not own the model, and this call creates the selection model connected below;
  // connecting earlier would find none.
  v->setModel(model_.get());
  v->setItemDelegate(new detail::ListDelegate(v));
  v->setRootIsDecorated(false);
  v->setItemsExpandable(false);
  // One row's height serves for all, which spares measuring each row of a long list.
  v->setUniformRowHeights(true);
  v->setAllColumnsShowFocus(true);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setTextElideMode(Qt::ElideRight);
  v->setIconSize(QSize(10, 10));
  // With the bar always there, the width left for columns does not change as rows come and go.
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QHeaderView* h = v->header();
  // A stretched last section would override the width worked out for it.
  h->setStretchLastSection(false);
  h->setSectionsMovable(false);
  h->setSectionsClickable(true);
  // Lets a column be as narrow as the program asks, where the style's own minimum would hold it
  // wider.
  h->setMinimumSectionSize(0);
  // Clicks on the rows arrive at the viewport, not at the tree view itself.
  watchMouse(v->viewport());
  QObject::connect(h, &QHeaderView::sectionResized, context(),
                   [this](int column, int, int newSize) { sectionResized(column, newSize); });
  QObject::connect(h, &QHeaderView::sectionClicked, context(), [this](int column) { headerClicked(column); });
  QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, context(), [this] {
    if (SelectionChanged) SelectionChanged();
  });
  // Gives the per-column lists their first entries, which the width and sort methods index by
  // column.
  setColumnCount(1);
}

// The model member is destroyed before the base destructor deletes the view, hence the explicit
// parting. The widget may already be gone with its parent.
DesktopListBox::~DesktopListBox() {
  // The model goes first: the view must not keep reading it.
  if (widget()) view()->setModel(nullptr);
}

// One item for each dragged thing, with a default FolderItem for what is no local file, so the
// count stays right. Two local files and a web address give three items; dragged text without any
// address gives one.
std::vector<FolderItem> DraggedItems(const QMimeData* data) {
  std::vector<FolderItem> items;
  if (!data) return items;
  for (const QUrl& url : data->urls()) items.push_back(url.isLocalFile() ? FolderItem(url.toLocalFile()) : FolderItem());
  if (items.empty() && (data->hasText() || data->hasImage() || !data->formats().isEmpty())) items.push_back(FolderItem());
  return items;
}

void DesktopListBox::setAcceptFileDrop(bool accept) {
  acceptFileDrop_ = accept;
  view()->setAcceptDrops(accept);
  // Drag events arrive at the viewport of a scroll area, so it has to accept drops as well.
  view()->viewport()->setAcceptDrops(accept);
  if (accept) view()->setDragDropMode(QAbstractItemView::DropOnly);
}

QTreeView* DesktopListBox::view() const { return static_cast<QTreeView*>(widget()); }

void DesktopListBox::MoveRow(int from, int to) {
  const int n = RowCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  // Must be read before the move, after which this number names another row.
  const bool selected = RowSelectedAt(from);
  model_->move(from, to);
  // Selects the row as a click would, so the current row and the start of a Shift range go with
  // it. Where several rows were selected, this one alone stays selected.
  if (selected) setSelectedRowIndex(to);
}

int DesktopListBox::ColumnCount() const { return model_->columns(); }

void DesktopListBox::setColumnCount(int count) {
  count = std::max(1, count);
  applyingWidths_ = true;  // the new sections' default sizes are no user choice
  model_->setColumns(count);
  applyingWidths_ = false;
  // New columns start with no minimum, no maximum (-1) and ascending order; existing ones keep
  // their settings.
  minWidth_.resize(std::size_t(count), 0);
  maxWidth_.resize(std::size_t(count), -1);
  sortDirections_.resize(std::size_t(count), SortDirections::Ascending);
  // A sorting column that no longer exists must not be used by the next Sort.
  if (sortColumn_ >= count) sortColumn_ = -1;
  applyColumnWidths();
}

bool DesktopListBox::HasHeader() const { return !view()->header()->isHidden(); }
void DesktopListBox::setHasHeader(bool v) { view()->header()->setVisible(v); }
QString DesktopListBox::HeaderAt(int column) const { return model_->heading(column); }
void DesktopListBox::setHeaderAt(int column, const QString& heading) { model_->setHeading(column, heading); }

// Replaces all rows. The first line is taken as headings only while the header is shown, so
// HasHeader has to be set before. Empty lines are dropped, so a line end after the last row adds
// no blank one.
void DesktopListBox::setInitialValue(const QString& text) {
  RemoveAllRows();
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  if (HasHeader() && !lines.isEmpty()) {
    const QStringList headings = lines.takeFirst().split(QLatin1Char('\t'));
    // Headings beyond the last column are ignored; columns without one in the text keep the
    // heading they had.
    for (int c = 0; c < headings.size() && c < ColumnCount(); ++c) setHeaderAt(c, headings.at(c));
  }
  std::vector<QStringList> rows;
  for (const QString& line : lines)
    if (!line.isEmpty()) rows.push_back(line.split(QLatin1Char('\t')));
  AddRows(rows);
}

// Gives the widths in force, in pixels, with 0 for a hidden column, and not the text that was set:
// "*,60" may come back as "223,60".
QString DesktopListBox::ColumnWidths() const {
  QStringList parts;
  for (int c = 0; c < ColumnCount(); ++c) parts << QString::number(ColumnWidthAt(c));
  return parts.join(QLatin1Char(','));
}

void DesktopListBox::setColumnWidths(const QString& widths) {
  // Kept as text, so that shares and percentages can be applied again when the list changes its
  // width.
  widthSpec_ = widths;
  applyColumnWidths();
}

// What the frame and the scroll bar leave for the columns: a list 300 wide with a frame of 1 and a
// bar of 15 has 283.
int DesktopListBox::availableWidth() const {
  const QTreeView* v = view();
  int w = v->width() - 2 * v->frameWidth();
  if (v->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    w -= v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
  return std::max(0, w);
}

namespace {

// The widest column, the largest percentage of the list's width and the largest share of
// the rest a width text may give.
constexpr double kMaxColumnWidth = QWIDGETSIZE_MAX;
constexpr double kMaxPercent = 1e4;
constexpr double kMaxShare = 1e6;

// v within 0 and max; what is no number counts as 0.
double Within(double v, double max) { return std::isfinite(v) ? std::clamp(v, 0.0, max) : (v > 0 ? max : 0.0); }

}  // namespace

// Takes plain numbers and percentages first, then divides the rest among the shares. For
// "100,25%,*,2*" in 300 pixels, the first two take 100 and 75, leaving 125 for three shares: 41
// and 83, and the pixel lost in rounding makes the last 84.
void DesktopListBox::applyColumnWidths() {
  const int n = ColumnCount();
  QStringList tokens = widthSpec_.split(QLatin1Char(','));
  // Splitting an empty text gives one empty token, which would read as 0 and hide the first
  // column. With no tokens, the columns share the width equally.
  if (widthSpec_.trimmed().isEmpty()) tokens.clear();
  const int avail = availableWidth();
  std::vector<int> width(std::size_t(n), 0);
  std::vector<double> share(std::size_t(n), 0.0);
  int fixed = 0;
  double shares = 0;
  for (int c = 0; c < n; ++c) {
    // A column the text does not mention gets one share; tokens past the last column are not read.
    const QString t = c < tokens.size() ? tokens.at(c).trimmed() : QStringLiteral("*");
    // Widths may come from a stored file: each is brought within what a column can take
    // before any sum, so that no sum overflows.
    if (t.endsWith(QLatin1Char('*'))) {
      const QString k = t.chopped(1).trimmed();
      // A lone star is one share. "0*" gives none, and the column then stays at width 0 and is
      // hidden.
      share[std::size_t(c)] = k.isEmpty() ? 1.0 : Within(k.toDouble(), kMaxShare);
      shares += share[std::size_t(c)];
    } else if (t.endsWith(QLatin1Char('%'))) {
      width[std::size_t(c)] = int(avail * Within(t.chopped(1).toDouble(), kMaxPercent) / 100.0);
      fixed += width[std::size_t(c)];
    } else {
      // Text that is no whole number, an empty token included, counts as 0 and hides the column.
      width[std::size_t(c)] = std::clamp(t.toInt(), 0, int(kMaxColumnWidth));
      fixed += width[std::size_t(c)];
    }
  }
  // A shown column keeps its minimum; the shares divide what is left after it.
  const auto atLeastMinimum = [this](int c, int w) {
    // A width of 0 stays 0, so that a minimum does not bring a hidden column back.
    return w > 0 && std::size_t(c) < minWidth_.size() ? std::max(w, minWidth_[std::size_t(c)]) : w;
  };
  for (int c = 0; c < n; ++c) {
    if (share[std::size_t(c)] > 0) continue;
    const int kept = atLeastMinimum(c, width[std::size_t(c)]);
    // Counts what the minimum added, so that the shares divide only what is really left.
    fixed += kept - width[std::size_t(c)];
    width[std::size_t(c)] = kept;
  }
  if (shares > 0) {
    // Fixed columns wider than the list leave nothing to share, and the share columns are then
    // hidden.
    const int rest = std::max(0, avail - fixed);
    int given = 0, last = -1;
    for (int c = 0; c < n; ++c)
      if (share[std::size_t(c)] > 0) {
        width[std::size_t(c)] = int(rest * share[std::size_t(c)] / shares);
        given += width[std::size_t(c)];
        last = c;
      }
    if (last >= 0) width[std::size_t(last)] += rest - given;  // rounding to the last share
    // Raised after the division, without taking the difference from the others, so the columns
    // together may come out wider than the list.
    for (int c = 0; c < n; ++c)
      if (share[std::size_t(c)] > 0) width[std::size_t(c)] = atLeastMinimum(c, width[std::size_t(c)]);
  }
  // Without the flag, setColumnWidthAt would overwrite the width text with pixels, and the shares
  // would be lost at the first resize.
  applyingWidths_ = true;
  for (int c = 0; c < n; ++c) setColumnWidthAt(c, width[std::size_t(c)]);
  applyingWidths_ = false;
}

int DesktopListBox::ColumnWidthAt(int column) const {
  const QHeaderView* h = view()->header();
  return h->isSectionHidden(column) ? 0 : h->sectionSize(column);
}

void DesktopListBox::setColumnWidthAt(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  QHeaderView* h = view()->header();
  // Put back rather than cleared, because applyColumnWidths calls this in a loop with the flag
  // already up.
  const bool wasApplying = applyingWidths_;
  applyingWidths_ = true;
  if (width <= 0) {
    h->setSectionHidden(column, true);
  } else {
    h->setSectionHidden(column, false);
    h->resizeSection(column, width);
  }
  applyingWidths_ = wasApplying;
  if (!wasApplying) widthSpec_ = ColumnWidths();  // the program fixed a width: no more shares
}

void DesktopListBox::setColumnMinimumWidthAt(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  minWidth_[std::size_t(column)] = std::max(0, width);
  const int now = ColumnWidthAt(column);
  // The widths are worked out again only for a shown column that is now too narrow; a hidden one
  // stays hidden.
  if (now > 0 && now < width) applyColumnWidths();
}

// The width a column needs to show its heading in full. The style is asked how much of a trial
// section 1000 wide it leaves for the label; the remainder is margins and indicator. If it leaves
// 970 and the text takes 60, the answer is 90. The sort arrow is counted for unsorted columns too.
int DesktopListBox::HeadingWidthAt(int column) const {
  const QHeaderView* h = view()->header();
  QStyleOptionHeader opt;
  opt.initFrom(h);
  opt.state |= QStyle::State_Horizontal;
  opt.orientation = Qt::Horizontal;
  opt.text = HeaderAt(column);
  opt.sortIndicator = QStyleOptionHeader::SortDown;
  // What a section keeps for its margins and the indicator depends on the header's height
  // (the one its font gives it), not on the section's width.
  opt.rect = QRect(0, 0, 1000, h->sizeHint().height());
  const QRect label = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
  return opt.rect.width() - label.width() + opt.fontMetrics.horizontalAdvance(opt.text);
}

// A maximum of 0 hides the column at once. Other values act when the user next drags the section's
// edge, and a negative one sets no limit.
void DesktopListBox::setColumnMaximumWidthAt(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  maxWidth_[std::size_t(column)] = width;
  if (width == 0) {
    applyingWidths_ = true;
    view()->header()->setSectionHidden(column, true);
    applyingWidths_ = false;
  }
}

void DesktopListBox::sectionResized(int column, int newSize) {
  if (applyingWidths_ || column < 0 || column >= ColumnCount()) return;
  // The maximum is applied last and wins over a larger minimum: with 50 and 40 the column ends at
  // 40.
  int clamped = std::max(newSize, minWidth_[std::size_t(column)]);
  if (maxWidth_[std::size_t(column)] >= 0) clamped = std::min(clamped, maxWidth_[std::size_t(column)]);
  if (clamped != newSize) {
    // Resizing sends this signal again; the flag makes that inner call return at once.
    applyingWidths_ = true;
    view()->header()->resizeSection(column, clamped);
    applyingWidths_ = false;
  }
  // The user set a width: the columns keep theirs from now on.
  widthSpec_ = ColumnWidths();
}

DesktopListBox::Alignments DesktopListBox::ColumnAlignmentAt(int column) const { return model_->alignment(column); }
void DesktopListBox::setColumnAlignmentAt(int column, Alignments a) { model_->setAlignment(column, a); }
bool DesktopListBox::ColumnsResizable() const {
  // The setter changes all sections together, so the first one answers for the rest.
  return view()->header()->sectionResizeMode(0) == QHeaderView::Interactive;
}
void DesktopListBox::setColumnsResizable(bool v) {
  view()->header()->setSectionResizeMode(v ? QHeaderView::Interactive : QHeaderView::Fixed);
}

int DesktopListBox::RowCount() const { return model_->rowCount(); }

void DesktopListBox::AddRow(const QStringList& cells) {
  std::vector<detail::ListModel::Row> rows(1);
  rows[0].cells = cells;
  model_->append(std::move(rows));
  lastAdded_ = RowCount() - 1;
}

void DesktopListBox::AddRows(const std::vector<QStringList>& cells) {
  std::vector<detail::ListModel::Row> rows(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) rows[i].cells = cells[i];
  // Appends the whole batch as one insertion, so the view is told once, whereas AddRow tells it
  // for each row.
  model_->append(std::move(rows));
  // An empty batch adds no row, so the last added one stays what it was.
  if (!cells.empty()) lastAdded_ = RowCount() - 1;
}

void DesktopListBox::RemoveRowAt(int row) {
  if (row < 0 || row >= RowCount()) return;
  model_->remove(row);
  // Keeps the number within the list: with five rows and the last added at 4, removing one leaves
  // it at 3, and removing the final row gives -1.
  if (lastAdded_ >= RowCount()) lastAdded_ = RowCount() - 1;
}

void DesktopListBox::RemoveAllRows() {
  model_->clear();
  lastAdded_ = -1;
}

QString DesktopListBox::CellTextAt(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  return model_->cell(row, column);
}

void DesktopListBox::setCellTextAt(int row, int column, const QString& text) {
  // The column has no upper limit: a text past the shown columns is stored with its row, and
  // CellTextAt reads it back.
  if (row < 0 || row >= RowCount() || column < 0) return;
  model_->setCell(row, column, text);
}

QVariant DesktopListBox::RowTagAt(int row) const {
  return (row >= 0 && row < RowCount()) ? model_->row(row).tag : QVariant();
}
void DesktopListBox::setRowTagAt(int row, const QVariant& tag) {
  // The model draws nothing from a tag, so the view need not be told.
  if (row >= 0 && row < RowCount()) model_->row(row).tag = tag;
}

QPixmap DesktopListBox::RowImageAt(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  return RowPicture ? RowPicture(row) : model_->row(row).picture;
}
void DesktopListBox::setRowImageAt(int row, const QPixmap& picture) {
  if (row < 0 || row >= RowCount()) return;
  // Stored even while RowPicture is set, but the list then draws what RowPicture gives.
  model_->row(row).picture = picture;
  model_->rowChanged(row);
}

void DesktopListBox::setRowSelectionType(RowSelectionTypes t) {
  selectionType_ = t;
  view()->setSelectionMode(t == RowSelectionTypes::Multiple ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
}

int DesktopListBox::SelectedRowIndex() const {
  int first = -1;
  // The ranges need not be in row order, so the smallest top is looked for: rows 7 to 9 and 2 to 3
  // give 2. Nothing selected gives -1.
  for (const QItemSelectionRange& r : view()->selectionModel()->selection())
    if (first < 0 || r.top() < first) first = r.top();
  return first;
}

void DesktopListBox::setSelectedRowIndex(int row) {
  QItemSelectionModel* s = view()->selectionModel();
  // Any row outside the list, -1 included, means no selection.
  if (row < 0 || row >= RowCount()) {
    s->clearSelection();
    return;
  }
  static_cast<detail::ListView*>(widget())->selectOnly(model_->index(row, 0));
}

bool DesktopListBox::RowSelectedAt(int row) const {
  return row >= 0 && row < RowCount() && view()->selectionModel()->isRowSelected(row, {});
}

void DesktopListBox::setRowSelectedAt(int row, bool selected) {
  if (row < 0 || row >= RowCount()) return;
  // The selection model does not know the view's single mode: a plain select would add a second
  // row to the first.
  if (selectionType_ == RowSelectionTypes::Single && selected) {
    setSelectedRowIndex(row);
    return;
  }
  view()->selectionModel()->select(model_->index(row, 0), (selected ? QItemSelectionModel::Select
                                                                    : QItemSelectionModel::Deselect) |
                                                              QItemSelectionModel::Rows);
}

int DesktopListBox::SelectedRowCount() const { return int(view()->selectionModel()->selectedRows().size()); }

int DesktopListBox::ScrollPosition() const {
  // Asks which row lies just inside the top left corner; an empty list answers 0.
  const QModelIndex top = view()->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

void DesktopListBox::setScrollPosition(int row) {
  if (row < 0 || RowCount() == 0) return;
  // A row past the last one scrolls to the end.
  if (row >= RowCount()) {
    view()->scrollToBottom();
    return;
  }
  view()->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

// Only marks the column and shows the arrow; the rows stay put until Sort runs. A column outside
// the list means none and hides the arrow.
void DesktopListBox::setSortingColumn(int column) {
  sortColumn_ = (column >= 0 && column < ColumnCount()) ? column : -1;
  QHeaderView* h = view()->header();
  h->setSortIndicatorShown(sortColumn_ >= 0);
  if (sortColumn_ >= 0)
    h->setSortIndicator(sortColumn_, ColumnSortDirectionAt(sortColumn_) == SortDirections::Descending
                                         ? Qt::DescendingOrder
                                         : Qt::AscendingOrder);
}

DesktopListBox::SortDirections DesktopListBox::ColumnSortDirectionAt(int column) const {
  return (column >= 0 && column < ColumnCount()) ? sortDirections_[std::size_t(column)] : SortDirections::None;
}

void DesktopListBox::setColumnSortDirectionAt(int column, SortDirections d) {
  if (column < 0 || column >= ColumnCount()) return;
  sortDirections_[std::size_t(column)] = d;
  // The arrow is drawn by setSortingColumn, so a changed direction of the present column has to go
  // through it.
  if (column == sortColumn_) setSortingColumn(column);
}

void DesktopListBox::Sort() {
  const int column = sortColumn_;
  if (column < 0 || RowCount() < 2) return;
  const SortDirections direction = ColumnSortDirectionAt(column);
  if (direction == SortDirections::None) return;
  const bool descending = direction == SortDirections::Descending;
  model_->sortRows([&](int a, int b) {
    int result = 0;
    // RowComparison answers true when it has put its verdict in result: below zero, zero or above
    // zero. Otherwise the cells are compared as text without regard to case. The row numbers are
    // those before the sort, and they stay valid throughout it.
    if (!(RowComparison && RowComparison(a, b, column, result)))
      result = model_->cell(a, column).compare(model_->cell(b, column), Qt::CaseInsensitive);
    // Descending turns the comparison around rather than the finished order, so equal rows keep
    // their sequence in both directions. Equal rows must answer false, as the sort requires.
    return descending ? result > 0 : result < 0;
  });
}

// A true answer from HeaderPressed leaves the click to the program, and the list does not sort.
void DesktopListBox::headerClicked(int column) {
  if (HeaderPressed && HeaderPressed(column)) return;
  // A click on the sorted column flips its direction; another column is sorted in the direction it
  // last had. Starting from column 0 ascending, clicks on 0, 1 and 0 give 0 descending, 1
  // ascending, then 0 descending again.
  if (column == sortColumn_) {
    const SortDirections d = ColumnSortDirectionAt(column);
    setColumnSortDirectionAt(column, d == SortDirections::Descending ? SortDirections::Ascending
                                                                      : SortDirections::Descending);
  }
  setSortingColumn(column);
  Sort();
}

bool DesktopListBox::HasBorder() const { return view()->frameShape() != QFrame::NoFrame; }
void DesktopListBox::setHasBorder(bool v) {
  view()->setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame);
  // The frame takes part of the width the columns share.
  applyColumnWidths();
}
bool DesktopListBox::HasVerticalScrollbar() const {
  return view()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void DesktopListBox::setHasVerticalScrollbar(bool v) {
  view()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The bar's width is taken from the columns or given back to them.
  applyColumnWidths();
}
bool DesktopListBox::HasHorizontalScrollbar() const {
  return view()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void DesktopListBox::setHasHorizontalScrollbar(bool v) {
  view()->setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void DesktopListBox::setFontSize(int points) { DesktopControl::setFontSize(points); }

}  // namespace platform
