// A person's main road through the program: open a set, click a start and an
// end on the map with the route tools, press Find, read the itinerary.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "tests/app/app_fixture.h"
#include "app/doc_data.h"
#include "app/doc_overlays.h"
#include "app/doc_route_topic.h"
#include "app/kestrin_doc.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/engine/path_types.h"
#include "route/ui/report_frame.h"
#include "view/dispatch/tool_modes.h"
#include "view/ui/kestrin_view.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class RouteOnMapTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }

  // Clicks the map at a geographic position with the tool of `command`.
  void ClickWithTool(int command, GeoPoint at) {
    ASSERT_TRUE(app_->main_window()->SendCommand(command)) << command;
    WindowPoint p;
    ASSERT_TRUE(view_->viewport().GeoToWindow(at.lon, at.lat, &p));
    ASSERT_TRUE(view_->rect().contains(p.x, p.y)) << p.x << "," << p.y;
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
    QApplication::processEvents();
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(RouteOnMapTest, ClickStartAndEndThenFindGivesTheItinerary) {
  // Sample route 8: Schaan to Vaduz, which must use a one-way street.
  const GeoPoint start{34234527, 169799590};
  const GeoPoint end{34281198, 169699872};
  view_->ZoomToArea(GeoPoint{start.lon - 20000, start.lat + 20000}, GeoPoint{end.lon + 20000, end.lat - 20000});
  QApplication::processEvents();

  ClickWithTool(res::kCmdRouteStart, start);
  ClickWithTool(res::kCmdRouteEnd, end);
  CPath& path = doc_->data().path();
  ASSERT_GE(path.stops().size(), 2u);
  EXPECT_TRUE(doc_->data().route_has_stops());

  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
  QApplication::processEvents();
  EXPECT_TRUE(doc_->data().route()->commands().state().routeText);
  // The README's shortest car path is 3732 m; the search weighs time, so it
  // may take a slightly longer way, never a shorter one than the straight line.
  EXPECT_GE(path.routeLength(), 3232u);
  EXPECT_LE(path.routeLength(), 6000u);

  CReport* report = doc_->data().route()->itinerary_report();
  ASSERT_NE(report, nullptr);
  ASSERT_FALSE(report->table().rows().empty());
  // The rows are named through the document's network.
  int named = 0;
  for (const RouteStep& row : report->table().rows())
    if (!doc_->data().route()->GetRowPlaces(row).street.empty()) ++named;
  EXPECT_GT(named * 2, static_cast<int>(report->table().rows().size()));

  // The route is drawn in the route pen along its first leg.
  const QImage picture = view_->CaptureClientBitmap();
  const gdi::Pen pen = doc_->data().overlays().pens().route;
  const gdi::COLORREF c = pen.color();
  const QRgb route_colour = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  const std::vector<uint32_t>& nodes = path.legNodes(0);
  ASSERT_GT(nodes.size(), 4u);
  int on_route = 0, checked = 0;
  for (size_t i = 1; i + 1 < nodes.size(); i += 3) {
    NodeRecord node;
    if (doc_->data().network().GetNode(KeyNode(nodes[i]), &node) != 0) continue;  // keys carry the network
    WindowPoint p;
    if (!view_->viewport().GeoToWindow(node.longitude, node.latitude, &p)) continue;
    if (!picture.rect().contains(p.x, p.y)) continue;
    ++checked;
    if (picture.pixel(p.x, p.y) == route_colour) ++on_route;
  }
  ASSERT_GT(checked, 0);
  EXPECT_GE(on_route * 10, checked * 8) << on_route << " of " << checked;
}

// A stop clicked on a way without a street name keeps the clicked segment
// and its point on it: the route ends there, also after the stop editor
// changed the stop's wait, although the editor names the stop by its
// locality alone (a text that resolves elsewhere in the town).
TEST_F(RouteOnMapTest, AnEndClickedOnAWayWithoutANameKeepsItsPlace) {
  const GeoPoint start{34281198, 169699872};  // Vaduz, on a named street
  const GeoPoint end{34357808, 169708027};    // a way without a name in Rotenboden, Triesenberg
  view_->ZoomToArea(GeoPoint{start.lon - 20000, end.lat + 20000}, GeoPoint{end.lon + 20000, start.lat - 20000});
  QApplication::processEvents();
  ClickWithTool(res::kCmdRouteStart, start);
  ClickWithTool(res::kCmdRouteEnd, end);
  CPath& path = doc_->data().path();
  ASSERT_EQ(path.stops().size(), 2u);
  const RouteStop clicked = path.stops().back();
  SegmentRecord seg;
  ASSERT_EQ(doc_->data().network().GetSegment(clicked.segmentId, &seg), 0);
  ASSERT_EQ(seg.street_id, 0u) << "the end is to lie on a way without a name";
  ASSERT_NE(clicked.pointId, 0u) << "the click's place along the way";

  const auto expect_route_ends_on_the_click = [&](const char* when) {
    ASSERT_TRUE(path.routeDone()) << when;
    const RouteStop& last = path.workStops()[path.GetLastStopIndex()];
    EXPECT_EQ(last.segmentId, clicked.segmentId) << when;
    EXPECT_EQ(last.pointId, clicked.pointId) << when;
    const std::vector<uint32_t>& nodes = path.legNodes(0);
    ASSERT_FALSE(nodes.empty()) << when;
    const uint32_t arrival = KeyNode(nodes.back());
    EXPECT_TRUE(arrival == seg.node1 || arrival == seg.node2) << when << ": " << arrival;
  };
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova
  QApplication::processEvents();
  expect_route_ends_on_the_click("found");

  // Percorsi > Modifica: a wait of ten minutes at the end, Modifica, Calcola.
  std::string shown_street, shown_zone;
  testing::OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CRouteStopsDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    QTreeWidget* list = dlg->ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    shown_street = list->topLevelItem(1)->text(2).toStdString();
    shown_zone = list->topLevelItem(1)->text(3).toStdString();
    list->topLevelItem(1)->setSelected(true);
    dlg->SetItemText(res::kCtlRouteStopsMEdit, "10");
    qobject_cast<QAbstractButton*>(dlg->Item(res::kCtlRouteStopsEdit))->click();
    qobject_cast<QAbstractButton*>(dlg->Item(res::kCtlCalculate))->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdModifyRoute));
  QApplication::processEvents();
  EXPECT_EQ(shown_street, "");
  EXPECT_EQ(shown_zone, "Rotenboden,Triesenberg");
  ASSERT_EQ(path.stops().size(), 2u);
  EXPECT_EQ(path.stops().back().stopMinutes, 10);
  expect_route_ends_on_the_click("after the editor");
}

