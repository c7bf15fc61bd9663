/*
 * Drives the route stops dialog through its controls against in-memory address services, and
 * checks both the rows it lists and the stops it hands back. Each test fills the dialog's public
 * fields, opens it with RunModal and acts inside the callback while the dialog is up; results such
 * as stops and compute are read once it has closed. The fake turns a street id into a text and
 * that text back into the id, so a stop can be followed from the typed fields to its row and into
 * the result. Tests change the fake's settings midway to steer the dialog into its refusals.
 */
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

#include "route/dialogs/route_stops_dlg.h"
#include "tests/route/dlg_fixture.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {
namespace {

// Two networks; a street's id is its house number range start, so typed
// names resolve without a real network.
class FakeStopServices : public RouteStopServices {
 public:
  std::vector<Item> Networks() const override { return {{"Nord", 1}, {"Sud", 2}}; }
  NameSource Names(uint16_t) override { return {}; }
  std::string StreetName(uint16_t, uint32_t street) const override { return "Via " + std::to_string(street); }
  // A zone id holds the level in its low four bits and the zone number above them: (3 << 4) | 2 is
  // 50, and 50 >> 4 gives "Zona 3" again.
  std::string ZoneName(uint16_t, uint32_t zone) const override { return "Zona " + std::to_string(zone >> 4); }
  std::string ElementText(uint16_t, uint16_t c, uint32_t e) const override {
    return "Cat" + std::to_string(c) + ", El" + std::to_string(e);
  }
  std::vector<Item> Catalogs(uint16_t) const override { return {{"Alberghi", 4}}; }
  bool Elements(uint16_t, uint16_t, std::vector<Item>* items) override {
    *items = {{"Hotel A", 11}, {"Hotel B", 12}};
    return true;
  }
  // The house number repeats the element id, so the address fields show which element was taken:
  // element 12 must read "Via 50", number 12.
  bool ElementAddress(uint16_t, uint16_t, uint32_t element, RouteStop* a) override {
    a->streetId = 50;
    a->houseNumber = static_cast<uint16_t>(element);
    a->zone = (3u << 4) | 2;
    return true;
  }
  // Resolves a street text by the number after its last space, so "Via 8" gives street 8. Without
  // a space, npos + 1 wraps to 0 and the whole text is parsed. The address is written whatever
  // result says, but houseNumber and pointId are not touched, so the values tests expect there do
  // not come from here.
  int FindAddress(uint16_t, const std::string& street, const std::string&, int level, uint16_t house,
                  RouteStop* a) override {
    ++lookups;
    a->streetId = static_cast<uint32_t>(std::atoi(street.c_str() + (street.rfind(' ') + 1)));
    a->segmentId = 1000 + house;
    a->zone = (3u << 4) | static_cast<uint32_t>(level);
    return result;
  }
  // On failure the stop is left unwritten. No other stop in these tests uses street 99, so it
  // marks the fixed start in the results.
  bool FixedStart(RouteStop* s) override {
    if (!start_ok) return false;
    s->networkId = 1;
    s->streetId = 99;
    s->segmentId = 5;
    s->zone = (1u << 4) | 2;
    return true;
  }
  bool ChooseAddress(uint16_t, RouteStop*, std::string*) override { return false; }
  bool SelectSegments(CSegmentConditionList* conditions) override {
    conditions->SetName("pari");
    return true;
  }
  // The conditions are ignored: a stop passes when its street id is even, so streets 2, 3, 4, 6
  // filter down to 2, 4, 6.
  bool StopMatches(const CSegmentConditionList&, const RouteStop& s) override { return s.streetId % 2 == 0; }

