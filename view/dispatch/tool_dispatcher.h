// ToolDispatcher: the mouse of the map views turned into the work of the
// document's current tool (ToolMode, tool_modes.h). The map view hands it
// every click, move, release and right click that no view tool takes
// (MapViewHost::DispatchMouse); the dispatcher acts by tool:
//
//   11-13  route stops: the click's nearest segment becomes the start, an
//          intermediate or the end stop of the route, with its marker;
//   4, 5   modify / read the picked segment (segment data dialog, segment
//          window); 2, 6, 7 delete, split, join (no command selects them);
//   1, 3   draw a segment, drag a node (no command selects them);
//   8      pick the ends of a hyperlink;
//   14-18  add, delete, move, modify, read catalog elements;
//   19-21  forwarded to the thematic project and the traffic layer.
//
// The document data object owns one and supplies what it needs through
// ToolDispatchHost; the dispatcher keeps the state of the gesture in
// progress (picked segments, the pending hyperlink end, the drag).
//
//   ToolDispatcher tools(&host);
//   tools.Dispatch(event);          // from MapViewHost::DispatchMouse
//   tools.CancelToolState();        // tool switches, ResetTool
//
// User-interface thread only.
#pragma once

#include "view/viewport/marker_anchor.h"

#include <cstdint>
#include <string>
#include <vector>

#include "view/dispatch/element_tools.h"
#include "view/dispatch/route_stop_tools.h"
#include "view/dispatch/segment_pick.h"
#include "foundation/geo/geo_point.h"
#include "netdb/spatial/spatial_cache.h"
#include "netdb/tables/records.h"
#include "view/ui/map_view_host.h"
#include "view/viewport/map_transform.h"
#include "tebin/res/string_ids.h"

namespace tebin {

class CKestrinView;
class CNetDB;
class CNetDBList;
class PickRadii;
namespace gdi {
class DeviceContext;
class Pen;
}

// Key flags of a mouse message.
inline constexpr uint32_t kMouseShift = 0x0004;    // MK_SHIFT
inline constexpr uint32_t kMouseControl = 0x0008;  // MK_CONTROL

// Marker extents (pixels) and the anchors of InvalidateMarkerRect.
inline constexpr int kStopMarkWidth = 30, kStopMarkHeight = 64;
inline constexpr int kLinkMarkExtent = 15;
inline constexpr int kSymbolWidth = 25, kSymbolHeight = 32;
inline constexpr int kSymbolHalfWidth = 12, kSymbolHalfHeight = 16;

// Texts of the tools (string table).
enum ToolStringId : uint32_t {
  kIdsWait = res::kStrWait,                // "Attendere"
  kIdsStopNoMemory = res::kStrStopNoMemory,        // no memory for another route point
  kIdsStopRefused = res::kStrStopRefusedByType,         // the route object refused the point
  kIdsNoRoadNearPoint = res::kStrNoRoadNearPoint,       // no segment in reach of a route point
  kIdsDeselectSegment = res::kStrDeselectSegment,
  kIdsModifySegment = res::kStrModifySegment,
  kIdsDeleteElement = res::kStrDeleteElement,
  kIdsEqualEnds = res::kStrEqualEnds,
  kIdsDeleteSegment = res::kStrDeleteSegment,
  kIdsSplitSegment = res::kStrSplitSegment,
  kIdsJoinNodes = res::kStrJoinNodes,
  kIdsDeleteSegments = res::kStrDeleteSegments,
  kIdsSplitSegments = res::kStrSplitSegments,
  kIdsDeletingSegment = res::kStrDeletingSegment,
};

// A layer that takes the mouse while its tool is current: the thematic
// project's polygon editor (tools 19, 20) and the traffic layer (21).
class LayerMouseTarget {
 public:
  virtual ~LayerMouseTarget() = default;
  virtual void OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) = 0;
  virtual void OnMouseMove(int32_t x, int32_t y, uint32_t flags) {}
  virtual void OnLButtonUp(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) {}
  virtual void OnRButtonDown(int32_t x, int32_t y, uint32_t flags) = 0;
};

// What the dispatcher needs of the document data object and its views.
class ToolDispatchHost {
 public:
  virtual ~ToolDispatchHost() = default;

  // ---- document data -----------------------------------------------------------
  virtual int32_t tool_mode() const = 0;
  virtual bool multi_select() const = 0;
  // The road network; null when none is open.
  virtual CNetDB* network() = 0;
  // The route the stop tools (11-13) add to.
  virtual RouteStopTools& route_stops() = 0;
  // Radii at the current drawing zoom.
  virtual const PickRadii& pick_radii() const = 0;
  // The level cut of the current drawing zoom (GetLevelCut).
  virtual int level_cut() const = 0;
  virtual void SetModified() = 0;
  // The message of a network or catalog result code, stop icon.
  virtual void ShowDbError(int code) = 0;

