#pragma once
// The details and connection windows and the splitter move are not built yet: until they are, the preferences keep their values here.

#include <QString>

struct HeldCheckBox {
  bool value = false;
  bool Value() const { return value; }
  void setValue(bool v) { value = v; }
};

// The details and connection windows, as the preferences place them.
struct HeldWindowPlace {
  int left = 0, top = 0, width = 260, height = 150;
  HeldCheckBox pasSupp{true};
  int Left() const { return left; }
  int Top() const { return top; }
  int Width() const { return width; }
  int Height() const { return height; }
  void setLeft(int v) { left = v; }
  void setTop(int v) { top = v; }
  HeldCheckBox* CheckBoxPasSupp() { return &pasSupp; }
  void RePosFenetr(bool follow, bool initial);
};
HeldWindowPlace& HeldWinDetails();
HeldWindowPlace& HeldWinSocket();
void HeldSeparFenetres(int newTop);
