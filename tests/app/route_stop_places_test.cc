// Stops go where a person puts them: a start clicked after a route made by
// the route tool bar's names, clicks on the Monaco sample that fall on ways
// the car may not use, and catalog elements taken as stops.
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "app/ktr_bars.h"
#include "app/main_frame.h"
#include "catalog/engine/catalog_set.h"
#include "foundation/geo/geometry.h"
#include "netdb/spatial/nearest.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/draw/route_markers.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class RouteStopPlacesTest : public testing::RouteAppFixture {
 protected:
  // Clicks the view at a geographic position with the tool of `command`.
  void ClickWithTool(CKestrinDoc* doc, int command, GeoPoint at) {
    Command(doc, command);
    CKestrinView* view = ViewOf(doc);
    WindowPoint p;
    ASSERT_TRUE(view->viewport().GeoToWindow(at.lon, at.lat, &p));
    ASSERT_TRUE(view->rect().contains(p.x, p.y)) << p.x << "," << p.y;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
    QApplication::processEvents();
  }
  void ShowAround(CKestrinDoc* doc, GeoPoint a, GeoPoint b) {
    ViewOf(doc)->ZoomToArea(GeoPoint{std::min(a.lon, b.lon) - 20000, std::max(a.lat, b.lat) + 20000},
                            GeoPoint{std::max(a.lon, b.lon) + 20000, std::min(a.lat, b.lat) - 20000});
    QApplication::processEvents();
  }
  // The segment a route click at `at` lands on for any vehicle.
  static uint32_t NearestSegment(CKestrinDoc* doc, GeoPoint at) {
    CNetDB& db = doc->data().network();
    const uint32_t radius = db.search_radius();
    db.SetSearchRadius(20000);
    uint32_t segment = 0, point = 0;
    FindNearestSegment(db, at.lon, at.lat, &segment, &point, false, 0);
    db.SetSearchRadius(radius);
    return segment;
  }
};

TEST_F(RouteStopPlacesTest, AStartClickedAfterARouteByNamesMovesTheStart) {
  CKestrinDoc* doc = Open("liechtenstein");
  Activate(doc);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolbarRoutes));
  CKTRToolBar* bar = app_->main_window()->toolbar();
  bar->box(kBoxFrom)->SetEditText("Schaan");
  doc->data().OnRouteBox(kBoxFrom);
  bar->box(kBoxTo)->SetEditText("Vaduz");
  doc->data().OnRouteBox(kBoxTo);
  QApplication::processEvents();
  CPath& path = doc->data().path();
  ASSERT_TRUE(path.routeDone());
  const RouteStop old_start = path.workStops()[0];

  // A way in Rotenboden, Triesenberg, far from both towns.
  const GeoPoint click{34357808, 169708027};
  const GeoPoint end = [&] {
    GeoPoint p;
    EXPECT_TRUE(StopPosition(doc->data().network(), path.workStops()[1], &p));
    return p;
  }();
  ShowAround(doc, click, end);
  ClickWithTool(doc, res::kCmdRouteStart, click);
  ASSERT_EQ(path.stops().size(), 2u);
  EXPECT_EQ(path.stops()[0].segmentId, NearestSegment(doc, click)) << "the start is where it was clicked";
  EXPECT_NE(path.stops()[0].segmentId, old_start.segmentId);
  // The map shows the new start, not a route from the old one.
  if (doc->data().route()->commands().state().routeText && path.routeDone()) {
    EXPECT_EQ(path.workStops()[path.GetFirstStopIndex()].segmentId, NearestSegment(doc, click))
        << "the route on show still starts at the old start";
  }
  Find(doc);
  EXPECT_EQ(path.workStops()[0].segmentId, NearestSegment(doc, click));
}


