// The map tools of the document data object: the tool mode and its
// commands, the mouse dispatch by tool, the pick radii at the drawing zoom
// and the map tool tip. It supplies what the dispatcher and the switcher
// need of the document.
#pragma once

#include <string>
#include <vector>

#include "app/doc_element_tools.h"
#include "route/commands/route_stop_placer.h"
#include "view/dispatch/pick_radius.h"
#include "view/dispatch/segment_pick.h"
#include "view/dispatch/tool_dispatcher.h"
#include "view/dispatch/tool_modes.h"
#include "view/interaction/interaction_helpers.h"

namespace tebin {

class CDocData;
class CommandTarget;

class DocToolTopic final : public ToolDispatchHost, public ToolSwitchHost, public InteractionHost {
 public:
  explicit DocToolTopic(CDocData* data);

  ToolDispatcher& dispatcher() { return dispatcher_; }
  ToolSwitcher& switcher() { return switcher_; }
  InteractionHelpers& helpers() { return helpers_; }
  // Binds the tool commands and their update rules.
  void Bind(CommandTarget* target);
  // The ranges of the route settings, the reference zoom and the network's
  // scale class, after the network opened.
  void Configure(const PickRanges& ranges, double reference_zoom, uint8_t scale_class);
  void SetDrawingZoom(double zoom);
  std::string MapTipText(GeoPoint position);
  // The feedback context handed out during one mouse event ends with it.
  void EndFeedback() { feedback_.reset(); }
  const PickedSegment& current_segment() const { return current_; }

  // ---- ToolDispatchHost / ToolSwitchHost ---------------------------------------------
  int32_t tool_mode() const override;
  void SetToolMode(int32_t tool) override;
  bool multi_select() const override;
  CNetDB* network() override;
  RouteStopTools& route_stops() override;
  const PickRadii& pick_radii() const override { return radii_; }
  int level_cut() const override;
  void SetModified() override;
  void ShowDbError(int code) override;
  const MapTransform* ViewTransform(CKestrinView* view) override;
  gdi::DeviceContext* FeedbackContext(CKestrinView* view) override;
  void ShowFeedback(CKestrinView* view) override;
  void InvalidateMapBitmap(CKestrinView* view) override;
  gdi::Pen RoadPen(int level) const override;
  void InvalidateMarkerRect(GeoPoint at, int width, int height, int anchor, bool with_overlays,
                            CKestrinView* only) override;
  void InvalidatePickedPiece(const PickedSegment& piece, CKestrinView* view, bool refresh_map) override;
  void UpdateWindow(CKestrinView* view) override;
  void InvalidateWindowRect(CKestrinView* view, int left, int top, int right, int bottom) override;
  void DrawStopMarker(uint16_t index, uint8_t type, GeoPoint at) override;
  void RedrawRouteStops() override;
  void ResetSegmentInfo() override;
  void ShowPickedSegment(const PickedSegment& picked) override;
  bool RunSegmentDataDialog(std::vector<SegmentInfo>* list) override;
  LayerMouseTarget* polygon_layer() override;
  LayerMouseTarget* traffic_layer() override;
  CNetDBList* registry() override;
  void DrawLinkMarker(const HyperLinkEnd& end) override;
  ElementTools* element_tools() override;

  void CancelToolState() override;
  void EndViewTools() override;
  void ClearCalculatedRoute() override;
  bool tutorial_mode() const override;
  void ShowTutorial(int message) override;
  void SetPolygonEditState(int state) override;

  // ---- InteractionHost --------------------------------------------------------------
  std::vector<CKestrinView*> map_views() override;
  CKestrinView* current_view() override;
  const ScalePens& pens() const override;
  double reference_zoom() const override { return radii_.reference_zoom(); }
  double drawing_zoom() const override { return radii_.drawing_zoom(); }
  float map_resolution() const override;
  bool DrawPicture(const std::string& file, gdi::DeviceContext* dc, int left, int top, int width,
                   int height) override;

 private:
  void RefreshAll();

  CDocData* data_;
  PickRadii radii_;
  ToolDispatcher dispatcher_;
  ToolSwitcher switcher_;
  InteractionHelpers helpers_;
  DocElementTools element_tools_;
  RouteStopPlacer stop_placer_{nullptr, nullptr};
  PickedSegment current_;
  std::unique_ptr<gdi::DeviceContext> feedback_;
};

}  // namespace tebin
