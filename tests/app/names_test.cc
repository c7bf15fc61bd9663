// Finding places by name on the Liechtenstein sample (a class 1 network:
// the boxes of the route tool bar name towns): "Vai a" centres the view on
// a town, "Da" and "A" give the route between two towns.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <set>
#include <sstream>

#include "tests/app/app_fixture.h"
#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "app/doc_route_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/lateral_bar.h"
#include "app/kestrin_doc.h"
#include "app/ktr_bars.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/zone_survey.h"
#include "netdb/naming/place_search.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "view/ui/kestrin_view.h"
#include "netdb/ui/name_combos.h"
#include "route/ui/report_frame.h"
#include "route/ui/report_view.h"
#include "tebin/res/command_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {


class NamesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("liechtenstein")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolbarRoutes));
    QApplication::processEvents();
    bar_ = app_->main_window()->toolbar();
    ASSERT_NE(bar_, nullptr);
  }
  // Types into a box as a person does and presses Return.
  void TypeAndReturn(int box_id, const char* text) {
    CElementCombo* box = bar_->box(box_id);
    ASSERT_NE(box, nullptr);
    box->SetEditText("");
    box->edit()->setFocus();
    QTest::keyClicks(box->edit(), QString::fromLatin1(text));
    QTest::keyClick(box->edit(), Qt::Key_Return);
    QApplication::processEvents();
  }
  GeoPoint TownPosition(const char* name) {
    TownRecord town;
    EXPECT_TRUE(doc_->data().names()->FindTownByName(name, &town)) << name;
    return GeoPoint{town.longitude, town.latitude};
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  CKTRToolBar* bar_ = nullptr;
};

TEST_F(NamesTest, EveryTownAndBoroughIsFoundByPrefixAndByFullName) {
  CNetDB& net = doc_->data().network();
  ElementNames& names = *doc_->data().names();
  uint32_t towns = 0, boroughs = 0;
  ASSERT_EQ(net.GetTownCount(&towns), 0);
  ASSERT_EQ(net.GetBoroughCount(&boroughs), 0);
  EXPECT_EQ(towns, 11u);
  EXPECT_EQ(boroughs, 8u);
  for (uint32_t i = 0; i < towns; ++i) {
    const uint32_t id = net.NameIndexEntry(NAME_TOWNS, i);
    const std::string full = names.GetTownName(id, true);
    SCOPED_TRACE(full);
    EXPECT_EQ(names.FindZoneByName(full, ZONE_TOWN), id);
    const std::string name = names.GetTownName(id, false);
    // A prefix finds the first town of that beginning in name order.
    const uint32_t by_prefix = names.FindZoneByName(name.substr(0, 3), ZONE_TOWN);
    EXPECT_EQ(names.GetTownName(by_prefix, false).substr(0, 3), name.substr(0, 3));
  }
  for (uint32_t i = 0; i < boroughs; ++i) {
    const uint32_t id = net.NameIndexEntry(NAME_BOROUGHS, i);
    const std::string full = names.GetBoroughName(id, true);
    SCOPED_TRACE(full);
    EXPECT_EQ(names.FindZoneByName(full, ZONE_BOROUGH), id);
    EXPECT_EQ(names.FindZoneByName(names.GetBoroughName(id, false), ZONE_BOROUGH), id);
  }
}

TEST_F(NamesTest, GotoBoxCentresTheViewOnTheTown) {
  // Close enough that the map's edges leave room to centre either town.
  const GeoPoint vaduz = TownPosition("Vaduz");
  view_->ZoomToArea(GeoPoint{vaduz.lon - 30000, vaduz.lat + 30000}, GeoPoint{vaduz.lon + 30000, vaduz.lat - 30000});
  QApplication::processEvents();
  const double zoom = view_->zoom();
  for (const char* town : {"Schaan", "Vaduz", "Schaan"}) {
    SCOPED_TRACE(town);
    TypeAndReturn(kBoxGoto, town);
    const GeoPoint target = TownPosition(town);
    WindowPoint p;
    ASSERT_TRUE(view_->viewport().GeoToWindow(target.lon, target.lat, &p));
    const QRect client = view_->rect();
    EXPECT_NEAR(p.x, client.width() / 2, client.width() / 10);
    EXPECT_NEAR(p.y, client.height() / 2, client.height() / 10);
    EXPECT_EQ(view_->zoom(), zoom);
  }
  // The place is remembered for the go-to dialog.
  EXPECT_EQ(ZoneRefId(doc_->data().names_topic().goto_address().zone),
            doc_->data().names()->FindZoneByName("Schaan", ZONE_TOWN));
}

