#include <fstream>
#include <string>

#include <QComboBox>
#include <QScrollBar>
#include <QTreeWidget>

#include "dialogs/route_params_dlg.h"
#include "dlg_fixture.h"
#include "support/temp_dir.h"
#include "tebin/core/ini_file.h"
#include "ui/shared_controls.h"

namespace tebin::testing {
namespace {

const char kRangeHour[] = "Digitare un numero intero compreso tra 0 e 23.";

// A document stand-in that records the address lookups of the start page.
class FakeServices : public RouteParamsServices {
 public:
  int NetScaleLevel() const override { return scale; }
  std::string StreetName(uint32_t id) const override { return id == 7 ? "Via Roma" : ""; }
  std::string ZoneName(uint32_t zone) const override { return zone ? "Milano" : ""; }
  int FindAddress(const std::string& street, const std::string& zone, int level, uint16_t house,
                  DefaultPointSetting* point) override {
    ++lookups;
    last_street = street;
    point->streetId = 9;
    point->zone = (5u << 4) | static_cast<uint32_t>(level);
    return result;
  }
  int scale = 0;
  int result = 1;
  int lookups = 0;
  std::string last_street;
};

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
  // Opens the dialog on a copy of `doc`, runs `script`, and copies the
  // values back as the document does, only on IDOK.
  int Run(std::function<void(CRouteParamsDlg&)> script) {
    CRouteParamsDlg dlg(&services_);
    dlg.settings = doc_;
    dlg.route_type = route_type_;
    dlg.current_tab = tab_;
    dlg.net_folder = dir_.path();
    const int result = RunModal(dlg, [&] {
      script(dlg);
      if (dlg.isVisible()) Click(dlg, IDCANCEL);
    });
    if (result == IDOK) {
      doc_ = dlg.settings;
      route_type_ = dlg.route_type;
      tab_ = dlg.current_tab;
    }
    return result;
  }

