/*
 * Tests the route settings dialog page by page: loading, range checks, presets, vehicle editing,
 * address lookup and saving to pathparm.dat. Most tests go through Run, which opens the dialog on
 * a copy of doc_, lets a lambda act as the user and copies the values back only on IDOK. Comparing
 * doc_ before and after therefore shows whether an edit was taken. The fake services answer
 * address lookups, hooks_ queues answers and records message boxes, and the temporary folder
 * receives the saved file.
 */
#include <fstream>
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "route/dialogs/route_params_dlg.h"
#include "tests/route/dlg_fixture.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"
#include "foundation/ui/shared_controls.h"
#include "foundation/ui/xcombo_box.h"
#include "tebin/res/control_ids.h"

namespace tebin::testing {
namespace {

const char kRangeHour[] = "Digitare un numero intero compreso tra 0 e 23.";

// Settings that pass all checks unedited, so a refusal in a test comes from the value that test
// changes. The distances are in metres and shown in kilometres, 5000 as "5". A zone packs its
// number above the low four bits and a level within them, so zone 4 with level 2 is 4 * 16 + 2 =
// 66. The zone limits grow, and bands at 0 are unused.
RouteSettings SampleSettings() {
  RouteSettings s;
  s.params.Hour = 8;
  s.params.Minute = 30;
  s.params.Week = 10;
  s.params.Vehicle = 1;
  for (auto& row : s.params.TimeZoneRow) row.fill(1.0f);
  s.params.Atmospheric.fill(1.0f);
  s.params.WeekCoef.fill(1.0f);
  s.params.MaxDistancePerLevel.fill(5000);
  s.vehicles = DefaultVehicles();
  s.defaultPoint.streetId = 7;
  s.defaultPoint.houseNumber = 3;
  s.defaultPoint.zone = (4u << 4) | 2;
  s.ZoneLimit = {{{10, 100}, {20, 200}, {30, 300}, {0, 0}, {0, 0}}};
  return s;
}

class RouteParamsDlgTest : public RouteDialogTest {
 protected:
  // Typed into a name box of the start page as the user types.
  static void Type(CRouteParamsDlg& dlg, int id, const char* text) {
    // Real key presses are needed because Qt emits textEdited only for typing, not for text set
    // from code.
    auto* box = dynamic_cast<XComboBox*>(dlg.start().Item(id));
    ASSERT_NE(box, nullptr) << id;
    box->edit()->clear();
    QTest::keyClicks(box->edit(), text);
  }
  // Opens the dialog on a copy of `doc`, runs `script`, and copies the
  // values back as the document does, only on IDOK.
  int Run(std::function<void(CRouteParamsDlg&)> script) {
    // One call is one opening of the dialog. A second call in the same test sees what the first
    // gave back in doc_, route_type_ and tab_, which is how reopening is tested.
    CRouteParamsDlg dlg(&services_);
    dlg.settings = doc_;
    dlg.route_type = route_type_;
    dlg.current_tab = tab_;
    dlg.net_folder = dir_.path();
    const int result = RunModal(dlg, [&] {
      script(dlg);
      // Ends the modal loop when the script leaves the dialog open, as after a refused value. Such
      // a run returns IDCANCEL, and the refusal tests rely on that.
      if (dlg.isVisible()) Click(dlg, IDCANCEL);
    });
    if (result == IDOK) {
      doc_ = dlg.settings;
      route_type_ = dlg.route_type;
      tab_ = dlg.current_tab;
    }
    return result;
  }

