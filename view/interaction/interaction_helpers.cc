#include "view/interaction/interaction_helpers.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <QPolygon>

#include "netdb/db/net_db.h"
#include "netdb/measure/measures.h"
#include "view/overlay/symbol_scale.h"
#include "tebin/gdi/device_context.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

namespace {

constexpr size_t kShapeFields = 7;
constexpr size_t kPictureFields = 3;

bool ParseInt(const std::string& text, int* out) { return std::sscanf(text.c_str(), "%d", out) == 1; }

std::string LongText(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
  return buf;
}

// Appends the record's leading fields and the position; nothing is kept
// when memory runs out part way.
bool AppendRecord(std::vector<std::string>* list, const std::vector<std::string>& strings, size_t fields,
                  GeoPoint at) {
  const size_t before = list->size();
  try {
    list->insert(list->end(), strings.begin(), strings.begin() + static_cast<std::ptrdiff_t>(fields));
    list->push_back(LongText(at.lon));
    list->push_back(LongText(at.lat));
  } catch (const std::bad_alloc&) {
    list->resize(before);
    return false;
  }
  return true;
}

}  // namespace

QRect MarkerRect(WindowPoint p, int width, int height, int anchor) {
  const int w2 = width / 2, h2 = height / 2;
  switch (anchor) {
    case kAnchorBottomLeft: return QRect(QPoint(p.x, p.y - height), QPoint(p.x + width, p.y));
    case kAnchorBottomCentre: return QRect(QPoint(p.x - w2, p.y - height), QPoint(p.x + w2, p.y));
    default: return QRect(QPoint(p.x - w2, p.y - h2), QPoint(p.x + w2, p.y + h2));
  }
}

std::vector<CKestrinView*> InteractionHelpers::TargetViews(CKestrinView* only) const {
  if (only) return {only};
  return host_->map_views();
}

WindowPoint InteractionHelpers::GeoToWindowClamped(int32_t lon, int32_t lat, CKestrinView* view,
                                                   const MapTransform* transform) {
  if (!transform) {
    if (!view) view = host_->current_view();
    if (view && view->map_set_open()) transform = &view->viewport();
  }
  WindowPoint p;
  if (!transform || !ClampedWindowPoint(*transform, lon, lat, &p)) return WindowPoint{};
  return p;
}

bool InteractionHelpers::GetSegmentPosition(uint32_t segment, uint32_t point, int32_t* lon, int32_t* lat) {
  CNetDB* net = host_->network();
  if (!net || !net->IsValidSegmentId(segment)) return false;
  GetLegMidpoint(*net, segment, point, lon, lat, true);
  return true;
}

bool InteractionHelpers::GetStopPosition(uint32_t segment, uint32_t point, uint32_t node, int32_t* lon,
                                         int32_t* lat) {
  if (node == 0) return GetSegmentPosition(segment, point, lon, lat);
  CNetDB* net = host_->network();
  if (!net || !net->IsValidNodeId(node)) return false;
  *lon = net->nodes().GetLongitude(node);
  *lat = net->nodes().GetLatitude(node);
  return true;
}

int InteractionHelpers::corridor_half_width() const {
  return CorridorHalfWidth(host_->reference_zoom(), host_->drawing_zoom(), host_->map_resolution());
}

SegmentCorridor InteractionHelpers::BuildSegmentCorridor(int x1, int y1, int x2, int y2) const {
  return tebin::BuildSegmentCorridor(x1, y1, x2, y2, corridor_half_width());
}

void InteractionHelpers::InvalidateMarkerRect(int32_t lon, int32_t lat, int width, int height, int anchor,
                                              bool with_overlays, CKestrinView* view) {
  for (CKestrinView* v : TargetViews(view)) {
    v->InvalidateMapBitmap();
    if (!v->map_set_open()) continue;
    const QRect rect = MarkerRect(GeoToWindowClamped(lon, lat, v, nullptr), width, height, anchor);
    if (!rect.intersects(v->ClientRect())) continue;
    if (with_overlays) v->RedrawRect(rect);
    else v->RedrawRectWithoutOverlays(rect);
  }
}

bool InteractionHelpers::NodeWindowPoints(const SegmentInfo& info, const MapTransform& transform, WindowPoint* a,
                                          WindowPoint* b) const {
  return ClampedWindowPoint(transform, info.node1.longitude, info.node1.latitude, a) &&
         ClampedWindowPoint(transform, info.node2.longitude, info.node2.latitude, b);
}

void InteractionHelpers::InvalidateSegmentCorridor(const SegmentInfo& info, CKestrinView* view) {
  for (CKestrinView* v : TargetViews(view)) {
    if (!v->map_set_open()) continue;
    WindowPoint a, b;
    if (!NodeWindowPoints(info, v->viewport(), &a, &b)) continue;
    const SegmentCorridor corridor = BuildSegmentCorridor(a.x, a.y, b.x, b.y);
    QPolygon polygon;
    for (int i = 0; i < corridor.count; ++i) polygon << QPoint(corridor.corners[i].x, corridor.corners[i].y);
    v->InvalidateRect(polygon.boundingRect());
    v->UpdateWindow();
  }
}

