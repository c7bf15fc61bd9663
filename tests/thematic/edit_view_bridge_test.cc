#include "thematic/ui/edit_view_bridge.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

class IdentityView : public ThematicView {
 public:
  gdi::Point GeoToWindow(const GeoPoint& p) const override { return {p.lon, -p.lat}; }
  GeoRect GetVisibleArea() const override { return GeoRect{-1000, 1000, 1000, -1000}; }
};

TEST(EditViewBridge, RubberLinesLeaveTheWindowAsItWas) {
  testing::RecordingHooks hooks;
  QImage image(120, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage original = image;
  CGisProject project;
  project.AddPolygon({{10, -10}, {90, -10}, {90, -90}, {10, -90}}, "q");
  IdentityView view;
  ThematicPainter painter(&project);
  std::vector<EditRect> invalidated;
  EditViewHost host;
  host.window_to_geo = [](IntPoint p) { return GeoPoint{p.x, -p.y}; };
  host.invalidate_window = [&](const EditRect& r) { invalidated.push_back(r); };
  {
    gdi::DeviceContext dc(&image);
    PainterEditView bridge(&project, &view, &painter, &dc, host);
    bridge.XorLine({0, 0}, {100, 50});
    dc.Flush();
    EXPECT_NE(image, original);
    bridge.XorLine({0, 0}, {100, 50});
    dc.Flush();
    EXPECT_EQ(image, original);

    // A vertex drag draws and erases its rubber lines.
    PolygonEditor editor(&project, &bridge);
    editor.SelectPickTool();
    project.Selection = {0};
    editor.OnMouseMove(11, 11, 0);
    ASSERT_EQ(editor.state(), kEditOverVertex);
    editor.OnLButtonDown(11, 11, 11, -11, 0);
    editor.OnMouseMove(30, 40, 0);
    editor.OnMouseMove(35, 45, 0);
    dc.Flush();
    EXPECT_NE(image, original);
    editor.OnLButtonUp(35, 45, 35, -45, 0);
    dc.Flush();
    EXPECT_EQ(image, original);
    EXPECT_EQ(project.Polygons[0].Points[0], (GeoPoint{35, -45}));
    bridge.InvalidateSelection(0);
  }
  ASSERT_FALSE(invalidated.empty());
  EXPECT_EQ(invalidated.back(), (EditRect{0, 0, 100, 100}));
}

TEST(EditViewBridge, ARepaintWhileDrawingKeepsTheRubberLineTheNextMoveErases) {
  testing::RecordingHooks hooks;
  QImage image(120, 120, QImage::Format_RGB32);
  CGisProject project;
  IdentityView view;
  ThematicPainter painter(&project);
  EditViewHost host;
  host.window_to_geo = [](IntPoint p) { return GeoPoint{p.x, -p.y}; };
  // The window as a repaint leaves it: white, then the outline pass.
  auto repaint = [&](QImage* target) {
    target->fill(Qt::white);
    gdi::DeviceContext dc(target);
    painter.Draw(view, &dc, 2);
  };
  gdi::DeviceContext dc(&image);
  PainterEditView bridge(&project, &view, &painter, &dc, host);
  PolygonEditor editor(&project, &bridge);
  editor.SelectAddTool();
  editor.OnLButtonDown(10, 10, 10, -10, 0);
  editor.OnLButtonUp(10, 10, 10, -10, 0);
  editor.OnLButtonDown(60, 10, 60, -10, 0);
  editor.OnLButtonUp(60, 10, 60, -10, 0);
  editor.OnMouseMove(60, 60, 0);
  dc.Flush();
  repaint(&image);
  editor.OnMouseMove(100, 30, 0);
  dc.Flush();
  QImage fresh(image.size(), image.format());
  repaint(&fresh);
  EXPECT_EQ(image, fresh);
}

}  // namespace
}  // namespace tebin
