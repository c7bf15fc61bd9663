// The road network drawn over the map of a copy of the Liechtenstein sample,
// through the real document and view: what the drawing keeps of the network
// follows its edits, and the zone of Rete > Zona filters what is drawn.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <QApplication>
#include <QImage>

#include "tests/app/app_fixture.h"
#include "tests/platform/gdi_test_util.h"
#include "app/doc_data.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_overlays.h"
#include "app/kestrin_doc.h"
#include "netedit/engine/segment_matching.h"
#include "view/overlay/symbol_scale.h"
#include "view/ui/kestrin_view.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

using gdi::testing::Px;

constexpr gdi::COLORREF kFilterColour = gdi::RGB(0, 200, 0);  // the default filter pen

class NetworkDrawingTest : public testing::AppFixture {
 protected:
  void SetUp() override { StartOnSample("liechtenstein", &doc_, &view_); }

  CDocData& data() { return doc_->data(); }
  CNetDB& db() { return data().network(); }

  // For each road level, a straight segment of it long enough to show.
  std::map<int, uint32_t> StraightSegmentsByLevel() {
    std::map<int, uint32_t> found;
    for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
      SegmentRecord s;
      if (db().GetSegment(id, &s) != 0 || s.point_id != 0 || found.count(ClassLevel(s.class_byte))) continue;
      NodeRecord a, b;
      if (db().GetNode(s.node1, &a) != 0 || db().GetNode(s.node2, &b) != 0) continue;
      if (std::abs(a.longitude - b.longitude) + std::abs(a.latitude - b.latitude) > 6000)
        found[ClassLevel(s.class_byte)] = id;
    }
    return found;
  }

  // Two levels of the sample drawn in different colours, each with a
  // straight segment.
  bool TwoLevels(int* first, uint32_t* first_segment, int* second, uint32_t* second_segment) {
    const std::map<int, uint32_t> by_level = StraightSegmentsByLevel();
    for (const auto& [a, sa] : by_level) {
      for (const auto& [b, sb] : by_level) {
        if (LevelColour(a) == LevelColour(b)) continue;
        *first = a, *first_segment = sa, *second = b, *second_segment = sb;
        return true;
      }
    }
    return false;
  }

  // Zooms the view onto the segment and gives the middle of its line.
  QPoint ShowSegment(uint32_t id) {
    SegmentRecord s;
    NodeRecord a, b;
    EXPECT_EQ(db().GetSegment(id, &s), 0);
    EXPECT_EQ(db().GetNode(s.node1, &a), 0);
    EXPECT_EQ(db().GetNode(s.node2, &b), 0);
    view_->ZoomToArea(GeoPoint{std::min(a.longitude, b.longitude) - 4000, std::max(a.latitude, b.latitude) + 4000},
                      GeoPoint{std::max(a.longitude, b.longitude) + 4000, std::min(a.latitude, b.latitude) - 4000});
    QApplication::processEvents();
    WindowPoint wa, wb;
    view_->viewport().GeoToWindow(a.longitude, a.latitude, &wa);
    view_->viewport().GeoToWindow(b.longitude, b.latitude, &wb);
    return QPoint((wa.x + wb.x) / 2, (wa.y + wb.y) / 2);
  }

  static bool InkNear(const QImage& image, QPoint p, gdi::COLORREF colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Px(image, p.x() + dx, p.y() + dy) == colour) return true;
    return false;
  }

  gdi::COLORREF LevelColour(int level) {
    const RoadStyleTable& styles = data().overlays().styles();
    return styles.cell(level, styles.ScaleClass(view_->zoom())).color;
  }

  void SetZone(int attribute, const std::string& value) {
    CSegmentConditionList& zone = data().current_zone();
    zone.Clear();
    SegmentCondition c;
    c.attribute = attribute;
    c.comparison = OP_EQUAL;
    c.value = value;
    ASSERT_GE(zone.Add(c), 0);
    data().netedit_topic().zone_matches().Invalidate();
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(NetworkDrawingTest, ARepaintAfterAnEditDrawsTheEditedSegment) {
  int level = 0, other = 0;
  uint32_t id = 0, unused = 0;
  ASSERT_TRUE(TwoLevels(&level, &id, &other, &unused));
  const QPoint mid = ShowSegment(id);
  ASSERT_TRUE(view_->network_shown());
  EXPECT_TRUE(InkNear(view_->CaptureClientBitmap(), mid, LevelColour(level)));

  // The same view, repainted after the segment changed its level.
  SegmentRecord s;
  ASSERT_EQ(db().GetSegment(id, &s), 0);
  s.class_byte = MakeClassByte(ClassCapacity(s.class_byte), ClassWay(s.class_byte), static_cast<uint8_t>(other));
  ASSERT_EQ(db().segments().WriteRecord(id, &s), 0);
  const QImage after = view_->CaptureClientBitmap();
  EXPECT_TRUE(InkNear(after, mid, LevelColour(other)));
  EXPECT_FALSE(InkNear(after, mid, LevelColour(level)));
}

TEST_F(NetworkDrawingTest, AShownZoneFiltersTheNetworkAndAloneDrawsInTheFilterPen) {
  int level = 0, other = 0;
  uint32_t inside = 0, outside = 0;
  ASSERT_TRUE(TwoLevels(&level, &inside, &other, &outside));
  SetZone(SATTR_LEVEL, std::to_string(level));

  struct Look {
    bool zone_shown, network;
  };
  auto capture = [&](uint32_t id, Look look) {
    const QPoint mid = ShowSegment(id);
    if (data().zone_shown() != look.zone_shown) data().ToggleZoneShown();
    if (view_->network_shown() != look.network) app_->main_window()->SendCommand(CKestrinView::kCmdNetwork);
    return std::make_pair(view_->CaptureClientBitmap(), mid);
  };
  {
    const auto [image, mid] = capture(outside, {false, true});
    EXPECT_TRUE(InkNear(image, mid, LevelColour(other))) << "no zone shown: the whole network";
  }
  {
    const auto [image, mid] = capture(outside, {true, true});
    EXPECT_FALSE(InkNear(image, mid, LevelColour(other))) << "a segment outside the zone is left out";
  }
  {
    const auto [image, mid] = capture(inside, {true, true});
    EXPECT_TRUE(InkNear(image, mid, LevelColour(level))) << "the zone's segments keep their level pen";
  }
  {
    const auto [image, mid] = capture(inside, {true, false});
    EXPECT_TRUE(InkNear(image, mid, kFilterColour)) << "network off: the zone in the filter pen";
  }
  {
    const auto [image, mid] = capture(outside, {true, false});
    EXPECT_FALSE(InkNear(image, mid, kFilterColour));
    EXPECT_FALSE(InkNear(image, mid, LevelColour(other)));
  }
}

TEST_F(NetworkDrawingTest, ZoneModeTwoMarksTheNodesOfTheZone) {
  // A zone of one node (no segment has a node id): alone on the map. The
  // node nearest the middle of the network, so that the view centres on it.
  int64_t lon_sum = 0, lat_sum = 0, count = 0;
  const uint32_t last_node = db().LastId(kNodeKind);
  for (uint32_t id = 1; id <= last_node; ++id) {
    NodeRecord n;
    if (db().GetNode(id, &n) != 0) continue;
    lon_sum += n.longitude, lat_sum += n.latitude, ++count;
  }
  ASSERT_GT(count, 0);
  uint32_t node = 0;
  int64_t nearest = INT64_MAX;
  for (uint32_t id = 1; id <= last_node; ++id) {
    NodeRecord n;
    if (db().GetNode(id, &n) != 0) continue;
    const int64_t d = std::llabs(n.longitude - lon_sum / count) + std::llabs(n.latitude - lat_sum / count);
    if (d < nearest) nearest = d, node = id;
  }
  SetZone(SATTR_NODE_ID, std::to_string(node));
  if (!data().zone_shown()) data().ToggleZoneShown();
  app_->main_window()->SendCommand(CKestrinView::kCmdNetwork);
  ASSERT_FALSE(view_->network_shown());
  NodeRecord r;
  ASSERT_EQ(db().GetNode(node, &r), 0);
  view_->ZoomToArea(GeoPoint{r.longitude - 2000, r.latitude + 2000}, GeoPoint{r.longitude + 2000, r.latitude - 2000});
  QApplication::processEvents();
  WindowPoint at;
  view_->viewport().GeoToWindow(r.longitude, r.latitude, &at);

  // The filled square of half-size 20 (size rule) in the filter pen.
  const double reference = data().reference_scale() > 0 ? data().reference_scale() : view_->zoom();
  const int half = static_cast<int>(20 * SymbolFactorOf(data().inverse_ratios()[0]) * reference / view_->zoom());
  ASSERT_GT(half, 4);
  // Counted over the part of the square's inside that lies in the window
  // (the view may not centre a node near the map's edge).
  int inside = 0;
  auto filter_ink = [&](const QImage& image) {
    int inked = 0;
    inside = 0;
    for (int y = std::max(0, at.y - half + 1); y < std::min(image.height(), at.y + half - 1); ++y) {
      for (int x = std::max(0, at.x - half + 1); x < std::min(image.width(), at.x + half - 1); ++x) {
        inked += Px(image, x, y) == kFilterColour;
        ++inside;
      }
    }
    return inked;
  };
  EXPECT_EQ(filter_ink(view_->CaptureClientBitmap()), 0);
  db().set_zone_mode(2);
  const int inked = filter_ink(view_->CaptureClientBitmap());
  ASSERT_GE(inside, half * half);
  EXPECT_GE(inked, inside * 9 / 10);
}

}  // namespace
}  // namespace tebin
