// What the itinerary report asks of the route topic: the stop of a row and
// its catalog element, the stretch of a selected row shown on the map, and
// the fixed start address the stop editor and the catalog loader use.
#include <vector>

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_overlays.h"
#include "app/doc_route_services.h"
#include "app/doc_route_topic.h"
#include "catalog/engine/catalog_table.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "view/overlay/overlay_target.h"
#include "route/draw/route_markers.h"
#include "view/route_draw/segment_painter.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

// Draws through the route's segment painter and widens the window extent
// of what it drew, so the view knows whether the stretch is in sight.
class ExtentPainter final : public SegmentPainter {
 public:
  // Both pointers are borrowed, so the inner painter and the area must outlive the drawing pass. A
  // null inner painter is allowed: the segment is then drawn with plain_.
  ExtentPainter(SegmentPainter* inner, DrawnArea* area) : inner_(inner), area_(area) {}
  void DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db, uint32_t segment, int flags,
                   const gdi::Pen& pen, int way_override) override {
    if (inner_ != nullptr) inner_->DrawSegment(dc, transform, db, segment, flags, pen, way_override);
    else plain_.DrawSegment(dc, transform, db, segment, flags, pen, way_override);
    std::vector<GeoPoint> shape;
    std::vector<uint32_t> ids;
    // A segment whose shape can't be read has been drawn by now, but adds nothing to the extent.
    if (!SegmentShape(db, segment, &shape, &ids)) return;
    for (const GeoPoint& g : shape) {
      // Only shape points that convert to window coordinates widen the area; the width of the pen
      // is not counted.
      WindowPoint w;
      if (transform.GeoToWindow(g.lon, g.lat, &w)) area_->Include(w);
    }
  }

 private:
  SegmentPainter* inner_;
  PlainSegmentPainter plain_;
  DrawnArea* area_;
};

// For these two types the legs are alternatives of which one is shown, so code that asks this
// takes shownAlternative() as the leg index instead of the row or leg it was given.
bool IsAlternatives(int32_t type) { return type == ROUTE_ONE_TO_MANY || type == ROUTE_MANY_TO_ONE; }

}  // namespace

// Turns a report row's stop number into an index into the path's work stops. A route of n legs has
// n + 1 stops, so each ordinal below n is the start of that leg and anything higher is the end of
// the last one. With 3 legs, ordinal 2 gives the start of leg 2 and ordinal 3 its end.
int DocRouteTopic::GetStopIndex(uint16_t ordinal) {
  CPath& p = path();
  uint16_t from = 0, to = 0;
  if (IsAlternatives(p.computedType())) {
    p.GetLegStops(p.shownAlternative(), &from, &to);
    // One alternative has just two stops: 0 is its start, and any other ordinal its end.
    return ordinal == 0 ? from : to;
  }
  const uint16_t legs = p.GetLegCount();
  // Has to come before the subtraction below, where 0 legs would turn into leg 65535.
  if (legs == 0) return -1;
  if (ordinal < legs) {
    p.GetLegStops(ordinal, &from, &to);
    return from;
  }
  p.GetLegStops(static_cast<uint16_t>(legs - 1), &from, &to);
  return to;
}

// The pointer leads into the path's own stop list, so use it at once and don't keep it while the
// stops can change. It is null when GetStopIndex finds no leg or the index lies past the list.
const RouteStop* DocRouteTopic::StopOfOrdinal(uint16_t ordinal) {
  const int index = GetStopIndex(ordinal);
  const auto& stops = path().workStops();
  return index >= 0 && static_cast<size_t>(index) < stops.size() ? &stops[static_cast<size_t>(index)] : nullptr;
}

// False means there is no such stop or no place to write to. A catalog or element that can't be
// read still gives true, with those texts left blank and the number and parameters filled in.
bool DocRouteTopic::GetStopTexts(uint16_t ordinal, StopTexts* out) {
  const RouteStop* stop = StopOfOrdinal(ordinal);
  if (stop == nullptr || out == nullptr) return false;
  *out = StopTexts();
  out->house_number = stop->houseNumber;
  for (int i = 0; i < 4; ++i) out->params[static_cast<size_t>(i)] = stop->ParamText(i);
  // A catalog id of 0 marks a stop that was not taken from a catalog.
  if (stop->catalogId == 0) return true;
  // The element lives in the catalogs of its own network's document.
  CDocData* owner = DocDataOfNetwork(data_, stop->networkId);
  const CatalogRecord* record = owner != nullptr ? owner->catalogs().Record(stop->catalogId) : nullptr;
  if (record == nullptr) return true;
  // Set before the element is read, so the catalog's name stays even if the element is gone.
  out->catalog = record->Name;
  CatalogElement element;
  if (owner->catalog_topic().ReadCatalogElement(stop->catalogId, stop->elementId, &element) == kCatalogOk)
    out->element = element.Name;
  return true;
}