  FakeParamsServices services_;
  RouteSettings doc_ = SampleSettings();
  int route_type_ = 0;
  int tab_ = 0;
  TempDir dir_;
};

TEST_F(RouteParamsDlgTest, BuildsTheTabsAndLoadsEveryPage) {
  Run([&](CRouteParamsDlg& dlg) {
    ASSERT_NE(dlg.tabs(), nullptr);
    // Five tabs for six pages: the page of the reachability zones exists and is loaded, but it has
    // no tab and stays hidden.
    EXPECT_EQ(dlg.tabs()->count(), 5);
    EXPECT_EQ(dlg.departure().ItemText(res::kCtlRouteDepartureHourEdit), "8");
    EXPECT_EQ(dlg.departure().ItemText(res::kCtlRouteDepartureMinuteEdit), "30");
    EXPECT_EQ(dlg.departure().ItemText(res::kCtlWeekEdit), "10");
    EXPECT_EQ(dlg.departure().ItemAs<QComboBox>(res::kCtlVehicleBox)->count(), 4);
    EXPECT_EQ(dlg.departure().ItemAs<QComboBox>(res::kCtlVehicleBox)->currentIndex(), 1);
    // Reachability cannot be chosen in this dialog, so its radio button is built but not shown.
    EXPECT_TRUE(dlg.departure().ItemAs<QWidget>(res::kCtlReachability)->isHidden());
    EXPECT_EQ(dlg.start().ItemText(res::kCtlSegmentViewNamesStreetLabel), "Via Roma");
    EXPECT_EQ(dlg.start().ItemText(res::kCtlNameBox), "Milano");
    EXPECT_EQ(dlg.start().ItemText(res::kCtlNumberEdit), "3");
    // The sample's 5000 metres, shown in kilometres.
    EXPECT_EQ(dlg.speedup().ItemText(res::kCtlLevel0Edit), "5");
    EXPECT_EQ(dlg.zones().ItemText(res::kCtlReachabilityZonesTimeBand2Edit), "20");
    EXPECT_TRUE(dlg.zones().isHidden());
    EXPECT_EQ(dlg.vehicles().ItemAs<QTreeWidget>(res::kCtlSearchTypeList)->topLevelItemCount(), 4);
    EXPECT_NE(dlg.zones().Item(7000), nullptr);
    EXPECT_NE(dlg.zones().Item(7024), nullptr);
  });
}

TEST_F(RouteParamsDlgTest, ConfermaGivesTheEditedValuesBackAndAnnullaNothing) {
  // Kept for the cancelled run, which must leave the whole document equal to it, not just the
  // edited hour.
  const RouteSettings before = doc_;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(res::kCtlRouteDepartureHourEdit, "17");
              Click(dlg, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(doc_, before);

  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(res::kCtlRouteDepartureHourEdit, "17");
              dlg.start().SetItemText(res::kCtlNumberAlternativesEdit, "9");
              dlg.speedup().SetItemText(res::kCtlLevel1Edit, "12");
              dlg.coefficients().SetItemText(res::kCtlFirstWeek, "2.5");
              dlg.tabs()->SetCurPage(2);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.params.Hour, 17);
  EXPECT_EQ(doc_.Choices, 9);
  // Typed as 12 kilometres, stored as 12000 metres.
  EXPECT_EQ(doc_.params.MaxDistancePerLevel[1], 12000u);
  EXPECT_FLOAT_EQ(doc_.params.WeekCoef[0], 2.5f);
  EXPECT_EQ(tab_, 2);
  // The sheet reopens on the remembered tab and shows 12 km again.
  Run([&](CRouteParamsDlg& dlg) {
    EXPECT_EQ(dlg.tabs()->current(), 2);
    EXPECT_EQ(dlg.speedup().ItemText(res::kCtlLevel1Edit), "12");
  });
  // Counts across the three runs: an accepted dialog resolves the address only when the street or
  // zone was changed.
  EXPECT_EQ(services_.lookups, 0) << "an unchanged start address is not looked up";
}

// One bad value for one control. The page number is an index into the pages array in the test
// below, where 3 is the vehicles page; that page has its own test of refused values.
struct RefusedCase {
  const char* name;
  int page;  // 0 departure, 1 start, 2 coefficients, 4 speed-up, 5 zones
  int id;
  const char* text;
  const char* message;  // null: any box
};

TEST_F(RouteParamsDlgTest, BadValuesShowTheirMessageAndKeepTheDialogOpen) {
  // The bad numbers lie just outside their ranges where the range is short. The kilometre limit
  // comes from storing metres in 32 bits: 4294967 km is 4294967000 m and still fits under
  // 4294967295, while 4294968 km does not.
  const RefusedCase cases[] = {
      {"hour 24", 0, 3074, "24", kRangeHour},
      {"week 54", 0, 3085, "54", "Digitare un numero intero compreso tra 1 e 53."},
      {"stop hours 24", 1, 3747, "24", kRangeHour},
      {"alternatives above 16 bits", 1, 3331, "70000", "Digitare un numero intero compreso tra 0 e 65535."},
      {"coefficient 0.05", 2, 3166, "0.05", nullptr},
      {"coefficient 10.5", 2, 3456, "10.5", nullptr},
      {"km beyond 32-bit metres", 4, 3564, "4294968", "Digitare un numero intero compreso tra 0 e 4294967."},
      {"time bands out of order", 5, 3390, "20", "Le fasce orarie devono essere crescenti!"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes pile up over the cases, so each case counts from here. It must add exactly two, one
    // refusal for Conferma and one for Salva.
    const size_t boxes = hooks_.boxes().size();
    const RouteSettings before = doc_;
    EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
                // The order has to match the numbering of RefusedCase::page.
                Dialog* pages[] = {&dlg.departure(), &dlg.start(), &dlg.coefficients(), &dlg.vehicles(),
                                   &dlg.speedup(), &dlg.zones()};
                if (c.page == 5) {
                  // The bands' order is checked where their page shows.
                  dlg.zones().show();
                  dlg.zones().SetItemText(res::kCtlReachabilityZonesTimeBand3Edit, "30");
                }
                pages[c.page]->SetItemText(c.id, c.text);
                Click(dlg, IDOK);
                EXPECT_TRUE(dlg.isVisible());
                Click(dlg, res::kCtlRouteParamsSave);  // Salva is refused the same way
                EXPECT_TRUE(dlg.isVisible());
              }),
              IDCANCEL);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
    if (c.message) {
      EXPECT_EQ(hooks_.boxes().back().text, c.message);
    }
    EXPECT_EQ(doc_, before);
  }
  // All cases share one folder, so this covers each refused Salva at once.
  EXPECT_FALSE(std::ifstream(dir_.File("pathparm.dat")).good());
}

