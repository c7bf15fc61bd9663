#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "route/engine/network_lookup.h"
#include "route/engine/route_params.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class FakeNetwork : public NetworkLookup {
 public:
  std::set<uint32_t> streets;
  std::set<uint32_t> zones;
  bool IsValidStreetId(uint32_t id) const override { return streets.count(id) != 0; }
  bool IsValidZoneRef(uint32_t zone) const override { return zones.count(zone) != 0; }
};

class RouteParamsTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { WriteFile(dir_.File("pathparm.dat"), text); }
  RouteSettings Load(const NetworkLookup* network = nullptr) {
    RouteSettings s;
    LoadRouteParams(dir_.path(), &s, network, &warnings_);
    return s;
  }

  TempDir dir_;
  SettingsWarnings warnings_;
};

TEST_F(RouteParamsTest, MissingFileGivesTheDefaults) {
  const RouteSettings s = Load();
  EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
  EXPECT_EQ(s.params.Week, 45);
  EXPECT_EQ(s.params.Day, 0);
  EXPECT_EQ(s.params.Hour, 8);
  EXPECT_EQ(s.params.Minute, 0);
  ASSERT_EQ(s.vehicles.size(), 4u);
  EXPECT_EQ(s.params.Vehicle, 2);
  EXPECT_EQ(s.vehicles[2].Name, "Automobile/Furgone");
  EXPECT_EQ(s.vehicles[2].Class, 2);
  EXPECT_EQ(s.vehicles[0].StopMinutes, 10);
  EXPECT_EQ(s.Choices, 5);
  EXPECT_EQ(s.Alpha, 100);
  EXPECT_EQ(s.Beta, 0);
  EXPECT_EQ(s.Gamma, 0);
  for (const auto& row : s.params.TimeZoneRow) {
    for (float v : row) EXPECT_EQ(v, 1.0f);
  }
  for (float v : s.params.WeekCoef) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(s.params.MaxDistancePerLevel[0], 5000u);
  EXPECT_EQ(s.params.MaxDistancePerLevel[10], 100000u);
  EXPECT_EQ(s.params.FastAlgorithm, 1);
  EXPECT_EQ(s.OutlinePrecision, 8);
  EXPECT_EQ(s.ShowBackground + s.ShowOutline + s.ShowNetwork, 0);
  EXPECT_EQ(s.WaitHours + s.WaitMinutes, 0);
  EXPECT_EQ(s.ParamText[0], "");
  EXPECT_EQ(s.defaultPoint.zone, 2u);
}

TEST_F(RouteParamsTest, SaveThenLoadReproducesEveryValue) {
  RouteSettings s;
  s.params.Vehicle = 1;
  s.params.Day = 6;
  s.params.Hour = 23;
  s.params.Minute = 59;
  s.params.TimeZoneRow[6][4] = 9.5f;
  s.params.Atmospheric[2] = 0.25f;
  s.params.WeekCoef[0] = 2.0f;
  s.params.WeekCoef[8] = 3.0f;
  s.params.WeekCoef[52] = 0.5f;
  s.params.Week = 53;
  s.params.FastAlgorithm = 0;
  s.params.MaxDistancePerLevel[3] = 4000000000u;
  s.Choices = 9;
  s.defaultPoint = {77, 12, (5u << 4) | 3};
  s.Alpha = 10;
  s.Beta = 20;
  s.Gamma = 70;
  s.WaitHours = 1;
  s.WaitMinutes = 30;
  s.ParamText = {"Peso", "Colli", "Note", "Cliente"};
  s.UseDefaultPoint = 1;
  s.OutlinePrecision = 55;
  s.ShowBackground = 1;
  s.ShowNetwork = 1;
  s.ValueKind = 1;
  s.ZoneLimit[0] = {10, 1000};
  s.ZoneLimit[4] = {60, 9000};
  s.zones[1][1] = {2, 3, 0x112233, 0x445566, 1};
  s.vehicles = DefaultVehicles();
  s.vehicles[1].Speed[13] = 99;
  s.vehicles[3].DriverCostPerHour = 4000000000u;
  ASSERT_TRUE(SaveRouteParams(dir_.path(), s));
  const RouteSettings back = Load();
  EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
  EXPECT_EQ(back, s);
}

