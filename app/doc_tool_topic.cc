/*
 * Connects the map tools to one document: the dispatcher, the switcher and the interaction helpers
 * call back into this object, which answers from the document data, its other topics and its map
 * views. The pick radii held here follow the drawing zoom and serve picking, the map tip and the
 * level cut alike. Feedback during a mouse action goes through one window drawing context, opened
 * by FeedbackContext and given up by ShowFeedback. The picked segment is kept as a copy, so it can
 * be drawn and later reset without the caller's object. Route, polygon and traffic work is passed
 * on to the topics that own it.
 */
#include "app/doc_tool_topic.h"

#include <algorithm>

#include "app/current_objects.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_fleet_topic.h"
#include "app/doc_gis_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/frame_shell_topic.h"
#include "app/main_frame.h"
#include "app/doc_overlays.h"
#include "app/doc_route_topic.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "view/overlay/symbol_scale.h"
#include "view/viewport/marker_anchor.h"
#include "tebin/gdi/device_context.h"
#include "rastermap/image/dib.h"
#include "tebin/gdi/dib.h"
#include "view/ui/kestrin_view.h"
#include "netdb/ui/network_commands.h"

namespace tebin {

DocToolTopic::DocToolTopic(CDocData* data) : data_(data), dispatcher_(this), switcher_(this), helpers_(this),
      element_tools_(data) {}

void DocToolTopic::Configure(const PickRanges& ranges, double reference_zoom, uint8_t scale_class) {
  radii_.set_ranges(ranges);
  radii_.set_reference_zoom(reference_zoom);
  radii_.set_scale_class(scale_class);
}

// The zoom must be stored first, because the standing search radius handed to the network is
// worked out from it. With no network open only the radii change.
void DocToolTopic::SetDrawingZoom(double zoom) {
  radii_.set_drawing_zoom(zoom);
  if (CNetDB* net = network()) net->SetSearchRadius(radii_.StandingSearchRadius());
}

std::string DocToolTopic::MapTipText(GeoPoint position) {
  CNetDB* net = network();
  if (!net) return {};
  SegmentPicker picker(net, &radii_);
  return picker.MapTipText(position.lon, position.lat, level_cut());
}

int32_t DocToolTopic::tool_mode() const { return data_->tool_mode(); }
void DocToolTopic::SetToolMode(int32_t tool) { data_->SetToolMode(tool); }
CNetDB* DocToolTopic::network() { return data_->net(); }
RouteStopTools& DocToolTopic::route_stops() {
  // The route topic is made after this one: bind to its state on use.
  const RouteSettings& settings = data_->route()->route_settings();
  // A negative vehicle number is taken as 0, and a number past the end of the list gives class 0:
  // with three vehicles, -1 uses the first entry and 5 uses class 0.
  const size_t vehicle = static_cast<size_t>(std::max(0, settings.params.Vehicle));
  const uint8_t vehicle_class = vehicle < settings.vehicles.size() ? settings.vehicles[vehicle].Class : 0;
  // The placer is rebuilt in the same member on each call, so a reference from an earlier call
  // then sees the new state. The route topic must exist by now.
  stop_placer_ = RouteStopPlacer(&data_->path(), &data_->route()->commands().state(), vehicle_class);
  return stop_placer_;
}

int DocToolTopic::level_cut() const {
  // Until a drawing zoom above 0 is set, the cut is taken at 10000; a zoom of 2500 is used as it
  // is.
  return LevelCutAt(data_->overlays().styles(), radii_.drawing_zoom() > 0 ? radii_.drawing_zoom() : 10000.0);
}

void DocToolTopic::SetModified() {
  if (data_->document()) data_->document()->SetModifiedFlag(true);
}

void DocToolTopic::ShowDbError(int code) { tebin::ShowDbError(code); }

const MapTransform* DocToolTopic::ViewTransform(CKestrinView* view) {
  return view && view->map_set_open() ? &view->viewport() : nullptr;
}

gdi::DeviceContext* DocToolTopic::FeedbackContext(CKestrinView* view) {
  if (!view) return nullptr;
  // The context stays owned by this object. The returned pointer ends with ShowFeedback,
  // EndFeedback or the next call that opens a context, so callers must not keep or delete it.
  feedback_ = view->BeginWindowDrawing();
  return feedback_.get();
}

void DocToolTopic::ShowFeedback(CKestrinView* view) {
  // The context is released before the screen is refreshed, so that drawing has ended by then,
  // even when there is no view.
  feedback_.reset();
  if (view) view->RefreshScreen();
}

void DocToolTopic::InvalidateMapBitmap(CKestrinView* view) {
  if (view) view->InvalidateMapBitmap();
}

gdi::Pen DocToolTopic::RoadPen(int level) const { return data_->overlays().pens().level(level); }

void DocToolTopic::InvalidateMarkerRect(GeoPoint at, int width, int height, int anchor, bool with_overlays,
                                        CKestrinView* only) {
  helpers_.InvalidateMarkerRect(at.lon, at.lat, width, height, anchor, with_overlays, only);
}

void DocToolTopic::InvalidatePickedPiece(const PickedSegment& piece, CKestrinView* view, bool refresh_map) {
  if (refresh_map) {
    // A null view means every map view of the document; otherwise only the one given loses its map
    // bitmap.
    for (CKestrinView* v : map_views())
      if (!view || v == view) v->InvalidateMapBitmap();
  }
  helpers_.InvalidateSegmentCorridor(piece.info, view);
}

void DocToolTopic::UpdateWindow(CKestrinView* view) {
  if (view) view->UpdateWindow();
}

void DocToolTopic::InvalidateWindowRect(CKestrinView* view, int left, int top, int right, int bottom) {
  if (!view) return;
  // QRect built from two points includes both corners: left 10 and right 19 cover ten pixels.
  view->InvalidateRect(QRect(QPoint(left, top), QPoint(right, bottom)));
  view->UpdateWindow();
}

void DocToolTopic::DrawStopMarker(uint16_t index, uint8_t type, GeoPoint at) {
  // The marker comes with the route drawing of the next pass. Start and via
  // markers stand centred over their point, the end marker right of it: the
  // rectangle, centred, reaches a marker's width to either side.
  InvalidateMarkerRect(at, 2 * (RouteDrawer::kStopWidth + 4), RouteDrawer::kStopHeight + 4, kAnchorBottomCentre,
                       true, nullptr);
}

void DocToolTopic::RedrawRouteStops() { RefreshAll(); }

void DocToolTopic::ResetSegmentInfo() {
  // The helper needs the old segment info, so it runs before the current piece is overwritten with
  // an empty one.
  helpers_.ResetSegmentInfo(&current_.info);
  current_ = PickedSegment();
}

void DocToolTopic::ShowPickedSegment(const PickedSegment& picked) {
  current_ = picked;
  helpers_.DrawPickedPiece(current_.info);
}

bool DocToolTopic::RunSegmentDataDialog(std::vector<SegmentInfo>* list) {
  return data_->netedit_topic().RunSegmentDataDialog(list);
}

LayerMouseTarget* DocToolTopic::polygon_layer() { return data_->gis_topic().polygon_layer(); }
LayerMouseTarget* DocToolTopic::traffic_layer() { return data_->fleet_topic().traffic_layer(); }
void DocToolTopic::SetPolygonEditState(int state) { data_->gis_topic().SetPolygonEditState(state); }


bool DocToolTopic::tutorial_mode() const {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  return frame && frame->shell().tutorial_mode();
}
void DocToolTopic::ShowTutorial(int message) {
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) frame->shell().ShowTutorial(message);
}

