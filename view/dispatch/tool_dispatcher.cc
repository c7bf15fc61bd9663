/*
 * Turns mouse events on the map into edits of the road network, route stops, hyperlinks and
 * catalog elements, choosing the operation by the host's current tool mode. Dispatch routes by
 * event kind, and the button and move handlers then branch by tool. Picks and drags collect in
 * picked_: a press fills it, moves update it, and a release, an answered question or a right click
 * uses it up and empties it. Temporary feedback is drawn by inverting pixels, so a line vanishes
 * when drawn again with the same geometry and pen; drag_fresh_ tells the element and node drags
 * that nothing has been drawn yet.
 */
#include "view/dispatch/tool_dispatcher.h"

#include <algorithm>
#include <cstdlib>

#include "netdb/db/net_db_list.h"
#include "netdb/db/read_check.h"
#include "netdb/db/result_codes.h"
#include "view/dispatch/pick_radius.h"
#include "view/dispatch/tool_modes.h"
#include "netdb/edit/topology.h"
#include "netdb/measure/measures.h"
#include "view/overlay/symbol_scale.h"
#include "netdb/spatial/nearest.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "foundation/util/text_utils.h"
#include "tebin/gdi/device_context.h"

namespace tebin {
namespace {

// A drawn segment's ends must lie further apart than this (pixels, per axis).
constexpr int kMinDrawnSpan = 10;
// Growth of the area repainted after joining nodes.
constexpr int kJoinMargin = 30;

// Accepts both IDYES and IDOK, so one helper serves the yes/no and the OK/cancel button sets.
// Every other answer counts as a refusal.
bool Ask(uint32_t text, uint32_t buttons) {
  const int answer = ShowMessageBox(LoadResString(text), buttons | MB_ICONQUESTION);
  return answer == IDYES || answer == IDOK;
}

void Stop(uint32_t text) { ShowMessageBox(LoadResString(text), MB_OK | MB_ICONSTOP); }

// Both axes must lie within the limit for two points to count as equal. From (100,100), the point
// (110,95) is within (10 and 5), while (111,100) is not, since 11 on one axis is enough.
bool WithinSpan(WindowPoint a, WindowPoint b) {
  return std::abs(a.x - b.x) <= kMinDrawnSpan && std::abs(a.y - b.y) <= kMinDrawnSpan;
}

void SetPosition(NodeRecord* node, GeoPoint at) {
  node->longitude = at.lon;
  node->latitude = at.lat;
}

}  // namespace

int ToolDispatchHost::AddDrawnSegments(const std::vector<PickedSegment>&) { return DBERR_NOT_OPEN; }
int ToolDispatchHost::SplitPickedSegments(const std::vector<PickedSegment>&) { return DBERR_NOT_OPEN; }
int ToolDispatchHost::JoinPickedNodes(const std::vector<PickedSegment>&) { return DBERR_NOT_OPEN; }

ToolDispatcher::ToolDispatcher(ToolDispatchHost* host) : host_(host) {}

// Built anew for each pick, so it takes the network and radii the host has at that moment. The
// spatial cache is the part that lives on between picks.
SegmentPicker ToolDispatcher::Picker() {
  return SegmentPicker(host_->network(), &host_->pick_radii(), &spatial_cache_);
}

double ToolDispatcher::ElementReach() const {
  const PickRadii& radii = host_->pick_radii();
  return radii.RadiusAtScale(radii.ranges().pickRadius, false);
}

bool ToolDispatcher::Dispatch(const MapMouseEvent& event) {
  // Read before the handler runs, so the result speaks of the tool the event arrived with, even if
  // handling it changes the mode. A press or release counts as taken for any tool but TOOL_NONE,
  // whether or not it had an effect.
  const int32_t tool = host_->tool_mode();
  switch (event.kind) {
    case MapMouseKind::kLButtonDown: OnMapLButtonDown(event); return tool != TOOL_NONE;
    case MapMouseKind::kLButtonUp: OnMapLButtonUp(event); return tool != TOOL_NONE;
    case MapMouseKind::kRButtonDown: OnMapRButtonDown(event); return tool != TOOL_NONE;
    case MapMouseKind::kMouseMove:
      // Moves are claimed during a drag or by the polygon tools; otherwise the result is false and
      // the caller can use the move itself. drag_active_ is read after the handler.
      OnMapMouseMove(event);
      return drag_active_ || tool == TOOL_ADD_POLYGON || tool == TOOL_SELECT_POLYGON;
    case MapMouseKind::kLButtonDblClk: return false;
  }
  return false;
}

// ---- Left button down --------------------------------------------------------------

void ToolDispatcher::OnMapLButtonDown(const MapMouseEvent& event) {
  const int32_t tool = host_->tool_mode();
  const GeoPoint at = event.position;
  CNetDB* db = host_->network();
  switch (tool) {
    case TOOL_ROUTE_START:
    case TOOL_ROUTE_VIA:
    case TOOL_ROUTE_END:
      if (db != nullptr) PlaceRouteStop(tool, at);
      break;
    case TOOL_MODIFY_SEGMENT:
    case TOOL_DELETE_SEGMENT:
    case TOOL_SPLIT_SEGMENT:
    case TOOL_JOIN_NODES: {
      // Shift widens the pick from one stretch to the whole segment, for modify and delete alone.
      // Split and join work on a stretch whatever keys are held.
      const bool whole = (tool == TOOL_MODIFY_SEGMENT || tool == TOOL_DELETE_SEGMENT) && (event.flags & kMouseShift);
      if (db == nullptr || !PickForEdit(event, whole)) break;
      // With multi-select on, the press just adds to picked_; the edit waits for the right click,
      // which leads to FinishMultiPick.
      if (!host_->multi_select()) FinishSingleEdit(tool, event);
      break;
    }
    case TOOL_READ_SEGMENT:
      if (db != nullptr) ReadSegment(event);
      break;
    case TOOL_ADD_HYPERLINK:
      if (db != nullptr) AddHyperlinkEnd(at);
      break;
    case TOOL_ADD_ELEMENT: AddElement(at); host_->InvalidateMapBitmap(event.view); break;
    case TOOL_DELETE_ELEMENT: DeleteElement(at); break;
    case TOOL_MOVE_ELEMENT: BeginElementDrag(event); break;
    case TOOL_MODIFY_ELEMENT:
    case TOOL_READ_ELEMENT:
      EditElement(tool, at);
      // EditElement has already invalidated the marker area; a modification also makes the map
      // bitmap of the clicked view stale, which reading does not need.
      if (tool == TOOL_MODIFY_ELEMENT) host_->InvalidateMapBitmap(event.view);
      break;
    case TOOL_ADD_POLYGON:
    case TOOL_SELECT_POLYGON:
      if (LayerMouseTarget* layer = host_->polygon_layer())
        layer->OnLButtonDown(event.point.x, event.point.y, at.lon, at.lat, event.flags);
      break;
    case TOOL_TRAFFIC_SELECT:
      if (LayerMouseTarget* layer = host_->traffic_layer())
        layer->OnLButtonDown(event.point.x, event.point.y, at.lon, at.lat, event.flags);
      break;
    case TOOL_ADD_SEGMENT: BeginSegmentDraw(event); break;
    case TOOL_MOVE_NODE:
      if (db != nullptr) BeginNodeMove(event);
      break;
    default: break;  // 0, 9, 10: clicks do nothing
  }
}

void ToolDispatcher::PlaceRouteStop(int32_t tool, GeoPoint position) {
  // The caller has checked that a network is open. The steps are: find a segment, read it, offer
  // it to the route, and draw or redraw markers according to what the route reports. Each early
  // return before the marker code leaves the remembered marks as they were.
  CNetDB& db = *host_->network();
  uint32_t segment = 0;
  uint32_t point = 0;
  // A road that could not be read may be the nearest: no stop then.
  const NetworkReadCheck reads(db);
  {
    // The inner braces end the busy state before any of the message boxes below can open.
    BusyScope busy(LoadResString(kIdsWait));
    // The nearest segment the route's vehicle may use; with none in reach,
    // the nearest of all, which the route moves to the nearest node its
    // vehicle can use when it is calculated.
    segment = Picker().FindStopSegment(position.lon, position.lat, &point, host_->route_stops().VehicleClass());
    if (segment == 0) segment = Picker().FindStopSegment(position.lon, position.lat, &point);
  }
  SegmentRecord seg;
  const bool read = segment != 0 && db.GetSegment(segment, &seg) == DBERR_OK;
  // Tested before the missing-road case, so a failed read is not reported to the user as a place
  // without roads.
  if (TellFailedReads(reads)) return;
  if (!read) {
    // Nothing was placed: say so, naming the point as its command does
    // ("Punto di partenza"), rather than leave the click unanswered.
    const int command = tool == TOOL_ROUTE_START ? res::kCmdRouteStart
                        : tool == TOOL_ROUTE_END ? res::kCmdRouteEnd
                                                 : res::kCmdRouteVia;
    const std::string prompt = LoadResString(static_cast<uint32_t>(command));
    // Uses the command's prompt up to its first line break. A prompt without a break is used
    // whole, because find then returns npos and substr takes everything.
    ShowMessageBox(FillPlaceholders(LoadResString(kIdsNoRoadNearPoint), {prompt.substr(0, prompt.find('\n'))}),
                   MB_OK | MB_ICONSTOP);
    return;
  }

  StopSite site;
  site.network = db.network_id();
  site.street = seg.street_id;
  // The even side gives the house number unless it has none. With even_first 12 and odd_first 11
  // the stop gets 12; with even_first 0 and odd_first 15 it gets 15.
  site.house_number = seg.even_first != 0 ? seg.even_first : seg.odd_first;
  site.segment = segment;
  site.zone = seg.up_zone;
  site.point = point;
  const StopKind kind = tool == TOOL_ROUTE_START ? StopKind::kStart
                        : tool == TOOL_ROUTE_END ? StopKind::kEnd
                                                 : StopKind::kVia;
  const StopPlacement placed = host_->route_stops().PlaceStop(kind, site);
  if (placed.result == StopPlacement::kNoMemory) {
    Stop(kIdsStopNoMemory);
    return;
  }
  if (placed.result != StopPlacement::kPlaced) {
    // A stop the route type does not take: say so rather than draw a
    // marker for a stop the route does not hold.
    Stop(kIdsStopRefused);
    return;
  }

  GeoPoint mark;
  // The marker position is derived from the segment and point of the stop, not from the click,
  // which may lie beside the road.
  GetLegMidpoint(db, segment, point, &mark.lon, &mark.lat, true);
  // When the route was dropped all stops are drawn again at once, so no single old marker is
  // invalidated. The start and end marks must still be updated, since a later replacement uses
  // them to find the area to repaint.
  if (placed.route_dropped) {
    if (kind == StopKind::kStart) start_mark_ = mark;
    if (kind == StopKind::kEnd) end_mark_ = mark;
    host_->RedrawRouteStops();
    return;
  }
  switch (kind) {
    case StopKind::kStart:
      // The old marker's area is invalidated through start_mark_, so this has to come before the
      // new position overwrites it.
      if (placed.start_replaced)
        host_->InvalidateMarkerRect(start_mark_, kStopMarkWidth, kStopMarkHeight, kAnchorBottomCentre, true, nullptr);
      start_mark_ = mark;
      if (placed.stored) host_->DrawStopMarker(placed.index, 0, mark);
      break;
    case StopKind::kEnd:
      // An end that was not stored leaves end_mark_ pointing at the marker still on the map.
      if (!placed.stored) break;
      if (placed.end_replaced)
        host_->InvalidateMarkerRect(end_mark_, kStopMarkWidth, kStopMarkHeight, kAnchorBottomLeft, true, nullptr);
      end_mark_ = mark;
      host_->DrawStopMarker(placed.index, 2, mark);
      break;
    case StopKind::kVia:
      // A full redraw includes the new stop, so its own marker is drawn here just in the other
      // case.
      if (placed.redraw_stops) {
        host_->RedrawRouteStops();
      } else if (placed.stored) {
        host_->DrawStopMarker(placed.index, 1, mark);
      }
      break;
  }
}

// ---- Segment tools -----------------------------------------------------------------

bool ToolDispatcher::PickForEdit(const MapMouseEvent& event, bool whole) {
  // Picks a stretch, rejects one that is already in the list, then stores and highlights it. False
  // means there is nothing to go on with: no map in the view, no segment in reach, or a repeated
  // pick that CheckAlreadyPicked dealt with.
  const MapTransform* transform = host_->ViewTransform(event.view);
  if (transform == nullptr) return false;
  PickedSegment picked;
  if (Picker().PickSegment(event.position.lon, event.position.lat, *transform, &picked, whole, 0) == 0) return false;
  // Must precede the push_back, or the new piece would match itself in the list.
  if (!CheckAlreadyPicked(picked, event.view)) return false;
  picked_.push_back(picked);
  // XorPickedPiece finds its piece by index, so the piece has to be in picked_ first.
  XorPickedPiece(picked_.size() - 1, event.view);
  return true;
}

// Works on the piece at index 0 and expects PickForEdit to have just added and highlighted it.
// picked_ is empty on return, whatever the user answered.
void ToolDispatcher::FinishSingleEdit(int32_t tool, const MapMouseEvent& event) {
  CKestrinView* view = event.view;
  if (tool == TOOL_MODIFY_SEGMENT) {
    const bool ok = Ask(kIdsModifySegment, MB_OKCANCEL);
    // The highlight is removed before the edit is written. Afterwards the piece may carry another
    // road class, hence another pen, and inverting with that would not cancel what is on screen.
    XorPickedPiece(0, view);
    if (ok && ModifyPickedSegments(&picked_) == 1) host_->InvalidatePickedPiece(picked_.front(), view, true);
    picked_.clear();
    return;
  }
  const uint32_t question = tool == TOOL_DELETE_SEGMENT  ? kIdsDeleteSegment
                            : tool == TOOL_SPLIT_SEGMENT ? kIdsSplitSegment
                                                         : kIdsJoinNodes;
  // On yes the highlight is not inverted back, since the network under it may have changed;
  // repainting the stretch from a refreshed map removes it. On no the map is unchanged, so a
  // second inversion is enough.
  if (Ask(question, MB_YESNO)) {
    const int rc = tool == TOOL_DELETE_SEGMENT  ? DeletePickedSegments()
                   : tool == TOOL_SPLIT_SEGMENT ? host_->SplitPickedSegments(picked_)
                                                : host_->JoinPickedNodes(picked_);
    (void)rc;  // reported where it happened
    host_->InvalidatePickedPiece(picked_.front(), view, true);
  } else {
    XorPickedPiece(0, view);
  }
  picked_.clear();
}

// Keeps picked_ free of duplicate stretches. Picking a stretch again offers to deselect it, and
// the result is false for either answer, so the caller does not add it a second time.
bool ToolDispatcher::CheckAlreadyPicked(const PickedSegment& picked, CKestrinView* view) {
  for (size_t i = 0; i < picked_.size(); ++i) {
    if (!picked_[i].SameStretch(picked)) continue;
    // The function returns right after the erase, so the loop does not continue over shifted
    // indexes.
    if (Ask(kIdsDeselectSegment, MB_YESNO)) RemovePicked(i, view);
    return false;
  }
  return true;
}

// The highlight goes first: once the entry is erased, its geometry is no longer there to invert.
void ToolDispatcher::RemovePicked(size_t index, CKestrinView* view) {
  XorPickedPiece(index, view);
  picked_.erase(picked_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Inverts each highlight once more, which removes those on screen. With free false the list stays
// for an edit that follows, or for a caller that empties it itself.
void ToolDispatcher::ClearPickedHighlights(CKestrinView* view, bool free) {
  for (size_t i = 0; i < picked_.size(); ++i) XorPickedPiece(i, view);
  if (free) picked_.clear();
}

// One call draws the highlight and the next one erases it, so calls for a piece must come in pairs
// with its geometry and road class unchanged in between. Missing context, missing transform or an
// index out of range draws nothing.
void ToolDispatcher::XorPickedPiece(size_t index, CKestrinView* view) {
  gdi::DeviceContext* dc = host_->FeedbackContext(view);
  const MapTransform* transform = host_->ViewTransform(view);
  if (dc == nullptr || transform == nullptr || index >= picked_.size()) return;
  const PickedSegment& piece = picked_[index];
  std::vector<gdi::Point> line{{piece.piece_start.x, piece.piece_start.y}};
  std::vector<SegPointRecord> points;
  // A whole segment is traced through its shape points between the two end positions. A single
  // stretch, or a segment without shape points, is a straight line from piece_start to piece_end.
  if (piece.whole() && host_->network()->GetSegmentPoints(piece.segment_id(), &points) && !points.empty()) {
    for (const SegPointRecord& p : points) {
      WindowPoint w;
      ClampedWindowPoint(*transform, p.longitude, p.latitude, &w);
      line.push_back({w.x, w.y});
    }
  }
  line.push_back({piece.piece_end.x, piece.piece_end.y});
  // R2_NOT inverts the pixels below and ignores the pen's colour, but the pen's width still
  // matters. The old mode and pen are put back after drawing so that later users of the context
  // are not affected.
  const int old_rop = dc->SetROP2(gdi::R2_NOT);
  const gdi::Pen old_pen = dc->SelectObject(host_->RoadPen(ClassLevel(piece.info.segment.class_byte)));
  dc->Polyline(line.data(), static_cast<int>(line.size()));
  dc->SelectObject(old_pen);
  dc->SetROP2(old_rop);
  host_->ShowFeedback(view);
}

// Deletes piece by piece and stops at the first error, which it shows and returns. Pieces deleted
// before the error are not restored here.
int ToolDispatcher::DeletePickedSegments() {
  CNetDB& db = *host_->network();
  BusyScope busy(LoadResString(kIdsDeletingSegment));
  for (const PickedSegment& piece : picked_) {
    std::vector<SegPointRecord> points;
    db.GetSegmentPoints(piece.segment_id(), &points);
    // A single stretch is cut out only if the segment has shape points. Without them the stretch
    // is the whole segment, so the whole segment is deleted.
    const int rc = piece.whole() || points.empty() ? DeleteSegment(db, piece.segment_id(), true)
                                                   : DeleteLeg(db, piece.segment_id(), piece.picked_point());
    if (rc != 0) {
      host_->ShowDbError(rc);
      return rc;
    }
    // Set after each successful deletion, so the document counts as modified even when a later
    // piece fails.
    host_->SetModified();
  }
  return 0;
}

void ToolDispatcher::ReadSegment(const MapMouseEvent& event) {
  // Cleared before the pick, so a click that hits nothing leaves no current segment behind.
  host_->ResetSegmentInfo();
  const MapTransform* transform = host_->ViewTransform(event.view);
  if (transform == nullptr) return;
  PickedSegment picked;
  // Unlike the editing tools, which pass 0, reading hands the host's level cut to the picker. The
  // result does not enter picked_, so reading leaves a multi-pick list alone.
  if (Picker().PickSegment(event.position.lon, event.position.lat, *transform, &picked, false, host_->level_cut()) ==
      0)
    return;
  host_->ShowPickedSegment(picked);
  if (listener_) listener_->OnSegmentRead(picked, event.view);
}

int ToolDispatcher::ModifyPickedSegments(std::vector<PickedSegment>* list) {
  if (list->empty()) return 0;
  // The dialog works on copies, so cancelling it leaves the caller's list untouched.
  std::vector<SegmentInfo> infos;
  infos.reserve(list->size());
  for (const PickedSegment& piece : *list) infos.push_back(piece.info);
  if (!host_->RunSegmentDataDialog(&infos)) return 0;
  // Times the dialog left as they were stay the network's own (a leg cut
  // out of its segment gets its share from the cut).
  const bool first_times_edited = !std::equal(&infos[0].segment.times[0][0], &infos[0].segment.times[0][0] + kTimeRows * kTimeColumns,
                                              &(*list)[0].info.segment.times[0][0]);
  host_->SetModified();
  // Pairs entries by index, so the dialog must return as many records as it was given, in the same
  // order.
  for (size_t i = 0; i < list->size(); ++i) (*list)[i].info = infos[i];

  CNetDB& db = *host_->network();
  // Prepare every record before writing any: a record that cannot be
  // found again or that the network would refuse stops the whole edit.
  struct Write {
    SegmentRecord record;
    bool leg = false;
    uint32_t point = 0;
  };
  std::vector<Write> writes;
  for (size_t i = 0; i < list->size(); ++i) {
    PickedSegment& piece = (*list)[i];
    // The first entry keeps its own identity. The dialog copies edited fields from one record to
    // all, so for the others the segment is looked up again at the stretch's foot point, and its
    // id, nodes and point are put back.
    if (i > 0) {
      uint32_t segment = 0;
      uint32_t point = 0;
      {
        // The block limits the changed search radius to this one lookup.
        ScopedSearchRadius radius(&db, host_->pick_radii(), host_->pick_radii().SegmentSearchRadius());
        FindNearestSegment(db, piece.foot_point.lon, piece.foot_point.lat, &segment, &point, false, 0);
      }
      SegmentRecord found;
      if (segment == 0 || db.GetSegment(segment, &found) != 0) {
        host_->ShowDbError(DBERR_USED_BY_SEGMENT);
        // 1 means that the dialog was confirmed, not that anything was written; callers use it to
        // decide whether to repaint.
        return 1;
      }
      piece.info.segment.id = found.id;
      piece.info.segment.node1 = found.node1;
      piece.info.segment.node2 = found.node2;
      piece.info.segment.point_id = found.point_id;
      piece.info.picked_point = point;
      LegTimes times;
      const bool in_town = db.ResolveZones(0, found.id, 2) != 0;
      // Times belong to one stretch, so each further entry gets its own from its end positions,
      // road class, slope and whether it lies in town, instead of sharing the first entry's table.
      ComputeLegTimes(db, piece.info.node1.longitude, piece.info.node1.latitude, piece.info.node2.longitude,
                      piece.info.node2.latitude, ClassLevel(piece.info.segment.class_byte), &times,
                      piece.info.segment.slope, in_town, 0);
      std::copy(&times.cell[0][0], &times.cell[0][0] + kTimeRows * kTimeColumns, &piece.info.segment.times[0][0]);
    }
    Write w;
    w.record = piece.info.segment;
    // The stored record itself is not used; the read proves that the segment still exists. A
    // non-zero code stops the edit while nothing has been written.
    if (SegmentRecord stored; int rc = db.GetSegment(w.record.id, &stored)) {
      host_->ShowDbError(rc);
      return 1;
    }
    std::vector<SegPointRecord> points;
    db.GetSegmentPoints(w.record.id, &points);
    // Same rule as for deletion: it is a leg when the segment has shape points and one stretch was
    // picked. Otherwise the whole record is rewritten, and it is validated first.
    w.leg = !points.empty() && !piece.whole();
    w.point = piece.picked_point();
    if (!w.leg) {
      if (int rc = db.ValidateSegment(w.record, true, true); rc != 0) {
        host_->ShowDbError(rc);
        return 1;
      }
    }
    writes.push_back(w);
  }

  // One journal for the whole batch: a refused rewrite rolls back the
  // ones before it, so the picked segments change together or not at all.
  std::vector<SegmentEdit> edits;
  edits.reserve(writes.size());
  // Each edit points into the caller's list, so the list must not be resized until ModifySegments
  // returns. The last field can be true just for entry 0: if its times were left alone in the
  // dialog they stay the network's, while the other entries carry times computed above.
  for (size_t i = 0; i < writes.size(); ++i)
    edits.push_back(SegmentEdit{writes[i].record, &(*list)[i].info, writes[i].leg, writes[i].point,
                                i == 0 && !first_times_edited});
  if (const int rc = ModifySegments(db, edits); rc != 0) host_->ShowDbError(rc);
  return 1;
}

// ---- Hyperlinks --------------------------------------------------------------------

void ToolDispatcher::AddHyperlinkEnd(GeoPoint position) {
  // The click is moved to the nearest node, and the link end takes the node's coordinates. If
  // there is no registry or no readable node, the pending end stays as it was.
  CNetDB& db = *host_->network();
  CNetDBList* registry = host_->registry();
  uint32_t node = 0;
  NodeRecord record;
  if (registry == nullptr || db.FindNearestNode(position.lon, position.lat, &node) != 0 || node == 0 ||
      db.GetNode(node, &record) != 0)
    return;
  const HyperLinkEnd end{db.network_id(), record.longitude, record.latitude, node};
  // A negative result refuses the end and changes nothing here. 1 means that this end completes a
  // pair, which is committed below; other values leave it waiting for its partner.
  const int paired = registry->SetLinkEnd(end);
  if (paired < 0) return;
  // Network id 0 marks an empty pending end. The old marker's area is repainted before
  // pending_link_ is overwritten, as its position is known from there alone.
  if (pending_link_.network_id != 0)
    host_->InvalidateMarkerRect(GeoPoint{pending_link_.longitude, pending_link_.latitude}, kLinkMarkExtent,
                                kLinkMarkExtent, kAnchorCentre, false, nullptr);
  pending_link_ = end;
  host_->DrawLinkMarker(end);
  if (paired == 1) registry->CommitLink();
}

// ---- Catalog elements --------------------------------------------------------------

void ToolDispatcher::AddElement(GeoPoint position) {
  if (ElementTools* tools = host_->element_tools()) tools->AddElement(position);
}

void ToolDispatcher::DeleteElement(GeoPoint position) {
  ElementTools* tools = host_->element_tools();
  PickedElement element;
  if (tools == nullptr || !tools->FindElementAt(position, ElementReach(), &element)) return;
  // Asked once an element has been found, so a click on empty map raises no question.
  if (!Ask(kIdsDeleteElement, MB_YESNO)) return;
  const int rc = tools->DeleteElement(element);
  if (rc != 0) {
    host_->ShowDbError(rc);
    return;
  }
  // The symbol size plus 4 pixels gives an area of 29 by 36, a small border around the 25 by 32
  // symbol. The null view repaints it in every view.
  host_->InvalidateMarkerRect(element.position, kSymbolWidth + 4, kSymbolHeight + 4, kAnchorCentre, false, nullptr);
}

void ToolDispatcher::BeginElementDrag(const MapMouseEvent& event) {
  ElementTools* tools = host_->element_tools();
  if (tools == nullptr || !tools->FindElementAt(event.position, ElementReach(), &dragged_element_)) return;
  // Control is sampled at the press and kept until the drop, so releasing the key during the drag
  // changes nothing.
  copy_address_ = (event.flags & kMouseControl) != 0;
  drag_active_ = true;
  drag_view_ = event.view;
  // The record keeps where the element started and where the press was.
  PickedSegment start;
  // node2 holds the element's start position for the repaint at the drop. piece_start is the
  // window point of the drag, and DragElement moves it along with the box.
  SetPosition(&start.info.node2, dragged_element_.position);
  start.piece_start = event.point;
  picked_.push_back(start);
  host_->InvalidateMarkerRect(dragged_element_.position, kSymbolWidth + 4, kSymbolHeight + 4, kAnchorCentre, false,
                              event.view);
  host_->ConfineCursor(event.view, true);
  drag_fresh_ = true;
}

// Erases the box at the last position, draws one at the new position and remembers it for the next
// erase. The first move has no box to erase.
void ToolDispatcher::DragElement(const MapMouseEvent& event) {
  if (picked_.empty()) return;
  if (!drag_fresh_) XorSymbolBox(event.view, picked_.front().piece_start);
  drag_fresh_ = false;
  XorSymbolBox(event.view, event.point);
  picked_.front().piece_start = event.point;
}

void ToolDispatcher::DropElement(const MapMouseEvent& event) {
  if (picked_.empty()) return;
  // Only a box that was drawn is erased: a release without a move drew none.
  if (!drag_fresh_) XorSymbolBox(event.view, picked_.front().piece_start);
  EndDrag(event.view);
  // Copied out of picked_ because the area the element came from is repainted after the move, just
  // before the list is emptied.
  const GeoPoint start{picked_.front().info.node2.longitude, picked_.front().info.node2.latitude};
  if (ElementTools* tools = host_->element_tools()) tools->MoveElement(dragged_element_, event.position, copy_address_);
  host_->InvalidateMarkerRect(start, kSymbolWidth + 4, kSymbolHeight + 4, kAnchorCentre, false, nullptr);
  picked_.clear();
}

void ToolDispatcher::EditElement(int32_t tool, GeoPoint position) {
  ElementTools* tools = host_->element_tools();
  PickedElement element;
  if (tools == nullptr || !tools->FindElementAt(position, ElementReach(), &element)) return;
  const bool modify = tool == TOOL_MODIFY_ELEMENT;
  if (modify)
    host_->InvalidateMarkerRect(element.position, kSymbolWidth + 4, kSymbolHeight + 4, kAnchorCentre, false, nullptr);
  tools->EditElement(element, modify);
}

// ---- Drawing a segment (tool 1) and moving a node (tool 3) --------------------------

void ToolDispatcher::BeginSegmentDraw(const MapMouseEvent& event) {
  // Refuses a segment that would be too short. With the previous start at (200,150), a press at
  // (208,143) differs by 8 and 7 pixels, both within 10, and nothing is added.
  if (!picked_.empty() && WithinSpan(event.point, picked_.back().piece_start)) {
    Stop(kIdsEqualEnds);
    return;
  }
  if (host_->multi_select() && !picked_.empty()) {
    // Consecutive segments form a chain: the last one ends at this press.
    picked_.back().piece_end = event.point;
    SetPosition(&picked_.back().info.node2, event.position);
  }
  PickedSegment drawn;
  // Both ends start at the press, so the first erase in DrawSegmentRubber covers a line of no
  // length.
  drawn.piece_start = drawn.piece_end = event.point;
  SetPosition(&drawn.info.node1, event.position);
  picked_.push_back(drawn);
  drag_active_ = true;
  drag_view_ = event.view;
  host_->SetDrawCursor(true);
  host_->ConfineCursor(event.view, true);
}

void ToolDispatcher::DrawSegmentRubber(const MapMouseEvent& event) {
  if (picked_.empty()) return;
  PickedSegment& last = picked_.back();
  // Erases the line to the old end before drawing the one to the new end. piece_end must hold the
  // end last drawn, or the old line would stay on the map.
  XorLine(event.view, last.piece_start, last.piece_end);
  XorLine(event.view, last.piece_start, event.point);
  last.piece_end = event.point;
}

// Finishes a single segment on release. The rubber line is erased first, then the length is tested
// at the release point; a segment that is too short is refused with a message, and the list is
// emptied in both cases.
void ToolDispatcher::EndSegmentDraw(const MapMouseEvent& event) {
  if (picked_.empty()) return;
  PickedSegment& last = picked_.back();
  XorLine(event.view, last.piece_start, last.piece_end);
  EndDrag(event.view);
  if (!WithinSpan(event.point, last.piece_start)) {
    SetPosition(&last.info.node2, event.position);
    last.piece_end = event.point;
    host_->AddDrawnSegments(picked_);
    host_->InvalidateMapBitmap(event.view);
  } else {
    Stop(kIdsEqualEnds);
  }
  picked_.clear();
}

void ToolDispatcher::CancelSegmentChain(const MapMouseEvent& event) {
  // The last entry is still open and follows the mouse, so it is dropped. Presses at A, B and C
  // leave the entries A-B, B-C and C-mouse; a right click removes the third and hands the first
  // two to the host.
  if (!picked_.empty()) {
    XorLine(event.view, picked_.back().piece_start, picked_.back().piece_end);
    picked_.pop_back();
  }
  EndDrag(event.view);
  if (!picked_.empty()) {
    for (const PickedSegment& drawn : picked_) XorLine(event.view, drawn.piece_start, drawn.piece_end);
    host_->AddDrawnSegments(picked_);
    host_->InvalidateMapBitmap(event.view);
  }
  host_->SetDrawCursor(false);
  picked_.clear();
}

void ToolDispatcher::BeginNodeMove(const MapMouseEvent& event) {
  CNetDB& db = *host_->network();
  const MapTransform* transform = host_->ViewTransform(event.view);
  if (transform == nullptr) return;
  uint32_t node = 0, segment = 0, point = 0;
  if (db.FindNearestNode(event.position.lon, event.position.lat, &node, &segment, &point) != 0) return;
  // A hit is either a node or, with node 0, a shape point of the returned segment. Both being zero
  // means that nothing was found.
  if (node == 0 && point == 0) return;
  moved_node_ = node;
  moved_point_ = point;
  moved_point_segment_ = segment;

  // One stretch from the moved point to each neighbouring point.
  auto add_stretch = [&](uint32_t seg, GeoPoint from, GeoPoint to) {
    PickedSegment stretch;
    stretch.info.segment.id = seg;
    SetPosition(&stretch.info.node1, from);
    SetPosition(&stretch.info.node2, to);
    ClampedWindowPoint(*transform, from.lon, from.lat, &stretch.piece_start);
    ClampedWindowPoint(*transform, to.lon, to.lat, &stretch.piece_end);
    picked_.push_back(stretch);
  };
  // Returns the segment as one line: first node, shape points, second node. The line is empty when
  // the segment or one of its nodes cannot be read, and callers test its length for that.
  auto shape = [&](uint32_t seg) {
    std::vector<GeoPoint> line;
    SegmentRecord r;
    NodeRecord a, b;
    if (db.GetSegment(seg, &r) != 0 || db.GetNode(r.node1, &a) != 0 || db.GetNode(r.node2, &b) != 0) return line;
    std::vector<SegPointRecord> points;
    db.GetSegmentPoints(seg, &points);
    line.push_back({a.longitude, a.latitude});
    for (const SegPointRecord& p : points) line.push_back({p.longitude, p.latitude});
    line.push_back({b.longitude, b.latitude});
    return line;
  };
  if (node != 0) {
    NodeRecord record;
    if (db.GetNode(node, &record) != 0) return;
    const GeoPoint here{record.longitude, record.latitude};
    for (uint32_t seg : record.segments) {
      SegmentRecord r;
      if (seg == 0 || db.GetSegment(seg, &r) != 0) continue;
      const std::vector<GeoPoint> line = shape(seg);
      if (line.size() < 2) continue;
      // The neighbour is the second point when the moved node is the segment's first end,
      // otherwise the last but one. In a line a, p, q, b, moving b gives the stretch b-q.
      add_stretch(seg, here, r.node1 == node ? line[1] : line[line.size() - 2]);
    }
  } else {
    std::vector<SegPointRecord> points;
    db.GetSegmentPoints(segment, &points);
    const std::vector<GeoPoint> line = shape(segment);
    // Shape point k sits at line[k + 1], because the line begins with the first node. With 3 shape
    // points the line has 5 entries, and moving k = 1 gives stretches from line[2] to line[1] and
    // to line[3]. The second condition also covers an empty line.
    for (size_t k = 0; k < points.size() && k + 2 < line.size(); ++k) {
      if (points[k].id != point) continue;
      add_stretch(segment, line[k + 1], line[k]);
      add_stretch(segment, line[k + 1], line[k + 2]);
    }
  }
  if (picked_.empty()) return;
  for (const PickedSegment& stretch : picked_) host_->InvalidatePickedPiece(stretch, event.view, false);
  // The pending repaint is carried out now, before any inverted line is drawn. A later repaint
  // would wipe such a line, and the next erase would then draw it instead.
  host_->UpdateWindow(event.view);
  drag_active_ = true;
  drag_view_ = event.view;
  host_->ConfineCursor(event.view, true);
  drag_fresh_ = true;
}

void ToolDispatcher::DragNode(const MapMouseEvent& event) {
  if (!drag_fresh_)
    for (const PickedSegment& stretch : picked_) XorLine(event.view, stretch.piece_start, stretch.piece_end);
  drag_fresh_ = false;
  // piece_start is the moving end in all stretches and piece_end the fixed neighbour, so the lines
  // fan out from the mouse position.
  for (PickedSegment& stretch : picked_) {
    stretch.piece_start = event.point;
    XorLine(event.view, stretch.piece_start, stretch.piece_end);
  }
}

void ToolDispatcher::DropNode(const MapMouseEvent& event) {
  if (!drag_fresh_)
    for (const PickedSegment& stretch : picked_) XorLine(event.view, stretch.piece_start, stretch.piece_end);
  EndDrag(event.view);
  CNetDB* db = host_->network();
  if (db != nullptr) {
    // moved_node_ decides what is moved: 0 means that the drag began on a shape point, which is
    // identified by its segment and point id.
    const int rc = moved_node_ != 0
                       ? MoveNode(*db, moved_node_, event.position.lon, event.position.lat)
                       : MoveSegPoint(*db, moved_point_segment_, moved_point_, event.position.lon, event.position.lat);
    if (rc != 0) host_->ShowDbError(rc);
    else host_->SetModified();
  }
  host_->InvalidateMapBitmap(event.view);
  for (const PickedSegment& stretch : picked_) host_->InvalidatePickedPiece(stretch, event.view, true);
  picked_.clear();
}

// ---- Move, up, right ---------------------------------------------------------------

void ToolDispatcher::OnMapMouseMove(const MapMouseEvent& event) {
  const int32_t tool = host_->tool_mode();
  // Polygon tools are handled before the drag test, since they do not set drag_active_ and would
  // otherwise receive no moves.
  if (tool == TOOL_ADD_POLYGON || tool == TOOL_SELECT_POLYGON) {
    if (LayerMouseTarget* layer = host_->polygon_layer()) layer->OnMouseMove(event.point.x, event.point.y, event.flags);
    return;
  }
  if (!drag_active_) return;
  if (tool == TOOL_MOVE_ELEMENT) DragElement(event);
  else if (tool == TOOL_ADD_SEGMENT) DrawSegmentRubber(event);
  else if (tool == TOOL_MOVE_NODE) DragNode(event);
}

void ToolDispatcher::OnMapLButtonUp(const MapMouseEvent& event) {
  const int32_t tool = host_->tool_mode();
  if (tool == TOOL_ADD_POLYGON || tool == TOOL_SELECT_POLYGON) {
    if (LayerMouseTarget* layer = host_->polygon_layer())
      layer->OnLButtonUp(event.point.x, event.point.y, event.position.lon, event.position.lat, event.flags);
    return;
  }
  if (!drag_active_) return;
  // With multi-select on, a release does not end the segment; the drag goes on and the next press
  // starts the following link of the chain.
  if (tool == TOOL_MOVE_ELEMENT) DropElement(event);
  else if (tool == TOOL_ADD_SEGMENT && !host_->multi_select()) EndSegmentDraw(event);
  else if (tool == TOOL_MOVE_NODE) DropNode(event);
}

void ToolDispatcher::OnMapRButtonDown(const MapMouseEvent& event) {
  const int32_t tool = host_->tool_mode();
  switch (tool) {
    case TOOL_ADD_POLYGON:
    case TOOL_SELECT_POLYGON:
      if (LayerMouseTarget* layer = host_->polygon_layer())
        layer->OnRButtonDown(event.point.x, event.point.y, event.flags);
      return;
    case TOOL_TRAFFIC_SELECT:
      if (LayerMouseTarget* layer = host_->traffic_layer())
        layer->OnRButtonDown(event.point.x, event.point.y, event.flags);
      return;
    default: break;
  }
  // A right click has meaning here just as the end of a multiple pick. Layer tools have already
  // returned above, with or without a layer present.
  if (!host_->multi_select()) return;
  FinishMultiPick(tool, event);
}

void ToolDispatcher::FinishMultiPick(int32_t tool, const MapMouseEvent& event) {
  CKestrinView* view = event.view;
  // Handled before the test for an empty list, because a chain is ended by CancelSegmentChain,
  // which also releases the cursor and empties picked_ itself.
  if (tool == TOOL_ADD_SEGMENT) {
    if (drag_active_) CancelSegmentChain(event);
    return;
  }
  if (picked_.empty()) return;
  auto invalidate_all = [&] {
    for (const PickedSegment& piece : picked_) host_->InvalidatePickedPiece(piece, view, false);
    host_->UpdateWindow(view);
  };
  switch (tool) {
    case TOOL_DELETE_SEGMENT:
    case TOOL_SPLIT_SEGMENT:
      if (Ask(tool == TOOL_DELETE_SEGMENT ? kIdsDeleteSegments : kIdsSplitSegments, MB_YESNO)) {
        if (tool == TOOL_DELETE_SEGMENT) DeletePickedSegments();
        else host_->SplitPickedSegments(picked_);
        invalidate_all();
      } else {
        ClearPickedHighlights(view, false);
      }
      break;
    case TOOL_MODIFY_SEGMENT:
      // Removed before the dialog, while the pieces still have the road class they were
      // highlighted with.
      ClearPickedHighlights(view, false);
      if (ModifyPickedSegments(&picked_) == 1) invalidate_all();
      break;
    case TOOL_JOIN_NODES:
      if (Ask(kIdsJoinNodes, MB_YESNO)) {
        host_->JoinPickedNodes(picked_);
        // Starts from one real point and grows to cover both ends of all pieces. Pieces
        // (100,40)-(160,90) and (150,70)-(220,60) give 100 to 220 by 40 to 90; with the margin of
        // 30, the area from (70,10) to (250,120) is repainted.
        int left = picked_.front().piece_start.x, right = left;
        int top = picked_.front().piece_start.y, bottom = top;
        for (const PickedSegment& piece : picked_) {
          for (WindowPoint p : {piece.piece_start, piece.piece_end}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
          }
        }
        host_->InvalidateWindowRect(view, left - kJoinMargin, top - kJoinMargin, right + kJoinMargin,
                                    bottom + kJoinMargin);
      } else {
        ClearPickedHighlights(view, false);
      }
      break;
    // Tools without a multiple edit leave picked_ untouched, unlike the cases above, which fall
    // through to the clear.
    default: return;
  }
  picked_.clear();
}

// ---- Feedback and gesture state ------------------------------------------------------

void ToolDispatcher::XorLine(CKestrinView* view, WindowPoint from, WindowPoint to) {
  // Inverts one line, so a second call with the same ends erases it. Level 0 is used for all
  // rubber lines to keep the pen the same for drawing and erasing.
  gdi::DeviceContext* dc = host_->FeedbackContext(view);
  if (dc == nullptr) return;
  const int old_rop = dc->SetROP2(gdi::R2_NOT);
  const gdi::Pen old_pen = dc->SelectObject(host_->RoadPen(0));
  dc->MoveTo(from.x, from.y);
  dc->LineTo(to.x, to.y);
  dc->SelectObject(old_pen);
  dc->SetROP2(old_rop);
  host_->ShowFeedback(view);
}

void ToolDispatcher::XorSymbolBox(CKestrinView* view, WindowPoint centre) {
  // The first corner is repeated at the end so that four lines close the box. Around (100,100) it
  // runs from 88 to 112 across and from 84 to 116 down.
  const WindowPoint corners[5] = {{centre.x - kSymbolHalfWidth, centre.y - kSymbolHalfHeight},
                                  {centre.x + kSymbolHalfWidth, centre.y - kSymbolHalfHeight},
                                  {centre.x + kSymbolHalfWidth, centre.y + kSymbolHalfHeight},
                                  {centre.x - kSymbolHalfWidth, centre.y + kSymbolHalfHeight},
                                  {centre.x - kSymbolHalfWidth, centre.y - kSymbolHalfHeight}};
  for (int i = 0; i < 4; ++i) XorLine(view, corners[i], corners[i + 1]);
}

// Ends the drag and frees the cursor, but leaves picked_ to the caller, which still needs it for
// the move and the repaint.
void ToolDispatcher::EndDrag(CKestrinView* view) {
  drag_active_ = false;
  // Falls back to the view where the drag began when none is given, so drag_view_ must not be
  // reset before this call.
  host_->ConfineCursor(view != nullptr ? view : drag_view_, false);
  drag_view_ = nullptr;
}

void ToolDispatcher::CancelToolState() {
  picked_.clear();
  pending_link_ = HyperLinkEnd{};
  if (drag_active_) EndDrag(drag_view_);
  drag_fresh_ = false;
  // Told last, when the picks, the pending link end and the drag are already gone, so a listener
  // that reads the state finds it reset.
  if (listener_) listener_->OnToolStateCancelled();
}

}  // namespace tebin
