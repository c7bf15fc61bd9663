#include "thematic/engine/polygon_edit.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

// A view where one geographic unit is one window pixel (lat grows
// downwards) and map pixels are window pixels shifted by (100, 50). The
// R2_NOT lines are kept as a set that each drawing toggles, so that what
// stays on screen can be checked.
class FakeView : public PolygonEditView {
 public:
  IntPoint GeoToWindow(GeoPoint g) override { return {g.lon, -g.lat}; }
  GeoPoint WindowToGeo(IntPoint p) override { return {p.x, -p.y}; }
  IntPoint WindowToMap(IntPoint p) override { return {p.x + 100, p.y + 50}; }
  IntPoint MapToWindow(IntPoint p) override { return {p.x - 100, p.y - 50}; }
  GeoRect VisibleArea() override { return GeoRect{-100000, 100000, 100000, -100000}; }
  void InvalidateMapBitmap() override { ++bitmap_stale; }
  void InvalidateWindow(const EditRect& r) override { invalidated.push_back(r); }
  void ConfineCursor(bool c) override { confined = c; }
  void XorLine(IntPoint a, IntPoint b) override {
    auto key = std::make_pair(std::make_pair(a.x, a.y), std::make_pair(b.x, b.y));
    if (key.second < key.first) std::swap(key.first, key.second);
    if (--lines[key] % 2 == 0) lines.erase(key);
  }
  void DrawPolygon(int index) override { drawn.push_back(index); }
  void DrawSelectionHandles(int k) override { handles.push_back(k); }
  void InvalidateSelection(int) override { ++selection_invalidated; }
  void ShowPopupMenu(IntPoint) override { ++menus; }

  size_t LinesOnScreen() const { return lines.size(); }

  std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> lines;
  std::vector<EditRect> invalidated;
  std::vector<int> drawn, handles;
  int bitmap_stale = 0, selection_invalidated = 0, menus = 0;
  bool confined = false;
};

class PolygonEditTest : public ::testing::Test {
 protected:
  PolygonEditTest() : editor_(&project_, &view_) {}

  // Clicks at window (x, y): the geographic point follows from the view.
  void Down(int x, int y, uint32_t keys = 0) { editor_.OnLButtonDown(x, y, x, -y, keys); }
  void Up(int x, int y) { editor_.OnLButtonUp(x, y, x, -y, 0); }
  void Move(int x, int y) { editor_.OnMouseMove(x, y, 0); }
  void AddSquare(int x, int y, int size) {
    project_.AddPolygon({{x, -y}, {x + size, -y}, {x + size, -(y + size)}, {x, -(y + size)}}, "q");
  }

  testing::RecordingHooks hooks_;
  CGisProject project_;
  FakeView view_;
  PolygonEditor editor_;
};

TEST_F(PolygonEditTest, DrawingAddsAPolygonAndLeavesNoRubberOnScreen) {
  editor_.SelectAddTool();
  EXPECT_EQ(editor_.GetCursor(), kCursorAddPolygon);
  Down(10, 10);
  EXPECT_EQ(editor_.state(), kEditDrawing);
  EXPECT_TRUE(view_.confined);
  EXPECT_EQ(editor_.LastClickMap, (IntPoint{110, 60}));
  Move(20, 10);
  Move(30, 10);  // the first rubber line is erased, the new one drawn
  EXPECT_EQ(view_.LinesOnScreen(), 1u);
  Down(30, 10);
  Move(30, 30);
  Down(30, 30);
  Move(15, 25);
  editor_.OnRButtonDown(15, 25, 0);
  EXPECT_EQ(editor_.state(), kEditAddIdle);
  EXPECT_FALSE(view_.confined);
  ASSERT_EQ(project_.Polygons.size(), 1u);
  EXPECT_EQ(project_.Polygons[0].Points, (std::vector<GeoPoint>{{10, -10}, {30, -10}, {30, -30}}));
  EXPECT_EQ(project_.Polygons[0].Kind, kUserPolygon);
  EXPECT_EQ(project_.IsModified, 1);
  EXPECT_EQ(view_.drawn, (std::vector<int>{0}));
  EXPECT_TRUE(project_.RubberPoints.empty());
}