CNetDBList* DocToolTopic::registry() {
  CKestrinApp* app = CKestrinApp::instance();
  return app ? &app->networks() : nullptr;
}

void DocToolTopic::DrawLinkMarker(const HyperLinkEnd& end) { RefreshAll(); }

ElementTools* DocToolTopic::element_tools() { return &element_tools_; }

bool DocToolTopic::multi_select() const { return data_->multi_select(); }

void DocToolTopic::CancelToolState() {
  dispatcher_.CancelToolState();
  data_->gis_topic().EndMouseEdit();
}

void DocToolTopic::EndViewTools() {
  if (auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects())) view->EndViewTool(0);
}

void DocToolTopic::ClearCalculatedRoute() {
  // Without a route topic or a calculated route nothing is cleared and no view is repainted.
  if (!data_->route() || !data_->route()->commands().state().routeText) return;
  data_->route()->commands().ClearRoute(true);
  // The views drop the route they still show.
  data_->RefreshViews();
}

std::vector<CKestrinView*> DocToolTopic::map_views() {
  std::vector<CKestrinView*> views;
  // The scan position lives in the document data, so it must be restarted before the first
  // NextMapView. Collecting the views first lets callers loop over them without holding the scan
  // open.
  data_->BeginViewScan();
  while (View* v = data_->NextMapView()) views.push_back(static_cast<CKestrinView*>(v));
  return views;
}

CKestrinView* DocToolTopic::current_view() {
  auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
  // The active view counts only if it shows this document; otherwise the first map view stands in,
  // and null is returned when there is none.
  if (view && data_->document() && view->document() == data_->document()) return view;
  const std::vector<CKestrinView*> views = map_views();
  return views.empty() ? nullptr : views.front();
}

const ScalePens& DocToolTopic::pens() const { return data_->overlays().pens(); }

float DocToolTopic::map_resolution() const { return data_->inverse_ratios()[0]; }

bool DocToolTopic::DrawPicture(const std::string& file, gdi::DeviceContext* dc, int left, int top, int width,
                               int height) {
  Palette palette;
  const PackedDib dib = CDib().LoadImageFile(file, &palette, false);
  if (dib.empty()) return false;
  // The decoded image serves only to check the picture and give its size; the packed bitmap itself
  // is drawn. It is stretched to the target without keeping proportions: a 40 by 20 picture fills
  // a 30 by 30 target completely.
  const QImage image = gdi::DibToImage(dib);
  if (image.isNull()) return false;
  return dc->StretchDIBits(left, top, width, height, 0, 0, image.width(), image.height(), dib, gdi::DIB_RGB_COLORS, gdi::SRCCOPY) != 0;
}

void DocToolTopic::RefreshAll() {
  data_->BeginViewScan();
  // As a change of the document redraws them: each copy of the map too.
  while (View* v = data_->NextMapView()) v->OnUpdate(nullptr, 0, nullptr);
}

}  // namespace tebin
