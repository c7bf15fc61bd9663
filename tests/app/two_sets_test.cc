// Two sets open side by side: the window that becomes active brings back its
// set's route text and itinerary position, and a hyperlink drawn from one set
// to the other is stored by both networks.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include "app/doc_tool_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/ktr_bars.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "netdb/ui/name_combos.h"
#include "tebin/core/ini_file.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kRuggellNode;
using testing::kVaduzNode;

class TwoSetsTest : public testing::RouteAppFixture {
 protected:
  CMainFrame& frame() { return *app_->main_window(); }
  bool StatusTextSince(size_t first, const std::string& text) const {
    const auto& texts = hooks_.status_texts();
    return std::find(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end(), text) != texts.end();
  }
  // A click of the active tool at a node of the document's network.
  void ClickAtNode(CKestrinDoc* doc, uint32_t node) {
    CKestrinView* view = ViewOf(doc);
    const GeoPoint at = doc->data().network().nodes().GetPosition(node);
    view->ZoomToArea({at.lon - 20000, at.lat + 20000}, {at.lon + 20000, at.lat - 20000});
    QApplication::processEvents();
    WindowPoint p;
    ASSERT_TRUE(view->viewport().GeoToWindow(at.lon, at.lat, &p));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
    QApplication::processEvents();
  }
};

TEST_F(TwoSetsTest, TheActivatedWindowBringsBackItsRouteTextAndItineraryPosition) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  ASSERT_NE(vaduz, nullptr);
  SetRoute(vaduz, ROUTE_POINT_TO_POINT, {NodeStop(vaduz, kVaduzNode), NodeStop(vaduz, kRuggellNode)});
  Find(vaduz);
  ShowItinerary(vaduz);
  const std::string route_text = vaduz->data().route()->commands().state().chronometer;
  ASSERT_FALSE(route_text.empty());
  frame().lateral().Show();
  auto* scroll = qobject_cast<QScrollBar*>(frame().lateral().bar()->Item(CLateralBar::kRouteScroll));
  ASSERT_NE(scroll, nullptr);
  const int lines = scroll->maximum();
  ASSERT_GT(lines, 0);

  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(monaco, nullptr);
  frame().SetRouteScrollRange(0, 0);  // as another set's itinerary leaves it
  size_t shown = hooks_.status_texts().size();
  Activate(vaduz);
  EXPECT_EQ(scroll->maximum(), lines);
  EXPECT_TRUE(StatusTextSince(shown, route_text));

  // The set without a route does not show the other's.
  shown = hooks_.status_texts().size();
  Activate(monaco);
  EXPECT_FALSE(StatusTextSince(shown, route_text));
}

TEST_F(TwoSetsTest, WithBothSetsOnTheRoutesBarItsBoxesSearchTheActiveSet) {
  const std::string lie = CopySample("liechtenstein"), mon = CopySample("monaco");
  for (const std::string& ktr : {lie, mon}) ASSERT_TRUE(WriteProfileString(ktr, "Records", "PreviusToolbar", "5"));
  CKestrinDoc* vaduz = OpenCopy(lie);
  CKestrinDoc* monaco = OpenCopy(mon);
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  ASSERT_EQ(frame().active_set(), kSetRoutes);
  for (CKestrinDoc* doc : {vaduz, monaco, vaduz}) {
    Activate(doc);
    EXPECT_EQ(frame().active_set(), kSetRoutes);
    for (int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
      CElementCombo* box = frame().toolbar()->box(id);
      ASSERT_NE(box, nullptr) << id;
      EXPECT_EQ(box->DocData, &doc->data()) << id << " of " << doc->map_set_path();
    }
  }
}

TEST_F(TwoSetsTest, AHyperlinkBetweenTwoOpenSetsIsStoredByBothNetworks) {
  CKestrinDoc* vaduz = Open("liechtenstein");
  CKestrinDoc* monaco = Open("monaco");
  ASSERT_NE(vaduz, nullptr);
  ASSERT_NE(monaco, nullptr);
  CNetDB& lie = vaduz->data().network();
  CNetDB& mon = monaco->data().network();
  const size_t lie_links = lie.hyperlinks().size();
  const size_t mon_links = mon.hyperlinks().size();
  uint32_t monaco_node = 0;
  const GeoPoint centre = mon.nodes().GetPosition(1);
  ASSERT_EQ(mon.FindNearestNode(centre.lon, centre.lat, &monaco_node), 0);

  Command(vaduz, res::kCmdHyperLinkAdd);
  ClickAtNode(vaduz, kVaduzNode);
  EXPECT_EQ(lie.hyperlinks().size(), lie_links);  // one end waits for the other
  Command(monaco, res::kCmdHyperLinkAdd);
  ClickAtNode(monaco, monaco_node);

  ASSERT_EQ(lie.hyperlinks().size(), lie_links + 1);
  ASSERT_EQ(mon.hyperlinks().size(), mon_links + 1);
  // Each network holds the link with its own end first.
  const HyperLink& in_lie = lie.hyperlinks().back();
  const HyperLink& in_mon = mon.hyperlinks().back();
  EXPECT_EQ(in_lie.first.network_id, lie.network_id());
  EXPECT_EQ(in_lie.first.node_id, kVaduzNode);
  EXPECT_EQ(in_lie.second.network_id, mon.network_id());
  EXPECT_EQ(in_lie.second.node_id, monaco_node);
  EXPECT_EQ(in_mon.first.node_id, monaco_node);
  EXPECT_EQ(in_mon.second.node_id, kVaduzNode);
  // Neither keeps a pending end for the next link.
  EXPECT_EQ(vaduz->data().tools().dispatcher().pending_link_end().network_id, 0u);
  EXPECT_EQ(monaco->data().tools().dispatcher().pending_link_end().network_id, 0u);
}

}  // namespace
}  // namespace tebin
