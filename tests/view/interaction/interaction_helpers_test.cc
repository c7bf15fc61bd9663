// The interaction helpers over map views of the real Monaco set: clamped
// window points, marker rectangles by anchor, repaints of markers and of
// the current segment's corridor, the picked stretch, the annotations and
// the stop positions on the Monaco network.
#include "view/interaction/interaction_helpers.h"

#include <gtest/gtest.h>

#include "tests/view/overlay/linear_transform.h"
#include "tests/view/overlay/monaco_network.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::LinearTransform;
using testing::MonacoViewTest;

class FakeHost : public InteractionHost {
 public:
  std::vector<CKestrinView*> map_views() override { return views; }
  CKestrinView* current_view() override { return views.empty() ? nullptr : views.front(); }
  CNetDB* network() override { return net; }
  const ScalePens& pens() const override { return scale_pens; }
  double reference_zoom() const override { return 10000; }
  double drawing_zoom() const override { return 10000; }
  float map_resolution() const override { return 1000000.0f; }
  bool DrawPicture(const std::string& file, gdi::DeviceContext*, int left, int top, int width, int height) override {
    pictures.push_back(file);
    picture_rect = QRect(left, top, width, height);
    return true;
  }

  std::vector<CKestrinView*> views;
  CNetDB* net = nullptr;
  ScalePens scale_pens;
  std::vector<std::string> pictures;
  QRect picture_rect;
};

// A transform that puts everything far off: window = geo units.
class FarTransform : public LinearTransform {
 public:
  FarTransform() : LinearTransform(0, 0, 1.0, 400, 300, 10000) {}
};

TEST(MarkerRectTest, AnchorsPlaceTheMarkerOnItsPoint) {
  const WindowPoint p{100, 200};
  struct Case {
    int anchor;
    QRect rect;  // left, top, right, bottom
  } cases[] = {
      {kAnchorCentre, QRect(QPoint(85, 168), QPoint(115, 232))},
      {kAnchorBottomLeft, QRect(QPoint(100, 136), QPoint(130, 200))},   // right and up
      {kAnchorBottomCentre, QRect(QPoint(85, 136), QPoint(115, 200))},  // centred, up
      {3, QRect(QPoint(85, 168), QPoint(115, 232))},                    // unknown: centred
  };
  for (const Case& c : cases) EXPECT_EQ(MarkerRect(p, 30, 64, c.anchor), c.rect) << c.anchor;
}

TEST(InteractionHelpersTest, WindowPointsAreClampedOnEachAxis) {
  FakeHost host;
  InteractionHelpers helpers(&host);
  const FarTransform far;
  // Window x = lon, y = -lat.
  EXPECT_EQ(helpers.GeoToWindowClamped(100000, 50, nullptr, &far), (WindowPoint{16000, -50}));
  EXPECT_EQ(helpers.GeoToWindowClamped(-20000, -20000, nullptr, &far), (WindowPoint{-16000, 16000}));
  EXPECT_EQ(helpers.GeoToWindowClamped(16000, -16000, nullptr, &far), (WindowPoint{16000, 16000}));
  // Nothing to convert with: the origin.
  EXPECT_EQ(helpers.GeoToWindowClamped(5, 5, nullptr, nullptr), (WindowPoint{0, 0}));
}