// Opens the element in the document that owns the stop's network, which may be another than this
// one; its catalogs, error box and dialog are used throughout. Does nothing for a stop without a
// catalog element or with its network closed.
void DocRouteTopic::ShowStopElement(uint16_t ordinal) {
  const RouteStop* stop = StopOfOrdinal(ordinal);
  if (stop == nullptr || stop->catalogId == 0) return;
  CDocData* owner = DocDataOfNetwork(data_, stop->networkId);
  if (owner == nullptr) return;
  CCatalogTable* table = nullptr;
  const int rc = owner->catalogs().OpenTable(stop->catalogId, &table);
  if (rc != 0) {
    owner->catalog_topic().ShowDbError(rc);
    return;
  }
  ElementDialogRequest request;
  request.mode = ElementDialogRequest::kRead;
  request.catalog = stop->catalogId;
  // A missing element and one that fails to read end in the same message, before any dialog opens.
  if (table->Exists(stop->elementId) == 0 || !table->ReadElement(stop->elementId, &request.element)) {
    ShowMessageBox(LoadResString(res::kStrElementNotFound), MB_OK | MB_ICONSTOP);
    return;
  }
  // The dialog starts at the rectangle kept from the last accepted one; the new one is stored only
  // when the dialog returns true.
  request.rect = element_rect_;
  if (!owner->catalog_topic().RunElementDialog(&request)) return;
  element_rect_ = request.rect;
  if (request.send) owner->catalog_topic().SendElement(request.catalog, request.element);
}

// Moves the highlight to a stretch of a leg: the old stretch is repainted in the route pen, the
// new one in the filter pen, in each open view, and views that don't show it whole are scrolled. A
// segment of 0 stands for the leg's own beginning or end.
void DocRouteTopic::ShowRouteLeg(int leg, uint32_t first_segment, uint32_t last_segment, const std::string& caption) {
  CPath& p = path();
  CNetDB* net = network();
  if (net == nullptr || !p.routeDone()) return;
  RouteViewState& state = commands_.state();
  // Rows of alternatives don't number legs, so the caller's value gives way to the alternative on
  // show.
  if (IsAlternatives(p.computedType())) leg = p.shownAlternative();
  const int legs = p.GetLegCount();
  if (leg < legs) {
    // Stop rows name a stop's own segment, which the path need not run on:
    // there the stretch begins or ends with the leg.
    uint16_t from = 0, to = 0;
    p.GetLegStops(static_cast<uint16_t>(leg), &from, &to);
    const std::vector<RouteStop>& work = p.workStops();
    if (from < work.size() && first_segment == work[from].segmentId) first_segment = 0;
    if (to < work.size() && last_segment == work[to].segmentId) last_segment = 0;
  }
  const int previous = state.highlightedLeg;
  // The highlight is kept first, so a view that scrolls draws it again.
  state.highlightedLeg = static_cast<int16_t>(leg);
  // Saved before they are overwritten, because the loop below has to repaint exactly the stretch
  // that was marked before.
  const uint32_t previous_first = highlight_first_, previous_last = highlight_last_;
  highlight_first_ = first_segment;
  highlight_last_ = last_segment;
  highlight_caption_ = caption;

  const ScalePens& pens = data_->overlays().pens();
  std::vector<CKestrinView*> views;
  data_->BeginDrawTargets(nullptr, nullptr);
  while (ViewDC* target = data_->NextDrawTarget()) {
    auto* view = static_cast<CKestrinView*>(target->view);
    if (!view->map_set_open()) continue;
    const MapTransform& transform = view->viewport();
    DrawnArea area;
    ExtentPainter painter(data_->overlays().segment_painter(transform.zoom()), &area);
    RouteDrawer drawer(&p, net, &state);
    drawer.SetSegmentPainter(&painter);
    // The old leg may stem from a route with more legs than the present one, so it is checked
    // against the present count.
    if (previous != RouteViewState::kNoLeg && previous < legs) {
      drawer.DrawRouteLeg(*target->dc, transform, static_cast<uint16_t>(previous), pens.route, previous_first,
                          previous_last);
    }
    // Repainting the old stretch widened the area too. Without this reset the view would be judged
    // by both stretches and could scroll for the wrong one.
    area = DrawnArea();
    view->ResetDrawnArea();
    // A leg at or past the count marks nothing new; the call then only takes the old highlight
    // away.
    if (leg < legs) {
      drawer.DrawRouteLeg(*target->dc, transform, static_cast<uint16_t>(leg), pens.filter, first_segment, last_segment);
      if (!area.empty) view->ExtendDrawnArea(WindowPoint{area.left, area.top}, WindowPoint{area.right, area.bottom});
    }
    view->RefreshScreen();
    // Scrolling waits until the walk over the draw targets has ended, so the views are collected
    // here.
    views.push_back(view);
  }
  if (leg >= legs) return;
  // A stretch not wholly in sight is brought to the middle of the view.
  for (CKestrinView* view : views) {
    const QRect drawn = view->drawn_area();
    if (drawn.isNull() || view->rect().contains(drawn)) continue;
    GeoPoint middle;
    const QPoint centre = drawn.center();
    if (!view->viewport().WindowToGeo(centre.x(), centre.y(), &middle)) continue;
    view->InvalidateMapBitmap();
    view->ScrollToPoint(middle.lon, middle.lat, -1, -1, true, true);
  }
  SetStatusText(caption);
}

// Rebuilds the address from the stored default point on each call, so changed settings count at
// once. Without a namer it returns ADDRESS_NO_ZONE and leaves the caller's address as it was.
int DocRouteTopic::FindCurrentAddressSegment(PointAddress* address) {
  ElementNames* names = data_->names();
  if (names == nullptr) return ADDRESS_NO_ZONE;
  const DefaultPointSetting& point = settings_.defaultPoint;
  *address = PointAddress();
  address->street = point.streetId;
  address->house_number = point.houseNumber;
  address->zone = point.zone;
  return names->FindAddressSegment(address, true, false);
}

}  // namespace tebin
