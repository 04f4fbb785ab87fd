#pragma once
// Temporary: the blocking-label helper that window openings call, until the shared
// helpers are merged (they replace this file).

namespace platform {
class DesktopWindow;
class DesktopLabel;
}  // namespace platform

namespace Fncts {

// Mode 0: newLabel becomes the resting copy of label (text " ", same place and size) and
// label's text becomes " ". Answers true.
bool CmLabBlockUI(int mode, platform::DesktopWindow* window, platform::DesktopLabel* label,
                  platform::DesktopLabel* newLabel);

}  // namespace Fncts
