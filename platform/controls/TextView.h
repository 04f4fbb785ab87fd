#pragma once
// A read-only view of a plain text of any size and shape. The text is held once, as
// given; an index of where each shown line starts is built from it in bounded steps (a
// line longer than a segment is cut into segments, for the screen only), and only the
// segments on screen are laid out, when they are drawn. Scrolling, hit-testing, a resize
// or a new font cost what is on screen; the selection is two offsets into the text, and
// copying, dragging and the X selection give the text itself.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class TextView : public QAbstractScrollArea {
  Q_OBJECT

public:
  // A run of the text drawn in a colour (none: the text's own), in bold when asked.
  struct Run {
    int start;
    int length;
    QColor colour;
    bool bold;
  };
  struct Style {
    QColor colour;  // invalid: the text's own colour
    bool bold = false;
  };

  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  const QString& text() const { return text_; }
  // Replaces the text: the view goes to the top, the selection and the runs go.
  void setText(const QString& text);
  // Adds to the end; a view that showed the end goes on showing it.
  void appendText(const QString& text);

  // The anchor stays where a selection began; the position is its moving end.
  int selectionStart() const { return std::min(anchor_, position_); }
  int selectionEnd() const { return std::max(anchor_, position_); }
  bool hasSelection() const { return anchor_ != position_; }
  void setSelection(int anchor, int position);
  QString selectedText() const;

  // Runs coloured over what is there already, in order: a later colour over an earlier
  // one wins, bold is added.
  void addRuns(const std::vector<Run>& runs);
  // Runs found on demand, for the stretch of text about to be drawn (start, end), under
  // those added: each layout asks for its own stretch only, so colouring costs what is on
  // screen. The runs given may reach past the stretch. A new text drops the source.
  using RunSource = std::function<std::vector<Run>(int start, int end)>;
  void setRunSource(RunSource source);
  Style styleAt(int position) const;

  // The text position nearest a point of the viewport, and the place of a position on
  // screen (none when it is not shown).
  int positionAt(QPoint point) const;
  QRect cursorRect(int position) const;
  // Brings the line of a position to the top of the view (or as near as the end allows).
  void showPosition(int position);

  // The first shown line, counted in lines of the text (a line cut into segments counts
  // once for each). A line past the last shows the end, and keeps to it as text is added.
  int topLine() const { return top_.seg; }
  void setTopLine(int line);
  void scrollToTop();
  void scrollToEnd();
  // From the first character shown to the end of the last line shown.
  std::pair<int, int> shownRange() const;
  // The whole text is indexed: every line of it can be shown.
  bool indexComplete() const { return complete_; }
  // A mouse selection is taking the view along past its edge.
  bool autoScrolling() const { return autoScroll_.isActive(); }
  int lineCount() const { return int(segs_.size()); }

public slots:
  void copy();
  void selectAll();

signals:
  void selectionChanged();
  void textChanged();

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  // A place in the view: a segment and a row of its layout.
  struct Place {
    int seg = 0;
    int row = 0;
    bool operator<(const Place& o) const { return seg != o.seg ? seg < o.seg : row < o.row; }
    bool operator==(const Place& o) const { return seg == o.seg && row == o.row; }
  };
  struct Shown {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    quint64 used = 0;
  };
  // A stretch of the text with one style; the stretches do not overlap and are in order.
  struct Span {
    int start;
    int end;
    QColor colour;
    bool bold;
  };

  void resetIndex();
  void indexStep(int budget);
  int chooseCut(int segStart) const;
  // Segments that can be shown: all once the index is complete, else all but the open one.
  int shownCount() const;
  int segStart(int seg) const { return segs_[std::size_t(seg)]; }
  int contentEnd(int seg) const;
  int segmentAt(int position) const;
  Shown& shown(int seg) const;
  int rows(int seg) const;
  qreal rowTop(int seg, int row) const;
  void dropLayouts();
  void dropLayoutsFrom(int seg);
  // The place under a point of the viewport: between the characters nearest it, or, for
  // a character, the one it falls on (the row's last one past its end).
  int hit(QPoint point, bool character) const;
  // The stretches of one style over start..end, cut to it: the source's runs under the
  // runs added.
  std::vector<Span> spansIn(int start, int end) const;
  QList<QTextLayout::FormatRange> formatsFor(int start, int end) const;
  qreal layoutWidth() const;
  int rowsPerPage() const;
  // What Page Down moves: a screen but its last row.
  int pageRows() const;

  Place endPlace() const;
  Place placeOf(int position) const;
  int firstShown() const;
  // The end, or while the index grows the last line indexed.
  Place lastPlace() const { return complete_ ? endPlace() : Place{shownCount() - 1, 0}; }
  void placeTop(Place p, bool followEnd);
  void scrollRows(int n);
  void afterTopChange();
  void syncBar();
  // The scroll bar counts steps of a segment.
  int barSteps() const;
  int barValue(Place p) const;
  Place barPlace(int value) const;
  // The place of the first character shown, kept through a change of width or font.
  void relayoutKeepingTop();

  void setPrimary() const;
  enum class Unit { Chars, Words, Lines };
  std::pair<int, int> wordAt(int position) const;
  std::pair<int, int> lineAt(int position) const;
  void selectUnit(Unit unit, int position);
  void extendTo(QPoint point);
  void startDrag();
  void stopAutoScroll();

  QString text_;
  std::vector<int> segs_{0};
  int scan_ = 0;
  bool complete_ = true;
  QBasicTimer indexTimer_;

  std::vector<Span> spans_;
  RunSource source_;
  int anchor_ = 0;
  int position_ = 0;

  Place top_;
  bool followEnd_ = false;
  bool syncing_ = false;
  qreal wheelRows_ = 0;

  mutable std::unordered_map<int, Shown> cache_;
  mutable quint64 use_ = 0;
  mutable qint64 cachedChars_ = 0;
  qreal cachedWidth_ = -1;

  enum class Press { None, Select, MaybeDrag };
  Press press_ = Press::None;
  Unit unit_ = Unit::Chars;
  std::pair<int, int> unitFirst_;
  QPoint pressPoint_;
  QPoint lastMouse_;
  QBasicTimer autoScroll_;
  QBasicTimer tripleClick_;
  QPoint doubleClickPoint_;
};

}  // namespace platform
