#pragma once
// TEMPORARY: what the storage code needs from issues still being built (main-window
// controls, secondary windows, count window). Removed when they land.

#include <QString>

// Main-window controls and the secondary windows, as the preferences use them.
struct PendingCheckBox_i9 {
  bool value = false;
  bool Value() const { return value; }
  void setValue(bool v) { value = v; }
};
struct PendingTextField_i9 {
  QString text;
  QString Text() const { return text; }
  void setText(const QString& t) { text = t; }
};
struct PendingListBox_i9 {
  QString widths = QStringLiteral("20,30,30,*,2*,2*,120,70,40,0,0,0,0");
  int ColumnCount() const { return 13; }
  QString ColumnWidths() const { return widths; }
  void setColumnWidths(const QString& w) { widths = w; }
};
struct PendingPopup_i9 {
  int rows = 0;
  int selected = 2;
  int RowCount() const { return rows; }
  int SelectedRowIndex() const { return selected; }
  void setSelectedRowIndex(int i) { selected = i; }
};
struct PendingTabPanel_i9 {
  int selected = 0;
  int SelectedPanelIndex() const { return selected; }
  void setSelectedPanelIndex(int i) { selected = i; }
};
struct PendingSegment_i9 {
  bool selected = false;
  bool Selected() const { return selected; }
  void setSelected(bool s) { selected = s; }
};
struct PendingSegmented_i9 {
  PendingSegment_i9 segment;
  PendingSegment_i9* SegmentAt(int) { return &segment; }
};
struct PendingLabel_i9 {
  int top = 249;
  int Top() const { return top; }
  void setTop(int t) { top = t; }
};
struct PendingMainWindow_i9 {
  int left = 0, top = 0, width = 800, height = 660;
  int Left() const { return left; }
  int Top() const { return top; }
  int Width() const { return width; }
  int Height() const { return height; }
  void setLeft(int v) { left = v; }
  void setTop(int v) { top = v; }
  void setWidth(int v) { width = v; }
  void setHeight(int v) { height = v; }
  int MinimumWidth() const { return 500; }
  int MinimumHeight() const { return 300; }
  PendingCheckBox_i9 lapp, relAp, autoRel, autoPurg, verifDest{true};
  PendingTextField_i9 delai{QStringLiteral("5")}, nbLign{QStringLiteral("200")};
  PendingListBox_i9 list;
  PendingPopup_i9 popListes{8}, popEdField{11};
  PendingTabPanel_i9 tab;
  PendingSegmented_i9 segDetails, segConnect, segCpteMess;
  PendingLabel_i9 sep;
  PendingCheckBox_i9* CheckBoxLappApPurge() { return &lapp; }
  PendingCheckBox_i9* CheckBoxRelApPurge() { return &relAp; }
  PendingCheckBox_i9* CheckBoxAutoRel() { return &autoRel; }
  PendingCheckBox_i9* CheckBoxAutoPurg() { return &autoPurg; }
  PendingCheckBox_i9* CheckBoxVerifDest() { return &verifDest; }
  PendingTextField_i9* EdFieldAutoRelDelai() { return &delai; }
  PendingTextField_i9* EditFieldNbLignCharg() { return &nbLign; }
  PendingListBox_i9* ListBoxMessages() { return &list; }
  PendingPopup_i9* PopupTailleTextListes() { return &popListes; }
  PendingPopup_i9* PopupTailleTextEdField() { return &popEdField; }
  PendingTabPanel_i9* TabPanelMessFiltr() { return &tab; }
  PendingSegmented_i9* SegButtDetails() { return &segDetails; }
  PendingSegmented_i9* SegButtConnect() { return &segConnect; }
  PendingSegmented_i9* SegButtCpteMess() { return &segCpteMess; }
  PendingLabel_i9* StaticTextSep() { return &sep; }
};
PendingMainWindow_i9& PendingMainWindow_i9Instance();
void PendingSeparFenetres_i9(int newTop);

struct PendingSecondaryWindow_i9 {
  int left = 0, top = 0, width = 260, height = 150;
  PendingCheckBox_i9 pasSupp{true};
  int Left() const { return left; }
  int Top() const { return top; }
  int Width() const { return width; }
  int Height() const { return height; }
  void setLeft(int v) { left = v; }
  void setTop(int v) { top = v; }
  PendingCheckBox_i9* CheckBoxPasSupp() { return &pasSupp; }
  void RePosFenetr(bool follow, bool initial);
};
PendingSecondaryWindow_i9& PendingWinDetails_i9();
PendingSecondaryWindow_i9& PendingWinSocket_i9();
