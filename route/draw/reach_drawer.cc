/*
 * Paints the result of a reachability calculation from the path's band byte per node and the
 * finished band outlines. Draw builds one pen per band from the settings and hands the same pens
 * to the segment and the polygon pass, so both agree on the colours. The passes go from bottom to
 * top: segments, polygons, start picture. A polygon that cannot be drawn leaves a note in the
 * message collector and the other bands still follow.
 */
#include "route/draw/reach_drawer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "rastermap/image_draw/dib_draw.h"
#include "view/route_draw/overlay_messages.h"
#include "route/draw/route_drawer.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// Value of the low four bits of a band byte for a node without a band; usable bands are 0 to 4,
// the indexes of the five pens.
constexpr uint8_t kUnreached = 15;

}  // namespace

ReachDrawer::ReachDrawer(CPath* path, CNetDB* network, const RouteSettings* settings, const ReachOutlines* outlines,
                         OverlayMessages* messages)
    : path_(path), db_(network), settings_(settings), outlines_(outlines), messages_(messages) {}

// Compares the bits of the time weight with 0x3F800000, which is exactly 1.0f. There is no
// tolerance: a weight of 0.99 already selects set 1.
int ReachDrawer::ColourSet() const {
  const float time = path_->weightTime();
  uint32_t bits = 0;
  std::memcpy(&bits, &time, sizeof bits);
  return bits == 0x3F800000u ? 0 : 1;
}

void ReachDrawer::Draw(gdi::DeviceContext& dc, const MapTransform& transform) {
  GetUiHooks().BeginWaitCursor();
  const int set = ColourSet();
  std::array<gdi::Pen, 5> pens;
  for (size_t band = 0; band < pens.size(); ++band) {
    pens[band] = gdi::Pen(gdi::PS_SOLID, 3, settings_->zones[band][static_cast<size_t>(set)].Color);
  }
  // Cancelling ends only the segment pass; polygons and start picture still follow, and the wait
  // cursor is taken back below.
  if (settings_->ShowNetwork != 0) DrawSegments(dc, transform, pens);
  if (settings_->ShowOutline != 0 || settings_->ShowBackground != 0) DrawPolygons(dc, transform, pens);
  DrawStartPicture(dc, transform);
  GetUiHooks().EndWaitCursor();
}

// In a band byte the low four bits are the band and the top three the node's slot holding the
// segment it was reached by: 0x62 is band 2 through slot 3.
void ReachDrawer::DrawSegments(gdi::DeviceContext& dc, const MapTransform& transform,
                               const std::array<gdi::Pen, 5>& pens) {
  PlainSegmentPainter plain;
  SegmentPainter& painter = painter_ ? *painter_ : plain;
  const std::vector<uint8_t>& bands = path_->bandMap();
  // Node ids start at 1, the vector at 0. An id outside it gives 0xFF, whose low bits are 15, so
  // that neighbour counts as unreached.
  const auto band_of = [&bands](uint32_t node) -> uint8_t {
    return node >= 1 && node <= bands.size() ? bands[node - 1] : 0xFF;
  };
  const int flags = SegmentPainter::kLine | SegmentPainter::kNodeMarks;
  for (uint32_t node = 1; node <= bands.size(); ++node) {
    const uint8_t b = bands[node - 1];
    if ((b & 0x0F) == kUnreached || (b & 0x0F) >= pens.size()) continue;
    const uint32_t reached_by = db_->nodes().GetSegment(node, b >> 5);
    if (reached_by != 0) painter.DrawSegment(dc, transform, *db_, reached_by, flags, pens[b & 0x0F], 0);
    for (int slot = 0; slot < kNodeSlots; ++slot) {
      const uint32_t s = db_->nodes().GetSegment(node, slot);
      if (s == 0 || s == reached_by) continue;
      const uint32_t n1 = db_->segments().GetNode1(s);
      const uint32_t other = n1 == node ? db_->segments().GetNode2(s) : n1;
      const uint8_t ob = band_of(other);
      if ((ob & 0x0F) == kUnreached || (ob & 0x0F) >= pens.size()) continue;
      // The neighbour was reached over this segment and draws it in its own turn, in its own
      // band's colour.
      if (db_->nodes().GetSegment(other, ob >> 5) == s) continue;
      // Neither end was reached over this segment, so the loop meets it from both. The higher band
      // gives the same pen each time: bands 1 and 3 both times give pen 3.
      painter.DrawSegment(dc, transform, *db_, s, flags, pens[std::max(b & 0x0F, ob & 0x0F)], 0);
    }
    if (GetUiHooks().PollCancel()) return;
  }
}

