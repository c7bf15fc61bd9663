/*
 * Opens the route statistics dialog with figures for a single level and checks the texts it shows,
 * then calls its static bar and number formatters directly at their edge values.
 */
#include <QImage>
#include <QWidget>

#include "route/dialogs/route_stats_dlg.h"
#include "tests/route/dlg_fixture.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {
namespace {

class RouteStatsDlgTest : public RouteDialogTest {};

TEST_F(RouteStatsDlgTest, ARouteOnOneLevelFillsItsRowAndTheTotals) {
  CRouteStatsDlg dlg(nullptr, 14);
  // Only index 3 gets data, and it feeds the N30 row. 12345 is divided by 1000 and shown with two
  // decimals, so 12.345 reads 12.35.
  dlg.lengths[3] = 12345;
  dlg.times[3] = 360000 + 61;  // 100 hours and a minute and a second
  int legends = 0;
  dlg.show_legend = [&] { ++legends; };
  for (auto& pen : dlg.pens) pen = QPen(Qt::black, 3);
  RunModal(dlg, [&] {
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN30Km), "12.35");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN30KmPercent), "100.0");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN30Time), "100:01:01");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN30TimePercent), "100.0");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN0KmPercent), "0.0");
    EXPECT_EQ(dlg.ItemText(res::kCtlFirstTime), "000:00:00");
    EXPECT_EQ(dlg.ItemText(res::kCtlTotalLabel), "12.35");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsTotalTime), "100:01:01");
    // No costs at all: the percentages read 0.0 instead of dividing by zero.
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsTotalCost), "0");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStatsN30CostPercent), "0.0");
    dlg.grab();  // paints the bars and sample lines without failing
    Click(dlg, res::kCtlLegend);
    Click(dlg, IDOK);
  });
  EXPECT_EQ(legends, 1);
  EXPECT_EQ(dlg.result_code(), IDOK);
}

TEST(RouteStatsFormat, BarsAndTotalsStaySoundAtTheEdges) {
  EXPECT_EQ(CRouteStatsDlg::BarPixels(0, 100, 200), 0);
  // A total of zero must give an empty bar instead of a division by zero. Otherwise the bar is the
  // value's share of the width: 50 of 100 over 200 pixels is 100.
  EXPECT_EQ(CRouteStatsDlg::BarPixels(50, 0, 200), 0);
  EXPECT_EQ(CRouteStatsDlg::BarPixels(50, 100, 200), 100);
  EXPECT_EQ(CRouteStatsDlg::BarPixels(100, 100, 200), 200);
  EXPECT_EQ(CRouteStatsDlg::FormatPercent(1, 3), "33.3");
  // 5000000000 does not fit in 32 bits, so this fails if the length is narrowed on its way to the
  // text.
  EXPECT_EQ(CRouteStatsDlg::FormatKm(5000000000ull), "5000000.00");
}

}  // namespace
}  // namespace tebin::testing