  // What FindAddress returns: 1 lets the dialog accept the address, 0 makes it report the address
  // as nonexistent, and 2 makes it offer the nearest point.
  int result = 1;
  int lookups = 0;
  bool start_ok = true;
};

class RouteStopsDlgTest : public RouteDialogTest {
 protected:
  // The segment is ten times the street, which stays below the segments from 1000 up that
  // FindAddress gives out for these streets. The zone is the one Type enters as "Zona 3".
  static RouteStop Stop(uint32_t street) {
    RouteStop s;
    s.networkId = 1;
    s.streetId = street;
    s.segmentId = street * 10;
    s.zone = (3u << 4) | 2;
    return s;
  }
  void Type(CRouteStopsDlg& dlg, uint32_t street, int house) {
    NameBox(dlg, res::kCtlRouteStopsStreetBox)->SetEditText("Via " + std::to_string(street));
    NameBox(dlg, res::kCtlRouteStopsZoneBox)->SetEditText("Zona 3");
    dlg.SetItemText(res::kCtlRouteStopsNumberEdit, std::to_string(house));
  }
  // The cast yields null for a control that is not an XComboBox, and callers use the result
  // directly, so pass only ids of name boxes.
  static XComboBox* NameBox(CRouteStopsDlg& dlg, int id) { return dynamic_cast<XComboBox*>(dlg.Item(id)); }
  static std::vector<uint32_t> Streets(const std::vector<RouteStop>& stops) {
    std::vector<uint32_t> v;
    for (const auto& s : stops) v.push_back(s.streetId);
    return v;
  }
  // GoogleTest builds a new fixture for each test, so changed settings end with the test, but
  // dialogs opened within one test share them.
  FakeStopServices services_;
};

TEST_F(RouteStopsDlgTest, AggiungiInsertsBeforeTheSelectedRowAndRenumbers) {
  CRouteStopsDlg dlg(&services_);
  dlg.title = "Modifica Percorso";
  dlg.route_name = "Giro";
  dlg.stops = {Stop(2), Stop(4), Stop(6)};
  dlg.param_names = {"Colli", "Peso", "", ""};
  EXPECT_EQ(RunModal(dlg, [&] {
              auto* list = dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
              EXPECT_EQ(dlg.ItemText(res::kCtlRouteStopsParam1Label), "Colli");
              EXPECT_EQ(list->topLevelItem(1)->text(2), "Via 4  0");
              EXPECT_FALSE(dlg.Item(res::kCtlRouteStopsDelete)->isEnabled());
              list->topLevelItem(1)->setSelected(true);
              EXPECT_TRUE(dlg.Item(res::kCtlRouteStopsDelete)->isEnabled());
              Type(dlg, 8, 7);
              dlg.SetItemText(res::kCtlStopTimeHEdit, "1");
              dlg.SetItemText(res::kCtlRouteStopsMEdit, "30");
              dlg.SetItemText(res::kCtlRouteStopsParam1Edit, "tre colli");
              Click(dlg, res::kCtlRouteStopsAdd);
              // Inside the callback a failed ASSERT leaves only the lambda, not the test; it
              // guards the row accesses that follow.
              ASSERT_EQ(list->topLevelItemCount(), 4);
              EXPECT_EQ(list->topLevelItem(1)->text(2), "Via 8  7");
              EXPECT_EQ(list->topLevelItem(1)->text(4), "1 : 30");
              EXPECT_EQ(list->topLevelItem(3)->text(0), "4");
              EXPECT_TRUE(list->selectedItems().isEmpty());
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dlg.windowTitle(), "Modifica Percorso - Giro");
  // The new stop took the place of the selected Via 4 and pushed it down. The extra parentheses
  // keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(Streets(dlg.stops), (std::vector<uint32_t>{2, 8, 4, 6}));
  EXPECT_EQ(dlg.stops[1].houseNumber, 7);
  EXPECT_EQ(dlg.stops[1].segmentId, 1007u);
  EXPECT_EQ(dlg.stops[1].ParamText(0), "tre colli");
  EXPECT_EQ(dlg.compute, 0);
}

TEST_F(RouteStopsDlgTest, BadInputLeavesTheListUnchanged) {
  CRouteStopsDlg dlg(&services_);
  dlg.stops = {Stop(2), Stop(4)};
  RunModal(dlg, [&] {
    Type(dlg, 8, 7);
    dlg.SetItemText(res::kCtlStopTimeHEdit, "24");
    Click(dlg, res::kCtlRouteStopsAdd);
    EXPECT_EQ(hooks_.boxes().back().text, "Digitare un numero intero compreso tra 0 e 23.");
    // The hour has to be valid again, or the next clicks could be refused for the hour instead of
    // the address.
    dlg.SetItemText(res::kCtlStopTimeHEdit, "0");
    dlg.SetItemText(res::kCtlRouteStopsParam1Edit, std::string(22, 'p'));
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStopsParam1Edit).size(), 21u) << "a 22nd character cannot be typed";
    services_.result = 0;
    Click(dlg, res::kCtlRouteStopsAdd);
    EXPECT_EQ(hooks_.boxes().back().text, "Indirizzo inesistente!");
    services_.result = 2;
    // The answer must be queued before the click, because the question comes up while the click is
    // handled.
    hooks_.QueueAnswer(IDNO);
    Click(dlg, res::kCtlRouteStopsAdd);
    // \xF9 is the Latin-1 byte for the accented u. The space after it ends the escape, which would
    // otherwise swallow any hex digits that follow.
    EXPECT_EQ(hooks_.boxes().back().text, "Prendere il punto pi\xF9 vicino?");
    EXPECT_EQ(dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount(), 2);
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.result_code(), IDCANCEL);
  EXPECT_EQ(dlg.stops.size(), 2u);
}

// Modifica on a selected stop: an address left as the stop showed it keeps
// the stop's own segment and point (a stop clicked on a way without a name
// shows only its locality, which resolves elsewhere); a retyped address
// resolves by its text.
TEST_F(RouteStopsDlgTest, ModificaKeepsAStopsPlaceUnlessItsAddressIsRetyped) {
  struct Case {
    const char* name;
    std::function<void(CRouteStopsDlg&)> edit;
    int lookups;
    uint32_t street, segment, point;
  };
  // Each row holds the edit, the lookups expected, and the resulting street, segment and point.
  // Typing only number 5 leaves "Via 0" standing, so the lookup gives street 0 and segment 1000 +
  // 5, and the old point 77 is dropped to 0.
  const Case cases[] = {
      {"wait only", [](CRouteStopsDlg&) {}, 0, 0, 4321, 77},
      {"street typed", [&](CRouteStopsDlg& d) { Type(d, 8, 0); }, 1, 8, 1000, 0},
      {"number typed", [](CRouteStopsDlg& d) { d.SetItemText(res::kCtlRouteStopsNumberEdit, "5"); }, 1, 0, 1005, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake outlives each pass of the loop, so its count must restart for every case.
    services_.lookups = 0;
    RouteStop clicked = Stop(0);
    clicked.segmentId = 4321;
    clicked.pointId = 77;
    CRouteStopsDlg dlg(&services_);
    dlg.stops = {Stop(2), clicked};
    RunModal(dlg, [&] {
      // Selection comes before the edit, since it loads the stop into the fields the edit then
      // changes.
      dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItem(1)->setSelected(true);
      c.edit(dlg);
      // The minutes change in every case, so the last check shows that the edit was applied even
      // where the address is kept.
      dlg.SetItemText(res::kCtlRouteStopsMEdit, "10");
      Click(dlg, res::kCtlRouteStopsEdit);
      Click(dlg, IDOK);
    });
    ASSERT_EQ(dlg.stops.size(), 2u);
    const RouteStop& s = dlg.stops[1];
    EXPECT_EQ(services_.lookups, c.lookups);
    EXPECT_EQ(s.streetId, c.street);
    EXPECT_EQ(s.segmentId, c.segment);
    EXPECT_EQ(s.pointId, c.point);
    EXPECT_EQ(s.stopMinutes, 10);
  }
}

TEST_F(RouteStopsDlgTest, CatalogElementStopKeepsItsIdsAndItsAddress) {
  CRouteStopsDlg dlg(&services_);
  dlg.stops = {Stop(2)};
  dlg.fixed_start = 1;
  RunModal(dlg, [&] {
    Click(dlg, res::kCtlCatalogElement);
    EXPECT_TRUE(dlg.Item(res::kCtlCatalogBox)->isEnabled());
    auto* elements = dlg.ItemAs<QComboBox>(res::kCtlRouteStopsElementBox);
    ASSERT_EQ(elements->count(), 2);
    elements->setCurrentIndex(1);
    // QComboBox emits activated only on user interaction, not from setCurrentIndex, so the signal
    // has to be sent by hand.
    Q_EMIT elements->activated(1);  // as the user's choice
    EXPECT_EQ(NameBox(dlg, res::kCtlRouteStopsStreetBox)->GetEditText(), "Via 50");
    EXPECT_EQ(dlg.ItemText(res::kCtlRouteStopsNumberEdit), "12");
    Click(dlg, res::kCtlRouteStopsAdd);
    auto* list = dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(5), "Cat4, El12");
    // Leaving element mode first gives the check below its meaning: only selecting the row can
    // bring that mode back.
    Click(dlg, res::kCtlAddress);
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dlg.IsButtonChecked(res::kCtlCatalogElement), 1) << "selecting the row restores the element choice";
    EXPECT_EQ(elements->currentData().toUInt(), 12u);
    Click(dlg, res::kCtlCalculate);  // Calcola
  });
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.compute, 1);
  // The given stop, the added element and the fixed start put in front make three.
  ASSERT_EQ(dlg.stops.size(), 3u);
  EXPECT_EQ(dlg.stops[0].streetId, 99u) << "the fixed start comes first";
  EXPECT_EQ(dlg.stops[2].catalogId, 4);
  EXPECT_EQ(dlg.stops[2].elementId, 12u);
  EXPECT_EQ(dlg.stops[2].streetId, 50u);
}