void ReachDrawer::DrawPolygons(gdi::DeviceContext& dc, const MapTransform& transform,
                               const std::array<gdi::Pen, 5>& pens) {
  const int set = ColourSet();
  for (int band = 4; band >= 0; --band) {
    const std::vector<GeoPoint>& outline = (*outlines_)[static_cast<size_t>(band)];
    if (outline.empty()) continue;
    std::vector<gdi::Point> points;
    try {
      // Too many points takes the same way out as a failed allocation: a message, then the next
      // band.
      if (outline.size() > kMaxPolygonPoints) throw std::bad_alloc();
      points.reserve(outline.size());
    } catch (const std::bad_alloc&) {
      messages_->Note(LoadResString(res::kStrPolygonTooLarge));
      continue;
    }
    for (const GeoPoint& p : outline) {
      WindowPoint w;
      // A point that does not convert is dropped and its neighbours are joined directly.
      if (ToWindow(transform, p, &w)) points.push_back({w.x, w.y});
    }
    if (points.size() < 3) continue;
    const IsoZone& zone = settings_->zones[static_cast<size_t>(band)][static_cast<size_t>(set)];
    // With the background alone the null pen leaves out the border; with the outline alone the
    // null brush below leaves the inside open.
    const gdi::Pen pen = settings_->ShowOutline != 0 ? pens[static_cast<size_t>(band)] : gdi::GetStockPen(gdi::NULL_PEN);
    gdi::Brush brush = gdi::GetStockBrush(gdi::NULL_BRUSH);
    int mode = gdi::TRANSPARENT;
    if (settings_->ShowBackground != 0) {
      brush = zone.BrushStyle == static_cast<uint32_t>(gdi::BS_HATCHED) ? gdi::Brush::Hatched(zone.Hatch, zone.Color)
                                                                          : gdi::Brush::Solid(zone.Color);
      // Matters for hatched brushes: OPAQUE fills the gaps between the lines with BackColor,
      // TRANSPARENT lets the map show through.
      mode = zone.Transparent != 0 ? gdi::TRANSPARENT : gdi::OPAQUE;
    }
    const gdi::Pen old_pen = dc.SelectObject(pen);
    const gdi::Brush old_brush = dc.SelectObject(brush);
    const int old_mode = dc.SetBkMode(mode);
    const gdi::COLORREF old_bk = dc.SetBkColor(zone.BackColor);
    if (!dc.Polygon(points.data(), static_cast<int>(points.size()))) {
      messages_->Note(LoadResString(res::kStrPolygonTooLarge));
    }
    dc.SetBkColor(old_bk);
    dc.SetBkMode(old_mode);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
  }
}

void ReachDrawer::DrawStartPicture(gdi::DeviceContext& dc, const MapTransform& transform) {
  if (picture_ == nullptr || picture_->dib.empty() || path_->workStops().empty()) return;
  GeoPoint position;
  // A first stop index beyond the list falls back to stop 0, which exists because an empty list
  // has returned above.
  if (!StopPosition(*db_, path_->workStops()[path_->GetFirstStopIndex() < path_->workStops().size()
                                                  ? path_->GetFirstStopIndex()
                                                  : 0],
                    &position)) {
    return;
  }
  WindowPoint w;
  gdi::DibView view;
  if (!ToWindow(transform, position, &w) || !gdi::DibView::Parse(picture_->dib, &view)) return;
  // The whole image is scaled into a 40 pixel square centred on the stop: for window point (100,
  // 80) its corner is (80, 60).
  CDibDraw::DrawPicture(&dc, *picture_, w.x - kPictureSize / 2, w.y - kPictureSize / 2, kPictureSize, kPictureSize,
                        0, 0, view.width(), view.height());
}

}  // namespace tebin
