#include "view/route_draw/link_marks.h"

#include "view/route_draw/segment_painter.h"

namespace tebin {

void DrawLinkMarker(gdi::DeviceContext& dc, const MapTransform& transform, const HyperLinkEnd& end, bool stored) {
  WindowPoint w;
  if (!ToWindow(transform, {end.longitude, end.latitude}, &w)) return;
  const int half = kLinkMarkSize / 2;
  const int left = w.x - half, top = w.y - half;
  const int right = left + kLinkMarkSize, bottom = top + kLinkMarkSize;
  if (right < 0 || bottom < 0 || left >= transform.target_width() || top >= transform.target_height()) return;
  const gdi::Pen old_pen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2, gdi::RGB(0, 0, 0)));
  const gdi::Brush old_brush =
      dc.SelectObject(gdi::Brush::Solid(stored ? gdi::RGB(0, 255, 0) : gdi::RGB(255, 255, 0)));
  dc.Ellipse(left, top, right, bottom);
  dc.SelectObject(old_brush);
  dc.SelectObject(old_pen);
}

void DrawHyperLinks(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& network,
                    const HyperLinkEnd& pending) {
  if (!pending.IsZero()) DrawLinkMarker(dc, transform, pending, false);
  for (const HyperLink& link : network.hyperlinks()) DrawLinkMarker(dc, transform, link.first, true);
}

}  // namespace tebin
