#include "view/overlay/network_overlay.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <string>

#include "tests/view/overlay/monaco_network.h"
#include "tests/platform/gdi_test_util.h"
#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

using gdi::testing::kWhite;
using gdi::testing::Px;

// A view of the set: its north-west corner, its scale in map units per
// pixel and the zoom its symbols are drawn for.
struct ViewCase {
  const char* name;
  int32_t west, north;
  double units_per_pixel;
  double zoom;
};

class MonacoOverlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { monaco_ = new testing::MonacoNetwork(); }
  static void TearDownTestSuite() {
    delete monaco_;
    monaco_ = nullptr;
  }

  CNetDB& db() { return monaco_->db(); }

  // Draws the network part into a white image of the transform's size.
  // With `clip`, the context is clipped to it, as a repaint of a strip is.
  QImage Draw(const testing::LinearTransform& transform, const GeoRect& rect, bool* finished = nullptr,
              NetworkOverlayOptions options = {}, const QRect* clip = nullptr, NetworkDrawData* data = nullptr,
              WindowShapes* shapes = nullptr) {
    QImage image(transform.target_width(), transform.target_height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(&image);
    if (clip) dc.IntersectClipRect(clip->left(), clip->top(), clip->right() + 1, clip->bottom() + 1);
    pens_ = ScalePens::Build(styles_, transform.zoom());
    NetworkOverlay::Setup setup;
    setup.net = &db();
    setup.styles = &styles_;
    setup.pens = &pens_;
    setup.scale = SymbolScale{transform.zoom(), transform.zoom(), 1};
    setup.data = data;
    setup.shapes = shapes;
    NetworkOverlay overlay(setup);
    OverlayTarget target{&dc, &transform, nullptr, &drawn_};
    const bool done = overlay.Draw(target, rect, options);
    if (finished) *finished = done;
    dc.Flush();
    return image;
  }

  struct Probe {
    uint32_t segment;
    WindowPoint mid;
    gdi::COLORREF color;
  };

  // The middle of each segment's first leg (first end node to the first
  // shape point, or to the other end) in window pixels, for legs at least
  // `min_length` pixels long that lie inside the image.
  std::vector<Probe> FirstLegMiddles(const MapTransform& transform, int min_length) {
    std::map<uint32_t, GeoPoint> nodes;
    for (const auto& row : testing::ReadCsvRows(testing::MonacoDataFolder() + "monaco-nodes.csv")) {
      nodes[std::stoul(row[0])] = {static_cast<int32_t>(std::stol(row[1])), static_cast<int32_t>(std::stol(row[2]))};
    }
    std::vector<Probe> probes;
    std::vector<SegPointRecord> chain;
    for (const auto& row : testing::ReadCsvRows(testing::MonacoDataFolder() + "monaco-segments.csv")) {
      const uint32_t id = std::stoul(row[0]);
      const GeoPoint a = nodes.at(std::stoul(row[1]));
      GeoPoint b = nodes.at(std::stoul(row[2]));
      db().GetSegmentPoints(id, &chain);
      if (!chain.empty()) b = {chain[0].longitude, chain[0].latitude};
      WindowPoint wa, wb;
      transform.GeoToWindow(a.lon, a.lat, &wa);
      transform.GeoToWindow(b.lon, b.lat, &wb);
      if (std::hypot(wb.x - wa.x, wb.y - wa.y) < min_length) continue;
      const WindowPoint mid{(wa.x + wb.x) / 2, (wa.y + wb.y) / 2};
      if (mid.x < 1 || mid.y < 1 || mid.x >= transform.target_width() - 1 ||
          mid.y >= transform.target_height() - 1) {
        continue;
      }
      probes.push_back({id, mid, styles_.cell(std::stoi(row[4]), styles_.ScaleClass(transform.zoom())).color});
    }
    return probes;
  }

  static bool InkNear(const QImage& image, const WindowPoint& p, gdi::COLORREF color) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (Px(image, p.x + dx, p.y + dy) == color) return true;
      }
    }
    return false;
  }

  static bool AnyInkNear(const QImage& image, const WindowPoint& p) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (Px(image, p.x + dx, p.y + dy) != kWhite) return true;
      }
    }
    return false;
  }

  static testing::MonacoNetwork* monaco_;
  RoadStyleTable styles_;
  ScalePens pens_;
  DrawnArea drawn_;
};

