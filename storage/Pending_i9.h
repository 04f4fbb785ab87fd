#pragma once
// TEMPORARY: what the storage code needs from issues still being built: the details and
// connection windows, the splitter move and the count window. Removed when they land.

#include <QString>

struct PendingCheckBox_i9 {
  bool value = false;
  bool Value() const { return value; }
  void setValue(bool v) { value = v; }
};

// The details and connection windows, as the preferences place them.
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
void PendingSeparFenetres_i9(int newTop);