TEST_F(RouteOnMapTest, ClickingTheStartAgainMovesItAndChoosingTheToolAgainPutsTheToolDown) {
  const GeoPoint at{34281198, 169699872};
  ClickWithTool(res::kCmdRouteStart, at);
  CPath& path = doc_->data().path();
  ASSERT_TRUE(path.hasStart());
  const uint32_t segment = path.stops().front().segmentId;

  // More clicks at the same place with the tool still in hand keep the start.
  WindowPoint p;
  ASSERT_TRUE(view_->viewport().GeoToWindow(at.lon, at.lat, &p));
  for (int i = 0; i < 3; ++i) QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
  QApplication::processEvents();
  ASSERT_TRUE(path.hasStart());
  EXPECT_EQ(path.stops().front().segmentId, segment);

  // The tool's command toggles: given again, it puts the tool down, and a
  // click then places nothing (the start stays where it was).
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdRouteStart));
  EXPECT_EQ(doc_->data().tool_mode(), TOOL_NONE);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdClearRoute));
  QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
  QApplication::processEvents();
  EXPECT_FALSE(path.hasStart());
}

// A stop click repaints only its marker's rectangle: that rectangle holds
// the whole marker (the end marker stands right of its point), so the view
// shows what a full redraw shows.
TEST_F(RouteOnMapTest, AStopClicksRepaintShowsItsWholeMarker) {
  ClickWithTool(res::kCmdRouteEnd, GeoPoint{34281198, 169699872});
  ASSERT_FALSE(doc_->data().path().stops().empty());
  // What the window shows (its kept picture), not a fresh drawing.
  const QImage after_click = view_->grab().toImage();
  doc_->data().RefreshViews();
  QApplication::processEvents();
  view_->UpdateWindow();
  EXPECT_TRUE(after_click == view_->grab().toImage());
}

TEST_F(RouteOnMapTest, ClearRouteEmptiesTheStops) {
  ClickWithTool(res::kCmdRouteStart, GeoPoint{34281198, 169699872});
  ASSERT_FALSE(doc_->data().path().stops().empty());
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdClearRoute));  // Percorsi > Cancella
  EXPECT_TRUE(doc_->data().path().stops().empty());
}

}  // namespace
}  // namespace tebin