// With the zeroes left out, 10, 0, 20, 0, 30 reads as 10, 20, 30 and grows, so Conferma takes it.
// The zeroes themselves are stored where they were typed.
TEST_F(RouteParamsDlgTest, ZoneBoundsSkipZeroesWhenCheckingTheOrder) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              // The order is checked only while this page shows; without this line the test would
              // pass whatever the bounds were.
              dlg.zones().show();
              const char* bounds[] = {"10", "0", "20", "0", "30"};
              for (int n = 0; n < 5; ++n) dlg.zones().SetItemText(CIsoZonesPage::kTimeEditIds[n], bounds[n]);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.ZoneLimit[4][0], 30u);
  EXPECT_EQ(doc_.ZoneLimit[1][0], 0u);
}

// The dialog gives the bands' page no tab: bounds out of order, which the
// person could not mend there, pass Conferma and Salva as they came.
TEST_F(RouteParamsDlgTest, ZoneBoundsOutOfOrderPassWhereTheirPageIsNotShown) {
  const size_t boxes = hooks_.boxes().size();
  // The bands fall from 30 to 10, which would be refused if their page were showing.
  doc_.ZoneLimit = {{{30, 300}, {20, 200}, {10, 100}, {0, 0}, {0, 0}}};
  const auto limits = doc_.ZoneLimit;
  // Carried out of the lambda because Conferma closes the dialog: it records that Salva alone left
  // it open.
  bool saved_open = false;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              Click(dlg, res::kCtlRouteParamsSave);
              saved_open = dlg.isVisible();
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_TRUE(saved_open);
  // Fails once for each unexpected box and prints its text, which says more than a wrong count
  // would.
  for (size_t i = boxes; i < hooks_.boxes().size(); ++i) ADD_FAILURE() << hooks_.boxes()[i].text;
  EXPECT_EQ(doc_.ZoneLimit, limits);
  EXPECT_TRUE(std::ifstream(dir_.File("pathparm.dat")).good()) << "Salva wrote the file";
}