testing::MonacoNetwork* MonacoOverlayTest::monaco_ = nullptr;

TEST_F(MonacoOverlayTest, RealSegmentsShowTheirLevelColourAtSeveralZooms) {
  const GeoRect& m = testing::kMonacoRect;
  const ViewCase views[] = {
      {"whole set, class 2", m.west, m.north, 110.0, 100000},
      {"whole set, class 1", m.west, m.north, 110.0, 30000},
      {"harbour, class 0", 26700000, 157480000, 40.0, 8000},
      {"Fontvieille, class 3", 26680000, 157440000, 25.0, 200000},
  };
  for (const ViewCase& v : views) {
    SCOPED_TRACE(v.name);
    const testing::LinearTransform transform(v.west, v.north, v.units_per_pixel, 1200, 1100, v.zoom);
    const QImage image = Draw(transform, transform.VisibleArea());
    const std::vector<Probe> probes = FirstLegMiddles(transform, 16);
    ASSERT_GT(probes.size(), 100u);
    size_t hits = 0;
    size_t inked = 0;
    for (const Probe& p : probes) {
      hits += InkNear(image, p.mid, p.color);
      inked += AnyInkNear(image, p.mid);
    }
    // A few middles are overdrawn by crossing or parallel roads of other
    // levels, but nearly every one carries road ink.
    EXPECT_GE(hits * 100, probes.size() * 94) << hits << " of " << probes.size();
    EXPECT_GE(inked * 100, probes.size() * 99) << inked << " of " << probes.size();
  }
}

