#pragma once
// Temporary: the few fields of the main window's shared state that its construction and
// the class dot use, and the three class-dot pictures, until the shared state and the
// application resources are merged (they replace this file).

#include <QPixmap>
#include <cstdint>

struct PendingState_i8 {
  // Colour of the class dot: 0 red ("spam"), 1 grey ("inco" or no single message), 2 green.
  std::int16_t PtitRond = 0;
};

QPixmap PtitPointRouge();
QPixmap PtitPointGris();
QPixmap PtitPointVert();