  FakeServices services_;
  RouteSettings doc_ = SampleSettings();
  int route_type_ = 0;
  int tab_ = 0;
  TempDir dir_;
};

TEST_F(RouteParamsDlgTest, BuildsTheTabsAndLoadsEveryPage) {
  Run([&](CRouteParamsDlg& dlg) {
    ASSERT_NE(dlg.tabs(), nullptr);
    EXPECT_EQ(dlg.tabs()->count(), 5);
    EXPECT_EQ(dlg.departure().ItemText(3074), "8");
    EXPECT_EQ(dlg.departure().ItemText(3079), "30");
    EXPECT_EQ(dlg.departure().ItemText(3085), "10");
    EXPECT_EQ(dlg.departure().ItemAs<QComboBox>(3088)->count(), 4);
    EXPECT_EQ(dlg.departure().ItemAs<QComboBox>(3088)->currentIndex(), 1);
    EXPECT_TRUE(dlg.departure().ItemAs<QWidget>(3121)->isHidden());
    EXPECT_EQ(dlg.start().ItemText(3269), "Via Roma");
    EXPECT_EQ(dlg.start().ItemText(3203), "Milano");
    EXPECT_EQ(dlg.start().ItemText(3271), "3");
    EXPECT_EQ(dlg.speedup().ItemText(3544), "5");
    EXPECT_EQ(dlg.zones().ItemText(3837), "20");
    EXPECT_TRUE(dlg.zones().isHidden());
    EXPECT_EQ(dlg.vehicles().ItemAs<QTreeWidget>(3306)->topLevelItemCount(), 4);
    EXPECT_NE(dlg.zones().Item(7000), nullptr);
    EXPECT_NE(dlg.zones().Item(7024), nullptr);
  });
}

TEST_F(RouteParamsDlgTest, ConfermaGivesTheEditedValuesBackAndAnnullaNothing) {
  const RouteSettings before = doc_;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(3074, "17");
              Click(dlg, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(doc_, before);

  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(3074, "17");
              dlg.start().SetItemText(3331, "9");
              dlg.speedup().SetItemText(3547, "12");
              dlg.coefficients().SetItemText(3404, "2.5");
              dlg.tabs()->SetCurPage(2);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.params.Hour, 17);
  EXPECT_EQ(doc_.Choices, 9);
  EXPECT_EQ(doc_.params.MaxDistancePerLevel[1], 12000u);
  EXPECT_FLOAT_EQ(doc_.params.WeekCoef[0], 2.5f);
  EXPECT_EQ(tab_, 2);
  // The sheet reopens on the remembered tab and shows 12 km again.
  Run([&](CRouteParamsDlg& dlg) {
    EXPECT_EQ(dlg.tabs()->current(), 2);
    EXPECT_EQ(dlg.speedup().ItemText(3547), "12");
  });
  EXPECT_EQ(services_.lookups, 0) << "an unchanged start address is not looked up";
}

struct RefusedCase {
  const char* name;
  int page;  // 0 departure, 1 start, 2 coefficients, 4 speed-up, 5 zones
  int id;
  const char* text;
  const char* message;  // null: any box
};

TEST_F(RouteParamsDlgTest, BadValuesShowTheirMessageAndKeepTheDialogOpen) {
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
    const size_t boxes = hooks_.boxes().size();
    const RouteSettings before = doc_;
    EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
                Dialog* pages[] = {&dlg.departure(), &dlg.start(), &dlg.coefficients(), &dlg.vehicles(),
                                   &dlg.speedup(), &dlg.zones()};
                if (c.page == 5) dlg.zones().SetItemText(3388, "30");
                pages[c.page]->SetItemText(c.id, c.text);
                Click(dlg, IDOK);
                EXPECT_TRUE(dlg.isVisible());
                Click(dlg, 3333);  // Salva is refused the same way
                EXPECT_TRUE(dlg.isVisible());
              }),
              IDCANCEL);
    ASSERT_EQ(hooks_.boxes().size(), boxes + 2);
    if (c.message) {
      EXPECT_EQ(hooks_.boxes().back().text, c.message);
    }
    EXPECT_EQ(doc_, before);
  }
  EXPECT_FALSE(std::ifstream(dir_.File("pathparm.dat")).good());
}

TEST_F(RouteParamsDlgTest, ZoneBoundsSkipZeroesWhenCheckingTheOrder) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              const char* bounds[] = {"10", "0", "20", "0", "30"};
              for (int n = 0; n < 5; ++n) dlg.zones().SetItemText(CIsoZonesPage::kTimeEditIds[n], bounds[n]);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.ZoneLimit[4][0], 30u);
  EXPECT_EQ(doc_.ZoneLimit[1][0], 0u);
}

TEST_F(RouteParamsDlgTest, CriterionRadiosFollowTheWeights) {
  Run([&](CRouteParamsDlg& dlg) {
    CRouteDeparturePage& page = dlg.departure();
    Click(page, 3593);  // Piú veloce
    EXPECT_EQ(page.IsButtonChecked(3593), 1);
    page.ItemAs<QScrollBar>(3603)->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(page.weight(1), 100);
    EXPECT_EQ(page.ItemText(3605), "100");
    for (int id : {3593, 3596, 3612, 3614}) EXPECT_EQ(page.IsButtonChecked(id), 0) << id;
    page.ItemAs<QScrollBar>(3601)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(page.IsButtonChecked(3596), 1) << "0, 100, 0 is the Piú corto preset";
    Click(page, 3614);
    EXPECT_EQ(page.ItemAs<QScrollBar>(3607)->value(), 100);
    EXPECT_EQ(page.ItemText(3605), "20");
    Click(dlg, IDOK);
  });
  EXPECT_EQ(doc_.Alpha, 0);
  EXPECT_EQ(doc_.Beta, 20);
  EXPECT_EQ(doc_.Gamma, 100);
}