TEST_F(RouteParamsTest, SaveWritesTheSectionsInTheDialogsOrderAndKeepsOtherBytes) {
  const std::string net = "[NET_PARMS]\r\nTimeZone1=7,0\r\n";
  Write("; keep\r\n[START]\r\nWeek=3\r\nUnknown=stays\r\n" + net);
  RouteSettings s;
  s.vehicles = DefaultVehicles();
  ASSERT_TRUE(SaveRouteParams(dir_.path(), s));
  const std::string file = ReadFile(dir_.File("pathparm.dat"));
  EXPECT_EQ(file.rfind("; keep\r\n[START]\r\nWeek=45\r\nUnknown=stays\r\nDay=0\r\n", 0), 0u) << file;
  EXPECT_NE(file.find(net), std::string::npos);
  const size_t coefficients = file.find("[COEFFICIENTS]");
  const size_t algorithms = file.find("[ALGORITHMS]");
  const size_t delivery = file.find("[DELIVERY]");
  const size_t criteria = file.find("[CRITERIA]");
  const size_t time_path = file.find("[TIME_PATH]");
  const size_t vehicles = file.find("[VEHICLES]");
  EXPECT_LT(coefficients, algorithms);
  EXPECT_LT(algorithms, delivery);
  EXPECT_LT(delivery, criteria);
  EXPECT_LT(criteria, time_path);
  EXPECT_LT(time_path, vehicles);
  EXPECT_NE(file.find("Zone1=0,0,16777215,0,0,0\r\n"), std::string::npos);
  EXPECT_NE(file.find("Item1=Pedone,0,500,600,20000,300,0,10,10,30,30,35,40,50,55,60,72,85,110,120,30,30\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("JanFeb=1.000000,1.000000,1.000000,1.000000,1.000000,1.000000,1.000000,1.000000\r\n"),
            std::string::npos);
}

TEST_F(RouteParamsTest, AspectAndFlagsReadAsTheFileSays) {
  Write("[TIME_PATH]\r\nAspect=150,1,0,5,2\r\n[ALGORITHMS]\r\nFastAlgorithm=2\r\n[DELIVERY]\r\nUseDefaultPoint=2\r\n");
  RouteSettings s = Load();
  EXPECT_EQ(s.OutlinePrecision, 100);
  EXPECT_EQ(s.ShowBackground, 1);
  EXPECT_EQ(s.ShowOutline, 0);
  EXPECT_EQ(s.ShowNetwork, 1);
  EXPECT_EQ(s.ValueKind, 2);
  EXPECT_EQ(s.params.FastAlgorithm, 0);
  EXPECT_EQ(s.UseDefaultPoint, 0);
  Write("[TIME_PATH]\r\nAspect=300\r\n");
  s = Load();
  EXPECT_EQ(s.OutlinePrecision, 44);  // low 8 bits of 300, then the limit of 100
}

TEST_F(RouteParamsTest, VehicleItemsAreReadUpToCountSkippingMissingOnes) {
  Write(
      "[START]\r\nVehicle=7\r\n[VEHICLES]\r\nCount=3\r\n"
      "Item1=Furgone grande,3,700,800,25000,400,0,15,20,20,20,20,20,20,20,20,20,20,20,20,20,20\r\n"
      "Item3=Bici,0,1,2\r\n"
      "Item4=Beyond count,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  const RouteSettings s = Load();
  ASSERT_EQ(s.vehicles.size(), 2u);
  EXPECT_EQ(s.vehicles[0].Name, "Furgone grande");
  EXPECT_EQ(s.vehicles[0].Class, 3);
  EXPECT_EQ(s.vehicles[0].StopMinutes, 15);
  EXPECT_EQ(s.vehicles[0].Speed[13], 20);
  // A short line keeps the car's values for the fields it lacks.
  EXPECT_EQ(s.vehicles[1].Name, "Bici");
  EXPECT_EQ(s.vehicles[1].Class, 0);
  EXPECT_EQ(s.vehicles[1].CostPerKm, 1u);
  EXPECT_EQ(s.vehicles[1].TollCostPerKm, 2u);
  EXPECT_EQ(s.vehicles[1].DriverCostPerHour, 20000u);
  EXPECT_EQ(s.vehicles[1].Speed[7], 60);
  // No pedestrian is added when the file defines vehicles; 7 is past the
  // table and takes the last vehicle without a word.
  EXPECT_EQ(s.params.Vehicle, 1);
  EXPECT_FALSE(warnings_.Has("START", "Vehicle")) << warnings_.Text();
}

TEST_F(RouteParamsTest, HugeCountCostsOnlyTheKeysPresent) {
  Write("[VEHICLES]\r\nCount=2147483647\r\nItem2=Solo,2,1,1,1,1,1,1,9,9,9,9,9,9,9,9,9,9,9,9,9,9\r\n");
  const RouteSettings s = Load();
  ASSERT_EQ(s.vehicles.size(), 1u);
  EXPECT_EQ(s.vehicles[0].Name, "Solo");
  EXPECT_EQ(s.params.Vehicle, 0);
}

TEST_F(RouteParamsTest, LongNamesAreCutAndSeparatorsNeverReachTheFile) {
  const std::string long_name(60, 'N');
  Write("[VEHICLES]\r\nCount=1\r\nItem1=" + long_name + ",2,1,1,1,1,1,1,9,9,9,9,9,9,9,9,9,9,9,9,9,9\r\n");
  RouteSettings s = Load();
  ASSERT_EQ(s.vehicles.size(), 1u);
  EXPECT_EQ(s.vehicles[0].Name, std::string(51, 'N'));

  s.vehicles[0].Name = "Camion, rimorchio\r\nX";
  ASSERT_TRUE(SaveRouteParams(dir_.path(), s));
  const RouteSettings back = Load();
  ASSERT_EQ(back.vehicles.size(), 1u);
  EXPECT_EQ(back.vehicles[0].Name, "Camion rimorchioX");
  EXPECT_EQ(back.vehicles[0].Speed, s.vehicles[0].Speed);
  EXPECT_EQ(Vehicle::StorableName(std::string(80, 'a')).size(), 51u);
}

struct BadValueCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
};

TEST_F(RouteParamsTest, UnusableValuesFallBackToDefaultsAndAreReportedOnce) {
  const BadValueCase cases[] = {
      {"all criteria zero", "[CRITERIA]\r\nAlpha=0\r\nBeta=256\r\nGamma=0\r\n", "CRITERIA", "Alpha"},
      {"no alternative", "[START]\r\nChoices=0\r\n", "START", "Choices"},
      {"negative vehicle", "[START]\r\nVehicle=-4\r\n", "START", "Vehicle"},
      {"weekday past Sunday", "[START]\r\nDay=9\r\n", "START", "Day"},
      {"week 0", "[START]\r\nWeek=256\r\n", "START", "Week"},
      {"hour 24", "[START]\r\nHour=24\r\n", "START", "Hour"},
      {"zero coefficient", "[COEFFICIENTS]\r\nTimeZoneRow3=1,0,0,1,1\r\n", "COEFFICIENTS", "TimeZoneRow3"},
      {"zero weekly coefficient", "[COEFFICIENTS]\r\nNovDec=1,1,1,1,1,1,1,1,-2\r\n", "COEFFICIENTS", "NovDec"},
      {"vehicle speed zero",
       "[START]\r\nVehicle=0\r\n[VEHICLES]\r\nCount=1\r\nItem1=A,2,1,1,1,1,0,0,0,9,9,9,9,9,9,9,9,9,9,9,9,0\r\n",
       "VEHICLES", "Item1"},
      {"vehicle class past lorry",
       "[START]\r\nVehicle=0\r\n[VEHICLES]\r\nCount=1\r\nItem1=A,7,1,1,1,1,0,0,9,9,9,9,9,9,9,9,9,9,9,9,9,9\r\n",
       "VEHICLES", "Item1"},
  };
  for (const BadValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    warnings_.Clear();
    const RouteSettings s = Load();
    ASSERT_EQ(warnings_.size(), 1u) << warnings_.Text();
    EXPECT_EQ(warnings_.items()[0].section, c.section);
    EXPECT_EQ(warnings_.items()[0].key, c.key);
    const std::string name = c.name;
    if (name == "all criteria zero") {
      EXPECT_EQ(s.Alpha, 100);
    } else if (name == "no alternative") {
      EXPECT_EQ(s.Choices, 5);
    } else if (name == "negative vehicle") {
      EXPECT_EQ(s.params.Vehicle, 2);
    } else if (name == "weekday past Sunday") {
      EXPECT_EQ(s.params.Day, 0);
    } else if (name == "week 0") {
      EXPECT_EQ(s.params.Week, 45);
    } else if (name == "hour 24") {
      EXPECT_EQ(s.params.Hour, 8);
    } else if (name == "zero coefficient") {
      EXPECT_EQ(s.params.TimeZoneRow[2][1], 1.0f);
      EXPECT_EQ(s.params.TimeZoneRow[2][2], 1.0f);
    } else if (name == "zero weekly coefficient") {
      EXPECT_EQ(s.params.WeekCoef[52], 1.0f);
    } else if (name == "vehicle speed zero") {
      ASSERT_EQ(s.vehicles.size(), 1u);
      EXPECT_EQ(s.vehicles[0].Speed[0], 10);   // the default of level 0
      EXPECT_EQ(s.vehicles[0].Speed[13], 30);  // and of level 13
      EXPECT_EQ(s.vehicles[0].Speed[1], 9);
    } else {
      ASSERT_EQ(s.vehicles.size(), 1u);
      EXPECT_EQ(s.vehicles[0].Class, 2);
    }
  }
}

// Bounds out of order are read as written and not reported: the
// parameters dialog refuses them when the person confirms.
TEST_F(RouteParamsTest, BandLimitsOutOfOrderAreKeptAsWritten) {
  struct Case {
    const char* file;
    int kind;
    std::array<uint32_t, kReachBands> limits;
  };
  const Case cases[] = {
      {"[TIME_PATH]\r\nZone1=0,0,0,0,0,10\r\nZone3=0,0,0,0,0,30\r\nZone4=0,0,0,0,0,20\r\n", 0, {10, 0, 30, 20, 0}},
      {"[TIME_PATH]\r\nCZone1=0,0,0,0,0,900\r\nCZone2=0,0,0,0,0,100\r\n", 1, {900, 100, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file);
    warnings_.Clear();
    const RouteSettings s = Load();
    EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
    for (int b = 0; b < kReachBands; ++b)
      EXPECT_EQ(s.ZoneLimit[static_cast<size_t>(b)][static_cast<size_t>(c.kind)], c.limits[static_cast<size_t>(b)]) << b;
  }
}

TEST_F(RouteParamsTest, BandLimitsMayLeaveBandsUnset) {
  // Zero bounds are skipped: 10, 0, 20, 0, 30 is in order.
  Write(
      "[TIME_PATH]\r\nZone1=0,0,0,0,0,10\r\nZone2=0,0,0,0,0,0\r\nZone3=0,0,0,0,0,20\r\n"
      "Zone4=0,0,0,0,0,0\r\nZone5=1,2,3,4,5,30\r\n");
  const RouteSettings s = Load();
  EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
  EXPECT_EQ(s.ZoneLimit[4][0], 30u);
  EXPECT_EQ(s.zones[4][0], (IsoZone{1, 2, 3, 4, 1}));
}

TEST_F(RouteParamsTest, DefaultPointIsCheckedAgainstTheNetwork) {
  FakeNetwork net;
  net.streets = {5};
  net.zones = {2, (9u << 4) | 3};
  Write("[START]\r\nStreet=6\r\nUpZoneType=3\r\nUpZone=8\r\n");
  RouteSettings s = Load(&net);
  EXPECT_EQ(s.defaultPoint.streetId, 0u);
  EXPECT_EQ(s.defaultPoint.zone, 2u);
  Write("[START]\r\nStreet=5\r\nStreetNumber=14\r\nUpZoneType=3\r\nUpZone=9\r\n");
  s = Load(&net);
  EXPECT_EQ(s.defaultPoint.streetId, 5u);
  EXPECT_EQ(s.defaultPoint.houseNumber, 14);
  EXPECT_EQ(s.defaultPoint.zone, (9u << 4) | 3);
}

TEST_F(RouteParamsTest, ShortValuesKeepTheCurrentFieldsAndEmptyTextsKeepTheCurrentText) {
  Write("[ALGORITHMS]\r\nMaxDistancePerLevel=1,2\r\n[DELIVERY]\r\nParam1Text=\r\nParam2Text=Colli\r\n");
  RouteSettings s;
  s.ParamText[0] = "Peso";
  LoadRouteParams(dir_.path(), &s, nullptr, &warnings_);
  EXPECT_EQ(s.params.MaxDistancePerLevel[0], 1u);
  EXPECT_EQ(s.params.MaxDistancePerLevel[1], 2u);
  EXPECT_EQ(s.params.MaxDistancePerLevel[2], 20000u);
  EXPECT_EQ(s.ParamText[0], "Peso");
  EXPECT_EQ(s.ParamText[1], "Colli");
}

}  // namespace
}  // namespace tebin