  // ---- views ---------------------------------------------------------------------
  // The view's transform; null when the view shows no map.
  virtual const MapTransform* ViewTransform(CKestrinView* view) = 0;
  // A context drawing on the view's window (its backing image) for the
  // inverting feedback; valid until the event returns. May be null.
  virtual gdi::DeviceContext* FeedbackContext(CKestrinView* view) = 0;
  // The feedback drawn into the view's image is to be shown.
  virtual void ShowFeedback(CKestrinView* view) {}
  virtual void ConfineCursor(CKestrinView* view, bool confine) {}
  // The cross cursor of the segment drawing, or the arrow back.
  virtual void SetDrawCursor(bool cross) {}
  virtual void InvalidateMapBitmap(CKestrinView* view) {}
  // The pen of a road level (0-13) at the current zoom.
  virtual gdi::Pen RoadPen(int level) const = 0;
  // Invalidates a marker's area: `only` one view, or every view of the
  // document when null (InvalidateMarkerRect).
  virtual void InvalidateMarkerRect(GeoPoint at, int width, int height, int anchor, bool with_overlays,
                                    CKestrinView* only) = 0;
  // Invalidates a picked stretch's corridor in the view (with the map copy
  // made stale first when `refresh_map`) (InvalidatePickedPiece).
  virtual void InvalidatePickedPiece(const PickedSegment& piece, CKestrinView* view, bool refresh_map) = 0;
  virtual void UpdateWindow(CKestrinView* view) {}
  // Invalidates a window rectangle of the view and updates it.
  virtual void InvalidateWindowRect(CKestrinView* view, int left, int top, int right, int bottom) {}

  // ---- route drawing -----------------------------------------------------------
  // A stop marker (0 start, 1 intermediate, 2 end) numbered index + 1, in
  // every view.
  virtual void DrawStopMarker(uint16_t index, uint8_t type, GeoPoint at) = 0;
  // Every stop marker of the route again.
  virtual void RedrawRouteStops() = 0;

  // ---- segment tools -------------------------------------------------------------
  // Clears the document's current segment (erasing its highlight).
  virtual void ResetSegmentInfo() = 0;
  // Tool 5: the picked segment becomes the current one, its stretch is
  // drawn in every view and the segment window shows it.
  virtual void ShowPickedSegment(const PickedSegment& picked) = 0;
  // The segment data dialog over `list` (common fields marked, filled from
  // the first record, on the remembered page); on OK the edited fields are
  // copied into every record and true returned.
  virtual bool RunSegmentDataDialog(std::vector<SegmentInfo>* list) = 0;
  // The network edits of the tools no command selects. The defaults do
  // nothing and report DBERR_NOT_OPEN so that nothing pretends to work.
  virtual int AddDrawnSegments(const std::vector<PickedSegment>& drawn);
  virtual int SplitPickedSegments(const std::vector<PickedSegment>& picked);
  virtual int JoinPickedNodes(const std::vector<PickedSegment>& picked);

  // ---- hyperlinks ------------------------------------------------------------------
  // The application's registry of open networks; null without one.
  virtual CNetDBList* registry() = 0;
  // The mark of a link end not yet stored, in every view.
  virtual void DrawLinkMarker(const HyperLinkEnd& end) = 0;

  // ---- catalogs ----------------------------------------------------------------------
  // What the element tools do to the catalogs; null while there are none.
  virtual ElementTools* element_tools() = 0;

  // ---- layers -------------------------------------------------------------------------
  virtual LayerMouseTarget* polygon_layer() { return nullptr; }
  // Null while no traffic layer exists.
  virtual LayerMouseTarget* traffic_layer() { return nullptr; }
};

// Told of what the segment tools did, for windows that follow them (the
// segment data viewer of each child frame).
class ToolDispatchListener {
 public:
  virtual ~ToolDispatchListener() = default;
  // Tool 5 picked a segment in `view`.
  virtual void OnSegmentRead(const PickedSegment& picked, CKestrinView* view) {}
  // The tool state was reset (CancelToolState).
  virtual void OnToolStateCancelled() {}
};

class ToolDispatcher {
 public:
  // `host` must outlive the dispatcher.
  explicit ToolDispatcher(ToolDispatchHost* host);
  ToolDispatcher(const ToolDispatcher&) = delete;
  ToolDispatcher& operator=(const ToolDispatcher&) = delete;

