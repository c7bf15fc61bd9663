// The route kinds beyond start-to-end, through the program on the
// Liechtenstein sample: one-to-many and many-to-one show one alternative at
// a time and Percorsi > Visualizza steps through every one of them;
// reachability draws its bands, fills the summary and leaves the status bar
// ready.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/current_objects.h"
#include "app/frame_lateral_topic.h"
#include "app/lateral_bar.h"
#include "route/dialogs/route_stops_dlg.h"
#include "route/ui/report_view.h"
#include "route/draw/route_markers.h"
#include "route/engine/path.h"
#include "route/ui/summary_lists.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/route_app_fixture.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;
using testing::kVaduzNode;

// A fifth node of the sample, in Triesen.
constexpr uint32_t kTriesenNode = 2700;

class RouteKindsTest : public testing::RouteAppFixture {
 protected:
  void FiveStops(CKestrinDoc* doc, int32_t type) {
    SetRoute(doc, type,
             {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode),
              NodeStop(doc, kSchaanNode), NodeStop(doc, kTriesenNode)});
  }
  static std::pair<uint16_t, uint16_t> ShownLeg(CKestrinDoc* doc) {
    CPath& path = doc->data().path();
    uint16_t from = 0, to = 0;
    path.GetLegStops(path.shownAlternative(), &from, &to);
    return {from, to};
  }
  bool ShowRouteEnabled(CKestrinDoc* doc) {
    Activate(doc);
    return app_->main_window()->QueryCommandState(res::kCmdShowRoute).enabled();
  }
};

struct KindCase {
  int32_t type;
  bool common_start;  // one-to-many: stop 0 starts every leg; many-to-one: it ends every leg
};

class RouteAlternativesTest : public RouteKindsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RouteAlternativesTest, VisualizzaStepsThroughEveryAlternativeAndBack) {
  const KindCase c = GetParam();
  CKestrinDoc* doc = Open("liechtenstein");
  FiveStops(doc, c.type);
  Find(doc);
  QApplication::processEvents();
  const QImage drawn = ViewOf(doc)->BackingImage().copy();
  CPath& path = doc->data().path();
  ASSERT_EQ(path.GetLegCount(), 4);
  EXPECT_EQ(path.shownAlternative(), 0);
  EXPECT_TRUE(doc->data().route()->commands().state().routeText) << "Trova shows the first alternative";
  ASSERT_TRUE(ShowRouteEnabled(doc)) << "Percorsi > Visualizza is offered";

  std::set<uint16_t> others;
  const auto first = ShownLeg(doc);
  for (int step = 0; step < 4; ++step) {
    const auto [from, to] = ShownLeg(doc);
    EXPECT_EQ(c.common_start ? from : to, 0) << step;
    others.insert(c.common_start ? to : from);
    Command(doc, res::kCmdShowRoute);
  }
  EXPECT_EQ(others, (std::set<uint16_t>{1, 2, 3, 4})) << "every other stop has its alternative";
  EXPECT_EQ(path.shownAlternative(), 0) << "the fifth step comes back to the first";
  EXPECT_EQ(ShownLeg(doc), first);
  // Each step replaces the leg on the map: back at the first, the map shows
  // what it showed after Trova, with no other leg or end marker left over.
  QApplication::processEvents();
  EXPECT_TRUE(ViewOf(doc)->BackingImage() == drawn) << "the map shows only the alternative shown";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RouteAlternativesTest,
                         ::testing::Values(KindCase{ROUTE_ONE_TO_MANY, true}, KindCase{ROUTE_MANY_TO_ONE, false}));

// Whether the picture holds pixels of a colour.
bool HasColour(const QImage& image, gdi::COLORREF colour) {
  const QRgb want = qRgb(gdi::GetRValue(colour), gdi::GetGValue(colour), gdi::GetBValue(colour));
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
  }
  return false;
}