TEST_F(NamesTest, EmptyGotoBoxDoesNothing) {
  const GeoPoint before = view_->centre_position();
  TypeAndReturn(kBoxGoto, "");
  EXPECT_EQ(view_->centre_position(), before);
}

TEST_F(NamesTest, FromAndToGiveTheEnginesRouteBetweenTheSnappedStops) {
  TypeAndReturn(kBoxFrom, "Schaan");
  TypeAndReturn(kBoxTo, "Vaduz");
  CPath& path = doc_->data().path();
  ASSERT_EQ(path.stops().size(), 2u);
  ASSERT_TRUE(path.routeDone());
  const uint32_t length = path.routeLength();
  EXPECT_GT(length, 2000u);
  EXPECT_LT(length, 12000u);
  // The same stops, located by the engine itself, give the same route.
  PlaceSearch places(doc_->data().network(), *doc_->data().names());
  PointAddress a, b;
  ASSERT_TRUE(places.AddressOfPlace(doc_->data().route_from_text(), &a));
  ASSERT_TRUE(places.AddressOfPlace(doc_->data().route_to_text(), &b));
  ASSERT_NE(doc_->data().names()->FindAddressSegment(&a, false, false), 0);
  ASSERT_NE(doc_->data().names()->FindAddressSegment(&b, false, false), 0);
  EXPECT_EQ(path.stops()[0].segmentId, a.segment);
  EXPECT_EQ(path.stops()[1].segmentId, b.segment);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdFindRoute));  // Percorsi > Trova, on the same stops
  QApplication::processEvents();
  EXPECT_EQ(path.routeLength(), length);
}

TEST_F(NamesTest, UnknownPlaceInTheToBoxLeavesTheRouteAlone) {
  TypeAndReturn(kBoxFrom, "Schaan");
  TypeAndReturn(kBoxTo, "Zzz");
  EXPECT_TRUE(doc_->data().path().stops().empty());
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(NamesTest, LateralBarShowsAndScrollsTheView) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameLateralTopic::kCmdLateralBar));
  QApplication::processEvents();
  CLateralBar* bar = app_->main_window()->lateral().bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->created());
  // The same mark twice repaints once.
  const int before = bar->repaints();
  bar->SetOverview(true, 93, 94, nullptr, 20000, 100, 200);
  bar->SetViewMark(500, 600);
  const int after_first = bar->repaints();
  bar->SetViewMark(500, 600);
  EXPECT_EQ(bar->repaints(), after_first);
  EXPECT_GT(after_first, before);
  // The overview's top-left pixel is its origin.
  int32_t x = 0, y = 0;
  bar->OverviewToMap(1, 1, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  // A click on the pad's middle cell starts pad scrolling without moving.
  QWidget* pad = bar->Item(CLateralBar::kPad);
  ASSERT_NE(pad, nullptr);
  const GeoPoint centre = view_->centre_position();
  QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
  EXPECT_TRUE(bar->pad_scrolling());
  EXPECT_EQ(view_->centre_position(), centre);
  QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
  EXPECT_FALSE(bar->pad_scrolling());
  // Hidden and shown again by the same command.
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameLateralTopic::kCmdLateralBar));
  EXPECT_FALSE(app_->main_window()->lateral().shown());
}