TEST_F(RouteParamsDlgTest, AllWeightsZeroBlocksConfermaWithTheMessage) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().ItemAs<QScrollBar>(3601)->triggerAction(QAbstractSlider::SliderToMinimum);
              Click(dlg, IDOK);
              EXPECT_TRUE(dlg.isVisible());
            }),
            IDCANCEL);
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Almeno un parametro dev'essere diverso da 0!");
}

TEST_F(RouteParamsDlgTest, ReachabilityIsShownAndGivenBackAsPointToPoint) {
  route_type_ = 4;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              EXPECT_EQ(dlg.departure().IsButtonChecked(3115), 1);
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(route_type_, 0);
}

TEST_F(RouteParamsDlgTest, WideAreaNetworksEditOnlyTheFirstThreeBands) {
  services_.scale = 1;
  Run([&](CRouteParamsDlg& dlg) {
    CRouteCoeffPage& page = dlg.coefficients();
    EXPECT_TRUE(page.Item(3170)->isEnabled());
    EXPECT_FALSE(page.Item(3172)->isEnabled());
    EXPECT_FALSE(page.Item(3177)->isEnabled());
    EXPECT_FALSE(page.Item(3251)->isEnabled());
    EXPECT_TRUE(page.Item(3456)->isEnabled());
    EXPECT_EQ(page.ItemText(3901), "1");
    EXPECT_EQ(page.ItemText(3902), "");
  });
}

TEST_F(RouteParamsDlgTest, ChangedStartAddressIsResolvedAndNoRefuses) {
  services_.result = 2;
  hooks_.QueueAnswer(IDNO);
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.start().SetItemText(3269, "Via Po");
              Click(dlg, IDOK);
              EXPECT_TRUE(dlg.isVisible());
            }),
            IDCANCEL);
  EXPECT_EQ(services_.last_street, "Via Po");
  EXPECT_EQ(hooks_.boxes().back().text, "Prendere il punto pi\xF9 vicino?");

  hooks_.QueueAnswer(IDYES);
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.start().SetItemText(3269, "Via Po");
              dlg.start().SetItemText(3271, "12");
              Click(dlg, IDOK);
            }),
            IDOK);
  EXPECT_EQ(doc_.defaultPoint.streetId, 9u);
  EXPECT_EQ(doc_.defaultPoint.houseNumber, 12);
  EXPECT_EQ(doc_.defaultPoint.zone, (5u << 4) | 2);
}

TEST_F(RouteParamsDlgTest, VehiclesPageEditsTheListAndRefreshesTheDepartureBox) {
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              CVehiclesPage& page = dlg.vehicles();
              auto* list = page.ItemAs<QTreeWidget>(3306);
              auto* box = dlg.departure().ItemAs<QComboBox>(3088);
              EXPECT_FALSE(page.Item(3141)->isEnabled());
              // A new vehicle before any selection starts from 70 km/h.
              page.SetItemText(3265, "Bici, veloce");
              page.SetItemText(3526, "3");
              page.SetItemText(3528, "4");
              Click(page, 3308);
              ASSERT_EQ(list->topLevelItemCount(), 5);
              EXPECT_EQ(box->count(), 5);
              EXPECT_EQ(box->itemText(4), "Bici veloce");
              // Delete down to one; the last one stays.
              for (int i = 0; i < 5; ++i) {
                list->topLevelItem(0)->setSelected(true);
                Click(page, 3141);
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
  EXPECT_EQ(doc_.params.Vehicle, 0);
}

TEST_F(RouteParamsDlgTest, VehicleRecordsAreCheckedBeforeTheyChange) {
  Run([&](CRouteParamsDlg& dlg) {
    CVehiclesPage& page = dlg.vehicles();
    auto* list = page.ItemAs<QTreeWidget>(3306);
    list->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(page.ItemText(3265), dlg.settings.vehicles[2].Name);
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
      list->topLevelItem(2)->setSelected(true);
      page.SetItemText(3265, before.Name);
      page.SetItemText(3526, "1");
      page.SetItemText(3100, "0");
      page.SetItemText(3112, "0");
      page.SetItemText(c.id, c.text);
      Click(page, 3310);
      EXPECT_EQ(hooks_.boxes().back().text, c.message);
      EXPECT_EQ(dlg.settings.vehicles[2], before);
      EXPECT_EQ(list->topLevelItemCount(), 4);
    }
    // A 51st character cannot be typed.
    page.SetItemText(3265, std::string(51, 'x'));
    EXPECT_EQ(page.ItemText(3265), std::string(50, 'x'));
  });
}

