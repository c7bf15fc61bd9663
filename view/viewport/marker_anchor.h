// Where a marker's rectangle sits on its point: centred, its bottom-left
// corner, or its bottom centre (the numbers the drawing code passes).
#pragma once

namespace tebin {

enum MarkerAnchor : int { kAnchorCentre = 0, kAnchorBottomLeft = 6, kAnchorBottomCentre = 7 };

}  // namespace tebin