void InteractionHelpers::DrawPickedPiece(const SegmentInfo& info, const OverlayTarget& target) {
  if (!target.dc || !target.transform) return;
  const gdi::Pen& pen = host_->pens().route;
  if (pen.width() < 0) return;  // hidden at this zoom
  WindowPoint a, b;
  if (!NodeWindowPoints(info, *target.transform, &a, &b)) return;
  const int old_rop = target.dc->SetROP2(gdi::R2_COPYPEN);
  const gdi::Pen old = target.dc->SelectObject(pen);
  target.dc->MoveTo(a.x, a.y);
  target.dc->LineTo(b.x, b.y);
  target.dc->SelectObject(old);
  target.dc->SetROP2(old_rop);
}

void InteractionHelpers::DrawPickedPiece(const SegmentInfo& info) {
  for (CKestrinView* v : host_->map_views()) {
    // The overlays draw the piece from now on: a view's copy of the map has
    // yet to take it, or the next repaint from the copy would wipe it.
    v->InvalidateMapBitmap();
    if (!v->map_set_open()) continue;
    {
      auto dc = v->BeginWindowDrawing();
      DrawPickedPiece(info, OverlayTarget{dc.get(), &v->viewport(), v, nullptr});
      dc->Flush();
    }
    v->RefreshScreen();
  }
}

void InteractionHelpers::ResetSegmentInfo(SegmentInfo* current) {
  const SegmentInfo previous = *current;
  *current = SegmentInfo();
  if (previous.segment.id == 0) return;
  for (CKestrinView* v : host_->map_views()) v->InvalidateMapBitmap();  // their copies show the piece
  InvalidateSegmentCorridor(previous, nullptr);
}

// ---- Annotations ----

bool InteractionHelpers::DrawShape(const std::vector<std::string>& strings, gdi::DeviceContext* dc, WindowPoint at) {
  if (strings.size() < kShapeFields) return false;
  int v[kShapeFields];
  for (size_t i = 0; i < kShapeFields; ++i)
    if (!ParseInt(strings[i], &v[i])) return false;
  const int type = v[0], w2 = v[1] / 2, h2 = v[2] / 2;
  if (type < 0 || type > 2) return false;
  const gdi::COLORREF colour = gdi::RGB(static_cast<uint8_t>(v[3]), static_cast<uint8_t>(v[4]), static_cast<uint8_t>(v[5]));
  dc->SaveDC();
  dc->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, colour));
  dc->SelectObject(v[6] ? gdi::Brush::Solid(colour) : gdi::Brush::Null());
  const int x = at.x, y = at.y;
  if (type == 0) {
    dc->Ellipse(x - w2, y - h2, x + w2, y + h2);
  } else if (type == 1) {
    const gdi::Point triangle[3] = {{x, y - h2}, {x - w2, y + h2}, {x + w2, y + h2}};
    dc->Polygon(triangle, 3);
  } else {
    dc->Rectangle(x - w2, y - h2, x + w2, y + h2);
  }
  dc->RestoreDC(-1);
  return true;
}

bool InteractionHelpers::DrawPictureAt(const std::vector<std::string>& strings, gdi::DeviceContext* dc,
                                       WindowPoint at) {
  if (strings.size() < kPictureFields) return false;
  int width = 0, height = 0;
  if (!ParseInt(strings[1], &width) || !ParseInt(strings[2], &height)) return false;
  return host_->DrawPicture(strings[0], dc, at.x - width / 2, at.y - height / 2, width, height);
}

bool InteractionHelpers::DrawInCurrentView(const std::vector<std::string>& strings, bool record, bool shape) {
  CKestrinView* view = host_->current_view();
  if (!view || !view->map_set_open()) return false;
  const WindowPoint at = GeoToWindowClamped(annotation_pos_.lon, annotation_pos_.lat, view, nullptr);
  bool drawn;
  {
    auto dc = view->BeginWindowDrawing();
    drawn = shape ? DrawShape(strings, dc.get(), at) : DrawPictureAt(strings, dc.get(), at);
    dc->Flush();
  }
  if (!drawn) return false;
  view->RefreshScreen();
  if (!record) return true;
  return shape ? AppendRecord(&shapes_, strings, kShapeFields, annotation_pos_)
               : AppendRecord(&pictures_, strings, kPictureFields, annotation_pos_);
}

bool InteractionHelpers::DrawShapeAnnotation(const std::vector<std::string>& strings, bool record) {
  return DrawInCurrentView(strings, record, true);
}

bool InteractionHelpers::DrawPictureAnnotation(const std::vector<std::string>& strings, bool record) {
  return DrawInCurrentView(strings, record, false);
}

void InteractionHelpers::RedrawAnnotations(const OverlayTarget& target) {
  if (!target.dc || !target.transform) return;
  auto redraw = [&](const std::vector<std::string>& list, size_t stride, size_t fields, bool shape) {
    for (size_t i = 0; i + stride <= list.size(); i += stride) {
      int lon = 0, lat = 0;
      if (!ParseInt(list[i + fields], &lon) || !ParseInt(list[i + fields + 1], &lat)) continue;
      WindowPoint at;
      if (!ClampedWindowPoint(*target.transform, lon, lat, &at)) continue;
      const std::vector<std::string> record(list.begin() + static_cast<std::ptrdiff_t>(i),
                                            list.begin() + static_cast<std::ptrdiff_t>(i + fields));
      if (shape) DrawShape(record, target.dc, at);
      else DrawPictureAt(record, target.dc, at);
    }
  };
  redraw(shapes_, kShapeStrings, kShapeFields, true);
  redraw(pictures_, kPictureStrings, kPictureFields, false);
}

void InteractionHelpers::ClearAnnotations() {
  shapes_.clear();
  pictures_.clear();
}

}  // namespace tebin
