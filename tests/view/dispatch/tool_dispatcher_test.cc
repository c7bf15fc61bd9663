// The tool dispatcher on the real Monaco network: route-tool clicks at the
// window positions of the sample routes' end nodes, segment picks, the map
// tool tip and the all-or-none segment edit.
#include "view/dispatch/tool_dispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "route/commands/route_stop_placer.h"
#include "route/commands/route_view_state.h"
#include "netdb/db/result_codes.h"
#include "view/dispatch/pick_radius.h"
#include "view/dispatch/tool_modes.h"
#include "netdb/edit/edit_journal.h"
#include "netdb/edit/topology.h"
#include "netdb/measure/measures.h"
#include "route/engine/path.h"
#include "tests/view/overlay/monaco_network.h"
#include "netdb/spatial/nearest.h"
#include "tests/support/recording_hooks.h"
#include "tebin/gdi/objects.h"

namespace tebin {
namespace {

using testing::LinearTransform;
using testing::MonacoNetwork;

// One window unit is 10 GeoPoint units; the reference zoom is the zoom.
constexpr double kZoom = 10000;

struct MarkerCall {
  uint16_t index;
  uint8_t type;
  GeoPoint at;
};
struct InvalidateCall {
  GeoPoint at;
  int anchor;
};

// One catalog element at a fixed place; every call is recorded as a line.
class RecordingElementTools : public ElementTools {
 public:
  PickedElement element{3, 41, GeoPoint{26720000, 157440000}};
  std::vector<std::string> calls;

  bool FindElementAt(GeoPoint at, double reach, PickedElement* found) override {
    if (std::abs(at.lon - element.position.lon) > reach || std::abs(at.lat - element.position.lat) > reach)
      return false;
    *found = element;
    return true;
  }
  void AddElement(GeoPoint) override { calls.push_back("add"); }
  int DeleteElement(const PickedElement& e) override {
    calls.push_back("delete " + std::to_string(e.id));
    return 0;
  }
  void MoveElement(const PickedElement& e, GeoPoint to, bool take_address) override {
    calls.push_back("move " + std::to_string(e.id) + (take_address ? " with address" : ""));
    moved_to = to;
  }
  void EditElement(const PickedElement& e, bool modify) override {
    calls.push_back((modify ? "modify " : "read ") + std::to_string(e.id));
  }
  GeoPoint moved_to;
};

class FakeHost : public ToolDispatchHost {
 public:
  explicit FakeHost(CNetDB* db)
      : db_(db), transform_(testing::kMonacoRect.west, testing::kMonacoRect.north, 10, 1400, 1200, kZoom) {
    radii_ = PickRadii(PickRanges{}, kZoom, kZoom, db->header().Scala);
    path_.AttachNetwork(db);
    path_.SetWeights(0, 1, 0);
  }

  int32_t tool_mode() const override { return tool; }
  bool multi_select() const override { return multi; }
  CNetDB* network() override { return db_; }
  RouteStopTools& route_stops() override { return placer_; }
  CPath& path() { return path_; }
  RouteViewState& route_state() { return state_; }
  const PickRadii& pick_radii() const override { return radii_; }
  int level_cut() const override { return 0; }
  void SetModified() override { ++modified; }
  void ShowDbError(int code) override { errors.push_back(code); }
  const MapTransform* ViewTransform(CKestrinView*) override { return &transform_; }
  gdi::DeviceContext* FeedbackContext(CKestrinView*) override { return nullptr; }
  gdi::Pen RoadPen(int) const override { return gdi::Pen(); }
  void InvalidateMarkerRect(GeoPoint at, int, int, int anchor, bool, CKestrinView*) override {
    invalidated.push_back({at, anchor});
  }
  void InvalidatePickedPiece(const PickedSegment&, CKestrinView*, bool) override {}
  void DrawStopMarker(uint16_t index, uint8_t type, GeoPoint at) override { markers.push_back({index, type, at}); }
  void RedrawRouteStops() override { ++redraws; }
  void ResetSegmentInfo() override {}
  void ShowPickedSegment(const PickedSegment& picked) override { shown.push_back(picked); }
  bool RunSegmentDataDialog(std::vector<SegmentInfo>* list) override {
    if (!edit) return false;
    for (SegmentInfo& info : *list) edit(&info);
    return true;
  }
  CNetDBList* registry() override { return nullptr; }
  void DrawLinkMarker(const HyperLinkEnd&) override {}
  ElementTools* element_tools() override { return &elements; }

  const LinearTransform& transform() const { return transform_; }

