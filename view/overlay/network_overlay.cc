#include "view/overlay/network_overlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "netdb/measure/measures.h"
#include "tebin/core/hooks.h"

namespace tebin {

namespace {

// A rectangle of window pixels, right and bottom exclusive.
struct QRectLike {
  int left, top, right, bottom;
};

bool Visible(const WindowPoint& a, const WindowPoint& b, int width, int height) {
  if (a == b) return false;
  if (a.x < 0 && b.x < 0) return false;
  if (a.y < 0 && b.y < 0) return false;
  // Against the target's real size: a fixed 4000-pixel window would drop
  // the legs of wide targets (printed pages, large screens).
  if (a.x >= width && b.x >= width) return false;
  if (a.y >= height && b.y >= height) return false;
  return true;
}

// The part of the target that drawing reaches (the clip box), in window
// pixels; a repaint of a strip or a marker clips the pass to a small part.
QRectLike ClipBoxOf(const gdi::DeviceContext& dc) {
  gdi::Rect box;
  dc.GetClipBox(&box);
  return {box.left, box.top, box.right, box.bottom};
}

// True when something drawn within `reach` pixels of the leg a-b can fall
// inside the clip box.
bool LegMayShow(const WindowPoint& a, const WindowPoint& b, const QRectLike& clip, int reach) {
  return std::max(a.x, b.x) + reach >= clip.left && std::min(a.x, b.x) - reach < clip.right &&
         std::max(a.y, b.y) + reach >= clip.top && std::min(a.y, b.y) - reach < clip.bottom;
}

}  // namespace

unsigned NetworkOverlay::SegmentFlags(const NetworkOverlayOptions& o) const {
  const double z = s_.scale.drawing_zoom;
  const bool shown = o.network || o.zone_display;
  unsigned flags = 0;
  if (shown) {
    flags |= kDrawLine;
    if (z <= s_.styles->nodes_threshold()) flags |= kDrawNodeMarks;
    if (z <= s_.styles->arrows_threshold()) flags |= kDrawArrows | kDrawSlopes;
  }
  if (o.house_numbers && z <= s_.styles->signs_threshold()) flags |= kDrawHouseNumbers;
  return flags;
}

bool NetworkOverlay::ShowsSigns(const NetworkOverlayOptions& o) const {
  return o.signs && s_.scale.drawing_zoom <= s_.styles->signs_threshold();
}

bool NetworkOverlay::Inside(const GeoRect& rect, uint32_t node) {
  const NetworkDrawData::Node& n = data_->node(node);
  if (!n.readable) return false;
  const GeoPoint p = n.position;
  return p.lon >= rect.west && p.lon <= rect.east && p.lat >= rect.south && p.lat <= rect.north;
}

int NetworkOverlay::Reach(const gdi::Pen& pen, unsigned flags) const {
  if (flags & kDrawHouseNumbers) return -1;
  const int radius = s_.scale.Size(2);
  const int line = std::max(pen.width(), 1);
  const int legs = line + 2 * std::abs(radius) +
                   static_cast<int>(std::ceil(2 * std::fabs(s_.scale.Real(15)) + std::fabs(s_.scale.Real(5)))) + 4;
  const int markers = std::abs(s_.scale.Size(6)) + line + 2;
  return std::max(legs, markers);
}

// The geographic rectangle whose segments may draw into the clip of a
// partial repaint (a strip, a marker), so that the rest are passed over
// without converting a point.
class NetworkOverlay::ClipArea {
 public:
  // Passes every segment.
  ClipArea() = default;
  // `reach` pixels around the clip box; inactive when the clip covers the
  // target or a transform cannot convert its corners.
  ClipArea(const OverlayTarget& target, int reach) {
    const QRectLike clip = ClipBoxOf(*target.dc);
    const MapTransform& t = *target.transform;
    if (clip.left <= 0 && clip.top <= 0 && clip.right >= t.target_width() && clip.bottom >= t.target_height()) return;
    // Two pixels more than the reach: converting back and forth rounds.
    const int margin = reach + 2;
    const int xs[2] = {clip.left - margin, clip.right + margin};
    const int ys[2] = {clip.top - margin, clip.bottom + margin};
    for (int x : xs) {
      for (int y : ys) {
        GeoPoint g;
        if (!t.WindowToGeo(x, y, &g)) return;
        area_.Include(g);
      }
    }
    active_ = true;
  }
  bool MayShow(const GeoRect& bounds) const {
    return !active_ || (bounds.west <= area_.east && bounds.east >= area_.west && bounds.south <= area_.north &&
                        bounds.north >= area_.south);
  }