// Follows the three weights in the order time, space, cost. The first preset gives 100, 0, 0;
// space at its maximum makes 100, 100, 0, which is no preset, so no radio stays checked; time at
// its minimum makes 0, 100, 0, which is one again. The toll preset then sets 0, 20, 100, and these
// are the values Conferma gives back.
TEST_F(RouteParamsDlgTest, CriterionRadiosFollowTheWeights) {
  Run([&](CRouteParamsDlg& dlg) {
    CRouteDeparturePage& page = dlg.departure();
    Click(page, res::kCtlFastest);  // Piú veloce
    EXPECT_EQ(page.IsButtonChecked(res::kCtlFastest), 1);
    // triggerAction moves the bar as a user's action does; setValue would not emit
    // actionTriggered.
    page.ItemAs<QScrollBar>(res::kCtlSpaceScroll)->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(page.weight(1), 100);
    EXPECT_EQ(page.ItemText(res::kCtlRouteDepartureSpaceValue), "100");
    for (int id : {3593, 3596, 3612, 3614}) EXPECT_EQ(page.IsButtonChecked(id), 0) << id;
    page.ItemAs<QScrollBar>(res::kCtlTimeScroll)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(page.IsButtonChecked(res::kCtlShortest), 1) << "0, 100, 0 is the Piú corto preset";
    Click(page, res::kCtlNoToll);
    EXPECT_EQ(page.ItemAs<QScrollBar>(res::kCtlCostScroll)->value(), 100);
    EXPECT_EQ(page.ItemText(res::kCtlRouteDepartureSpaceValue), "20");
    Click(dlg, IDOK);
  });
  EXPECT_EQ(doc_.Alpha, 0);
  EXPECT_EQ(doc_.Beta, 20);
  EXPECT_EQ(doc_.Gamma, 100);
}

TEST_F(RouteParamsDlgTest, AllWeightsZeroBlocksConfermaWithTheMessage) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              // Only time has a weight in the sample, so taking it to 0 leaves all three at 0.
              dlg.departure().ItemAs<QScrollBar>(res::kCtlTimeScroll)->triggerAction(QAbstractSlider::SliderToMinimum);
              Click(dlg, IDOK);
              EXPECT_TRUE(dlg.isVisible());
            }),
            IDCANCEL);
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Almeno un parametro dev'essere diverso da 0!");
}

// Type 4 has no radio to show for it, so the dialog falls back to point-to-point. Accepting
// without any edit therefore changes the document's type from 4 to 0.
TEST_F(RouteParamsDlgTest, ReachabilityIsShownAndGivenBackAsPointToPoint) {
  route_type_ = 4;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              EXPECT_EQ(dlg.departure().IsButtonChecked(res::kCtlPointPoint), 1);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(route_type_, 0);
}