// A segment whose end node does not list it is not drawn (a node of noise
// sent its roads across the map). A node that lists it no more while an
// edit is under way goes unmentioned; one that fits none of its segments
// (its file holds other bytes than were written) is asked about once, as a
// read error of its file.
TEST_F(MonacoOverlayTest, ASegmentWhoseEndNodeDoesNotListItIsLeftOut) {
  const testing::LinearTransform transform(26700000, 157480000, 25.0, 1200, 1100, 100000);
  NetworkDrawData whole_data;
  const QImage whole = Draw(transform, transform.VisibleArea(), nullptr, {}, nullptr, &whole_data);
  CNodeTable& nodes = db().nodes();
  // A long first leg in its own ink, whose first end has other roads too.
  Probe probe{};
  uint32_t end = 0;
  for (const Probe& p : FirstLegMiddles(transform, 30)) {
    const uint32_t node = db().segments().GetNode1(p.segment);
    uint32_t slots[kNodeSlots];
    nodes.GetSegments(node, slots);
    const int roads = static_cast<int>(std::count_if(slots, slots + kNodeSlots, [](uint32_t s) { return s != 0; }));
    if (roads >= 2 && InkNear(whole, p.mid, p.color)) {
      probe = p;
      end = node;
      break;
    }
  }
  ASSERT_NE(end, 0u);
  uint32_t kept[kNodeSlots];
  nodes.GetSegments(end, kept);
  // A segment that ends elsewhere.
  const uint32_t elsewhere = probe.segment == 1 ? 2 : 1;
  const struct {
    const char* name;
    std::function<void()> change;
    size_t questions;
  } cases[] = {
      {"an edit under way",
       [&] {
         for (int k = 0; k < kNodeSlots; ++k)
           if (kept[k] == probe.segment) nodes.SetSegment(end, k, 0);
       },
       0},
      {"a node of noise",
       [&] {
         for (int k = 0; k < kNodeSlots; ++k) nodes.SetSegment(end, k, elsewhere);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingHooks hooks;
    c.change();
    NetworkDrawData data;
    const QImage image = Draw(transform, transform.VisibleArea(), nullptr, {}, nullptr, &data);
    EXPECT_FALSE(InkNear(image, probe.mid, probe.color));
    ASSERT_EQ(hooks.boxes().size(), c.questions);
    if (c.questions != 0) {
      EXPECT_EQ(hooks.boxes()[0].text.rfind("ReadError!\n", 0), 0u);
      EXPECT_EQ(hooks.boxes()[0].text.substr(hooks.boxes()[0].text.size() - 4), ".nde");
    }
    for (int k = 0; k < kNodeSlots; ++k) nodes.SetSegment(end, k, kept[k]);
  }
  NetworkDrawData data;
  EXPECT_TRUE(InkNear(Draw(transform, transform.VisibleArea(), nullptr, {}, nullptr, &data), probe.mid, probe.color));
}

TEST_F(MonacoOverlayTest, LegsBeyondFourThousandPixelsAreDrawnOnWideTargets) {
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 24.0, 6000, 5000,
                                           100000);
  const QImage image = Draw(transform, transform.VisibleArea());
  size_t far = 0, hits = 0;
  for (const Probe& p : FirstLegMiddles(transform, 16)) {
    if (p.mid.x < 4100) continue;
    ++far;
    hits += InkNear(image, p.mid, p.color);
  }
  ASSERT_GT(far, 20u);
  EXPECT_GE(hits * 100, far * 97) << hits << " of " << far;
}

TEST_F(MonacoOverlayTest, OnlySegmentsWithAnEndInTheRectangleAreDrawn) {
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 110.0, 1200, 1100,
                                           100000);
  // The western half only.
  GeoRect west = transform.VisibleArea();
  const int32_t split = 26720000;
  west.east = split;
  const QImage image = Draw(transform, west);
  WindowPoint split_px;
  transform.GeoToWindow(split, 0, &split_px);
  size_t inside = 0, inside_hits = 0, outside = 0, outside_hits = 0;
  for (const Probe& p : FirstLegMiddles(transform, 16)) {
    if (p.mid.x < split_px.x - 40) {
      ++inside;
      inside_hits += AnyInkNear(image, p.mid);
    } else if (p.mid.x > split_px.x + 40) {
      ++outside;
      outside_hits += AnyInkNear(image, p.mid);
    }
  }
  ASSERT_GT(inside, 50u);
  ASSERT_GT(outside, 50u);
  EXPECT_GE(inside_hits * 100, inside * 97);
  EXPECT_EQ(outside_hits, 0u);
}

TEST_F(MonacoOverlayTest, HiddenLevelsAreNotDrawnAndEscapeEndsTheNetworkPart) {
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 170.0, 800, 700,
                                           100000);
  const int k = styles_.ScaleClass(100000);
  for (int level = 0; level < RoadStyleTable::kLevelRows; ++level) styles_.set_cell(level, k, {0, -1});
  bool finished = false;
  QImage image = Draw(transform, transform.VisibleArea(), &finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), [&] {
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
  }());

  styles_ = RoadStyleTable();
  const size_t all = [&] {
    const QImage full = Draw(transform, transform.VisibleArea());
    size_t n = 0;
    for (const Probe& p : FirstLegMiddles(transform, 16)) n += InkNear(full, p.mid, p.color);
    return n;
  }();
  testing::RecordingHooks hooks;
  hooks.CancelAfter(0);
  image = Draw(transform, transform.VisibleArea(), &finished);
  EXPECT_FALSE(finished);
  size_t drawn = 0;
  for (const Probe& p : FirstLegMiddles(transform, 16)) drawn += InkNear(image, p.mid, p.color);
  EXPECT_LT(drawn, all / 4);
}

