#pragma once
// A multi-line text area: plain text whose runs can be coloured and made bold, with
// a selection counted in characters.

#include "platform/controls/DesktopControl.h"

#include <QColor>
#include <functional>
#include <vector>

class QTextEdit;
class QTimer;

namespace platform {

class DesktopTextArea : public DesktopControl {
public:
  DesktopTextArea(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  QString Text() const;
  // Replaces the whole text (plain text, never read as markup). A read-only area keeps
  // the text as given and shows it piece by piece from the event loop, its very long lines
  // cut into shorter ones on screen, so that no text holds the program while it is laid
  // out; Text(), the selection, the runs and copying count in characters of the text
  // itself, and a selection that reaches the end of what is shown reaches the text's end.
  void setText(const QString& text);
  // On: a long text goes in only a few screens ahead of the view, and further as the
  // user scrolls down, so that a text of many megabytes costs what is looked at; a
  // selection or a scroll position further on put in what they need first, and a
  // selection to the end (Select All), or the view taken to the end, bring in the rest,
  // piece by piece. Off (the default): all of it goes in, piece by piece.
  void setLaidOutAsScrolled(bool v);
  bool LaidOutAsScrolled() const { return asScrolled_; }
  void AddText(const QString& text);
  bool ReadOnly() const;
  void setReadOnly(bool v);

  // Colours of the whole area, fixed in both appearances.
  void setTextColor(const QColor& c);
  void setBackgroundColor(const QColor& c);
  QColor TextColor() const;
  QColor BackgroundColor() const;
  void setFontSize(int points) override;

  bool HasBorder() const;
  void setHasBorder(bool v);
  bool HasVerticalScrollbar() const;
  void setHasVerticalScrollbar(bool v);
  bool HasHorizontalScrollbar() const;
  void setHasHorizontalScrollbar(bool v);
  // Off: the Tab key moves the focus instead of typing a tab.
  bool AllowTabs() const;
  void setAllowTabs(bool v);
  // The selection is not drawn while the area is not the focused control.
  bool HideSelectionWhenInactive() const { return hideInactiveSelection_; }
  void setHideSelectionWhenInactive(bool v);
  // Kept as set: no spelling dictionary is used.
  bool AllowSpellChecking = false;

  // Selection, in characters of Text().
  int SelectionStart() const;
  int SelectionLength() const;
  // Moves the insertion point there (the selection becomes empty).
  void setSelectionStart(int start);
  // Extends the selection from its start.
  void setSelectionLength(int length);
  QString SelectedText() const;
  // The offset in the text (a QString index) nearest a point in the control's coordinates.
  int CharacterPosition(int x, int y) const;
  void SelectAll();
  // Style of the selected text.
  void setSelectionTextColor(const QColor& c);
  void setSelectionBold(bool v);

  // Colours runs of the text, and makes them bold when asked, in one pass and in order
  // (a later run over an earlier one wins), without moving the selection or scrolling.
  struct Run {
    int start;
    int length;
    QColor colour;
    bool bold;
  };
  void StyleRuns(const std::vector<Run>& runs);

  // Vertical scroll, in pixels from the top.
  int VerticalScrollPosition() const;
  void setVerticalScrollPosition(int v);

  std::function<void()> TextChanged;
  std::function<void()> SelectionChanged;
  std::function<void()> FocusReceived;
  std::function<void()> FocusLost;
  std::function<bool(const QString& key)> KeyDown;

  QTextEdit* textEdit() const;

private:
  void applySelectionPalette();
  int textLength() const;
  int documentLength() const;
  // Positions between the text and the document, which holds the breaks added on screen
  // and one paragraph mark for each CR LF; only for what the document holds.
  int toShown(int position) const;
  int toText(int shown) const;
  // A piece of the text that is not in the document yet, and may be.
  bool moreToCome() const;
  // The selection ends at the end of what is in while more is to come: it stands for a
  // selection up to the text's end.
  bool selectionReachesRest() const;
  // Adds the next piece of a long text to the document, with its runs.
  void loadNextPiece();
  // Adds what is left of a long text at once (before the text becomes editable).
  void loadAll();
  // Adds the pieces up to that position of the text.
  void loadUpTo(int position);
  // Laid out as scrolled: less of the text stands below the view than it should.
  bool viewNeedsMore() const;
  void startLoader();
  // The runs over the text from `from` to `to` (text positions, within what is in).
  void applyRuns(const std::vector<Run>& runs, int from, int to);

  bool hideInactiveSelection_ = false;
  // A read-only text shown piece by piece: the text, where breaks are added on screen
  // (text positions, ascending), how much of it the document holds, where the document
  // and the text part (from `text` on, the document runs `shift` characters ahead), and
  // the runs (text positions) to apply to the pieces to come.
  struct Mark {
    int text;
    int shift;
  };
  bool long_ = false;
  QString text_;
  std::vector<int> cuts_;
  std::vector<Mark> marks_;
  int loadedText_ = 0;
  bool full_ = false;  // the document is as tall as it can be shown: the rest stays out
  std::vector<Run> runs_;
  QTimer* loader_ = nullptr;
  bool asScrolled_ = false;
  bool watchingScroll_ = false;
  bool toEnd_ = false;  // the view kept at the end: the rest goes in and the view follows
};

}  // namespace platform