// With scale level 1 the coefficient grid stays open for Monday's first three bands only: the
// fourth band and Tuesday are greyed, and so is the fourth weather band. The week coefficients are
// not limited by the scale.
TEST_F(RouteParamsDlgTest, WideAreaNetworksEditOnlyTheFirstThreeBands) {
  services_.scale = 1;
  Run([&](CRouteParamsDlg& dlg) {
    CRouteCoeffPage& page = dlg.coefficients();
    EXPECT_TRUE(page.Item(res::kCtlRouteCoefficientsMondayBand3)->isEnabled());
    EXPECT_FALSE(page.Item(res::kCtlRouteCoefficientsMondayBand4)->isEnabled());
    EXPECT_FALSE(page.Item(res::kCtlRouteCoefficientsTuesdayBand1)->isEnabled());
    EXPECT_FALSE(page.Item(res::kCtlRouteCoefficientsWeatherBand4)->isEnabled());
    EXPECT_TRUE(page.Item(res::kCtlRouteCoefficientsWeek53)->isEnabled());
    EXPECT_EQ(page.ItemText(res::kCtlLLabel), "1");
    EXPECT_EQ(page.ItemText(res::kCtlMLabel), "");
  });
}

TEST_F(RouteParamsDlgTest, ChangedStartAddressIsResolvedAndNoRefuses) {
  // A lookup result of 2 makes the page ask whether to take the nearest point. No keeps the dialog
  // open with the old address in the document; Yes accepts the point found. The result stays 2 for
  // both runs, so each of them asks.
  services_.result = 2;
  hooks_.QueueAnswer(IDNO);
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              Type(dlg, res::kCtlSegmentViewNamesStreetLabel, "Via Po");
              Click(dlg, IDOK);
              EXPECT_TRUE(dlg.isVisible());
            }),
            IDCANCEL);
  EXPECT_EQ(services_.last_street, "Via Po");
  // The byte F9 is a u with a grave accent in the Windows Latin code page, so box texts are
  // compared in that encoding and not as UTF-8.
  EXPECT_EQ(hooks_.boxes().back().text, "Prendere il punto pi\xF9 vicino?");

  hooks_.QueueAnswer(IDYES);
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              Type(dlg, res::kCtlSegmentViewNamesStreetLabel, "Via Po");
              dlg.start().SetItemText(res::kCtlNumberEdit, "12");
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.defaultPoint.streetId, 9u);
  EXPECT_EQ(doc_.defaultPoint.houseNumber, 12);
  // The lookup supplies zone 5, and the level 2 of the sample's own zone is handed to it and kept:
  // 5 * 16 + 2 = 82. The house number comes from the edit box.
  EXPECT_EQ(doc_.defaultPoint.zone, (5u << 4) | 2);
}

// Adding and deleting have to reach three places: the list, the vehicle box of the departure page,
// and the settings given back. The new vehicle goes to the end, so it is the one that survives the
// deletions from the top.
TEST_F(RouteParamsDlgTest, VehiclesPageEditsTheListAndRefreshesTheDepartureBox) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              CVehiclesPage& page = dlg.vehicles();
              auto* list = page.ItemAs<QTreeWidget>(res::kCtlRouteVehiclesList);
              auto* box = dlg.departure().ItemAs<QComboBox>(res::kCtlVehicleBox);
              EXPECT_FALSE(page.Item(res::kCtlRouteVehiclesDelete)->isEnabled());
              // A new vehicle before any selection starts from 70 km/h.
              page.SetItemText(res::kCtlRouteVehiclesNameEdit, "Bici, veloce");
              page.SetItemText(res::kCtlOrdinaryRoadEdit, "3");
              page.SetItemText(res::kCtlTollEdit, "4");
              Click(page, res::kCtlRouteVehiclesAdd);
              ASSERT_EQ(list->topLevelItemCount(), 5);
              EXPECT_EQ(box->count(), 5);
              // The comma is dropped because vehicles are saved as comma-separated lines, where it
              // would split the name into two fields.
              EXPECT_EQ(box->itemText(4), "Bici veloce");
              // Delete down to one; the last one stays.
              for (int i = 0; i < 5; ++i) {
                // Each pass selects the first row afresh. Five rows and five passes mean four
                // deletions and one refusal, which raises the box checked below.
                list->topLevelItem(0)->setSelected(true);
                Click(page, res::kCtlRouteVehiclesDelete);
              }
              EXPECT_EQ(list->topLevelItemCount(), 1);
              EXPECT_EQ(hooks_.boxes().back().text, "Deve essere definito almeno un mezzo di trasporto!");
              EXPECT_EQ(box->count(), 1);
              Click(dlg, IDOK);
            }),
            IDOK);
  ASSERT_EQ(doc_.vehicles.size(), 1u);
  EXPECT_EQ(doc_.vehicles[0].Name, "Bici veloce");
  EXPECT_EQ(doc_.vehicles[0].Speed[13], 70);
  EXPECT_EQ(doc_.vehicles[0].TollCostPerKm, 4u);
  // The document had chosen vehicle 1, an index that no longer exists in a list of one.
  EXPECT_EQ(doc_.params.Vehicle, 0);
}

