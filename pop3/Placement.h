#pragma once
// Where the connection and details windows stand: beside the main window, following it
// when it moves or changes size, and always on the main screen.

namespace platform {
class DesktopWindow;
}

namespace pop3 {

// The offsets from the main window last recorded, and the main window's size then. It
// lives as long as the program, across re-creations of the window it places.
struct PlacementMemory {
  int DecalageL = 0;
  int DecalageT = 0;
  int MemWMw = 0;
  int MemWMh = 0;
};

// follow: the main window moved or changed size; the window keeps its offset, from the
// main window's right or bottom edge when it lies in that half. Otherwise the window's
// own place (or, with initial, its first place 26 points under the main window, aligned
// on its left edge or, with alignRight, on its right edge) is recorded. Either way a
// window beyond a screen edge is pulled back and that place recorded.
void RePosBesideMain(platform::DesktopWindow& window, PlacementMemory& memory, bool follow, bool initial,
                     bool alignRight);

}  // namespace pop3
