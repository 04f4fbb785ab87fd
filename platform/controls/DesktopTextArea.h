#pragma once
// A multi-line text area: plain text whose runs can be coloured and made bold, with
// a selection counted in characters.
//
// Editable, it is a text edit. Read-only, it is a view that draws from the text itself
// (TextView): whatever the size or shape of the text, each act costs what is on screen.

#include "platform/controls/DesktopControl.h"

#include <QColor>
#include <functional>
#include <vector>

class QTextEdit;

namespace platform {

class TextView;

class DesktopTextArea : public DesktopControl {
public:
  DesktopTextArea(DesktopWindow* window, const QString& name, QWidget* parent = nullptr);

  QString Text() const;
  // Replaces the whole text (plain text, never read as markup).
  void setText(const QString& text);
  void AddText(const QString& text);
  bool ReadOnly() const { return readOnly_; }
  // The text goes along to the other form.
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
  // Read-only, the lines are always wrapped to the width: there is nothing to the side.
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

  bool TabStop() const override;
  void setTabStop(bool v) override;
  bool AllowFocus() const override;
  void setAllowFocus(bool v) override;
  Kinds Kind() const override { return Kinds::TextArea; }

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
  // Style of the selected text (read-only: bold is only added).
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
  // Runs the area asks for when it draws a stretch of the text (start, end), under those
  // styled: read-only, only what comes on screen is asked for; editable, the whole text
  // at once. They may reach past the stretch. Goes with the text at the next setText.
  using RunSource = std::function<std::vector<Run>(int start, int end)>;
  void setRunSource(RunSource source);
  // The colour (invalid for the area's own) and boldness of the character at a position.
  Run StyleAt(int position) const;

  // Vertical scroll. Read-only: the first line shown, in lines of the text (a line too
  // long to lay out at once counts once for each part it is cut in); a line past the last
  // shows the end and keeps to it as text is added. Editable: in pixels.
  int VerticalScrollPosition() const;
  void setVerticalScrollPosition(int v);

  std::function<void()> TextChanged;
  std::function<void()> SelectionChanged;
  std::function<void()> FocusReceived;
  std::function<void()> FocusLost;
  std::function<bool(const QString& key)> KeyDown;

  // The two forms; the one shown has the keyboard.
  QTextEdit* textEdit() const { return edit_; }
  TextView* textView() const { return view_; }
  QWidget* shownWidget() const;

private:
  void applyPalette();
  void applyFrame();
  void showForm();

  QTextEdit* edit_ = nullptr;
  TextView* view_ = nullptr;
  bool readOnly_ = false;
  // What the area was given, for whichever form it has.
  bool hideInactiveSelection_ = false;
  QColor textColour_;
  QColor backgroundColour_;
  bool hasBorder_ = true;
  bool verticalBarAlways_ = false;
  bool verticalBar_ = true;
  bool horizontalBar_ = true;
  bool allowTabs_ = false;
};

}  // namespace platform
