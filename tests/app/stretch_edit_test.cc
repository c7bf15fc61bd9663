// One stretch of a segment with shape points changed with Rete > Modifica
// segmento (no Shift) on the Liechtenstein sample: the stretch becomes a
// segment of its own, and the road between the old ends stays as long and
// as slow as it was.
#include <QAbstractButton>
#include <QApplication>

#include "netdb/measure/measures.h"
#include "netedit/ui/segment_editor.h"
#include "route/engine/route_step.h"
#include "route/ui/itinerary_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/app/segment_edit.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

// Austrasse in Vaduz: segment 384 from node 341 through shape points 957
// and 956 to node 948, 190 m and 15/24/13 s as liechtenstein.upd makes it.
constexpr uint32_t kAustrasse = 384;

class StretchEditTest : public testing::RouteAppFixture {
 protected:
  // Length and time of the itinerary of a route between two nodes.
  std::pair<uint32_t, uint32_t> RouteBetween(CKestrinDoc* doc, uint32_t from, uint32_t to) {
    SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, from), NodeStop(doc, to)});
    Find(doc);
    ShowItinerary(doc);
    const RouteStep& last = Report(doc)->table().rows().back();
    return {last.stepLength, last.stepTime};
  }
};

TEST_F(StretchEditTest, AnEditedStretchKeepsItsOwnShareOfTheSegmentsLengthAndTimes) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  CNetDB& db = doc->data().network();
  SegmentRecord whole;
  ASSERT_EQ(db.GetSegment(kAustrasse, &whole), 0);
  ASSERT_EQ(whole.length, 190u);
  const std::pair<uint32_t, uint32_t> before = RouteBetween(doc, whole.node1, whole.node2);
  ASSERT_EQ(before.first, whole.length) << "the route runs along the segment";

  // The first stretch, from node 341 to the first shape point, made one-way
  // in the direction of the route.
  NodeRecord start;
  SegPointRecord first;
  ASSERT_EQ(db.GetNode(whole.node1, &start), 0);
  ASSERT_EQ(db.GetSegPoint(whole.point_id, &first), 0);
  const GeoPoint middle{(start.longitude + first.longitude) / 2, (start.latitude + first.latitude) / 2};
  CKestrinView* view = ViewOf(doc);
  view->ZoomToArea(GeoPoint{middle.lon - 3000, middle.lat + 3000}, GeoPoint{middle.lon + 3000, middle.lat - 3000});
  QApplication::processEvents();
  const uint32_t last_id = db.LastId(kSegmentKind);
  hooks_.QueueAnswer(IDOK);  // "Modificare questo segmento?"
  bool edited = false;
  testing::OnNextModal([&](Dialog* d) {
    if (auto* editor = dynamic_cast<CSegmentDataDlg*>(d)) {
      editor->fields().CheckRadioButton(res::kCtlBothWays, res::kCtlTowardsStart, res::kCtlTowardsEnd);
      edited = true;
    }
    Press(d, IDOK);
  });
  testing::ClickWithTool(*app_->main_window(), view, res::kCmdNetworkModifySegment, middle);
  ASSERT_TRUE(edited);

  // The stretch kept the segment's id; the rest is the one new segment.
  SegmentRecord stretch, rest;
  ASSERT_EQ(db.GetSegment(kAustrasse, &stretch), 0);
  ASSERT_EQ(db.GetSegment(last_id + 1, &rest), 0);
  ASSERT_EQ(stretch.point_id, 0u);
  EXPECT_EQ(ClassWay(stretch.class_byte), WAY_TO_END);
  EXPECT_EQ(ClassWay(rest.class_byte), WAY_BOTH);
  const uint32_t measured = MeasureSegmentLength(db, kAustrasse);
  EXPECT_NEAR(stretch.length, measured, 1) << "the stretch measures " << measured << " m";
  EXPECT_EQ(stretch.length + rest.length, whole.length);
  for (int band = 0; band < db.time_columns(); ++band) {
    EXPECT_EQ(stretch.times[0][band] + rest.times[0][band], whole.times[0][band]) << band;
    EXPECT_NEAR(stretch.times[0][band], whole.times[0][band] * measured / double(whole.length), 1) << band;
  }

  const std::pair<uint32_t, uint32_t> after = RouteBetween(doc, whole.node1, whole.node2);
  EXPECT_EQ(after.first, before.first);
  // The stretch's new end node adds its crossing, straight on without a sign.
  EXPECT_EQ(after.second, before.second + db.timing().sectors[1].TurnTime[SIGN_NONE]);
}

}  // namespace
}  // namespace tebin
