// The route commands on the road network of Liechtenstein: the search
// driver, its answers to a route that does not exist, and the settings it
// derives for each search.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/route/commands_host.h"
#include "tests/route/liechtenstein_net.h"
#include "tests/support/dialog_test.h"
#include "tebin/ui/commands.h"
#include "foundation/util/text_utils.h"

namespace tebin::testing {
namespace {

constexpr uint32_t kVaduz = 527;
constexpr uint32_t kRuggell = 2333;

class RouteCommandsTest : public RouteCommandsFixture {
 protected:
  // Expected texts are fetched by id from the string table, so a reworded message does not break
  // the tests.
  std::string Text(uint32_t id) const { return strings_.Get(id); }
};

// Checks the command driver against the bare engine: each sample route is searched through
// FindRoute, then again on a separate CPath given the same vehicles, weights and turn times, and
// the lengths and travel times must agree. Any setting the driver derives differently shows up as
// a difference here.
TEST_F(RouteCommandsTest, FindRouteGivesTheEngineItineraryForEachSampleRoute) {
  for (const LiechtensteinRoute& r : kLiechtensteinRoutes) {
    SetStops({r.from, r.to});
    ASSERT_TRUE(commands_->state().routeReady);
    commands_->FindRoute(true, false);
    CPath& path = host_->path();
    ASSERT_TRUE(path.routeDone()) << r.from << "->" << r.to;
    EXPECT_TRUE(hooks_.boxes().empty());

    // The same search on the engine alone, with the driver's settings.
    CPath engine;
    ASSERT_EQ(engine.AttachNetwork(db_), 0);
    // The vehicle is chosen by index, so the second engine needs the same table for the index to
    // mean the same vehicle.
    engine.vehicles() = path.vehicles();
    // The bare engine has no document to take its criterion from, so the weights are given by
    // hand, all on the first one.
    engine.SetWeights(1, 0, 0);
    // Worked on as a copy, so the turn times filled in below never reach the document's own
    // settings.
    RouteParams params = host_->settings.params;
    for (int sign = 0; sign < kNodeSigns; ++sign) {
      // The two tables are indexed the other way round: parameters by sign and then sector, the
      // network's timing by sector and then sign.
      for (int s = 0; s < kTurnSectors; ++s) params.TurnTimes[sign][s] = db_->timing().sectors[s].TurnTime[sign];
    }
    ASSERT_EQ(RoutePointToPoint(engine, {LiechtensteinStop(r.from), LiechtensteinStop(r.to)}, params), PATH_OK);
    EXPECT_EQ(path.GetRouteLength(), engine.GetRouteLength());
    // Durations are compared rather than clock times, so the two searches need not share a
    // departure time.
    EXPECT_EQ(path.GetArrivalTime() - path.departureTime(), engine.GetArrivalTime() - engine.departureTime());

    // The itinerary waits, filled and hidden, with the route's totals.
    const ItineraryTable& table = host_->itinerary_report()->table();
    ASSERT_GT(table.row_count(), 0u);
    // The last row carries running totals, so its step length is the length of the whole route.
    EXPECT_EQ(table.rows().back().stepLength, engine.GetRouteLength());
    EXPECT_EQ(table.rows().back().stepTime, engine.GetArrivalTime() - engine.departureTime());
    EXPECT_FALSE(host_->itinerary_report()->isVisible());
    // Two stops make one leg, hence one node count.
    EXPECT_EQ(commands_->state().legNodeCounts.size(), 1u);
    EXPECT_EQ(commands_->state().legNodeCounts[0], path.legs()[0].nodeCount);
  }
  // Each search refreshes the views exactly once, and setting up the stops adds no refresh.
  EXPECT_EQ(host_->refreshes, static_cast<int>(std::size(kLiechtensteinRoutes)));
  // Analizza shows the itinerary built by the search.
  commands_->ShowItinerary(true);
  EXPECT_TRUE(host_->itinerary_report()->isVisible());
}

TEST_F(RouteCommandsTest, NoPathAsksAndCancelLeavesTheStops) {
  host_->settings.params.Vehicle = 3;  // a lorry cannot reach Balzers
  SetStops({kVaduz, kBalzersNode});
  // Set by hand so that finding it false afterwards proves the failed search cleared it.
  commands_->state().routeText = true;
  const std::vector<RouteStop> stops = host_->path().stops();
  hooks_.QueueAnswer(IDCANCEL);
  commands_->FindRoute(true, false);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  // The question as the program words it, with nothing before it.
  EXPECT_EQ(hooks_.boxes()[0].text, Text(63061));
  EXPECT_EQ(hooks_.boxes()[0].flags, static_cast<uint32_t>(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_FALSE(commands_->state().routeText);
  EXPECT_FALSE(host_->path().routeDone());
  EXPECT_EQ(host_->path().stops(), stops) << "the stops stay as they were";
  // A wait begun for the search has to be ended on the failing path too.
  EXPECT_EQ(hooks_.wait_depth(), 0);
}

// A stop on a footpath far from any road a lorry may use: it is named in a
// box of its own before the question, and Annulla leaves the stops as they
// were.
TEST_F(RouteCommandsTest, AStopWithNoUsableRoadNearIsNamed) {
  // The net has two parts that do not touch. The stop p lies on an ordinary segment, while far has
  // only a segment of capacity 0, so the lorry can use nothing near it. The test builds its own
  // host and commands, because the fixture's are bound to the Liechtenstein network.
  TempDir net_dir;
  RouteNet net(net_dir.path(), 36);
  const uint32_t p = net.Node(0, 0), q = net.Node(1, 0), far = net.Node(5, 5), far2 = net.Node(6, 5);
  net.Segment(p, q, 100);
  RouteNet::Seg footpath;
  footpath.capacity = 0;
  net.Segment(far, far2, footpath);
  CommandsHost host(&net.db(), dir_.path());
  host.settings.params.Vehicle = 3;
  RouteCommands commands(&host);
  for (uint32_t n : {p, far}) ASSERT_EQ(host.path().AppendStop(net.NodeStop(n)), PATH_OK);
  commands.SetRouteType(ROUTE_POINT_TO_POINT);
  const std::vector<RouteStop> stops = host.path().stops();
  hooks_.QueueAnswer(IDCANCEL);
  commands.FindRoute(true, false);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  // The stops are counted from 1 for the user, so far, the second of the two, is named as "2".
  EXPECT_EQ(hooks_.boxes()[0].text, FillPlaceholders(Text(63950), {"2"}));
  EXPECT_EQ(hooks_.boxes()[0].flags, static_cast<uint32_t>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(hooks_.boxes()[1].text, Text(63061));
  EXPECT_EQ(host.path().stops(), stops);
  EXPECT_FALSE(host.path().routeDone());
}

// Each Yes starts another search that fails again and asks again: two times Yes and one Cancel
// make three boxes. The limits are raised in working values only, so the document's copy must
// compare equal afterwards.
TEST_F(RouteCommandsTest, YesRaisesTheWorkingLimitsOnlyAndAsksAgain) {
  host_->settings.params.Vehicle = 3;
  SetStops({kVaduz, kBalzersNode});
  const auto limits = host_->settings.params.MaxDistancePerLevel;
  hooks_.QueueAnswer(IDYES);
  hooks_.QueueAnswer(IDYES);
  hooks_.QueueAnswer(IDCANCEL);
  commands_->FindRoute(true, false);
  EXPECT_EQ(hooks_.boxes().size(), 3u);
  EXPECT_EQ(host_->settings.params.MaxDistancePerLevel, limits) << "the document's limits stay";
}

// Of the three stops only Balzers is dropped, which moves Ruggell from index 2 to index 1. The
// second search succeeds without a further question, so there is one box in all.
TEST_F(RouteCommandsTest, NoDeletesTheUnreachedStopsAndSearchesAgain) {
  host_->settings.params.Vehicle = 3;
  // Balzers in the middle cannot be reached by lorry; Vaduz to Ruggell can.
  SetStops({kVaduz, kBalzersNode, kRuggell});
  hooks_.QueueAnswer(IDNO);
  commands_->FindRoute(true, false);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, Text(63061));
  ASSERT_EQ(host_->path().stops().size(), 2u);
  EXPECT_EQ(host_->path().stops()[1].nodeId, kRuggell);
  EXPECT_TRUE(host_->path().routeDone());
  EXPECT_EQ(host_->tool, kToolNone);
}

// Deleting the unreached stop leaves one of two, too few for a route. The second box says so, and
// no search follows.
TEST_F(RouteCommandsTest, NoWithTooFewStopsLeftSaysSo) {
  host_->settings.params.Vehicle = 3;
  SetStops({kVaduz, kBalzersNode});
  hooks_.QueueAnswer(IDNO);
  commands_->FindRoute(true, false);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[1].text, Text(63348));
  EXPECT_EQ(host_->path().stops().size(), 1u);
  EXPECT_FALSE(host_->path().routeDone());
  EXPECT_TRUE(commands_->state().routeReady) << "only Cancella clears the ready state";
}

// CancelAfter(0) cancels at once. Unlike a route that cannot be found, a cancelled search asks
// nothing, but it still clears the route text.
TEST_F(RouteCommandsTest, EscapeEndsTheSearchSilently) {
  SetStops({kBalzersNode, kRuggell});
  commands_->state().routeText = true;
  hooks_.CancelAfter(0);
  commands_->FindRoute(true, false);
  EXPECT_TRUE(hooks_.boxes().empty());
  EXPECT_FALSE(commands_->state().routeText);
  EXPECT_FALSE(host_->path().routeDone());
}

// The first call finds no computed route, so it neither searches nor shows anything. The second,
// after a search, computes again with the whole weight on length, sends the show command once and
// centres the view on the first stop.
TEST_F(RouteCommandsTest, CriterionOnAComputedRouteSearchesAndShowsIt) {
  SetStops({kVaduz, kRuggell});
  commands_->SetCriterionShortest();
  EXPECT_FALSE(host_->path().routeDone()) << "no route yet: only the values change";
  EXPECT_EQ(host_->show_commands, 0);
  commands_->FindRoute(true, false);
  commands_->SetCriterionShortest();
  EXPECT_FLOAT_EQ(host_->path().weightLength(), 1.0f);
  EXPECT_EQ(host_->show_commands, 1);
  ASSERT_EQ(host_->centred.size(), 1u);
  EXPECT_EQ(host_->centred[0].nodeId, kVaduz);
}

TEST_F(RouteCommandsTest, ReachabilityTypeMakesTrovaAReachabilitySearch) {
  SetStops({kVaduz});
  commands_->SetRouteType(ROUTE_REACHABILITY);
  ASSERT_TRUE(commands_->state().routeReady);
  // The first value is in minutes and the engine's bound in seconds: 5 * 60 gives the 300 expected
  // below.
  for (auto& band : host_->settings.ZoneLimit) band = {5, 3000};
  commands_->FindRoute(true, false);
  EXPECT_TRUE(host_->path().reachDone());
  EXPECT_EQ(host_->path().reachBounds()[0], 300u) << "minutes to seconds for a pure time criterion";
  EXPECT_FALSE(commands_->state().reachOutlines[0].empty());
}

TEST_F(RouteCommandsTest, ClearRouteDropsEverything) {
  SetStops({kVaduz, kRuggell});
  commands_->FindRoute(true, false);
  // Switched on by hand, so the check below does not depend on the search having set it.
  commands_->state().routeText = true;
  commands_->ClearRoute(true);
  EXPECT_TRUE(host_->path().stops().empty());
  EXPECT_FALSE(host_->path().routeDone());
  EXPECT_FALSE(commands_->state().routeReady);
  EXPECT_FALSE(commands_->state().routeText);
  EXPECT_TRUE(commands_->state().legNodeCounts.empty());
  EXPECT_EQ(host_->itinerary_report()->table().row_count(), 0u);
}

// The table holds, for each route type, whether via stops and an end stop may be set: a circuit
// takes via stops but no end, and reachability takes neither. The circuit command is queried for
// each type and must be checked only for its own.
TEST_F(RouteCommandsTest, UpdateRulesFollowTheRouteTypeAndTheResult) {
  struct Case {
    int32_t type;
    bool via, end;
  };
  for (const Case& c : {Case{ROUTE_POINT_TO_POINT, true, true}, Case{ROUTE_CIRCUIT, true, false},
                        Case{ROUTE_ONE_TO_MANY, false, true}, Case{ROUTE_MANY_TO_ONE, false, true},
                        Case{ROUTE_REACHABILITY, false, false}}) {
    commands_->SetRouteType(c.type);
    CommandUi via(kCmdRouteVia), end(kCmdRouteEnd), type(kCmdTypeCircuit);
    commands_->UpdateRouteViaCommand(via);
    commands_->UpdateRouteEndCommand(end);
    commands_->UpdateRouteTypeCommand(type, ROUTE_CIRCUIT);
    EXPECT_EQ(via.enabled(), c.via) << c.type;
    EXPECT_EQ(end.enabled(), c.end) << c.type;
    EXPECT_EQ(type.check(), c.type == ROUTE_CIRCUIT ? 1 : 0);
  }
  host_->settings.params.Vehicle = 0;  // a pedestrian: the criteria do not apply
  CommandUi fastest(kCmdFastest);
  commands_->UpdateCriterionCommand(fastest, 100, 0, 0);
  EXPECT_FALSE(fastest.enabled());
  // The check mark follows the weights, not the vehicle: a command can be greyed and still
  // checked.
  EXPECT_EQ(fastest.check(), 1);
  // The table has four vehicles, so index 9 must grey the command rather than be used to read an
  // entry.
  host_->settings.params.Vehicle = 9;  // past the table
  commands_->UpdateCriterionCommand(fastest, 100, 0, 0);
  EXPECT_FALSE(fastest.enabled());

  // Nothing has been searched in this test, so there is no result for these two commands to show.
  CommandUi show(kCmdShowRoute);
  commands_->UpdateShowRouteCommand(show);
  EXPECT_FALSE(show.enabled());
  CommandUi averages(kCmdSecondSummary);
  commands_->UpdateAveragesCommand(averages);
  EXPECT_FALSE(averages.enabled());
}

// Each weight is divided by the sum of the three, so 0, 20, 100 becomes 0, 20/120 and 100/120.
// Vehicle class 0 ignores the weights, and a sum of 0 also falls back to time only instead of
// dividing.
TEST(RouteCommandSettings, CriterionWeightsSumToOneAndNeverDivideByZero) {
  struct Case {
    uint8_t vehicle_class, alpha, beta, gamma;
    float time, length, toll;
  };
  const Case cases[] = {
      {2, 100, 0, 0, 1, 0, 0},         {2, 0, 100, 0, 0, 1, 0},      {2, 100, 0, 100, 0.5f, 0, 0.5f},
      {2, 0, 20, 100, 0, 20.0f / 120, 100.0f / 120},
      {0, 0, 20, 100, 1, 0, 0},  // pedestrians: time only
      {3, 0, 0, 0, 1, 0, 0},     // nothing chosen: time only
  };
  for (const Case& c : cases) {
    // No valid weight is negative, so an output left unwritten fails the comparison.
    float t = -1, l = -1, x = -1;
    RouteCommands::CriterionWeights(c.vehicle_class, c.alpha, c.beta, c.gamma, &t, &l, &x);
    EXPECT_FLOAT_EQ(t, c.time);
    EXPECT_FLOAT_EQ(l, c.length);
    EXPECT_FLOAT_EQ(x, c.toll);
  }
}

TEST(RouteCommandSettings, SystemClockGivesDayHourMinuteAndWeek) {
  std::tm t{};
  t.tm_year = 2023 - 1900;
  // Months in std::tm count from 0, so 11 is December.
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 18;
  t.tm_min = 5;
  // std::tm counts days from Sunday as 0, the route parameters from Monday as 0, so Sunday has to
  // come out as 6.
  t.tm_wday = 0;  // Sunday
  RouteParams p;
  RouteCommands::ApplyClock(t, &p);
  EXPECT_EQ(p.Day, 6);
  EXPECT_EQ(p.Week, 48);
  EXPECT_EQ(p.Hour, 18);
  EXPECT_EQ(p.Minute, 5);
}

}  // namespace
}  // namespace tebin::testing
