#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "route/engine/doc_settings.h"
#include "route/engine/network_lookup.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Records the order in which the report windows are asked, and writes one key.
class ReportsProbe : public ReportSettingsIo {
 public:
  std::vector<std::string> calls;
  void LoadReportSettings(const IniFile& ini, const char* section) override {
    calls.push_back(std::string("load ") + section + " " + ini.GetString(section, "ReportColWidth", "none"));
  }
  void SaveReportSettings(IniFile* ini, const char* section) override {
    calls.push_back(std::string("save ") + section);
    ini->SetString(section, "ReportColWidth", "1,2,3");
  }
};

class StreetsOnly : public NetworkLookup {
 public:
  bool IsValidStreetId(uint32_t id) const override { return id == 5; }
  bool IsValidZoneRef(uint32_t zone) const override { return zone == 2 || zone == ((4u << 4) | 2); }
};

class DocSettingsTest : public ::testing::Test {
 protected:
  std::string MapSet() const { return dir_.File("set.ktr"); }
  DocSettings Load(const NetworkLookup* network = nullptr, ReportSettingsIo* reports = nullptr) {
    DocSettings s;
    LoadDocSettings(MapSet(), dir_.path(), &s, network, reports, &warnings_);
    return s;
  }

  TempDir dir_;
  SettingsWarnings warnings_;
};

TEST_F(DocSettingsTest, MapSetWithoutSettingsOpensWithTheDefaults) {
  const DocSettings s = Load();
  EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
  EXPECT_EQ(s.toolMode, 0);
  EXPECT_EQ(s.routeType, 0);
  EXPECT_EQ(s.reportWindow, (std::array<int32_t, 5>{70, 100, 600, 250, 0}));
  EXPECT_EQ(s.pickRadius, 20u);
  EXPECT_EQ(s.routePickRadius, 900u);
  EXPECT_EQ(s.snapRadius, 20u);
  EXPECT_EQ(s.civicOffset, 7);
  EXPECT_EQ(s.civicHeight, 20);
  EXPECT_EQ(s.civicWidth, 9);
  EXPECT_EQ(s.civicBkColor, (std::array<uint8_t, 3>{255, 153, 0}));
  EXPECT_EQ(s.pathMemory, (PathMemory{20000, 400000, 1080000}));
  EXPECT_EQ(s.gotoZone, 2u);
  EXPECT_EQ(s.archiveDirectory, "");
}

TEST_F(DocSettingsTest, SaveThenLoadReproducesTheValuesAndCallsTheReportsAfterReportOptions) {
  DocSettings s;
  s.archiveDirectory = "/data/gis/";
  s.reportWindow = {1, 2, 3, 4, 1};
  s.reportOptions[28] = 1;
  s.toolMode = 12;
  s.multiSelect = 1;
  s.routeType = 4;
  s.gotoZone = (4u << 4) | 2;
  s.gotoStreetId = 5;
  s.catDdeFields2[10] = 0;
  s.pathImport = {7, {1, 2, 3, 4}, {5, 6}, "viaggi.txt"};
  s.catImport.fileName = "cat.txt";
  s.catDefFileName = "def.txt";
  s.catFormat = "%s;%s";
  s.catFlags = {1, 0, 1, 0};
  s.catBarSize = {-5, 0, 100, 200};
  s.savePathOrdered = 1;
  s.pathDlgColWidth[5] = 120;
  s.catDlgColWidth[0] = 10;
  s.pathDlgUpZone = 4;
  s.dlgPages = {1, 2, 3, 4, 5};
  s.pickRadius = 30;
  s.civicBkColor = {1, 2, 3};
  ReportsProbe reports;
  ASSERT_TRUE(SaveDocSettings(MapSet(), dir_.path(), s, true, &reports));
  const std::string file = ReadFile(MapSet());
  EXPECT_LT(file.find("ReportOptions="), file.find("ReportColWidth="));
  EXPECT_LT(file.find("ReportColWidth="), file.find("Flags="));

  DocSettings back = Load(nullptr, &reports);
  EXPECT_EQ(reports.calls.back(), "load DB_SETTINGS 1,2,3");
  // Path Memory and Catalogs Memory are read only: they come back as defaults.
  back.pathMemory = s.pathMemory;
  EXPECT_EQ(back, s);
}