TEST_F(RouteStopsDlgTest, FixedStartAllowsOneStopAndIsHiddenWhenReopened) {
  std::vector<RouteStop> route;
  {
    CRouteStopsDlg dlg(&services_);
    dlg.stops = {Stop(2)};
    RunModal(dlg, [&] {
      Click(dlg, IDOK);
      EXPECT_TRUE(dlg.isVisible());
      Click(dlg, IDCANCEL);
    });
    // Searching with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(hooks_.boxes().back().text.rfind("Un percorso deve essere costituito", 0), 0u);
  }
  {
    CRouteStopsDlg dlg(&services_);
    dlg.stops = {Stop(2)};
    dlg.fixed_start = 1;
    EXPECT_EQ(RunModal(dlg, [&] { Click(dlg, IDOK); }), IDOK);
    route = dlg.stops;
  }
  EXPECT_EQ(Streets(route), (std::vector<uint32_t>{99, 2}));
  {
    CRouteStopsDlg dlg(&services_);
    dlg.stops = route;
    dlg.fixed_start = 1;
    RunModal(dlg, [&] {
      // The route passed in holds streets 99 and 2, but the fixed start is not listed.
      EXPECT_EQ(dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount(), 1);
      // The start fails only once the dialog is open, so it is OK that has to notice and refuse to
      // close.
      services_.start_ok = false;
      Click(dlg, IDOK);
      EXPECT_EQ(hooks_.boxes().back().text, "Punto di partenza prefissato invalido!");
      EXPECT_TRUE(dlg.isVisible());
      Click(dlg, IDCANCEL);
    });
  }
}