TEST_F(MonacoOverlayTest, APassClippedToAStripDrawsThereWhatTheWholePassDraws) {
  // Scroll strips and marker repaints clip the pass; legs wholly off the
  // clip are left out, and nothing inside it may change.
  const ViewCase views[] = {
      {"harbour with node marks and arrows", 26700000, 157480000, 20.0, 2500},
      {"harbour", 26700000, 157480000, 40.0, 8000},
      {"whole set", testing::kMonacoRect.west, testing::kMonacoRect.north, 110.0, 30000},
  };
  const QRect clips[] = {QRect(0, 640, 900, 61), QRect(0, 0, 900, 61), QRect(839, 0, 61, 700),
                         QRect(400, 300, 24, 24), QRect(123, 457, 5, 300)};
  for (const ViewCase& v : views) {
    const testing::LinearTransform transform(v.west, v.north, v.units_per_pixel, 900, 700, v.zoom);
    // Read afresh, and from what the whole pass before kept (the order of
    // its visits included).
    NetworkDrawData kept;
    const QImage whole = Draw(transform, transform.VisibleArea(), nullptr, {}, nullptr, &kept);
    for (NetworkDrawData* data : {static_cast<NetworkDrawData*>(nullptr), &kept}) {
      for (const QRect& clip : clips) {
        SCOPED_TRACE(std::string(v.name) + " clipped to " + std::to_string(clip.x()) + "," +
                     std::to_string(clip.y()) + (data ? ", kept" : ", afresh"));
        const QImage part = Draw(transform, transform.VisibleArea(), nullptr, {}, &clip, data);
        int differ = 0;
        for (int y = 0; y < whole.height(); ++y)
          for (int x = 0; x < whole.width(); ++x)
            differ += part.pixel(x, y) != (clip.contains(x, y) ? whole.pixel(x, y) : qRgb(255, 255, 255));
        EXPECT_EQ(differ, 0);
      }
    }
  }
}

TEST_F(MonacoOverlayTest, WindowPointsKeptUnderATransformServeOnlyThatTransform) {
  // One document's kept data across passes: the same view again (kept
  // points), a strip of it, the view scrolled, the same key at a zoom that
  // draws segments straight. Each must draw what a pass that converts every
  // point afresh draws.
  NetworkDrawData kept;
  WindowShapes shapes;
  auto fresh = [&](const testing::LinearTransform& t, const QRect* clip = nullptr) {
    testing::LinearTransform unkeyed = t;
    unkeyed.set_keyed(false);
    return Draw(unkeyed, t.VisibleArea(), nullptr, {}, clip);
  };
  auto same = [](const QImage& a, const QImage& b) { return a == b; };
  testing::LinearTransform view(26700000, 157480000, 20.0, 900, 700, 2500);
  view.set_keyed(true);
  const QImage first = Draw(view, view.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes);
  QImage blank(first.size(), first.format());
  blank.fill(Qt::white);
  ASSERT_NE(first, blank) << "the view shows the network";
  EXPECT_TRUE(same(first, fresh(view)));
  EXPECT_TRUE(same(Draw(view, view.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes), first))
      << "the same view again";
  const QRect strip(0, 300, 900, 40);
  EXPECT_TRUE(same(Draw(view, view.VisibleArea(), nullptr, {}, &strip, &kept, &shapes), fresh(view, &strip)))
      << "a strip";

  testing::LinearTransform scrolled(26700000 + 37 * 20, 157480000 - 11 * 20, 20.0, 900, 700, 2500);
  scrolled.set_keyed(true);
  EXPECT_TRUE(same(Draw(scrolled, scrolled.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes), fresh(scrolled)))
      << "scrolled";

  testing::LinearTransform far_out(26700000, 157480000, 20.0, 900, 700, NetworkOverlay::kStraightZoom * 2);
  far_out.set_keyed(true);
  Draw(far_out, far_out.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes);
  EXPECT_TRUE(same(Draw(far_out, far_out.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes), fresh(far_out)))
      << "straight segments";
  EXPECT_TRUE(same(Draw(view, view.VisibleArea(), nullptr, {}, nullptr, &kept, &shapes), first)) << "back to shaped";
}

TEST_F(MonacoOverlayTest, DrawnAreaCoversTheDrawnLegs) {
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 170.0, 800, 700,
                                           100000);
  Draw(transform, transform.VisibleArea());
  ASSERT_FALSE(drawn_.empty);
  EXPECT_LT(drawn_.left, 100);
  EXPECT_GT(drawn_.right, 600);
  EXPECT_LT(drawn_.top, 100);
  EXPECT_GT(drawn_.bottom, 500);
}

}  // namespace
}  // namespace tebin