TEST_F(NamesTest, LateralBarMovesThroughTheItinerary) {
  ASSERT_TRUE(app_->main_window()->SendCommand(FrameLateralTopic::kCmdLateralBar));
  QApplication::processEvents();
  CLateralBar* bar = app_->main_window()->lateral().bar();
  ASSERT_NE(bar, nullptr);
  // Without a route the buttons do nothing.
  QTest::mouseClick(bar->Item(CLateralBar::kNext), Qt::LeftButton);
  ScrollItinerary(&doc_->data(), CLateralBar::kLineRight, 0);

  TypeAndReturn(kBoxFrom, "Schaan");
  TypeAndReturn(kBoxTo, "Vaduz");
  ASSERT_TRUE(doc_->data().path().routeDone());
  CReport* report = doc_->data().route()->itinerary_report();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->view(), nullptr);
  CReportView& rows = *report->view();
  const int last = rows.last_line();
  ASSERT_GE(last, 3);
  const ItineraryTable& table = report->table();

  QTest::mouseClick(bar->Item(CLateralBar::kNext), Qt::LeftButton);  // ">": the last step
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(last - 1)));
  QTest::mouseClick(bar->Item(CLateralBar::kPrevious), Qt::LeftButton);  // "<": the first
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(0)));
  // The scroll bar's codes, as the bar sends them for the current set.
  ScrollItinerary(GetCurrentDocData(), CLateralBar::kLineRight, 0);
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(1)));
  ScrollItinerary(GetCurrentDocData(), CLateralBar::kLineLeft, 0);
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(0)));
  ScrollItinerary(GetCurrentDocData(), CLateralBar::kThumb, 2);
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(2)));
  // The bar shows where the itinerary stands without moving it again.
  bar->SetRouteScrollRange(0, last - 1);
  bar->SetRouteScrollPos(1);
  auto* scroll = qobject_cast<QScrollBar*>(bar->Item(CLateralBar::kRouteScroll));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->maximum(), last - 1);
  EXPECT_EQ(scroll->value(), 1);
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(2)));
  // Codes and positions out of range leave the selection.
  ScrollItinerary(GetCurrentDocData(), 7, 0);
  ScrollItinerary(GetCurrentDocData(), CLateralBar::kThumb, -1);
  ScrollItinerary(GetCurrentDocData(), CLateralBar::kThumb, last + 10);
  EXPECT_EQ(rows.selected_row(), static_cast<uint32_t>(table.LineToRow(2)));
}

TEST_F(NamesTest, SurveyOfATownCountsWhatTheUpdateFileGaveIt) {
  // The update file's own word: the segments whose zone is Vaduz or its
  // borough Ebenholz, and their streets.
  ElementNames& names = *doc_->data().names();
  const uint32_t vaduz = names.FindZoneByName("Vaduz", ZONE_TOWN);
  const uint32_t ebenholz = names.FindZoneByName("Ebenholz", ZONE_BOROUGH);
  ASSERT_NE(vaduz, 0u);
  ASSERT_NE(ebenholz, 0u);
  std::string text;
  ASSERT_TRUE(Env::Default()->ReadFileToString(TEBIN_SOURCE_DIR + "/samples/liechtenstein/liechtenstein.upd", &text));
  std::istringstream lines(text);
  uint32_t segments = 0;
  std::set<uint32_t> streets;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("SEGMENT,ADD,")) continue;
    std::vector<std::string> f;
    std::istringstream fields(line.substr(12));
    for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
    uint32_t zone = 0, street = 0;
    for (size_t i = 0; i + 1 < f.size(); i += 2) {
      const int field = std::stoi(f[i]);
      if (field == 7) i += 2;  // the three times take three values
      if (field == 3) street = static_cast<uint32_t>(std::stoul(f[i + 1]));
      if (field == 4) zone = static_cast<uint32_t>(std::stoul(f[i + 1]));
    }
    if (zone != MakeZoneRef(vaduz, ZONE_TOWN) && zone != MakeZoneRef(ebenholz, ZONE_BOROUGH)) continue;
    ++segments;
    if (street != 0) streets.insert(street);
  }
  ASSERT_GT(segments, 100u);
  // The update file gives the zones no rectangles and the zone walks go by
  // them: the maintenance tool makes them first.
  ASSERT_EQ(RecomputeRectsAndCentres(doc_->data().network(), 0x7F, 0, NullProgress()), 0);
  ZoneSurvey survey;
  const uint32_t found = SurveyZone(doc_->data().network(), &names, MakeZoneRef(vaduz, ZONE_TOWN),
                                    NameListScratch{doc_->data().folders().temp}, nullptr, NullProgress(), &survey);
  EXPECT_EQ(found, segments);
  EXPECT_EQ(std::set<uint32_t>(survey.contents[0].begin(), survey.contents[0].end()), streets);
  EXPECT_EQ(survey.contents[1], std::vector<uint32_t>{ebenholz});
  EXPECT_EQ(survey.contents[2], std::vector<uint32_t>{vaduz});
  EXPECT_GT(survey.total_metres, 10000u);
}

}  // namespace
}  // namespace tebin