TEST_F(RouteStopsDlgTest, SelectionFiltersTwiceAndUnselectRestoresTheFullList) {
  CRouteStopsDlg dlg(&services_);
  dlg.stops = {Stop(2), Stop(3), Stop(4), Stop(6)};
  RunModal(dlg, [&] {
    EXPECT_FALSE(dlg.Item(res::kCtlClearSel)->isEnabled());
    Click(dlg, res::kCtlRouteStopsSelect);
    EXPECT_EQ(dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount(), 3);
    EXPECT_TRUE(dlg.Item(res::kCtlClearSel)->isEnabled());
    auto* list = dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
    list->topLevelItem(0)->setSelected(true);
    // Deleting Via 2 leaves 4 and 6, which both pass the second filter. Clearing the selection
    // goes back to the list from before the first filter, so the deleted stop returns as well.
    Click(dlg, res::kCtlRouteStopsDelete);
    Click(dlg, res::kCtlRouteStopsSelect);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    Click(dlg, res::kCtlClearSel);
    EXPECT_EQ(list->topLevelItemCount(), 4);
    EXPECT_FALSE(dlg.Item(res::kCtlClearSel)->isEnabled());
    Click(dlg, IDOK);
  });
  EXPECT_EQ(Streets(dlg.stops), (std::vector<uint32_t>{2, 3, 4, 6}));
}

