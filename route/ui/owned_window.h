// Top-level report windows owned by the main window.
#pragma once

class QWidget;

namespace tebin {

// Makes `window` a top-level window of `owner` that the window system keeps
// over it, with its caption, system menu, minimise, maximise and close
// boxes. A plain top-level window went behind the main window at the first
// click on a menu (X11 keeps only dialog and tool kinds over their owner).
// Nothing changes without an owner.
void MakeOwnedWindow(QWidget* window, QWidget* owner);

}  // namespace tebin
