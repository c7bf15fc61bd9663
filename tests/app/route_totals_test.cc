// The figures of one route as a person meets them on the sample sets: the
// statistics dialog shows the itinerary's totals, the status bar and the
// itinerary give the same time.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include "app/ktr_bars.h"
#include "app/main_frame.h"
#include "route/dialogs/route_stats_dlg.h"
#include "route/draw/route_markers.h"
#include "route/engine/route_step.h"
#include "route/ui/itinerary_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;

class RouteTotalsTest : public testing::RouteAppFixture {
 protected:
  // Percorsi by "Da" and "A" of the route tool bar, as typed.
  void RouteByNames(CKestrinDoc* doc, const char* from, const char* to) {
    Activate(doc);
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolbarRoutes));
    QApplication::processEvents();
    CKTRToolBar* bar = app_->main_window()->toolbar();
    ASSERT_NE(bar, nullptr);
    bar->box(kBoxFrom)->SetEditText(from);
    doc->data().OnRouteBox(kBoxFrom);
    bar->box(kBoxTo)->SetEditText(to);
    doc->data().OnRouteBox(kBoxTo);
    QApplication::processEvents();
    ASSERT_TRUE(doc->data().path().routeDone());
  }
  static const RouteStep& LastRow(CKestrinDoc* doc) { return Report(doc)->table().rows().back(); }
};

TEST_F(RouteTotalsTest, StatisticsShowTheItinerarysTotalsWithSamplesBesideTheLevelNumbers) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode)});
  Find(doc);
  ShowItinerary(doc);
  const RouteStep last = LastRow(doc);
  std::string km_total, time_total;
  std::vector<std::string> level_km;
  bool samples_apart = true;
  testing::OnNextModal([&](Dialog* dialog) {
    km_total = FromQString(qobject_cast<QLabel*>(dialog->Item(res::kCtlTotalLabel))->text());
    time_total = FromQString(qobject_cast<QLabel*>(dialog->Item(res::kCtlRouteStatsTotalTime))->text());
    auto* stats = dynamic_cast<CRouteStatsDlg*>(dialog);
    ASSERT_NE(stats, nullptr);
    for (uint32_t metres : stats->lengths) level_km.push_back(CRouteStatsDlg::FormatKm(metres));
    // Each level's sample cell holds no text and no other text lies over it.
    for (int id : stats->label_ids()) {
      QWidget* cell = dialog->Item(id);
      ASSERT_NE(cell, nullptr) << id;
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label == cell || label->text().isEmpty() || !label->isVisible()) continue;
        if (label->geometry().intersects(cell->geometry())) samples_apart = false;
      }
      if (!qobject_cast<QLabel*>(cell)->text().isEmpty()) samples_apart = false;
    }
    Press(dialog, IDOK);
  });
  ASSERT_TRUE(Report(doc)->SendCommand(kCmdReportStatistics));

  EXPECT_EQ(km_total, CRouteStatsDlg::FormatKm(last.stepLength)) << "the kilometres of the itinerary";
  EXPECT_EQ(time_total, CRouteStatsDlg::FormatTime(last.stepTime)) << "the time of the itinerary";
  ASSERT_EQ(level_km.size(), 14u) << "one row per road level, no more";
  EXPECT_NE(km_total, "0.00");
  EXPECT_TRUE(samples_apart) << "a pen sample is drawn through a level's number";
}

TEST_F(RouteTotalsTest, TheStatusBarAndTheItineraryGiveOneTimeForTheRoute) {
  CKestrinDoc* doc = Open("liechtenstein");
  RouteByNames(doc, "Schaan", "Eschen");
  ShowItinerary(doc);
  const RouteStep& last = LastRow(doc);
  CPath& path = doc->data().path();
  const uint32_t shown = path.GetArrivalTime() - path.ComputeDepartureTime();
  EXPECT_EQ(shown, last.stepTime) << "status bar and itinerary total";
  // The statistics add up to the same time.
  uint32_t by_level = 0;
  for (uint32_t t : path.timeByLevel()) by_level += t;
  EXPECT_EQ(by_level, last.stepTime);
  const std::string& chronometer = doc->data().route()->commands().state().chronometer;
  EXPECT_NE(chronometer.find(FormatChronometer(shown, path.GetRouteLength())), std::string::npos) << chronometer;
}

