// The hyperlink marks: a 15 x 15 circle at the pending end of a hyperlink
// being added (yellow) and at this network's end of every stored hyperlink
// (green). They are drawn into the pass target like every other layer, so
// that they print as well.
#pragma once

#include "netdb/db/net_db.h"
#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

constexpr int kLinkMarkSize = 15;

// One mark centred on the end's position, when it meets the target.
void DrawLinkMarker(gdi::DeviceContext& dc, const MapTransform& transform, const HyperLinkEnd& end, bool stored);
// The pending end (when not zero), then the first end of each stored link.
void DrawHyperLinks(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& network,
                    const HyperLinkEnd& pending);

}  // namespace tebin