// Window points (470,160) and (181,620) of the Monaco sample's first view:
// a one-way street in Monte-Carlo reached only by one-way streets, whose
// closed end leads on only into footpaths, and a street near the Jardin
// Exotique. The car could leave the first street's near end only into its
// dead end, so no search left the start ("Incroci: 0"); the start now
// moves to the nearest node the car gets out of, and both ways give a
// route.
TEST_F(RouteStopPlacesTest, TheMonacoPairGivesARouteBothWays) {
  CKestrinDoc* doc = Open("monaco");
  const GeoPoint monte_carlo{26733469, 157471327};
  const GeoPoint exotique{26701182, 157434066};
  ShowAround(doc, monte_carlo, exotique);
  CPath& path = doc->data().path();
  const double straight = GreatCircleDistance(monte_carlo.lon, monte_carlo.lat, exotique.lon, exotique.lat);
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "as reported");
    doc->data().route()->commands().ClearRoute(true);
    ClickWithTool(doc, res::kCmdRouteStart, reverse ? exotique : monte_carlo);
    ClickWithTool(doc, res::kCmdRouteEnd, reverse ? monte_carlo : exotique);
    ASSERT_EQ(path.stops().size(), 2u);
    const std::vector<RouteStop> clicked = path.stops();
    Command(doc, res::kCmdFindRoute);
    EXPECT_TRUE(path.routeDone()) << (hooks_.boxes().empty() ? "" : hooks_.boxes().back().text);
    // Across Monaco, from a start moved at most a street's length.
    EXPECT_GT(path.GetRouteLength(), straight - 100);
    EXPECT_EQ(path.stops(), clicked) << "the stops stay as they were clicked";
  }
}

// The Monaco museums of the "Cultura e tempo libero" catalog: both used to
// stand on the harbour corner where their street begins, and Aggiungi in
// the stop editor, reading the radio choice too late, looked the shown
// address up as typed.
TEST_F(RouteStopPlacesTest, CatalogElementStopsStandAtTheirElements) {
  CKestrinDoc* doc = Open("monaco");
  CDocData& data = doc->data();
  const uint16_t culture = data.catalogs().FindCatalogByName("Cultura e tempo libero");
  ASSERT_NE(culture, 0);
  CCatalogTable* table = nullptr;
  ASSERT_EQ(data.catalogs().OpenTable(culture, &table), 0);
  CNetDB& db = data.network();
  RouteStopServices* services = data.route()->stop_services();
  std::vector<RouteStop> stops;
  for (const char* name : {"Mus\xE9" "e Oc\xE9" "anographique", "Salle d'Exposition"}) {
    SCOPED_TRACE(name);
    uint32_t id = 0;
    for (uint32_t e = 1; e <= data.catalogs().Record(culture)->MaxElementId && id == 0; ++e)
      if (table->Exists(e) && table->GetName(e) == name) id = e;
    ASSERT_NE(id, 0u);
    CatalogElement element;
    table->ReadElement(id, &element);
    // Where the element meets its nearest road.
    uint32_t segment = 0, point = 0;
    SnapResult foot;
    const uint32_t radius = db.search_radius();
    db.SetSearchRadius(20000);
    FindNearestSegment(db, element.Lon, element.Lat, &segment, &point, false, 0, &foot);
    db.SetSearchRadius(radius);
    ASSERT_NE(segment, 0u);
    // The stop the stop editor and "Carica nel percorso" make of it.
    RouteStop stop;
    ASSERT_TRUE(services->ElementAddress(db.network_id(), culture, id, &stop));
    EXPECT_EQ(stop.segmentId, segment);
    GeoPoint at;
    ASSERT_TRUE(StopPosition(db, stop, &at));
    const double off = GreatCircleDistance(at.lon, at.lat, static_cast<int32_t>(foot.lon), static_cast<int32_t>(foot.lat));
    EXPECT_LT(off, 40.0) << "metres from the element's nearest road";
    stop.catalogId = culture;
    stop.elementId = id;
    stops.push_back(stop);
  }
  // Added in the stop editor with the element's address as it shows it.
  std::vector<RouteStop> added;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteStopsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    Press(dlg, res::kCtlCatalogElement);
    auto* catalog_box = dlg->ItemAs<QComboBox>(res::kCtlCatalogBox);
    const int index = catalog_box->findData(culture);
    catalog_box->setCurrentIndex(index);
    Q_EMIT catalog_box->activated(index);
    auto* element_box = dlg->ItemAs<QComboBox>(res::kCtlRouteStopsElementBox);
    for (const RouteStop& s : stops) {
      const int e = element_box->findData(s.elementId);
      ASSERT_GE(e, 0);
      element_box->setCurrentIndex(e);
      Q_EMIT element_box->activated(e);
      Press(dlg, res::kCtlRouteStopsAdd);
    }
    added = dlg->stops;
    Press(dlg, IDCANCEL);
  });
  data.route()->commands().EditRoute(true);
  ASSERT_EQ(added.size(), stops.size()) << (hooks_.boxes().empty() ? "" : hooks_.boxes().back().text);
  for (size_t i = 0; i < stops.size(); ++i) {
    EXPECT_EQ(added[i].segmentId, stops[i].segmentId) << i;
    EXPECT_EQ(added[i].pointId, stops[i].pointId) << i;
  }
}

}  // namespace
}  // namespace tebin