  // Hands an event to the operation of its kind; true when the current
  // tool takes that kind of event.
  bool Dispatch(const MapMouseEvent& event);

  void OnMapLButtonDown(const MapMouseEvent& event);
  void OnMapMouseMove(const MapMouseEvent& event);
  void OnMapLButtonUp(const MapMouseEvent& event);
  void OnMapRButtonDown(const MapMouseEvent& event);

  // Drops every half-done gesture: the picked segments, the pending
  // hyperlink end and a drag (with its cursor confinement). The document
  // adds the segment window and the polygon edit.
  void CancelToolState();

  // Runs the segment data dialog over `list` and writes every record, or
  // none: all records are prepared and checked before the first write,
  // and a write that fails undoes the ones before it. 1 when the dialog
  // was confirmed, else 0.
  int ModifyPickedSegments(std::vector<PickedSegment>* list);

  // ---- state (read by the document's drawing and tests) ------------------------
  const std::vector<PickedSegment>& picked_segments() const { return picked_; }
  const HyperLinkEnd& pending_link_end() const { return pending_link_; }
  bool drag_active() const { return drag_active_; }
  GeoPoint start_mark_pos() const { return start_mark_; }
  GeoPoint end_mark_pos() const { return end_mark_; }
  // The pending end is stored once the link is complete (CompleteHyperlink).
  void ClearPendingLinkEnd() { pending_link_ = HyperLinkEnd{}; }
  // `listener` (may be null) must outlive the dispatcher or be unset first.
  void set_listener(ToolDispatchListener* listener) { listener_ = listener; }
  ToolDispatchListener* listener() const { return listener_; }

 private:

  // Tools 11-13.
  void PlaceRouteStop(int32_t tool, GeoPoint position);
  // Tools 2, 4, 6, 7: pick, check, highlight; false when the gesture ends.
  bool PickForEdit(const MapMouseEvent& event, bool whole);
  void FinishSingleEdit(int32_t tool, const MapMouseEvent& event);
  void FinishMultiPick(int32_t tool, const MapMouseEvent& event);
  bool CheckAlreadyPicked(const PickedSegment& picked, CKestrinView* view);
  void RemovePicked(size_t index, CKestrinView* view);
  void ClearPickedHighlights(CKestrinView* view, bool free);
  void XorPickedPiece(size_t index, CKestrinView* view);
  int DeletePickedSegments();
  void ReadSegment(const MapMouseEvent& event);
  void AddHyperlinkEnd(GeoPoint position);
  // Catalog tools.
  void AddElement(GeoPoint position);
  void DeleteElement(GeoPoint position);
  void BeginElementDrag(const MapMouseEvent& event);
  void DragElement(const MapMouseEvent& event);
  void DropElement(const MapMouseEvent& event);
  void EditElement(int32_t tool, GeoPoint position);
  // Tools 1 and 3.
  void BeginSegmentDraw(const MapMouseEvent& event);
  void DrawSegmentRubber(const MapMouseEvent& event);
  void EndSegmentDraw(const MapMouseEvent& event);
  void CancelSegmentChain(const MapMouseEvent& event);
  void BeginNodeMove(const MapMouseEvent& event);
  void DragNode(const MapMouseEvent& event);
  void DropNode(const MapMouseEvent& event);

  // Feedback with the inverting raster operation in the road-level 0 pen.
  void XorLine(CKestrinView* view, WindowPoint from, WindowPoint to);
  void XorSymbolBox(CKestrinView* view, WindowPoint centre);
  void EndDrag(CKestrinView* view);
  double ElementReach() const;
  SegmentPicker Picker();

  ToolDispatchHost* host_;
  ToolDispatchListener* listener_ = nullptr;
  std::vector<PickedSegment> picked_;
  HyperLinkEnd pending_link_;
  bool drag_active_ = false;
  bool drag_fresh_ = false;
  bool copy_address_ = false;
  CKestrinView* drag_view_ = nullptr;
  GeoPoint start_mark_;
  GeoPoint end_mark_;
  PickedElement dragged_element_;
  // Tool 3: the node or shape point being dragged.
  uint32_t moved_node_ = 0;
  uint32_t moved_point_ = 0;
  uint32_t moved_point_segment_ = 0;
  // What the picks read from the host's network, kept for the next pick
  // (the host keeps one network object for the dispatcher's life).
  SpatialCache spatial_cache_;
};

}  // namespace tebin
