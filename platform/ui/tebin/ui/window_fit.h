// Window rectangles a person can use.
#pragma once

#include <QMargins>
#include <QRect>

namespace tebin {

// A window rectangle that can be used inside `area` (the screen, or an MDI
// workspace): one smaller than a usable window (a title bar alone) takes
// two thirds of the area, one larger than the area is cut to it, and it is
// moved until it lies wholly inside. An invalid area changes nothing.
QRect FitUsable(const QRect& window, const QRect& area);
// The inside of a window whose frame (title bar and borders, `frame` around
// the inside) is fitted into `area` whole, as FitUsable fits a window.
QRect FitFramedUsable(const QRect& inside, const QMargins& frame, const QRect& area);

}  // namespace tebin