TEST_F(RouteKindsTest, ReachabilityDrawsItsBandsFillsTheSummaryAndEndsReady) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_REACHABILITY,
           {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode),
            NodeStop(doc, kSchaanNode)});
  const QImage before = ViewOf(doc)->CaptureClientBitmap();
  Command(doc, res::kCmdFindRoute);
  CPath& path = doc->data().path();
  ASSERT_TRUE(path.reachDone());
  RouteViewState& state = doc->data().route()->commands().state();
  EXPECT_FALSE(state.reachOutlines[0].empty());

  DocRouteTopic* route = doc->data().route();
  auto* summary = dynamic_cast<CTPReport*>(route->reach_summary());
  ASSERT_NE(summary, nullptr);
  EXPECT_FALSE(summary->items().empty()) << "the summary lists what is reached";

  ViewOf(doc)->Invalidate();
  QApplication::processEvents();
  const QImage after = ViewOf(doc)->CaptureClientBitmap();
  const RouteSettings& settings = route->route_settings();
  int shown = 0;
  for (int band = 0; band < kReachBands; ++band) {
    const gdi::COLORREF colour = settings.zones[static_cast<size_t>(band)][0].Color;
    if (settings.ZoneLimit[static_cast<size_t>(band)][0] == 0 || HasColour(before, colour)) continue;
    shown += HasColour(after, colour) ? 1 : 0;
  }
  EXPECT_GT(shown, 0) << "the bands are drawn in their colours";
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_EQ(hooks_.status_texts().back(), LoadResString(res::kStrIdleMessage)) << "the status bar is ready again";

  // Percorsi > Analizza shows the summary window on the screen, not at 0,0.
  Command(doc, res::kCmdAnalyse);
  EXPECT_TRUE(summary->isVisible());
  EXPECT_NE(summary->frameGeometry().topLeft(), QPoint(0, 0));
}

// What a list window's menu bar shows: each pop-up's title, then its
// entries, one line per pop-up.
std::vector<std::string> MenuBarTexts(QMainWindow* window) {
  std::vector<std::string> lines;
  for (QAction* top : window->menuBar()->actions()) {
    std::string line = FromQString(top->text()) + ":";
    if (QMenu* popup = top->menu())
      for (QAction* entry : popup->actions())
        if (!entry->isSeparator()) line += " " + FromQString(entry->text());
    lines.push_back(line);
  }
  return lines;
}

// The summary on show when the language switches stays on show, its rows
// and its totals in the new language, and so do the menus of both summary
// windows.
TEST_F(RouteKindsTest, TheReachabilitySummaryFollowsTheLanguageSwitch) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_REACHABILITY, {NodeStop(doc, kVaduzNode), NodeStop(doc, kBalzersNode)});
  Command(doc, res::kCmdFindRoute);
  ASSERT_TRUE(doc->data().path().reachDone());
  Command(doc, res::kCmdAnalyse);
  DocRouteTopic* route = doc->data().route();
  const size_t rows = dynamic_cast<CTPReport*>(route->reach_summary())->items().size();
  ASSERT_GT(rows, 0u);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  QApplication::processEvents();
  auto* summary = dynamic_cast<CTPReport*>(route->reach_summary());
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisible());
  EXPECT_EQ(summary->windowTitle(), QStringLiteral("Summary"));
  ASSERT_EQ(summary->items().size(), rows);
  bool total = false;
  for (const ReachSummaryRow& row : summary->items()) total = total || row.first.rfind("Total up to ", 0) == 0;
  EXPECT_TRUE(total);
  const std::vector<std::string> english = {
      "&File: Print &setup... Print pre&view... &Print... &Export...", "&Options: &Columns... &Font..."};
  EXPECT_EQ(MenuBarTexts(summary), english);
  ASSERT_NE(route->second_summary(), nullptr);
  EXPECT_EQ(MenuBarTexts(route->second_summary()), english);

  app_->main_window()->SendCommand(res::kCmdItalian);
  QApplication::processEvents();
  const std::vector<std::string> italian = {
      "&File: &Imposta stampante... &Anteprima di stampa... &Stampa... &Esporta...", "&Opzioni: &Colonne... &Font..."};
  ASSERT_NE(route->reach_summary(), nullptr);
  EXPECT_EQ(MenuBarTexts(route->reach_summary()), italian);
  ASSERT_NE(route->second_summary(), nullptr);
  EXPECT_EQ(MenuBarTexts(route->second_summary()), italian);
}

// The towns reached are counted with the inhabitants the Città browser
// gives them, less their boroughs' (Vaduz's one borough has none of its
// own), and the totals add them up.
TEST_F(RouteKindsTest, TheReachabilitySummaryCountsTheTownsInhabitants) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_REACHABILITY, {NodeStop(doc, kVaduzNode)});
  Command(doc, res::kCmdFindRoute);
  ASSERT_TRUE(doc->data().path().reachDone());
  auto* summary = dynamic_cast<CTPReport*>(doc->data().route()->reach_summary());
  ASSERT_NE(summary, nullptr);
  std::map<std::string, uint32_t> towns;
  uint32_t places = 0, total = 0;
  for (const ReachSummaryRow& row : summary->items()) {
    if (row.kind == 0) places += row.inhabitants;
    if (row.kind == 0 && row.second.empty()) towns[row.first] = row.inhabitants;
    if (row.kind == 2) total = row.inhabitants;
  }
  for (const auto& [town, inhabitants] : {std::pair<std::string, uint32_t>{"Vaduz", 5229}, {"Triesen", 4913},
                                          {"Schaan", 5933}}) {
    ASSERT_EQ(towns.count(town), 1u) << town << " is reached";
    EXPECT_EQ(towns[town], inhabitants) << town;
  }
  EXPECT_EQ(total, places) << "the last running total";
}

