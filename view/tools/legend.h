// The legend's sample line of one road level: a horizontal line in the
// level's pen across its placeholder, 5 pixels below the top and 2 pixels in
// from either side; nothing for a level hidden at this zoom class.
#pragma once

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

namespace tebin {

inline constexpr int kLegendRows = 14;

void DrawLegendSample(gdi::DeviceContext& dc, const gdi::Rect& placeholder, const gdi::Pen& pen);

}  // namespace tebin