TEST_F(RouteParamsDlgTest, VehicleRecordsAreCheckedBeforeTheyChange) {
  Run([&](CRouteParamsDlg& dlg) {
    CVehiclesPage& page = dlg.vehicles();
    auto* list = page.ItemAs<QTreeWidget>(res::kCtlRouteVehiclesList);
    list->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(page.ItemText(res::kCtlRouteVehiclesNameEdit), dlg.settings.vehicles[2].Name);
    const Vehicle before = dlg.settings.vehicles[2];
    const struct {
      int id;
      const char* text;
      const char* message;
    } cases[] = {
        {3265, "", "Il nome dev'essere formato almeno da una lettera!"},
        {3526, "0", "Digitare un numero intero compreso tra 1 e 4294967295."},
        {3100, "70000", "Digitare un numero intero compreso tra 0 e 65535."},
        {3112, "256", "Digitare un numero intero compreso tra 0 e 255."},
    };
    for (const auto& c : cases) {
      // A refusal leaves the typed text in the fields. Selecting the row again and setting these
      // four back to good values keeps the last case's bad value from raising its own message in
      // this one.
      list->topLevelItem(2)->setSelected(true);
      page.SetItemText(res::kCtlRouteVehiclesNameEdit, before.Name);
      page.SetItemText(res::kCtlOrdinaryRoadEdit, "1");
      page.SetItemText(res::kCtlRangeKmEdit, "0");
      page.SetItemText(res::kCtlStopTimeHHEdit, "0");
      page.SetItemText(c.id, c.text);
      Click(page, res::kCtlRouteVehiclesModify);
      EXPECT_EQ(hooks_.boxes().back().text, c.message);
      // All fields are checked before the record is touched, so a bad one leaves no half-changed
      // vehicle.
      EXPECT_EQ(dlg.settings.vehicles[2], before);
      EXPECT_EQ(list->topLevelItemCount(), 4);
    }
    // A 51st character cannot be typed.
    page.SetItemText(res::kCtlRouteVehiclesNameEdit, std::string(51, 'x'));
    EXPECT_EQ(page.ItemText(res::kCtlRouteVehiclesNameEdit), std::string(50, 'x'));
  });
}