TEST_F(RouteKindsTest, BandsThatReachNothingKeepNoMapAndEndReady) {
  CKestrinDoc* doc = Open("liechtenstein");
  RouteSettings& settings = doc->data().route()->route_settings();
  for (auto& limit : settings.ZoneLimit) limit = {0, 0};
  SetRoute(doc, ROUTE_REACHABILITY, {NodeStop(doc, kVaduzNode)});
  Command(doc, res::kCmdFindRoute);
  EXPECT_FALSE(doc->data().path().reachDone()) << "no empty map is kept";
  EXPECT_TRUE(doc->data().route()->commands().state().reachOutlines[0].empty());
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_EQ(hooks_.status_texts().back(), LoadResString(res::kStrIdleMessage));
}

// Band settings that reach nothing, found before the search (every limit
// 0) or by it (bands of a metre by the shortest criterion): the person is
// told so in the interface's language, the windows stay as they were and
// the status bar is ready again.
struct NothingCase {
  const char* name;
  bool shortest;        // Più corto: value bands
  uint32_t limit;       // every band's limit (minutes, or metres)
  bool map_kept;        // known before searching: the map on show stays
};

class ReachNothingTest : public RouteKindsTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(ReachNothingTest, SaysSoAndLeavesTheWindowsAsTheyWere) {
  const NothingCase c = GetParam();
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_REACHABILITY,
           {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode),
            NodeStop(doc, kSchaanNode)});
  Command(doc, res::kCmdFindRoute);
  ASSERT_TRUE(doc->data().path().reachDone());
  Command(doc, res::kCmdAnalyse);
  DocRouteTopic* route = doc->data().route();
  auto* summary = dynamic_cast<CTPReport*>(route->reach_summary());
  ASSERT_NE(summary, nullptr);
  ASSERT_TRUE(summary->isVisible());
  const QRect placed = summary->frameGeometry();
  const size_t rows = summary->items().size();
  const RouteViewState& state = route->commands().state();
  const size_t outline = state.reachOutlines[4].size();
  ASSERT_GT(outline, 0u);
  const size_t boxes = hooks_.boxes().size();

  if (c.shortest) Command(doc, res::kCmdShortest);
  for (auto& limit : route->route_settings().ZoneLimit) limit = {c.shortest ? 0 : c.limit, c.shortest ? c.limit : 0};
  Command(doc, res::kCmdFindRoute);

  ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << "one message says so";
  EXPECT_EQ(hooks_.boxes().back().text, LoadResString(res::kStrReachNothing));
  EXPECT_FALSE(hooks_.boxes().back().text.empty());
  EXPECT_TRUE(summary->isVisible()) << "the summary stays open";
  EXPECT_EQ(summary->frameGeometry(), placed) << "and where it was";
  EXPECT_EQ(doc->data().path().reachDone(), c.map_kept);
  if (c.map_kept) {
    EXPECT_EQ(state.reachOutlines[4].size(), outline) << "the bands on show stay";
    EXPECT_EQ(summary->items().size(), rows);
  } else {
    EXPECT_TRUE(state.reachOutlines[4].empty()) << "no empty map is kept";
  }
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_EQ(hooks_.status_texts().back(), LoadResString(res::kStrIdleMessage)) << "the status bar is ready again";
}

