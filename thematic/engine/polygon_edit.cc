#include "thematic/engine/polygon_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tebin/core/hooks.h"

namespace tebin {

namespace {

int TruncatedDistance(IntPoint a, IntPoint b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  return d >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(d);
}

// [first, last] of the ring holding `vertex` (rings are separated by NoPoint).
void RingBounds(const std::vector<GeoPoint>& outline, int vertex, int* first, int* last) {
  int f = vertex;
  while (f > 0 && !IsNoPoint(outline[static_cast<size_t>(f - 1)])) --f;
  int l = vertex;
  while (static_cast<size_t>(l + 1) < outline.size() && !IsNoPoint(outline[static_cast<size_t>(l + 1)])) ++l;
  *first = f;
  *last = l;
}

// A shift that keeps every point of `box` inside the 32-bit range and off
// the NoPoint value.
int32_t ClampShift(int64_t want, int32_t low, int32_t high) {
  const int64_t min_shift = static_cast<int64_t>(std::numeric_limits<int32_t>::min()) + 1 - low;
  const int64_t max_shift = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) - high;
  return static_cast<int32_t>(std::clamp(want, min_shift, max_shift));
}

}  // namespace

void PolygonEditor::SelectAddTool() {
  EndMouseEdit(true);
  state_ = kEditAddIdle;
}

void PolygonEditor::SelectPickTool() {
  EndMouseEdit(true);
  state_ = kEditSelectIdle;
}

void PolygonEditor::CancelTool() {
  EndMouseEdit(true);
  state_ = kEditNone;
}

bool PolygonEditor::IsEditableUser(int index) const {
  return index >= 0 && static_cast<size_t>(index) < project_->Polygons.size() &&
         project_->Polygons[static_cast<size_t>(index)].Kind == kUserPolygon &&
         !project_->Polygons[static_cast<size_t>(index)].Points.empty();
}

bool PolygonEditor::FindVertexNear(int32_t x, int32_t y, int* polygon, int* vertex) {
  int best = kVertexSnapPixels + 1;
  for (int32_t index : project_->Selection) {
    if (!IsEditableUser(index)) continue;
    const auto& points = project_->Polygons[static_cast<size_t>(index)].Points;
    for (size_t i = 0; i < points.size(); ++i) {
      if (IsNoPoint(points[i])) continue;
      const int d = TruncatedDistance({x, y}, view_->GeoToWindow(points[i]));
      if (d < best) {
        best = d;
        *polygon = index;
        *vertex = static_cast<int>(i);
      }
    }
  }
  return best <= kVertexSnapPixels;
}

bool PolygonEditor::FindCentreNear(int32_t x, int32_t y, int* polygon) {
  int best = kCentreSnapPixels + 1;
  for (int32_t index : project_->Selection) {
    if (!IsEditableUser(index)) continue;
    const GeoPoint c = project_->Polygons[static_cast<size_t>(index)].GetCentre();
    const int d = TruncatedDistance({x, y}, view_->GeoToWindow(c));
    if (d < best) {
      best = d;
      *polygon = index;
    }
  }
  return best <= kCentreSnapPixels;
}

void PolygonEditor::SetVertexFields(int polygon, int vertex) {
  const auto& points = project_->Polygons[static_cast<size_t>(polygon)].Points;
  // Neighbours are taken within the vertex's own ring, so that a separator
  // is never taken for a vertex.
  int first = 0, last = 0;
  RingBounds(points, vertex, &first, &last);
  EditPolygon = polygon;
  EditVertex = vertex;
  EditPrevVertex = vertex == first ? last : vertex - 1;
  EditNextVertex = vertex == last ? first : vertex + 1;
}

void PolygonEditor::OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t keys) {
  switch (state_) {
    case kEditAddIdle:
      view_->ConfineCursor(true);
      confined_ = true;
      state_ = kEditDrawing;
      [[fallthrough]];
    case kEditDrawing:
      project_->RubberPoints.push_back({lon, lat});
      project_->RubberEnd = NoPoint;
      LastClickMap = view_->WindowToMap({x, y});
      break;
    case kEditSelectIdle:
      Select(lon, lat, keys);
      break;
    case kEditOverVertex: {
      if (!IsEditableUser(EditPolygon)) {
        state_ = kEditSelectIdle;
        break;
      }
      const auto& points = project_->Polygons[static_cast<size_t>(EditPolygon)].Points;
      if (EditVertex < 0 || static_cast<size_t>(EditVertex) >= points.size() ||
          IsNoPoint(points[static_cast<size_t>(EditVertex)])) {
        state_ = kEditSelectIdle;
        break;
      }
      SetVertexFields(EditPolygon, EditVertex);
      view_->ConfineCursor(true);
      confined_ = true;
      project_->RubberEnd = NoPoint;
      PrevVertexMap = view_->WindowToMap(view_->GeoToWindow(points[static_cast<size_t>(EditPrevVertex)]));
      NextVertexMap = view_->WindowToMap(view_->GeoToWindow(points[static_cast<size_t>(EditNextVertex)]));
      state_ = kEditMovingVertex;
      break;
    }
    case kEditOverCentre:
      if (!IsEditableUser(EditPolygon)) {
        state_ = kEditSelectIdle;
        break;
      }
      view_->ConfineCursor(true);
      confined_ = true;
      project_->RubberEnd = NoPoint;
      project_->RubberPoints = project_->Polygons[static_cast<size_t>(EditPolygon)].Points;
      state_ = kEditMovingPolygon;
      break;
    default:
      break;
  }
}

