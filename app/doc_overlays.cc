/*
 * Draws the document's layers over the map, one pass at a time. Run copies the display switches
 * into state_, keeps the rectangle and hands this object to an OverlayPass, which calls back
 * through the OverlayLayers methods. Network and route segments share one setup, styles_ and
 * pens_, so the pens must match the zoom of the drawing; pens_zoom_ records the zoom they were
 * built for, and -1 forces a rebuild.
 */
#include "app/doc_overlays.h"

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/doc_topic.h"
#include "view/overlay/network_overlay.h"
#include "view/route_draw/link_marks.h"

namespace tebin {

namespace {

// The zone conditions of Rete > Zona, answered through the topic's cache.
class ZoneConditions final : public ZoneFilter {
 public:
  // The cache belongs to the network topic and must outlive this adapter, which is made anew for
  // each network drawing.
  explicit ZoneConditions(ZoneMatchCache* cache) : cache_(cache) {}
  bool empty() const override { return !cache_->HasConditions(); }
  bool SegmentMatches(uint32_t segment) override { return cache_->SegmentMatches(segment); }
  bool NodeMatches(uint32_t node) override { return cache_->NodeMatches(node); }

 private:
  ZoneMatchCache* cache_;
};

}  // namespace

// These pens are only a starting set: pens_zoom_ stays at -1, so the first PreparePens with a real
// zoom builds them again.
DocOverlays::DocOverlays(CDocData* data) : data_(data) { pens_ = ScalePens::Build(styles_, 10000.0); }

void DocOverlays::LoadStyles(const std::string& net_folder) {
  // Starting from a new table keeps styles of the previous folder from surviving where the new one
  // sets none.
  styles_ = RoadStyleTable();
  styles_.Load(net_folder);
  pens_zoom_ = -1;
}

void DocOverlays::Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch) {
  state_.catalogs = data_->catalogs_shown();
  state_.hyperlinks = data_->hyperlinks_shown();
  // A reachability map on show writes no chronometer: the pass's own
  // "Pronto" comes back after it.
  state_.route_text = data_->route() && data_->route()->commands().state().routeText && !data_->path().reachDone();
  state_.zone_display = data_->zone_shown();
  // Kept for DrawPickedSegment, whose signature carries no rectangle although the topics' layers
  // need one.
  pass_rect_ = rect;
  OverlayPass pass(&state_, this);
  pass.Run(target, rect, network_switch, signs_switch);
}

void DocOverlays::DrawThematic(const OverlayTarget& target, int phase) {
  for (DocTopic* topic : data_->topics()) topic->DrawThematic(target, phase);
}

void DocOverlays::PreparePens(double zoom) {
  // Building is skipped while the zoom is exactly the same, as in repeated passes at one scale.
  if (zoom == pens_zoom_) return;
  pens_ = ScalePens::Build(styles_, zoom);
  pens_zoom_ = zoom;
}

// The setup holds pointers to this object's styles and pens, so PreparePens has to run for the
// same zoom before anything is drawn with it.
NetworkOverlay::Setup DocOverlays::SetupFor(CNetDB* net, double zoom) {
  NetworkOverlay::Setup setup;
  setup.net = net;
  setup.styles = &styles_;
  setup.pens = &pens_;
  // Without a positive reference scale the drawing zoom stands in, making both zooms equal.
  setup.scale.reference_zoom = data_->reference_scale() > 0 ? data_->reference_scale() : zoom;
  setup.scale.drawing_zoom = zoom;
  setup.scale.symbol_factor = SymbolFactorOf(data_->inverse_ratios()[0]);
  const DocSettings& doc = data_->route()->doc_settings();
  setup.house_numbers = HouseNumberStyle{doc.civicOffset, doc.civicHeight, doc.civicWidth,
                                         gdi::RGB(doc.civicBkColor[0], doc.civicBkColor[1], doc.civicBkColor[2])};
  // Another open network (a route's hyperlinked one) keeps no copy here.
  if (net == data_->net()) {
    setup.data = &network_data_;
    setup.shapes = &window_shapes_;
  }
  return setup;
}

void DocOverlays::DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) {
  CNetDB* net = data_->net();
  if (!net) return;
  NetworkOverlay::Setup setup = SetupFor(net, target.transform->zoom());
  // The zone filters the network while it is shown (Rete > Zona >
  // Visualizza): with the network switch off only its segments appear.
  ZoneConditions zones(&data_->netedit_topic().zone_matches());
  // While the zone is hidden the filter stays unset and the network is drawn without it. The
  // filter object lives until the end of this method, longer than the overlay that uses it.
  if (options.zone_display) setup.zones = &zones;
  setup.zone_nodes = net->zone_mode() == 2;
  NetworkOverlay overlay(setup);
  overlay.Draw(target, rect, options);
}

SegmentPainter* DocOverlays::segment_painter(double zoom) {
  // One painter is shared, so a later call with another zoom also changes it for whoever holds the
  // earlier pointer.
  painter_.zoom = zoom;
  return &painter_;
}

void DocOverlays::NetworkSegmentPainter::DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db,
                                                     uint32_t segment, int flags, const gdi::Pen& pen,
                                                     int way_override) {
  // The route may be drawn at a zoom for which no pens exist yet, so they are prepared here before
  // the overlay is built.
  owner_->PreparePens(zoom);
  NetworkOverlay overlay(owner_->SetupFor(&db, zoom));
  unsigned draw = 0;
  // The painter's flags are translated one by one into the overlay's: kLine with kArrows gives
  // kDrawLine with kDrawArrows.
  if (flags & SegmentPainter::kLine) draw |= kDrawLine;
  if (flags & SegmentPainter::kNodeMarks) draw |= kDrawNodeMarks;
  if (flags & SegmentPainter::kArrows) draw |= kDrawArrows;
  OverlayTarget target{&dc, &transform, nullptr, nullptr};
  overlay.DrawSegment(target, segment, draw, &pen, way_override);
}

void DocOverlays::DrawCatalogs(const OverlayTarget& target, const GeoRect& rect) {
  data_->catalog_topic().layer().DrawElements(target, rect);
}

void DocOverlays::DrawHyperLinks(const OverlayTarget& target) {
  CNetDB* net = data_->net();
  // The namespace is spelled out because the plain name would find this member function instead of
  // the free one.
  if (net) tebin::DrawHyperLinks(*target.dc, *target.transform, *net, data_->tools().dispatcher().pending_link_end());
}

void DocOverlays::DrawPickedSegment(const OverlayTarget& target) {
  const PickedSegment& current = data_->tools().current_segment();
  // Segment id 0 means nothing is picked; the topics' layers below are drawn in either case.
  if (current.segment_id() != 0) data_->tools().helpers().DrawPickedPiece(current.info, target);
  // The topics' own layers come last, over everything the pass drew.
  for (DocTopic* topic : data_->topics()) topic->DrawOverlay(target, pass_rect_);
}

void DocOverlays::DrawAnnotations(const OverlayTarget& target) { data_->tools().helpers().RedrawAnnotations(target); }

void DocOverlays::DrawRoute(const OverlayTarget& target) {
  if (DocRouteTopic* route = data_->route()) route->Draw(*target.dc, *target.transform, false);
}

}  // namespace tebin