  int32_t tool = TOOL_NONE;
  bool multi = false;
  int modified = 0;
  int redraws = 0;
  std::function<void(SegmentInfo*)> edit;
  std::vector<int> errors;
  std::vector<MarkerCall> markers;
  std::vector<InvalidateCall> invalidated;
  std::vector<PickedSegment> shown;
  RecordingElementTools elements;

 private:
  CNetDB* db_;
  LinearTransform transform_;
  PickRadii radii_;
  CPath path_;
  RouteViewState state_;
  RouteStopPlacer placer_{&path_, &state_};
};

class ToolDispatcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { monaco_ = new MonacoNetwork(); }
  static void TearDownTestSuite() {
    delete monaco_;
    monaco_ = nullptr;
  }

  CNetDB& db() { return monaco_->db(); }

  MapMouseEvent ClickAt(GeoPoint at, uint32_t flags = 0) {
    MapMouseEvent e;
    e.kind = MapMouseKind::kLButtonDown;
    e.flags = flags;
    host.transform().GeoToWindow(at.lon, at.lat, &e.point);
    host.transform().WindowToGeo(e.point.x, e.point.y, &e.position);  // what the view computes
    return e;
  }
  GeoPoint NodePosition(uint32_t node) {
    NodeRecord r;
    EXPECT_EQ(db().GetNode(node, &r), 0);
    return {r.longitude, r.latitude};
  }
  void Click(int32_t tool, GeoPoint at) {
    host.tool = tool;
    tools.Dispatch(ClickAt(at));
  }

  static MonacoNetwork* monaco_;
  FakeHost host{&db()};
  ToolDispatcher tools{&host};
  testing::RecordingHooks hooks;
};
MonacoNetwork* ToolDispatcherTest::monaco_ = nullptr;

bool SegmentTouches(CNetDB& db, uint32_t segment, uint32_t node) {
  SegmentRecord r;
  return db.GetSegment(segment, &r) == 0 && (r.node1 == node || r.node2 == node);
}

TEST_F(ToolDispatcherTest, ElementToolsActOnTheElementUnderTheClick) {
  const GeoPoint at = host.elements.element.position;
  Click(TOOL_READ_ELEMENT, at);
  Click(TOOL_MODIFY_ELEMENT, at);
  hooks.QueueAnswer(IDYES);  // "delete the element?"
  Click(TOOL_DELETE_ELEMENT, at);
  hooks.QueueAnswer(IDNO);
  Click(TOOL_DELETE_ELEMENT, at);
  Click(TOOL_READ_ELEMENT, GeoPoint{at.lon + 500000, at.lat});  // nothing there
  // A drag with Ctrl held: the element takes the address at the drop point.
  host.tool = TOOL_MOVE_ELEMENT;
  tools.Dispatch(ClickAt(at, kMouseControl));
  MapMouseEvent drop = ClickAt(GeoPoint{at.lon + 2000, at.lat - 1000});
  drop.kind = MapMouseKind::kLButtonUp;
  tools.Dispatch(drop);
  EXPECT_EQ(host.elements.calls,
            (std::vector<std::string>{"read 41", "modify 41", "delete 41", "move 41 with address"}));
  EXPECT_EQ(host.elements.moved_to, drop.position);
  // The deleted element's marker area and the one it was dragged from.
  int at_element = 0;
  for (const InvalidateCall& call : host.invalidated) at_element += call.at == at ? 1 : 0;
  EXPECT_GE(at_element, 2);
}

// Sample car routes of the Monaco data: start and end nodes.
constexpr std::pair<uint32_t, uint32_t> kSampleRoutes[] = {{234, 1493}, {68, 555}, {223, 880}, {1730, 569}};

TEST_F(ToolDispatcherTest, RouteToolClicksSetTheStopsAndTheRouteMatchesTheEngine) {
  for (const auto& [from, to] : kSampleRoutes) {
    host.path().ClearStops();
    host.markers.clear();
    Click(TOOL_ROUTE_START, NodePosition(from));
    Click(TOOL_ROUTE_END, NodePosition(to));
    ASSERT_TRUE(host.path().hasStart() && host.path().hasEnd()) << from;
    ASSERT_EQ(host.path().stops().size(), 2u);
    const RouteStop start = host.path().stops()[0];
    const RouteStop end = host.path().stops()[1];
    EXPECT_TRUE(SegmentTouches(db(), start.segmentId, from)) << from;
    EXPECT_TRUE(SegmentTouches(db(), end.segmentId, to)) << to;
    EXPECT_EQ(start.networkId, db().network_id());
    EXPECT_TRUE(host.route_state().routeReady);
    ASSERT_EQ(host.markers.size(), 2u);
    EXPECT_EQ(host.markers[0].type, 0);
    EXPECT_EQ(host.markers[1].type, 2);
    EXPECT_EQ(host.markers[1].index, 1);

    // The same stops given to a route object directly give the same route.
    ASSERT_EQ(host.path().ComputeRoute(RouteParams{}, 0, nullptr), PATH_OK) << from;
    CPath direct;
    direct.AttachNetwork(&db());
    direct.SetWeights(0, 1, 0);
    RouteStop s = start, e = end;
    s.departureNode = s.arrivalNode = e.departureNode = e.arrivalNode = 0;
    ASSERT_EQ(direct.SetStart(s), PATH_OK);
    ASSERT_EQ(direct.SetEnd(e), PATH_OK);
    ASSERT_EQ(direct.ComputeRoute(RouteParams{}, 0, nullptr), PATH_OK);
    EXPECT_EQ(host.path().GetRouteLength(), direct.GetRouteLength()) << from;
    EXPECT_EQ(host.path().legNodes(0), direct.legNodes(0)) << from;
    EXPECT_GT(host.path().GetRouteLength(), 0u);
  }
}

TEST_F(ToolDispatcherTest, StartMarkerMovesToTheMiddleOfTheNewStretch) {
  Click(TOOL_ROUTE_START, NodePosition(234));
  const GeoPoint first = tools.start_mark_pos();
  Click(TOOL_ROUTE_START, NodePosition(68));
  ASSERT_EQ(host.invalidated.size(), 1u);  // the old marker's area
  EXPECT_EQ(host.invalidated[0].at, first);
  EXPECT_EQ(host.invalidated[0].anchor, kAnchorBottomCentre);
  const RouteStop& stop = host.path().stops()[0];
  GeoPoint middle;
  GetLegMidpoint(db(), stop.segmentId, stop.pointId, &middle.lon, &middle.lat, true);
  EXPECT_EQ(tools.start_mark_pos(), middle);
  EXPECT_EQ(host.markers.back().at, middle);

  // Several starts may exist in a many-to-one route: the old one stays.
  host.invalidated.clear();
  host.path().SetRouteType(ROUTE_MANY_TO_ONE);
  Click(TOOL_ROUTE_START, NodePosition(223));
  EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(ToolDispatcherTest, AStopTheRouteTypeRefusesIsReportedAndNotMarked) {
  host.path().SetRouteType(ROUTE_CIRCUIT);
  Click(TOOL_ROUTE_END, NodePosition(555));
  EXPECT_FALSE(host.path().hasEnd());
  EXPECT_TRUE(host.markers.empty());
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].flags & MB_ICONMASK, static_cast<uint32_t>(MB_ICONSTOP));