TEST_F(PolygonEditTest, TooFewOrRepeatedPointsAddNothing) {
  editor_.SelectAddTool();
  Down(10, 10);
  Down(20, 20);
  editor_.OnRButtonDown(20, 20, 0);
  EXPECT_TRUE(project_.Polygons.empty());
  EXPECT_EQ(editor_.state(), kEditAddIdle);
  // A double click on each of two points plus a return to the start is
  // still only two distinct points.
  Down(10, 10);
  Down(10, 10);
  Down(20, 20);
  Down(20, 20);
  Down(10, 10);
  editor_.OnRButtonDown(10, 10, 0);
  EXPECT_TRUE(project_.Polygons.empty());
  EXPECT_EQ(project_.IsModified, 0);
}

TEST_F(PolygonEditTest, ChangingToolCancelsTheDrawing) {
  editor_.SelectAddTool();
  Down(10, 10);
  Down(20, 10);
  editor_.CancelTool();
  EXPECT_EQ(editor_.state(), kEditNone);
  EXPECT_FALSE(view_.confined);
  EXPECT_TRUE(project_.RubberPoints.empty());
  EXPECT_TRUE(project_.Polygons.empty());
}

TEST_F(PolygonEditTest, SelectingReplacesOrExtendsTheSelection) {
  AddSquare(0, 0, 100);
  AddSquare(200, 0, 100);
  editor_.SelectPickTool();
  Down(50, 50);
  EXPECT_EQ(project_.Selection, (std::vector<int32_t>{0}));
  Down(250, 50, kEditKeyControl);
  Down(250, 50, kEditKeyControl);  // Ctrl-click twice: twice in the selection
  EXPECT_EQ(project_.Selection, (std::vector<int32_t>{0, 1, 1}));
  Down(1000, 1000);  // outside everything: only empties
  EXPECT_TRUE(project_.Selection.empty());
  EXPECT_EQ(view_.selection_invalidated, 3);
}

TEST_F(PolygonEditTest, NearestVertexWithinSevenPixels) {
  AddSquare(0, 0, 100);    // vertex (100, 0)
  AddSquare(111, 0, 100);  // vertex (111, 0)
  project_.Selection = {0, 1};
  editor_.SelectPickTool();
  project_.Selection = {0, 1};
  int polygon = -1, vertex = -1;
  // 5 pixels from polygon 1's vertex, 6 from polygon 0's.
  ASSERT_TRUE(editor_.FindVertexNear(106, 0, &polygon, &vertex));
  EXPECT_EQ(polygon, 1);
  EXPECT_EQ(vertex, 0);
  EXPECT_FALSE(editor_.FindVertexNear(-8, 0, &polygon, &vertex));
  EXPECT_TRUE(editor_.FindVertexNear(-7, 0, &polygon, &vertex));
}

TEST_F(PolygonEditTest, MovingAVertexKeepsTheRingAndMarksModified) {
  AddSquare(0, 0, 100);
  project_.IsModified = 0;
  editor_.SelectPickTool();
  Down(50, 50);
  Move(2, 1);
  ASSERT_EQ(editor_.state(), kEditOverVertex);
  EXPECT_EQ(editor_.GetCursor(), kCursorVertex);
  EXPECT_EQ(editor_.EditVertex, 0);
  EXPECT_EQ(editor_.EditPrevVertex, 3);
  EXPECT_EQ(editor_.EditNextVertex, 1);
  Down(2, 1);
  EXPECT_EQ(editor_.state(), kEditMovingVertex);
  Move(-10, -10);
  Move(-20, -20);
  EXPECT_EQ(view_.LinesOnScreen(), 2u);
  Up(-20, -20);
  EXPECT_EQ(view_.LinesOnScreen(), 0u);
  EXPECT_EQ(editor_.state(), kEditOverVertex);
  EXPECT_EQ(project_.Polygons[0].Points[0], (GeoPoint{-20, 20}));
  EXPECT_EQ(project_.Polygons[0].Points.size(), 4u);
  EXPECT_EQ(project_.IsModified, 1);
  EXPECT_EQ(view_.bitmap_stale, 1);
  ASSERT_FALSE(view_.invalidated.empty());
  EXPECT_EQ(view_.invalidated.back(), (EditRect{-27, -27, 107, 107}));
  EXPECT_EQ(project_.Selection, (std::vector<int32_t>{0}));
}

