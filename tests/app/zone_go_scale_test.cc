// Rete > Zona > Nuovo on the Liechtenstein sample, a zone of Vaduz and
// Schaan, "Vai": the map takes the most detailed scale of the set's list
// at which the whole zone is in the window.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include "app/doc_netedit_topic.h"
#include "netdb/ui/name_combos.h"
#include "netedit/engine/segment_matching.h"
#include "netedit/ui/segment_select_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/ui/zoom_dialog.h"

namespace tebin {
namespace {

class ZoneGoScaleTest : public testing::RouteAppFixture {};

TEST_F(ZoneGoScaleTest, VaiTakesTheMostDetailedListScaleThatHoldsTheZone) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  testing::Settle();
  CKestrinView* view = ViewOf(doc);
  testing::OnNextModal([&](Dialog* d) {
    auto* select = dynamic_cast<CSegmentSelectDlg*>(d);
    ASSERT_NE(select, nullptr);
    for (const char* town : {"Vaduz", "Schaan"}) {
      ASSERT_TRUE(select->SelectAttribute(SATTR_TOWN));
      select->ItemAs<QComboBox>(res::kCtlOperator)->setCurrentIndex(0);  // "="
      select->value_box()->SetEditText(town);
      select->ItemAs<QAbstractButton>(res::kCtlSegmentSelectAdd)->click();
    }
    ASSERT_EQ(select->conditions.count(), 2);
    select->ItemAs<QAbstractButton>(res::kCtlGo)->click();
  });
  Command(doc, res::kCmdAreaNew);
  testing::Settle();

  GeoRect area;
  ASSERT_TRUE(doc->data().netedit_topic().zone_matches().MatchingArea(&area));
  EXPECT_EQ(view->viewport().zoom(), 100000.0) << "1:100.000 holds Vaduz and Schaan";
  // The whole zone is in the window.
  for (GeoPoint corner : {GeoPoint{area.west, area.north}, GeoPoint{area.east, area.south}}) {
    WindowPoint p;
    ASSERT_TRUE(view->viewport().GeoToWindow(corner.lon, corner.lat, &p));
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < view->viewport().client_width() &&
                p.y < view->viewport().client_height())
        << p.x << "," << p.y << " in " << view->viewport().client_width() << "x" << view->viewport().client_height();
  }
  // And 1:50.000 would not hold it: the zone spans more than the window there.
  MapPoint a, b;
  ASSERT_TRUE(view->raster_map()->GeoToMap(area.west, area.north, &a));
  ASSERT_TRUE(view->raster_map()->GeoToMap(area.east, area.south, &b));
  const double span_x = std::abs(static_cast<double>(b.x) - a.x) * 10000.0 / 50000.0;
  const double span_y = std::abs(static_cast<double>(b.y) - a.y) * 10000.0 / 50000.0;
  EXPECT_TRUE(span_x > view->viewport().client_width() || span_y > view->viewport().client_height());
}

}  // namespace
}  // namespace tebin