TEST_F(RouteParamsDlgTest, SpeedTableReplacesTheSpeedsOnlyOnConferma) {
  Run([&](CRouteParamsDlg& dlg) {
    CVehiclesPage& page = dlg.vehicles();
    page.run_speed_dialog = [&](CVehicleSpeedDlg& speeds) {
      return RunModal(speeds, [&] {
               EXPECT_EQ(speeds.ItemText(3146), "70");
               speeds.SetItemText(3146, "90");
               Click(speeds, IDCANCEL);
             }) == IDOK;
    };
    Click(page, 3126);
    EXPECT_EQ(page.ItemText(3164), "70");
    page.run_speed_dialog = [&](CVehicleSpeedDlg& speeds) {
      return RunModal(speeds, [&] {
               speeds.SetItemText(3146, "70000");
               Click(speeds, IDOK);
               EXPECT_TRUE(speeds.isVisible());
               speeds.SetItemText(3146, "90");
               Click(speeds, IDOK);
             }) == IDOK;
    };
    Click(page, 3126);
    EXPECT_EQ(page.ItemText(3164), "90");
    EXPECT_EQ(page.speeds()[7], 90);
    EXPECT_EQ(BoxesWith("Digitare un numero intero compreso tra 0 e 65535."), 1);
  });
}

TEST_F(RouteParamsDlgTest, SalvaWritesTheRouteSectionsAndKeepsTheRestOfTheFile) {
  const std::string other = "; notes kept by hand\r\n[OTHER]\r\nRanges=1,2,3\r\n";
  WriteFile(dir_.File("pathparm.dat"), other + "[VEHICLES]\r\nCount=6\r\nItem6=Old,0,1,1,1,1,0,0,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  const RouteSettings before = doc_;
  EXPECT_EQ(Run([&](CRouteParamsDlg& dlg) {
              dlg.departure().SetItemText(3074, "6");
              auto* list = dlg.vehicles().ItemAs<QTreeWidget>(3306);
              list->topLevelItem(0)->setSelected(true);
              Click(dlg.vehicles(), 3141);
              Click(dlg, 3333);
              EXPECT_TRUE(dlg.isVisible());
              Click(dlg, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(doc_, before) << "Salva changes nothing in the document";
  const std::string text = ReadFile(dir_.File("pathparm.dat"));
  EXPECT_EQ(text.rfind(other, 0), 0u) << text;
  IniFile ini(dir_.File("pathparm.dat"));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("START", "Hour", ""), "6");
  EXPECT_EQ(ini.GetString("VEHICLES", "Count", ""), "3");
  EXPECT_EQ(ini.GetString("VEHICLES", "Item6", "").rfind("Old,", 0), 0u) << "higher items stay";
}

TEST_F(RouteParamsDlgTest, AFailedSaveIsReported) {
  CRouteParamsDlg dlg(&services_);
  dlg.settings = doc_;
  WriteFile(dir_.File("blocker"), "a file where the folder should be");
  dlg.net_folder = dir_.File("blocker/net/");
  RunModal(dlg, [&] {
    Click(dlg, 3333);
    EXPECT_TRUE(dlg.isVisible());
    Click(dlg, IDCANCEL);
  });
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Errore di scrittura su disco!");
}

}  // namespace
}  // namespace tebin::testing