TEST_F(RouteStopsDlgTest, TheFilterAndItsConditionsGoBackToTheOpenerAndComeAgain) {
  CRouteStopsDlg first(&services_);
  first.stops = {Stop(2), Stop(3), Stop(4)};
  RunModal(first, [&] {
    QApplication::processEvents();  // the first paint
    Click(first, res::kCtlRouteStopsSelect);
    Click(first, IDOK);
  });
  EXPECT_EQ(Streets(first.stops), (std::vector<uint32_t>{2, 4}));
  // With a filter in force, stops carries the filtered route and saved_stops the full one.
  EXPECT_EQ(Streets(first.saved_stops), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(first.conditions.name(), "pari");

  CRouteStopsDlg again(&services_);
  // The opener has to hand back all three fields; the full list that clearing the filter restores
  // is not in stops.
  again.stops = first.stops;
  again.saved_stops = first.saved_stops;
  again.conditions = first.conditions;
  RunModal(again, [&] {
    EXPECT_TRUE(again.Item(res::kCtlClearSel)->isEnabled());
    Click(again, res::kCtlClearSel);
    EXPECT_EQ(again.ItemAs<QTreeWidget>(res::kCtlRouteStopsList)->topLevelItemCount(), 3);
    Click(again, IDOK);
  });
  // An empty saved_stops tells the opener that no filter is in force any more.
  EXPECT_TRUE(again.saved_stops.empty());
}

TEST_F(RouteStopsDlgTest, UnnamedParametersAreLabelledAndManyStopsStayListed) {
  CRouteStopsDlg dlg(&services_);
  dlg.title = "Modifica Percorso";
  for (uint32_t street = 1; street <= 9; ++street) dlg.stops.push_back(Stop(street));
  dlg.param_names = {"Colli", "", "", ""};
  EXPECT_EQ(RunModal(dlg, [&] {
              EXPECT_EQ(dlg.ItemText(res::kCtlRouteStopsParam1Label), "Colli");
              // An empty name falls back to its position counted from one, so index 1 reads
              // "Parametro 2".
              EXPECT_EQ(dlg.ItemText(res::kCtlRouteStopsParam2Label), "Parametro 2");
              EXPECT_GT(dlg.Item(res::kCtlRouteStopsParam4Label)->width(), 0);
              auto* list = dlg.ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
              ASSERT_EQ(list->topLevelItemCount(), 9);
              EXPECT_EQ(list->topLevelItem(8)->text(2), "Via 9  0");
              // Rows past the sixth are shown: the list holds more than a
              // handful before it scrolls.
              EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(6)).center()));
              Click(dlg, IDCANCEL);
            }),
            IDCANCEL);
}

}  // namespace
}  // namespace tebin::testing