void PolygonEditor::Select(int32_t lon, int32_t lat, uint32_t keys) {
  auto& selection = project_->Selection;
  if ((keys & kEditKeyControl) == 0) {
    while (!selection.empty()) {
      view_->InvalidateSelection(0);
      selection.erase(selection.begin());
    }
  }
  const int hit = project_->HitTest(lon, lat, view_->VisibleArea());
  if (hit >= 0) {
    selection.push_back(hit);
    view_->DrawSelectionHandles(static_cast<int>(selection.size()) - 1);
  }
}

void PolygonEditor::OnMouseMove(int32_t x, int32_t y, uint32_t /*keys*/) {
  switch (state_) {
    case kEditDrawing: {
      const IntPoint start = view_->MapToWindow(LastClickMap);
      if (!IsNoPoint(project_->RubberEnd)) view_->XorLine(start, view_->MapToWindow(PointerMap));
      view_->XorLine(start, {x, y});
      project_->RubberEnd = view_->WindowToGeo({x, y});
      PointerMap = view_->WindowToMap({x, y});
      break;
    }
    case kEditMovingVertex: {
      const IntPoint p = view_->MapToWindow(PrevVertexMap);
      const IntPoint n = view_->MapToWindow(NextVertexMap);
      if (!IsNoPoint(project_->RubberEnd)) {
        const IntPoint old = view_->MapToWindow(PointerMap);
        view_->XorLine(p, old);
        view_->XorLine(old, n);
      }
      view_->XorLine(p, {x, y});
      view_->XorLine({x, y}, n);
      project_->RubberEnd = view_->WindowToGeo({x, y});
      PointerMap = view_->WindowToMap({x, y});
      break;
    }
    case kEditMovingPolygon: {
      if (!IsEditableUser(EditPolygon)) break;
      if (IsNoPoint(project_->RubberEnd)) {
        project_->RubberEnd = project_->Polygons[static_cast<size_t>(EditPolygon)].GetCentre();
      } else {
        DrawMovingOutline();  // erases the outline drawn last
      }
      const GeoPoint g = view_->WindowToGeo({x, y});
      const int64_t dlon = static_cast<int64_t>(g.lon) - project_->RubberEnd.lon;
      const int64_t dlat = static_cast<int64_t>(g.lat) - project_->RubberEnd.lat;
      for (GeoPoint& p : project_->RubberPoints) {
        if (IsNoPoint(p)) continue;  // ring separators stay separators
        p.lon = static_cast<int32_t>(std::clamp<int64_t>(p.lon + dlon, std::numeric_limits<int32_t>::min() + 1,
                                                         std::numeric_limits<int32_t>::max()));
        p.lat = static_cast<int32_t>(std::clamp<int64_t>(p.lat + dlat, std::numeric_limits<int32_t>::min() + 1,
                                                         std::numeric_limits<int32_t>::max()));
      }
      DrawMovingOutline();
      project_->RubberEnd = g;
      break;
    }
    case kEditSelectIdle: {
      int polygon = -1, vertex = -1;
      if (FindVertexNear(x, y, &polygon, &vertex)) {
        SetVertexFields(polygon, vertex);
        state_ = kEditOverVertex;
      } else if (FindCentreNear(x, y, &polygon)) {
        EditPolygon = polygon;
        state_ = kEditOverCentre;
      }
      break;
    }
    case kEditOverVertex: {
      int polygon = -1, vertex = -1;
      if (FindVertexNear(x, y, &polygon, &vertex)) {
        SetVertexFields(polygon, vertex);
      } else {
        state_ = kEditSelectIdle;
      }
      break;
    }
    case kEditOverCentre: {
      int polygon = -1;
      if (FindCentreNear(x, y, &polygon)) {
        EditPolygon = polygon;
      } else {
        state_ = kEditSelectIdle;
      }
      break;
    }
    default:
      break;
  }
}

void PolygonEditor::DrawMovingOutline() {
  for (const auto& ring : SplitRings(project_->RubberPoints)) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const GeoPoint& next = ring[(i + 1) % ring.size()];
      view_->XorLine(view_->GeoToWindow(ring[i]), view_->GeoToWindow(next));
    }
  }
}