  // A reachability route takes the end without storing it: no marker.
  host.path().SetRouteType(ROUTE_REACHABILITY);
  Click(TOOL_ROUTE_END, NodePosition(555));
  EXPECT_TRUE(host.markers.empty());
  EXPECT_EQ(hooks.boxes().size(), 1u);
}

TEST_F(ToolDispatcherTest, AClickFarFromEveryRoadPlacesNothingAndSaysSo) {
  // The north-west corner of the network's rectangle lies in the sea.
  Click(TOOL_ROUTE_START, GeoPoint{testing::kMonacoRect.west + 100, testing::kMonacoRect.north - 100});
  EXPECT_FALSE(host.path().hasStart());
  EXPECT_TRUE(host.markers.empty());
  ASSERT_EQ(hooks.boxes().size(), 1u) << "a click left unanswered";
  EXPECT_EQ(hooks.boxes()[0].flags & MB_ICONMASK, static_cast<uint32_t>(MB_ICONSTOP));
}

// A segment with at least two shape points and the middle of its second leg.
uint32_t SegmentWithPoints(CNetDB& db, std::vector<SegPointRecord>* points) {
  for (uint32_t s = 1; s < 2000; ++s) {
    if (db.GetSegmentPoints(s, points) && points->size() >= 2) return s;
  }
  return 0;
}

