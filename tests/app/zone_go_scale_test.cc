// Rete > Zona > Nuovo on the Liechtenstein sample, a zone of some towns,
// "Vai": the map takes the most detailed scale of the set's list at which
// the whole zone is in the window.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <vector>

#include "app/doc_netedit_topic.h"
#include "netdb/ui/name_combos.h"
#include "netedit/engine/segment_matching.h"
#include "netedit/ui/segment_select_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "foundation/util/settings.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/ui/zoom_dialog.h"

namespace tebin {
namespace {

class ZoneGoScaleTest : public testing::RouteAppFixture {};

// Zones of one or more towns in windows of several shapes: in each the map
// takes the most detailed list scale that holds the zone across and down.
TEST_F(ZoneGoScaleTest, VaiTakesTheMostDetailedListScaleThatHoldsTheZone) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  testing::Settle();
  CKestrinView* view = ViewOf(doc);
  std::vector<double> list;
  for (const std::string& text : ReadScaleList(view->map_set_file())) list.push_back(CZoomDlg::ParseScale(text));
  std::sort(list.begin(), list.end());
  ASSERT_GE(list.size(), 3u);
  const struct {
    std::vector<const char*> towns;
    QSize window;
    double scale;  // 0: not stated
  } cases[] = {
      {{"Vaduz", "Schaan"}, QSize(1200, 900), 100000},
      {{"Vaduz", "Schaan"}, QSize(1400, 420), 0},
      {{"Vaduz", "Schaan"}, QSize(520, 900), 0},
      {{"Triesen", "Vaduz"}, QSize(1400, 420), 0},
      {{"Planken", "Gamprin"}, QSize(520, 900), 0},
      {{"Planken", "Gamprin"}, QSize(1400, 420), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.towns.front() << "+" << c.towns.back() << " in " << c.window.width()
                                      << "x" << c.window.height());
    app_->main_window()->resize(c.window);
    testing::Settle();
    testing::OnNextModal([&](Dialog* d) {
      auto* select = dynamic_cast<CSegmentSelectDlg*>(d);
      ASSERT_NE(select, nullptr);
      for (const char* town : c.towns) {
        ASSERT_TRUE(select->SelectAttribute(SATTR_TOWN));
        select->ItemAs<QComboBox>(res::kCtlOperator)->setCurrentIndex(0);  // "="
        select->value_box()->SetEditText(town);
        select->ItemAs<QAbstractButton>(res::kCtlSegmentSelectAdd)->click();
      }
      ASSERT_EQ(select->conditions.count(), static_cast<int>(c.towns.size()));
      select->ItemAs<QAbstractButton>(res::kCtlGo)->click();
    });
    Command(doc, res::kCmdAreaNew);
    testing::Settle();

    GeoRect area;
    ASSERT_TRUE(doc->data().netedit_topic().zone_matches().MatchingArea(&area));
    const Viewport& viewport = view->viewport();
    const int width = viewport.client_width(), height = viewport.client_height();
    const auto chosen = std::find(list.begin(), list.end(), viewport.zoom());
    ASSERT_NE(chosen, list.end()) << viewport.zoom() << " is a scale of the list";
    EXPECT_TRUE(c.scale == 0 || viewport.zoom() == c.scale) << viewport.zoom();
    // The whole zone is in the window.
    for (GeoPoint corner : {GeoPoint{area.west, area.north}, GeoPoint{area.east, area.south}}) {
      WindowPoint p;
      ASSERT_TRUE(viewport.GeoToWindow(corner.lon, corner.lat, &p));
      EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < width && p.y < height)
          << p.x << "," << p.y << " at 1:" << viewport.zoom() << " in " << width << "x" << height;
    }
    // And the next finer scale would not hold it: the zone spans more than
    // the window there.
    ASSERT_NE(chosen, list.begin()) << "a zone of towns needs more than the finest scale";
    const double finer = *(chosen - 1);
    MapPoint a, b;
    ASSERT_TRUE(view->raster_map()->GeoToMap(area.west, area.north, &a));
    ASSERT_TRUE(view->raster_map()->GeoToMap(area.east, area.south, &b));
    const double span_x = std::abs(static_cast<double>(b.x) - a.x) * 10000.0 / finer;
    const double span_y = std::abs(static_cast<double>(b.y) - a.y) * 10000.0 / finer;
    EXPECT_TRUE(span_x > width || span_y > height) << span_x << "x" << span_y << " at 1:" << finer;
  }
}

}  // namespace
}  // namespace tebin