void PolygonEditor::OnLButtonUp(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t /*keys*/) {
  if (state_ == kEditMovingVertex) {
    if (!IsNoPoint(project_->RubberEnd)) {
      // Takes the rubber lines away before the repaint.
      const IntPoint p = view_->MapToWindow(PrevVertexMap);
      const IntPoint n = view_->MapToWindow(NextVertexMap);
      const IntPoint old = view_->MapToWindow(PointerMap);
      view_->XorLine(p, old);
      view_->XorLine(old, n);
    }
    MoveVertex(lon, lat);
    EndMouseEdit(false);
  } else if (state_ == kEditMovingPolygon) {
    if (!IsNoPoint(project_->RubberEnd)) DrawMovingOutline();
    MovePolygon(lon, lat);
    EndMouseEdit(false);
  }
  (void)x;
  (void)y;
}

void PolygonEditor::InvalidateGeo(const GeoRect& r, int inflate) {
  if (r.IsEmpty()) return;
  const IntPoint a = view_->GeoToWindow({r.west, r.north});
  const IntPoint b = view_->GeoToWindow({r.east, r.south});
  EditRect w{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  w.left -= inflate;
  w.top -= inflate;
  w.right += inflate;
  w.bottom += inflate;
  view_->InvalidateWindow(w);
}

void PolygonEditor::MoveVertex(int32_t lon, int32_t lat) {
  if (!IsEditableUser(EditPolygon)) return;
  CGisPolygon& polygon = project_->Polygons[static_cast<size_t>(EditPolygon)];
  if (EditVertex < 0 || static_cast<size_t>(EditVertex) >= polygon.Points.size() ||
      IsNoPoint(polygon.Points[static_cast<size_t>(EditVertex)]))
    return;
  // A vertex may never take the separator's value.
  if (lon == NoPoint.lon) lon += 1;
  GeoRect before = polygon.GetBoundingRect();
  polygon.Points[static_cast<size_t>(EditVertex)] = {lon, lat};
  const GeoRect after = polygon.GetBoundingRect();
  project_->IsModified = 1;
  view_->InvalidateMapBitmap();
  before.Include(after);
  InvalidateGeo(before, 7);
}

void PolygonEditor::MovePolygon(int32_t lon, int32_t lat) {
  if (!IsEditableUser(EditPolygon)) return;
  CGisPolygon& polygon = project_->Polygons[static_cast<size_t>(EditPolygon)];
  const GeoRect before = polygon.GetBoundingRect();
  const GeoPoint centre = polygon.GetCentre();
  const int32_t dlon = ClampShift(static_cast<int64_t>(lon) - centre.lon, before.west, before.east);
  const int32_t dlat = ClampShift(static_cast<int64_t>(lat) - centre.lat, before.south, before.north);
  polygon.Offset(dlon, dlat);
  project_->IsModified = 1;
  view_->InvalidateMapBitmap();
  InvalidateGeo(before, 7);
  InvalidateGeo(polygon.GetBoundingRect(), 7);
}

void PolygonEditor::ClosePolygon() {
  auto& points = project_->RubberPoints;
  if (!IsNoPoint(project_->RubberEnd)) view_->XorLine(view_->MapToWindow(LastClickMap), view_->MapToWindow(PointerMap));
  for (size_t i = 0; i + 1 < points.size(); ++i)
    view_->XorLine(view_->GeoToWindow(points[i]), view_->GeoToWindow(points[i + 1]));
  // A double click gives the same point twice; repeated points make no ring.
  std::vector<GeoPoint> ring;
  for (const GeoPoint& p : points) {
    if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
  }
  while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  if (ring.size() > 2) {
    if (project_->AddPolygon(ring, std::string()) != 0) {
      ShowMessageBox(GisMessage(res::kStrGisAddNoMemory, "Memoria insufficiente per\naggiungere altri dati!"),
                     MB_OK | MB_ICONSTOP);
    } else {
      view_->DrawPolygon(static_cast<int>(project_->Polygons.size()) - 1);
    }
  }
  EndMouseEdit(true);
}

void PolygonEditor::OnRButtonDown(int32_t x, int32_t y, uint32_t /*keys*/) {
  if (state_ == kEditDrawing) {
    ClosePolygon();
  } else if (state_ == kEditAddIdle || state_ == kEditSelectIdle) {
    view_->ShowPopupMenu({x, y});
  }
}

int PolygonEditor::GetCursor() const {
  switch (state_) {
    case kEditAddIdle:
      return kCursorAddPolygon;
    case kEditDrawing:
    case kEditMovingVertex:
      return kCursorCross;
    case kEditOverVertex:
      return kCursorVertex;
    case kEditMovingPolygon:
    case kEditOverCentre:
      return kCursorMove;
    default:
      return kCursorSelect;
  }
}

void PolygonEditor::EndMouseEdit(bool empty_selection) {
  if (empty_selection) project_->Selection.clear();
  project_->RubberPoints.clear();
  project_->RubberEnd = NoPoint;
  GisEditState next = state_;
  if (state_ == kEditDrawing) next = kEditAddIdle;
  if (state_ == kEditMovingVertex) next = kEditOverVertex;
  if (state_ == kEditMovingPolygon) next = kEditOverCentre;
  if (next != state_ || confined_) {
    if (confined_) view_->ConfineCursor(false);
    confined_ = false;
  }
  state_ = next;
}

}  // namespace tebin
