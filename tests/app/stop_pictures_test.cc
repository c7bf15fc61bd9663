// Stops set on the Liechtenstein sample's map show their pictures, the
// start, intermediate and end pictures standing over the point, with the
// numbered disc; the pictures' background lets the map show through.
#include <QApplication>
#include <QImage>

#include "app/image_services.h"
#include "route/draw/route_drawer.h"
#include "route/draw/route_markers.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;

class StopPicturesTest : public testing::RouteAppFixture {
 protected:
  static QImage Drawn(CKestrinDoc* doc) {
    CKestrinView* view = ViewOf(doc);
    view->InvalidateMapBitmap();
    view->repaint();
    QApplication::processEvents();
    return view->BackingImage().copy();
  }
  // The program's image services, as its main function installs them: they
  // read the pictures among its resources.
  ImageServices image_services_;
};

TEST_F(StopPicturesTest, EachStopShowsItsPictureAboveItsDisc) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  const std::vector<RouteStop> stops = {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode),
                                        NodeStop(doc, kBalzersNode)};
  GeoPoint at[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(StopPosition(doc->data().network(), stops[static_cast<size_t>(i)], &at[i]));
  ViewOf(doc)->ZoomToArea(GeoPoint{at[0].lon - 20000, at[0].lat + 20000}, GeoPoint{at[2].lon + 20000, at[2].lat - 20000});
  testing::Settle();
  const QImage bare = Drawn(doc);
  SetRoute(doc, ROUTE_POINT_TO_POINT, {stops[0], stops[1], stops[2]});
  const QImage marked = Drawn(doc);

  constexpr int w = RouteDrawer::kStopWidth, h = RouteDrawer::kStopHeight;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    WindowPoint p;
    ASSERT_TRUE(ViewOf(doc)->viewport().GeoToWindow(at[i].lon, at[i].lat, &p));
    // Start and intermediate pictures stand centred over the point, the end
    // picture right of it.
    const int left = i == 2 ? p.x : p.x - w / 2;
    // The part of the picture above the numbered disc (which needs at least
    // 28 pixels over the point).
    const QRect above(left, p.y - h, w, h - 32);
    ASSERT_TRUE(marked.rect().contains(above)) << above.x() << "," << above.y();
    int changed = 0, magenta = 0;
    for (int y = above.top(); y <= above.bottom(); ++y)
      for (int x = above.left(); x <= above.right(); ++x) {
        changed += marked.pixel(x, y) != bare.pixel(x, y);
        magenta += QColor(marked.pixel(x, y)) == QColor(255, 0, 255);
      }
    EXPECT_GT(changed, w * 4) << "no picture over the disc";
    EXPECT_EQ(magenta, 0) << "the picture's background is drawn";
    EXPECT_LT(changed, w * (h - 32)) << "the picture hides the whole map";
  }
}

}  // namespace
}  // namespace tebin