INSTANTIATE_TEST_SUITE_P(Bands, ReachNothingTest,
                         ::testing::Values(NothingCase{"EveryLimitZero", false, 0, true},
                                           NothingCase{"OneMetre", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A town chosen by name, as the stop editor resolves it: no street, the
// town at the town level.
RouteStop TownStop(CKestrinDoc* doc, const std::string& town) {
  RouteStop stop;
  const uint16_t net = doc->data().network().network_id();
  EXPECT_EQ(doc->data().route()->stop_services()->FindAddress(net, "", town, ZONE_TOWN, 0, &stop), 1) << town;
  stop.networkId = net;
  return stop;
}

TEST_F(RouteKindsTest, ATownStopLiesInTheTownByItsOwnPosition) {
  CKestrinDoc* doc = Open("liechtenstein");
  CNetDB& db = doc->data().network();
  for (const char* town : {"Balzers", "Vaduz", "Triesenberg", "Planken", "Schaan", "Ruggell"}) {
    SCOPED_TRACE(town);
    const uint32_t id = doc->data().names()->FindZoneByName(town, ZONE_TOWN);
    ASSERT_NE(id, 0u);
    const RouteStop stop = TownStop(doc, town);
    ASSERT_NE(stop.segmentId, 0u);
    EXPECT_EQ(stop.streetId, 0u) << "no street was typed, none is kept";
    EXPECT_EQ(db.ResolveZones(0, stop.segmentId, 2), id) << "the stop's road is in the town";
    GeoPoint at;
    ASSERT_TRUE(StopPosition(db, stop, &at));
    int32_t lon = 0, lat = 0;
    db.GetZonePosition(MakeZoneRef(id, ZONE_TOWN), &lon, &lat);
    // Within about a kilometre of the town's own position.
    EXPECT_LT(std::abs(at.lon - lon), 60000);
    EXPECT_LT(std::abs(at.lat - lat), 40000);
  }
}

TEST_F(RouteKindsTest, ASixTownCircuitIsFound) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_CIRCUIT,
           {TownStop(doc, "Balzers"), TownStop(doc, "Vaduz"), TownStop(doc, "Schaan"), TownStop(doc, "Triesen"),
            TownStop(doc, "Eschen"), TownStop(doc, "Mauren")});
  Find(doc);
  EXPECT_EQ(doc->data().path().GetLegCount(), 6);
}

// The lateral bar's two route buttons jump to the itinerary's first line
// and to the line before the final one, the map following the leg shown.
TEST_F(RouteKindsTest, TheLateralBarsButtonsJumpToTheFirstAndLastLinesAndMoveTheMap) {
  CKestrinDoc* doc = Open("liechtenstein");
  SetRoute(doc, ROUTE_POINT_TO_POINT,
           {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode), NodeStop(doc, kBalzersNode),
            NodeStop(doc, kVaduzNode)});
  Find(doc);
  ShowItinerary(doc);
  CKestrinView* view = ViewOf(doc);
  const GeoPoint ruggell = doc->data().network().nodes().GetPosition(kRuggellNode);
  view->ZoomToArea({ruggell.lon - 30000, ruggell.lat + 30000}, {ruggell.lon + 30000, ruggell.lat - 30000});
  QApplication::processEvents();
  app_->main_window()->lateral().Show();
  QApplication::processEvents();
  CLateralBar* bar = app_->main_window()->lateral().bar();
  ASSERT_NE(bar, nullptr);
  auto press = [&](int button) {
    auto* b = bar->ItemAs<QAbstractButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
    QApplication::processEvents();
  };
  CReport* report = Report(doc);
  const ItineraryTable& table = report->table();
  auto selected_line = [&] { return table.RowToLine(report->view()->selected_row()); };
  ASSERT_EQ(table.leg_starts().size(), 3u);
  const int before_final = report->view()->last_line() - 1;
  ASSERT_GT(before_final, 1) << "a line between the first and the last";
  report->view()->SelectRow(0);
  QApplication::processEvents();
  const GeoPoint at_first = view->centre_position();

  press(CLateralBar::kNext);
  EXPECT_EQ(selected_line(), before_final) << "one press reaches the line before the final one";
  const GeoPoint at_last = view->centre_position();
  EXPECT_FALSE(at_last.lon == at_first.lon && at_last.lat == at_first.lat) << "the map follows the leg shown";
  press(CLateralBar::kNext);
  EXPECT_EQ(selected_line(), before_final) << "and stays there";

  report->view()->SelectRow(static_cast<uint32_t>(table.LineToRow(1)));
  QApplication::processEvents();
  const size_t shown = hooks_.status_texts().size();
  press(CLateralBar::kPrevious);
  EXPECT_EQ(selected_line(), 0) << "the other button jumps to the first line";
  EXPECT_FALSE(view->centre_position().lon == at_last.lon && view->centre_position().lat == at_last.lat)
      << "the map follows the leg jumped to";

  // The status bar names the leg's figures, not a bare list of cells.
  ASSERT_GT(hooks_.status_texts().size(), shown);
  const std::string status = hooks_.status_texts().back();
  EXPECT_EQ(status.rfind("1.", 0), 0u) << status;
  for (const char* part : {"Orologio: ", "Cronometro: ", "Km/h media: "})
    EXPECT_NE(status.find(part), std::string::npos) << part << " in " << status;
  EXPECT_NE(status.substr(status.size() - 3), ",  ") << status;
}

}  // namespace
}  // namespace tebin