TEST(InteractionHelpersTest, PickedPieceIsALineInTheRoutePen) {
  FakeHost host;
  InteractionHelpers helpers(&host);
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  const LinearTransform transform(0, 100, 1.0, 100, 100, 10000);
  SegmentInfo info;
  info.node1.longitude = 10, info.node1.latitude = 50;  // window (10, 50)
  info.node2.longitude = 90, info.node2.latitude = 50;
  host.scale_pens.route = gdi::Pen(gdi::PS_SOLID, 3, gdi::RGB(255, 0, 0));
  {
    gdi::DeviceContext dc(&image);
    helpers.DrawPickedPiece(info, OverlayTarget{&dc, &transform, nullptr, nullptr});
    dc.Flush();
  }
  EXPECT_EQ(image.pixel(50, 50) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(50, 40) & 0xFFFFFF, 0xFFFFFFu);

  // A route pen hidden at this zoom draws nothing.
  image.fill(Qt::white);
  host.scale_pens.route = gdi::Pen(gdi::PS_SOLID, -1, gdi::RGB(255, 0, 0));
  {
    gdi::DeviceContext dc(&image);
    helpers.DrawPickedPiece(info, OverlayTarget{&dc, &transform, nullptr, nullptr});
    dc.Flush();
  }
  EXPECT_EQ(image.pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
}

class HelpersOnViewTest : public MonacoViewTest {
 protected:
  void SetUp() override {
    MonacoViewTest::SetUp();
    if (IsSkipped()) return;
    host_.views = {view_.get()};
    doc_->network_open = true;
    const GeoPoint palace = kMonacoLandmarks[0].geo;
    view_->ScrollToPoint(palace.lon, palace.lat, -1, -1, true, true);
    view_->UpdateWindow();  // the opening paint
    passes_ = doc_->overlay_passes;
  }
  int NewPasses() const { return doc_->overlay_passes - passes_; }

  FakeHost host_;
  InteractionHelpers helpers_{&host_};
  int passes_ = 0;
};

TEST_F(HelpersOnViewTest, MarkerRepaintLeavesOutTheOverlaysOnlyWhenAsked) {
  const GeoPoint palace = kMonacoLandmarks[0].geo;
  helpers_.InvalidateMarkerRect(palace.lon, palace.lat, 30, 64, kAnchorBottomCentre, false, nullptr);
  EXPECT_EQ(NewPasses(), 0);
  helpers_.InvalidateMarkerRect(palace.lon, palace.lat, 30, 64, kAnchorBottomCentre, true, view_.get());
  EXPECT_EQ(NewPasses(), 1);
  // A marker outside the view repaints nothing.
  helpers_.InvalidateMarkerRect(palace.lon + 3600000, palace.lat, 30, 64, kAnchorCentre, true, nullptr);
  EXPECT_EQ(NewPasses(), 1);
}

TEST_F(HelpersOnViewTest, ResettingTheSegmentErasesItsHighlightOnlyWhenThereWasOne) {
  SegmentInfo current;
  helpers_.ResetSegmentInfo(&current);
  EXPECT_EQ(NewPasses(), 0);

  current.segment.id = 12;
  current.street.name = "Rue Grimaldi";
  current.node1.longitude = kMonacoLandmarks[0].geo.lon, current.node1.latitude = kMonacoLandmarks[0].geo.lat;
  current.node2.longitude = kMonacoLandmarks[3].geo.lon, current.node2.latitude = kMonacoLandmarks[3].geo.lat;
  helpers_.ResetSegmentInfo(&current);
  EXPECT_EQ(NewPasses(), 1);
  EXPECT_EQ(current.segment.id, 0u);
  EXPECT_TRUE(current.street.name.empty());
  EXPECT_TRUE(current.street.rect.IsEmpty());
}

TEST_F(HelpersOnViewTest, ShapeAnnotationsAreDrawnAndKeptWithTheirPosition) {
  const GeoPoint palace = kMonacoLandmarks[0].geo;
  helpers_.set_annotation_position(palace);
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(palace.lon, palace.lat, &w));
  // A filled red rectangle, 20 x 10.
  ASSERT_TRUE(helpers_.DrawShapeAnnotation({"2", "20", "10", "255", "0", "0", "1"}, true));
  EXPECT_EQ(view_->BackingImage().pixel(w.x + 5, w.y + 2) & 0xFFFFFF, 0xFF0000u);
  ASSERT_EQ(helpers_.annotation_shapes().size(), InteractionHelpers::kShapeStrings);
  EXPECT_EQ(helpers_.annotation_shapes()[7], std::to_string(palace.lon));
  EXPECT_EQ(helpers_.annotation_shapes()[8], std::to_string(palace.lat));

  // Unknown types and short records draw and keep nothing.
  EXPECT_FALSE(helpers_.DrawShapeAnnotation({"5", "20", "10", "255", "0", "0", "1"}, true));
  EXPECT_FALSE(helpers_.DrawShapeAnnotation({"2", "20", "10"}, true));
  EXPECT_FALSE(helpers_.DrawPictureAnnotation({"flag.bmp"}, true));
  EXPECT_EQ(helpers_.annotation_shapes().size(), InteractionHelpers::kShapeStrings);
  EXPECT_TRUE(helpers_.annotation_pictures().empty());

  // Every later pass draws it at its own position.
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    gdi::DeviceContext dc(&image);
    helpers_.RedrawAnnotations(OverlayTarget{&dc, &view_->viewport(), view_.get(), nullptr});
    dc.Flush();
  }
  EXPECT_EQ(image.pixel(w.x + 5, w.y + 2) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(HelpersOnViewTest, PictureAnnotationsAreCentredOnTheirPosition) {
  helpers_.set_annotation_position(kMonacoLandmarks[1].geo);
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(kMonacoLandmarks[1].geo.lon, kMonacoLandmarks[1].geo.lat, &w));
  ASSERT_TRUE(helpers_.DrawPictureAnnotation({"flag.bmp", "40", "20"}, false));
  EXPECT_EQ(host_.picture_rect, QRect(w.x - 20, w.y - 10, 40, 20));
  EXPECT_TRUE(helpers_.annotation_pictures().empty());  // not recorded
}

TEST(InteractionHelpersNetworkTest, StopPositionsComeFromTheNodeOrTheStretch) {
  testing::MonacoNetwork monaco;
  CNetDB& db = monaco.db();
  FakeHost host;
  host.net = &db;
  InteractionHelpers helpers(&host);
  uint32_t last = 0;
  ASSERT_EQ(db.GetLastSegmentId(&last), 0);
  // A segment without shape points: the middle of its end nodes.
  uint32_t straight = 0;
  for (uint32_t id = 1; id <= last && straight == 0; ++id)
    if (db.IsValidSegmentId(id) && db.segments().GetPointId(id) == 0) straight = id;
  ASSERT_NE(straight, 0u);
  const uint32_t n1 = db.segments().GetNode1(straight), n2 = db.segments().GetNode2(straight);
  int32_t lon = 0, lat = 0;
  ASSERT_TRUE(helpers.GetStopPosition(straight, 0, 0, &lon, &lat));
  EXPECT_EQ(lon, static_cast<int32_t>((static_cast<double>(db.nodes().GetLongitude(n1)) + db.nodes().GetLongitude(n2)) / 2));
  EXPECT_EQ(lat, static_cast<int32_t>((static_cast<double>(db.nodes().GetLatitude(n1)) + db.nodes().GetLatitude(n2)) / 2));
  ASSERT_TRUE(helpers.GetStopPosition(straight, 0, n2, &lon, &lat));
  EXPECT_EQ(lon, db.nodes().GetLongitude(n2));
  EXPECT_EQ(lat, db.nodes().GetLatitude(n2));
  // Ids that name nothing give no position.
  EXPECT_FALSE(helpers.GetSegmentPosition(last + 1, 0, &lon, &lat));
  EXPECT_FALSE(helpers.GetStopPosition(straight, 0, 0xFFFFFF, &lon, &lat));
}

}  // namespace
}  // namespace tebin