TEST_F(PolygonEditTest, VertexNeighboursStayInsideTheirRing) {
  // Two rings: the second ring's first vertex has the ring's last as its
  // previous neighbour, never the separator.
  project_.AddPolygon({{0, 0}, {10, 0}, {10, -10}, NoPoint, {50, -50}, {60, -50}, {60, -60}}, "two");
  project_.Selection = {0};
  editor_.SelectPickTool();
  project_.Selection = {0};
  Move(50, 50);
  ASSERT_EQ(editor_.state(), kEditOverVertex);
  EXPECT_EQ(editor_.EditVertex, 4);
  EXPECT_EQ(editor_.EditPrevVertex, 6);
  EXPECT_EQ(editor_.EditNextVertex, 5);
  Down(50, 50);
  Up(45, 45);
  const auto& pts = project_.Polygons[0].Points;
  EXPECT_TRUE(IsNoPoint(pts[3]));
  EXPECT_EQ(pts[4], (GeoPoint{45, -45}));
}

TEST_F(PolygonEditTest, DraggingTheCentrePutsTheCentreAtTheRelease) {
  AddSquare(0, 0, 100);  // centre (50, -50) at window (50, 50)
  project_.Polygons[0].Points.push_back(NoPoint);
  project_.Polygons[0].Points.push_back({20, -20});
  project_.Polygons[0].Points.push_back({30, -20});
  project_.Polygons[0].Points.push_back({30, -30});
  editor_.SelectPickTool();
  Down(50, 50);
  Move(53, 52);
  ASSERT_EQ(editor_.state(), kEditOverCentre);
  EXPECT_EQ(editor_.GetCursor(), kCursorMove);
  Down(53, 52);
  ASSERT_EQ(editor_.state(), kEditMovingPolygon);
  Move(60, 60);
  Move(70, 70);
  EXPECT_GT(view_.LinesOnScreen(), 0u);
  Up(300, 400);
  EXPECT_EQ(view_.LinesOnScreen(), 0u);
  EXPECT_EQ(editor_.state(), kEditOverCentre);
  EXPECT_EQ(project_.Polygons[0].GetCentre(), (GeoPoint{300, -400}));
  EXPECT_TRUE(IsNoPoint(project_.Polygons[0].Points[4]));
  EXPECT_EQ(project_.IsModified, 1);
  EXPECT_TRUE(project_.RubberPoints.empty());
}

TEST_F(PolygonEditTest, TownPolygonsOfferNoHandles) {
  project_.Polygons.emplace_back(kTownPolygon, 5, "Town");
  editor_.SelectPickTool();
  project_.Selection = {0};
  Move(0, 0);
  EXPECT_EQ(editor_.state(), kEditSelectIdle);
  Down(0, 0);  // select idle: a click selects, never drags
  EXPECT_NE(editor_.state(), kEditMovingVertex);
}

TEST_F(PolygonEditTest, DeletedPolygonUnderThePointerIsNotEdited) {
  AddSquare(0, 0, 100);
  editor_.SelectPickTool();
  Down(50, 50);
  Move(0, 0);
  ASSERT_EQ(editor_.state(), kEditOverVertex);
  project_.Polygons.clear();
  project_.Selection.clear();
  Down(0, 0);
  EXPECT_EQ(editor_.state(), kEditSelectIdle);
  Up(5, 5);
  EXPECT_EQ(editor_.state(), kEditSelectIdle);
}

TEST_F(PolygonEditTest, RightClickWhileIdleShowsTheMenu) {
  editor_.SelectPickTool();
  editor_.OnRButtonDown(1, 1, 0);
  editor_.SelectAddTool();
  editor_.OnRButtonDown(1, 1, 0);
  EXPECT_EQ(view_.menus, 2);
}

}  // namespace
}  // namespace tebin