TEST_F(RouteParamsDlgTest, SpeedTableReplacesTheSpeedsOnlyOnConferma) {
  Run([&](CRouteParamsDlg& dlg) {
    CVehiclesPage& page = dlg.vehicles();
    // Stands in for opening the speed table as a window of its own. The page takes the speeds over
    // only when this returns true, that is on IDOK.
    page.run_speed_dialog = [&](CVehicleSpeedDlg& speeds) {
      return RunModal(speeds, [&] {
               EXPECT_EQ(speeds.ItemText(res::kCtlSpeedLevel70), "70");
               speeds.SetItemText(res::kCtlSpeedLevel70, "90");
               Click(speeds, IDCANCEL);
             }) == IDOK;
    };
    Click(page, res::kCtlRouteVehiclesEdit);
    // The 90 typed before Annulla is gone, and the page still shows the 70 it started from.
    EXPECT_EQ(page.ItemText(res::kCtlRouteVehiclesN70Label), "70");
    page.run_speed_dialog = [&](CVehicleSpeedDlg& speeds) {
      return RunModal(speeds, [&] {
               // One run tries a refused value and then a good one. The single box counted at the
               // end belongs to the 70000.
               speeds.SetItemText(res::kCtlSpeedLevel70, "70000");
               Click(speeds, IDOK);
               EXPECT_TRUE(speeds.isVisible());
               speeds.SetItemText(res::kCtlSpeedLevel70, "90");
               Click(speeds, IDOK);
             }) == IDOK;
    };
    Click(page, res::kCtlRouteVehiclesEdit);
    EXPECT_EQ(page.ItemText(res::kCtlRouteVehiclesN70Label), "90");
    // The page's own speed array must change along with the label; the entry for level 70 is
    // element 7.
    EXPECT_EQ(page.speeds()[7], 90);
    EXPECT_EQ(BoxesWith("Digitare un numero intero compreso tra 0 e 65535."), 1);
  });
}

TEST_F(RouteParamsDlgTest, SalvaWritesTheRouteSectionsAndKeepsTheRestOfTheFile) {
  // Text that is not the dialog's to write: a comment line and a foreign section, with Windows
  // line ends. It must come through the save byte for byte.
  const std::string other = "; notes kept by hand\r\n[OTHER]\r\nRanges=1,2,3\r\n";
  WriteFile(dir_.File("pathparm.dat"), other + "[VEHICLES]\r\nCount=6\r\nItem6=Old,0,1,1,1,1,0,0,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  const RouteSettings before = doc_;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(res::kCtlRouteDepartureHourEdit, "6");
              auto* list = dlg.vehicles().ItemAs<QTreeWidget>(res::kCtlSearchTypeList);
              list->topLevelItem(0)->setSelected(true);
              // Leaves three of the four vehicles, so the saved count drops below the 6 already in
              // the file and Item6 lies beyond what is rewritten.
              Click(dlg.vehicles(), res::kCtlElementSelectDelete);
              Click(dlg, res::kCtlRouteParamsSave);
              EXPECT_TRUE(dlg.isVisible());
              Click(dlg, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(doc_, before) << "Salva changes nothing in the document";
  const std::string text = ReadFile(dir_.File("pathparm.dat"));
  // rfind with position 0 can only match at the very start, so this tests that the file still
  // begins with that text.
  EXPECT_EQ(text.rfind(other, 0), 0u) << text;
  IniFile ini(dir_.File("pathparm.dat"));
  ASSERT_TRUE(ini.Load());
  // Salva writes the values on the pages, edits included, although the dialog is then cancelled
  // and the document keeps its own.
  EXPECT_EQ(ini.GetString("START", "Hour", ""), "6");
  EXPECT_EQ(ini.GetString("VEHICLES", "Count", ""), "3");
  EXPECT_EQ(ini.GetString("VEHICLES", "Item6", "").rfind("Old,", 0), 0u) << "higher items stay";
}

TEST_F(RouteParamsDlgTest, AFailedSaveIsReported) {
  // Built without Run, which would set net_folder to the temporary folder itself.
  CRouteParamsDlg dlg(&services_);
  dlg.settings = doc_;
  // A plain file stands where a folder is needed, so neither the folder nor the file below it can
  // be created. This holds for users who may write anywhere, which a read-only folder would not
  // ensure.
  WriteFile(dir_.File("blocker"), "a file where the folder should be");
  dlg.net_folder = dir_.File("blocker/net/");
  RunModal(dlg, [&] {
    Click(dlg, res::kCtlRouteParamsSave);
    EXPECT_TRUE(dlg.isVisible());
    Click(dlg, IDCANCEL);
  });
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Errore di scrittura su disco!");
}

}  // namespace
}  // namespace tebin::testing