TEST_F(ToolDispatcherTest, PickingAStretchReplacesTheNodePositionsWithItsEnds) {
  std::vector<SegPointRecord> points;
  const uint32_t seg = SegmentWithPoints(db(), &points);
  ASSERT_NE(seg, 0u);
  const GeoPoint mid{(points[0].longitude + points[1].longitude) / 2, (points[0].latitude + points[1].latitude) / 2};
  SegmentPicker picker(&db(), &host.pick_radii());
  PickedSegment stretch;
  ASSERT_EQ(picker.PickSegment(mid.lon, mid.lat, host.transform(), &stretch, false, 0), seg);
  EXPECT_EQ(stretch.picked_point(), points[0].id);
  EXPECT_EQ(stretch.info.node1.longitude, points[0].longitude);
  EXPECT_EQ(stretch.info.node2.latitude, points[1].latitude);
  EXPECT_LE(stretch.foot_distance, 1);
  WindowPoint w;
  host.transform().GeoToWindow(points[1].longitude, points[1].latitude, &w);
  EXPECT_EQ(stretch.piece_end, w);

  PickedSegment whole;
  ASSERT_EQ(picker.PickSegment(mid.lon, mid.lat, host.transform(), &whole, true, 0), seg);
  SegmentRecord r;
  ASSERT_EQ(db().GetSegment(seg, &r), 0);
  EXPECT_EQ(whole.info.node1.id, r.node1);
  EXPECT_EQ(whole.info.node1.longitude, NodePosition(r.node1).lon);
  EXPECT_TRUE(whole.whole());
  // The network is left with the standing radius.
  EXPECT_EQ(db().search_radius(), host.pick_radii().StandingSearchRadius());
}

TEST_F(ToolDispatcherTest, ReadSegmentToolShowsThePickedSegment) {
  Click(TOOL_READ_SEGMENT, NodePosition(234));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_TRUE(SegmentTouches(db(), host.shown[0].segment_id(), 234));
}

TEST_F(ToolDispatcherTest, MapTipNamesTheStreetAndTheZones) {
  // Route 1 starts on Place du Casino, in Monte-Carlo.
  SegmentPicker picker(&db(), &host.pick_radii());
  const std::string tip = picker.MapTipText(NodePosition(234).lon, NodePosition(234).lat, 0);
  EXPECT_NE(tip.find("Monte-Carlo,Monaco"), std::string::npos) << tip;
  EXPECT_EQ(picker.MapTipText(testing::kMonacoRect.west + 100, testing::kMonacoRect.north - 100, 0), "");
}

TEST_F(ToolDispatcherTest, ModifySegmentsWritesEveryRecordOrNone) {
  host.tool = TOOL_MODIFY_SEGMENT;
  host.multi = true;
  const uint32_t nodes[] = {234, 1493};
  std::vector<SegmentRecord> before;
  for (uint32_t n : nodes) {
    tools.Dispatch(ClickAt(NodePosition(n), kMouseShift));
    ASSERT_EQ(tools.picked_segments().size(), before.size() + 1);
    SegmentRecord r;
    ASSERT_EQ(db().GetSegment(tools.picked_segments().back().segment_id(), &r), 0);
    before.push_back(r);
  }
  host.edit = [](SegmentInfo* info) { info->segment.slope = 10; };

  auto restore = [&] {
    for (const SegmentRecord& r : before) ASSERT_EQ(ModifySegment(db(), r), 0);
  };
  auto slopes_changed = [&] {
    int changed = 0;
    for (const SegmentRecord& r : before) {
      SegmentRecord now;
      EXPECT_EQ(db().GetSegment(r.id, &now), 0);
      changed += now.slope == 10 ? 1 : 0;
    }
    return changed;
  };

  // Let the edit fail at its first, second, ... change: each run leaves
  // either both records written (no error) or neither.
  bool failed_after_a_write = false;
  for (int fail_at = 1; fail_at < 400; ++fail_at) {
    std::vector<PickedSegment> list = tools.picked_segments();
    host.errors.clear();
    int seen = 0;
    EditJournal::SetFaultHook([&seen, fail_at] { return ++seen == fail_at; });
    EXPECT_EQ(tools.ModifyPickedSegments(&list), 1);
    EditJournal::SetFaultHook(nullptr);
    const int changed = slopes_changed();
    if (host.errors.empty()) {
      EXPECT_EQ(changed, 2) << fail_at;
      restore();
      break;  // the fault came after the last change: every failure point was tried
    }
    EXPECT_EQ(changed, 0) << fail_at;
    failed_after_a_write = failed_after_a_write || fail_at > 1;
    restore();
  }
  EXPECT_TRUE(failed_after_a_write);
}

TEST_F(ToolDispatcherTest, ModifyToolAsksToDeselectAStretchPickedTwice) {
  host.tool = TOOL_MODIFY_SEGMENT;
  host.multi = true;
  hooks.QueueAnswer(IDYES);
  tools.Dispatch(ClickAt(NodePosition(880)));
  tools.Dispatch(ClickAt(NodePosition(880)));
  EXPECT_TRUE(tools.picked_segments().empty());
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(host.errors.size(), 0u);
}

}  // namespace
}  // namespace tebin