 private:
  bool active_ = false;
  GeoRect area_;
};

bool NetworkOverlay::Draw(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) {
  CNetDB& net = *s_.net;
  if (!net.is_open()) return true;
  NetworkDrawData& data = *data_;
  data.Sync(&net);
  in_pass_ = true;
  TransformKey key;
  if (s_.shapes != nullptr && target.transform->Key(&key)) {
    s_.shapes->Use(key, s_.scale.drawing_zoom, net.change_count());
    pass_transform_ = target.transform;
  }
  struct PassEnd {
    NetworkOverlay* overlay;
    ~PassEnd() {
      overlay->in_pass_ = false;
      overlay->pass_transform_ = nullptr;
      if (overlay->s_.shapes != nullptr) overlay->s_.shapes->Stop();
    }
  } pass_end{this};
  const unsigned flags = SegmentFlags(options);
  const bool shown = options.network || options.zone_display;
  const bool signs = ShowsSigns(options);
  const int cut = s_.styles->LevelCut(s_.pens->scale_class);
  const bool zone_filter = s_.zones != nullptr && !s_.zones->empty();
  // A segment wholly outside a partial repaint's clip draws nothing there;
  // the town layer still wants every drawn segment's leg.
  int widest = std::max(1, s_.pens->filter.width());
  for (const gdi::Pen& pen : s_.pens->levels) widest = std::max(widest, pen.width());
  const int reach = Reach(gdi::Pen(gdi::PS_SOLID, widest, 0), flags);
  const ClipArea clip_area = reach >= 0 && s_.towns == nullptr ? ClipArea(target, reach) : ClipArea();

  // A part of the network that could not be read is left out; the pass's
  // list of visits then is not kept, so that the next pass reads it again.
  bool left_out = false;
  // One visited segment that passed the rectangle and the zone test; false
  // when Escape ends the pass.
  uint32_t since_poll = 0;
  bool polled = false;
  std::chrono::steady_clock::time_point last_poll;
  auto draw_visited = [&](uint32_t seg) {
    const NetworkDrawData::Segment& segment = data.segment(seg);
    if (!segment.readable) {
      left_out = true;
      return true;
    }
    const gdi::Pen* pen = nullptr;
    if (options.network) {
      pen = &s_.pens->level(ClassLevel(segment.class_byte));
    } else if ((flags & kDrawHouseNumbers) || options.zone_display) {
      pen = &s_.pens->filter;
    }
    if (pen != nullptr && pen->width() >= 0 && (!segment.valid || clip_area.MayShow(segment.bounds))) {
      DrawSegment(target, seg, flags, pen, 0);
    }
    if (signs) DrawSegmentSigns(target, seg, segment.node1, segment.node2, ClassWay(segment.class_byte) == WAY_BOTH);
    if (++since_poll < kCancelPollEvery) return true;
    since_poll = 0;
    const auto now = std::chrono::steady_clock::now();
    if (polled && now - last_poll < std::chrono::milliseconds(kCancelPollMs)) return true;
    polled = true;
    last_poll = now;
    return !GetUiHooks().PollCancel();
  };

  // The zone's matches may change between passes: a list is kept only
  // without zone conditions.
  if (!zone_filter) {
    if (const std::vector<uint32_t>* kept = data.visits(rect, cut)) {
      for (const uint32_t seg : *kept)
        if (!draw_visited(seg)) return false;
      return true;
    }
  }
  std::vector<uint32_t> visited;
  const DBData& header = net.header();
  const uint32_t last_segment = net.LastId(kSegmentKind);
  std::vector<bool> drawn(static_cast<size_t>(last_segment) + 1, false);
  std::vector<uint16_t> cells;
  net.GetCellsInRect(rect.west, rect.north, rect.east, rect.south, &cells);
  for (uint16_t cell_index : cells) {
    const NetworkDrawData::Cell& cell = data.cell(cell_index);
    const uint32_t count = cut > 0 ? cell.count_from_level[14 - cut] : static_cast<uint32_t>(cell.nodes.size());
    for (uint32_t i = 0; i < count && i < cell.nodes.size(); ++i) {
      const uint32_t node = cell.nodes[i];
      if (node == 0) continue;
      if (s_.zone_nodes && shown && zone_filter && s_.pens->filter.width() >= 0 && Inside(rect, node) &&
          s_.zones->NodeMatches(node)) {
        DrawZoneNode(target, node);
      }
      const NetworkDrawData::Node& at = data.node(node);
      left_out |= !at.readable;
      for (const uint32_t seg : at.segments) {
        if (seg == 0 || seg > last_segment || drawn[seg]) continue;
        drawn[seg] = true;
        if (header.Compattato && seg > header.LevelLastSeg[cut]) continue;
        const NetworkDrawData::Segment& segment = data.segment(seg);
        if (!segment.readable) {
          left_out = true;
          continue;
        }
        if (!Inside(rect, segment.node1) && !Inside(rect, segment.node2)) continue;
        if (zone_filter && !s_.zones->SegmentMatches(seg)) continue;
        if (!zone_filter) visited.push_back(seg);
        if (!draw_visited(seg)) return false;
      }
    }
  }
  if (!zone_filter && !left_out) data.KeepVisits(rect, cut, std::move(visited));
  return true;
}

void NetworkOverlay::DrawZoneNode(const OverlayTarget& target, uint32_t node) {
  WindowPoint p;
  const NetworkDrawData::Node& n = data_->node(node);
  if (!n.readable) return;
  const GeoPoint g = n.position;
  if (!ClampedWindowPoint(*target.transform, g.lon, g.lat, &p)) return;
  gdi::DeviceContext& dc = *target.dc;
  const int h = s_.scale.Size(20);
  const gdi::Pen old_pen = dc.SelectObject(s_.pens->filter);
  const gdi::Brush old_brush = dc.SelectObject(gdi::Brush::Solid(s_.pens->filter.color()));
  const int old_rop = dc.SetROP2(gdi::R2_COPYPEN);
  dc.Rectangle(p.x - h, p.y - h, p.x + h, p.y + h);
  dc.SetROP2(old_rop);
  dc.SelectObject(old_brush);
  dc.SelectObject(old_pen);
}

void NetworkOverlay::DrawSegmentSigns(const OverlayTarget& target, uint32_t segment, uint32_t node1, uint32_t node2,
                                      bool two_way) {
  if (s_.sign_pictures == nullptr) return;
  CNetDB& net = *s_.net;
  OverlaySymbols symbols(target.dc, s_.scale);
  const uint32_t ends[2][2] = {{node1, node2}, {node2, node1}};
  for (const auto& end : ends) {
    const int slot = GetSegmentSlot(net, end[0], segment);
    if (slot >= kNodeSlots) continue;
    const int sign = net.nodes().GetSign(end[0], slot);
    if (sign == 0) continue;
    const NetworkDrawData::Node& from_node = data_->node(end[0]);
    if (!from_node.readable) continue;
    const GeoPoint from = from_node.position;
    const NetworkDrawData::Node& to_node = data_->node(end[1]);
    if (!to_node.readable) continue;
    const GeoPoint to = to_node.position;
    WindowPoint at, other;
    if (!ClampedWindowPoint(*target.transform, from.lon, from.lat, &at) ||
        !ClampedWindowPoint(*target.transform, to.lon, to.lat, &other)) {
      continue;
    }
    symbols.DrawSign(sign, at.x, at.y, other.x, other.y, GetNodeBearing(net, end[0], end[1]), two_way,
                     *s_.sign_pictures);
  }
}

void NetworkOverlay::DrawPickedSegment(const OverlayTarget& target, uint32_t segment) {
  CNetDB& net = *s_.net;
  if (segment == 0 || !net.IsValidSegmentId(segment) || s_.pens->route.width() < 0) return;
  if (!in_pass_) data_->Sync(&net);
  const NetworkDrawData::Segment& s = data_->segment(segment);
  if (!s.readable) return;
  const GeoPoint g1 = data_->node(s.node1).position;
  const GeoPoint g2 = data_->node(s.node2).position;
  WindowPoint p1, p2;
  if (!ClampedWindowPoint(*target.transform, g1.lon, g1.lat, &p1) ||
      !ClampedWindowPoint(*target.transform, g2.lon, g2.lat, &p2)) {
    return;
  }
  gdi::DeviceContext& dc = *target.dc;
  const gdi::Pen old_pen = dc.SelectObject(s_.pens->route);
  const int old_rop = dc.SetROP2(gdi::R2_COPYPEN);
  dc.MoveTo(p1.x, p1.y);
  dc.LineTo(p2.x, p2.y);
  dc.SetROP2(old_rop);
  dc.SelectObject(old_pen);
}

bool NetworkOverlay::ShapeShown(const NetworkDrawData::Segment& record) const {
  const bool straight = s_.scale.drawing_zoom >= kStraightZoom && ClassLevel(record.class_byte) != 13;
  return !straight && record.shaped && record.point_count > 0;
}

std::span<const WindowPoint> NetworkOverlay::WindowShape(const MapTransform& transform, uint32_t segment,
                                                         const NetworkDrawData::Segment& record) {
  const bool keep = KeepsShapesFor(transform);
  if (keep) {
    if (const std::span<const WindowPoint> points = s_.shapes->Find(segment); !points.empty()) return points;
  }
  window_points_.clear();
  const GeoPoint g1 = data_->node(record.node1).position;
  const GeoPoint g2 = data_->node(record.node2).position;
  WindowPoint p1, p2;
  if (!ClampedWindowPoint(transform, g1.lon, g1.lat, &p1) || !ClampedWindowPoint(transform, g2.lon, g2.lat, &p2))
    return {};
  window_points_.push_back(p1);
  if (record.node1 != record.node2 && ShapeShown(record)) {
    for (const GeoPoint& g : data_->shape(record)) {
      WindowPoint p;
      if (ClampedWindowPoint(transform, g.lon, g.lat, &p)) window_points_.push_back(p);
    }
  }
  window_points_.push_back(p2);
  if (keep) {
    // The kept copy, so that its memos serve from this pass on.
    if (const std::span<const WindowPoint> points = s_.shapes->Keep(segment, window_points_); !points.empty())
      return points;
  }
  return window_points_;
}

void NetworkOverlay::DrawSegment(const OverlayTarget& target, uint32_t segment, unsigned flags, const gdi::Pen* pen,
                                 int way_override) {
  CNetDB& net = *s_.net;
  if (!net.IsValidSegmentId(segment)) return;
  if (!in_pass_) data_->Sync(&net);
  gdi::DeviceContext& dc = *target.dc;
  const MapTransform& transform = *target.transform;
  const NetworkDrawData::Segment& record = data_->segment(segment);
  if (!record.readable) return;
  const uint32_t n1 = record.node1;
  const uint32_t n2 = record.node2;
  const int8_t slope = record.slope;
  const uint8_t own_way = ClassWay(record.class_byte);
  const int way = way_override != 0 ? way_override : own_way;
  const gdi::Pen& use_pen = pen != nullptr ? *pen : s_.pens->level(ClassLevel(record.class_byte));
  const bool arrows = way_override != 0 || ((flags & kDrawArrows) && way != WAY_BOTH);
  const bool slopes = (flags & kDrawSlopes) && slope != 0;
  OverlaySymbols symbols(&dc, s_.scale);

  const std::span<const WindowPoint> shape = WindowShape(transform, segment, record);
  if (shape.empty()) return;
  // Empty when the shape is not kept (outside a pass, or an unkeyed target).
  const std::span<WindowShapes::PointMemos> memos =
      KeepsShapesFor(transform) ? s_.shapes->Memos(segment) : std::span<WindowShapes::PointMemos>();
  const WindowPoint p1 = shape.front();
  const WindowPoint p2 = shape.back();

  const gdi::Pen old_pen = dc.SelectObject(use_pen);
  const int old_rop = dc.SetROP2(gdi::R2_COPYPEN);
  if (n1 == n2) {
    symbols.DrawNodeMarker(p1.x, p1.y, use_pen, true, true);
  } else {
    const bool shaped = ShapeShown(record);
    int leg_counter = shaped ? -1 : 0;
    Leg longest{p1, p2};
    double longest_length = 0.0;
    const int width = transform.target_width();
    const int height = transform.target_height();
    const int radius = s_.scale.Size(2);
    // Legs whose line, arrow, slope marks and node dot all fall outside the
    // clip are not drawn: a repaint of a strip draws exactly what a whole
    // repaint draws there.
    const QRectLike clip = ClipBoxOf(dc);
    const int reach = std::max(use_pen.width(), 1) + 2 * std::abs(radius) +
                      static_cast<int>(std::ceil(2 * std::fabs(s_.scale.Real(15)) + std::fabs(s_.scale.Real(5)))) + 4;
    WindowPoint prev = p1;
    for (size_t k = 1; k < shape.size(); ++k) {
      const bool last = k + 1 == shape.size();
      const WindowPoint cur = shape[k];
      if (target.drawn_area != nullptr) {
        target.drawn_area->Include(prev);
        target.drawn_area->Include(cur);
      }
      const bool marked = leg_counter % 5 == 0;
      ++leg_counter;
      if (Visible(prev, cur, width, height)) {
        if (LegMayShow(prev, cur, clip, reach)) {
          if (flags & kDrawLine) {
            dc.SelectObject(use_pen);
            dc.MoveTo(prev.x, prev.y);
            if (memos.size() == shape.size()) {
              dc.LineTo(cur.x, cur.y, &memos[k].line);
            } else {
              dc.LineTo(cur.x, cur.y);
            }
          }
          if (marked && arrows) {
            if (way == WAY_TO_END) symbols.DrawArrowHead(prev.x, prev.y, cur.x, cur.y, use_pen);
            if (way == WAY_TO_START) symbols.DrawArrowHead(cur.x, cur.y, prev.x, prev.y, use_pen);
          }
          if (marked && slopes) symbols.DrawSlopeMarks(prev.x, prev.y, cur.x, cur.y, slope, use_pen);
          if ((flags & kDrawNodeMarks) && !last && cur.x >= 0 && cur.x < width && cur.y >= 0 && cur.y < height) {
            dc.SelectObject(use_pen);
            dc.Ellipse(cur.x - radius, cur.y - radius, cur.x + radius, cur.y + radius,
                       memos.size() == shape.size() ? &memos[k].dot : nullptr);
          }
        }
        if (flags & kDrawHouseNumbers) {
          const double length = std::hypot(cur.x - prev.x, cur.y - prev.y);
          if (length > longest_length) {
            longest_length = length;
            longest = {prev, cur};
          }
        }
      }
      prev = cur;
    }
    if ((flags & kDrawNodeMarks) && s_.scale.drawing_zoom < kStraightZoom) {
      const bool large = own_way != WAY_BOTH;
      const int marker_reach = std::abs(s_.scale.Size(large ? 6 : 3)) + std::max(use_pen.width(), 1) + 2;
      if (LegMayShow(p1, p1, clip, marker_reach)) {
        // The ends have no dots: their dot memos serve the markers.
        symbols.DrawNodeMarker(p1.x, p1.y, use_pen, data_->node(n1).dead_end, large,
                               memos.size() == shape.size() ? &memos.front().dot : nullptr);
      }
      if (LegMayShow(p2, p2, clip, marker_reach)) {
        symbols.DrawNodeMarker(p2.x, p2.y, use_pen, data_->node(n2).dead_end, large,
                               memos.size() == shape.size() ? &memos.back().dot : nullptr);
      }
    }
    if (flags & kDrawHouseNumbers) {
      symbols.DrawHouseNumbers(longest.from.x, longest.from.y, longest.to.x, longest.to.y, record.odd_first,
                               record.odd_last, record.even_first, record.even_last, own_way, s_.house_numbers);
    }
  }
  dc.SetROP2(old_rop);
  dc.SelectObject(old_pen);
  if (flags & kDrawSigns) DrawSegmentSigns(target, segment, n1, n2, own_way == WAY_BOTH);
  if (s_.towns != nullptr) s_.towns->AddTownLeg(p1.x, p1.y, p2.x, p2.y, segment, net.ResolveZones(0, segment, 2));
}

}  // namespace tebin
