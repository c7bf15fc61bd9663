// The window arrangements of the Finestra menu over a frame's workspace.
#pragma once

#include <vector>

class QMdiArea;

namespace tebin {

class ChildFrame;

// "Sovrapponi": the children one title bar apart, each at a usable size,
// the active one in front.
void CascadeWindows(QMdiArea* mdi, const std::vector<ChildFrame*>& children, ChildFrame* active);
// "Affianca": the windows that are not icons side by side, in the workspace
// above the row of icons (which stay in view), the active one first.
void TileWindows(QMdiArea* mdi, const std::vector<ChildFrame*>& children, ChildFrame* active);

}  // namespace tebin