// Statistiche gave 28:19 for Balzers, Vaduz and Triesenberg, whose itinerary
// ends at 27:01: a path that runs over a stop's point counted the whole
// segment's time by its level, though the leg starts (or ends) at the point.
struct TotalsCase {
  const char* from;
  const char* via;  // null for a route of two stops
  const char* to;
};
class RouteTotalsByNamesTest : public RouteTotalsTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(RouteTotalsByNamesTest, TheLevelsAddUpToTheItinerarysTimeAndLength) {
  CKestrinDoc* doc = Open("liechtenstein");
  const TotalsCase& c = GetParam();
  if (c.via == nullptr) {
    RouteByNames(doc, c.from, c.to);
  } else {
    // The stops each name gives, placed as the tool bar places them.
    RouteByNames(doc, c.from, c.via);
    const std::vector<RouteStop> first = doc->data().path().stops();
    RouteByNames(doc, c.via, c.to);
    const std::vector<RouteStop> second = doc->data().path().stops();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    SetRoute(doc, ROUTE_POINT_TO_POINT, {first[0], second[0], second[1]});
    Find(doc);
  }
  ShowItinerary(doc);
  const RouteStep& last = LastRow(doc);
  CPath& path = doc->data().path();
  uint64_t seconds = 0, metres = 0;
  for (uint32_t t : path.timeByLevel()) seconds += t;
  for (uint32_t m : path.lengthByLevel()) metres += m;
  EXPECT_EQ(seconds, last.stepTime);
  EXPECT_EQ(metres, last.stepLength);
}

INSTANTIATE_TEST_SUITE_P(Towns, RouteTotalsByNamesTest,
                         ::testing::Values(TotalsCase{"Balzers", nullptr, "Vaduz"},
                                           TotalsCase{"Vaduz", nullptr, "Triesenberg"},
                                           TotalsCase{"Triesenberg", nullptr, "Balzers"},
                                           TotalsCase{"Schaan", nullptr, "Eschen"},
                                           TotalsCase{"Balzers", "Vaduz", "Triesenberg"}));

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// On the Monaco sample "Più corto" gave a route a metre longer than "Più
// veloce" between the same places (costs cut to whole units at every node),
// and between stops on segments, routes that went round by the wrong end of
// a stop's segment.
struct CriteriaCase {
  const char* name;
  uint32_t from, to;  // nodes, or segments (a stop in the middle of their first stretch)
  bool on_segments;
};
class RouteCriteriaTest : public RouteTotalsTest, public ::testing::WithParamInterface<CriteriaCase> {};

TEST_P(RouteCriteriaTest, PiuCortoIsNeverLongerThanPiuVeloce) {
  CKestrinDoc* doc = Open("monaco");
  const CriteriaCase& c = GetParam();
  const auto stop = [&](uint32_t id) {
    if (!c.on_segments) return NodeStop(doc, id);
    RouteStop s;
    s.networkId = doc->data().network().network_id();
    s.segmentId = id;
    return s;
  };
  uint32_t length[2] = {};
  for (const int criterion : {res::kCmdShortest, res::kCmdFastest}) {
    Command(doc, criterion);
    SetRoute(doc, ROUTE_POINT_TO_POINT, {stop(c.from), stop(c.to)});
    Find(doc);
    length[criterion == res::kCmdFastest] = doc->data().path().GetRouteLength();
  }
  EXPECT_LE(length[0], length[1]) << "Più corto " << length[0] << " m, Più veloce " << length[1] << " m";
}

INSTANTIATE_TEST_SUITE_P(Monaco, RouteCriteriaTest,
                         ::testing::Values(CriteriaCase{"Nodes", 57, 3, false},
                                           CriteriaCase{"Segments", 334, 1065, true}),
                         [](const ::testing::TestParamInfo<CriteriaCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tebin