TEST_F(DocSettingsTest, WithoutSaveParamsOnExitOnlyOtherIsWritten) {
  const std::string map_set = "[DB_SETTINGS]\r\nFlags=3,0,1\r\n";
  WriteFile(MapSet(), map_set);
  WriteFile(dir_.File("pathparm.dat"), "[START]\r\nWeek=4\r\n");
  DocSettings s = Load();
  s.toolMode = 0;
  s.snapRadius = 44;
  ASSERT_TRUE(SaveDocSettings(MapSet(), dir_.path(), s, false, nullptr));
  EXPECT_EQ(ReadFile(MapSet()), map_set);
  EXPECT_EQ(ReadFile(dir_.File("pathparm.dat")),
            "[START]\r\nWeek=4\r\n[OTHER]\r\nRanges=20,900,44\r\nCivic Numbers=7,20,9\r\nCivic BkColor=255,153,0\r\n");
}

struct PathMemoryCase {
  const char* value;
  PathMemory expected;
  bool warned;
};

TEST_F(DocSettingsTest, PathMemoryMustHoldAtLeastOnePage) {
  const PathMemoryCase cases[] = {
      {"30000,1,1080000", {30000, 1, 1080000}, false},
      {"100", {100, 800000, 800000}, false},  // short: the route object's values stay
      {"0,400000,1080000", {20000, 400000, 1080000}, true},
      {"-5,400000,1080000", {20000, 400000, 1080000}, true},
      {"20000,400000,79999", {20000, 400000, 1080000}, true},
      {"20000,400000,80000", {20000, 400000, 80000}, false},
  };
  for (const PathMemoryCase& c : cases) {
    SCOPED_TRACE(c.value);
    WriteFile(MapSet(), std::string("[DB_SETTINGS]\r\nPath Memory=") + c.value + "\r\n");
    warnings_.Clear();
    const DocSettings s = Load();
    EXPECT_EQ(s.pathMemory, c.expected);
    EXPECT_EQ(warnings_.Has("DB_SETTINGS", "Path Memory"), c.warned);
  }
}

TEST_F(DocSettingsTest, OutOfRangeToolAndRouteTypeFallBackToZero) {
  WriteFile(MapSet(), "[DB_SETTINGS]\r\nFlags=40,257,9\r\nCatalogs Memory=0,7\r\n");
  const DocSettings s = Load();
  EXPECT_EQ(s.toolMode, 0);
  EXPECT_EQ(s.multiSelect, 1);
  EXPECT_EQ(s.routeType, 0);
  EXPECT_EQ(s.catalogsMemory, (std::array<uint32_t, 2>{50000, 7}));
  EXPECT_EQ(warnings_.size(), 2u) << warnings_.Text();  // Flags once, Catalogs Memory once
}

TEST_F(DocSettingsTest, GotoAddressIsCheckedAgainstTheNetwork) {
  StreetsOnly net;
  WriteFile(MapSet(), "[DB_SETTINGS]\r\nGotoDlgCombo=2,4,6\r\n");
  DocSettings s = Load(&net);
  EXPECT_EQ(s.gotoStreetId, 0u);  // a deleted street
  EXPECT_EQ(s.gotoZone, (4u << 4) | 2);
  WriteFile(MapSet(), "[DB_SETTINGS]\r\nGotoDlgCombo=3,4,5\r\n");
  s = Load(&net);
  EXPECT_EQ(s.gotoStreetId, 5u);
  EXPECT_EQ(s.gotoZone, 2u);
}

struct TableMemoryCase {
  const char* file;
  uint32_t first;
  uint32_t second;
};

TEST(ReadTableMemoryTest, ZeroAndOrderRules) {
  const TableMemoryCase cases[] = {
      {"[DB_SETTINGS]\r\nNodeMemory=0,0\r\n", 500000, 500000},
      {"[DB_SETTINGS]\r\nNodeMemory=8000000,6000000\r\n", 6000000, 6000000},
      {"", 3000000, 6000000},
      {"[DB_SETTINGS]\r\nNodeMemory=\r\n", 500000, 500000},
  };
  for (const TableMemoryCase& c : cases) {
    SCOPED_TRACE(c.file);
    IniFile ini;
    ini.Parse(c.file);
    uint32_t first = 1, second = 1;
    ReadTableMemory(ini, kTableMemoryKeys[0], kTableMemoryDefault, &first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

}  // namespace
}  // namespace tebin
