#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netdb/db/net_db.h"
#include "route/engine/net_params.h"
#include "netdb/measure/measures.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/coding.h"

namespace tebin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A complete [NET_PARMS] section; `skip` names a key to leave out.
std::string NetParmsText(const std::string& skip = "") {
  const char* lines[] = {
      "TimeZone1=6,0",
      "TimeZone2=8,15",
      "TimeZone3=9,30",
      "TimeZone4=17,0",
      "TimeZone5=21,45",
      "MidSpeed=11,31,31,36,41,51,56,61,73,86,111,121,31,31",
      "TimeZoneMulRow1=1.500000,0.500000,1.000000,0.750000,1.250000",
      "TimeZoneMulRow2=1,1,1,1,1",
      "TimeZoneMulRow3=1,1,1,1,1",
      "TimeZoneMulRow4=1,1,1,1,1",
      "TimeZoneMulRow5=1,1,1,1,1",
      "TimeZoneMulRow6=1,1,1,1,1",
      "TimeZoneMulRow7=2,2,2,2,2",
      "SlopeMul=0.25,0.5,0.75",
      "TownMul=0.5",
      "TTZ1Times=5,16,21,61",
      "TTZ2Times=2,11,18,45",
      "TTZ3Times=4,13,18,53",
      "TTZ4Times=9,23,28,71",
  };
  std::string out = "[NET_PARMS]\r\n";
  for (const char* line : lines) {
    if (!skip.empty() && std::string(line).rfind(skip + "=", 0) == 0) continue;
    out += std::string(line) + "\r\n";
  }
  return out;
}

// dataparm.dat built field by field: bands 7:00.., S = `speed` everywhere
// except level 7, P = `weekday` everywhere except P[0][0] = p00.
std::string DataParm(uint8_t p00, float speed, float level7_speed, uint8_t weekday) {
  std::string d;
  const uint8_t bands[5][2] = {{6, 0}, {7, 30}, {12, 0}, {18, 0}, {22, 0}};
  for (auto& b : bands) {
    PutFixed8(&d, b[0]);
    PutFixed8(&d, b[1]);
  }
  for (int l = 0; l < 14; ++l) {
    for (int b = 0; b < 5; ++b) PutFloat(&d, l == 7 ? level7_speed + b : speed);
  }
  for (int day = 0; day < 7; ++day) {
    for (int b = 0; b < 5; ++b) PutFixed8(&d, day == 0 && b == 0 ? p00 : weekday);
  }
  for (int sign = 0; sign < 4; ++sign) {
    for (int s = 0; s < 4; ++s) PutFixed8(&d, static_cast<uint8_t>(10 * sign + s));
  }
  PutFloat(&d, 0.8f);
  PutFloat(&d, 0.6f);
  PutFloat(&d, 0.4f);
  PutFloat(&d, 0.7f);
  EXPECT_EQ(d.size(), kDataParmSize);
  return d;
}

class NetParamsTest : public ::testing::Test {
 protected:
  void WriteText(const std::string& text) { WriteFile(dir_.File("pathparm.dat"), text); }
  void WriteBinary(const std::string& bytes) { WriteFile(dir_.File("dataparm.dat"), bytes); }
  NetParamsSource Load() { return LoadNetParams(dir_.path(), &timing_, &warnings_); }

  TempDir dir_;
  NetTiming timing_ = NetTiming::Defaults();
  SettingsWarnings warnings_;
};

TEST_F(NetParamsTest, CompleteTextSectionReplacesValuesButKeepsAngleBounds) {
  WriteText(NetParmsText());
  const NetTiming before = timing_;
  ASSERT_EQ(Load(), NetParamsSource::kText);
  EXPECT_TRUE(warnings_.empty()) << warnings_.Text();
  const NetParams& p = timing_.params;
  EXPECT_EQ(p.TimeZoneHour[2], 9);
  EXPECT_EQ(p.TimeZoneMinute[2], 30);
  EXPECT_EQ(p.MidSpeed[13], 31);
  EXPECT_FLOAT_EQ(p.TimeZoneMul[0][0], 1.5f);
  EXPECT_FLOAT_EQ(p.TimeZoneMul[6][4], 2.0f);
  EXPECT_FLOAT_EQ(p.SlopeMul[0], 0.25f);
  EXPECT_FLOAT_EQ(p.TownMul, 0.5f);
  EXPECT_EQ(timing_.sectors[0].TurnTime, (std::array<uint8_t, 4>{5, 16, 21, 61}));
  EXPECT_EQ(timing_.sectors[3].TurnTime, (std::array<uint8_t, 4>{9, 23, 28, 71}));
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(timing_.sectors[s].LowAngle, before.sectors[s].LowAngle);
    EXPECT_EQ(timing_.sectors[s].HighAngle, before.sectors[s].HighAngle);
  }
}

// The loader fills the parameters the network holds, and the network's
// measures work with what it read.
TEST_F(NetParamsTest, LoadedValuesReachTheNetworkMeasures) {
  WriteText(NetParmsText());
  CNetDB db;
  ASSERT_EQ(LoadNetParams(dir_.path(), &db.timing(), &warnings_), NetParamsSource::kText);
  // A left turn of 90 degrees stays in sector 0, with the file's times.
  const int sector = TurnSectorOf(db, 1.5707963267948966);
  EXPECT_EQ(sector, 0);
  EXPECT_EQ(db.timing().sectors[sector].TurnTime[SIGN_STOP], 21);
  // 1 km at level 7: 3600 / (61 km/h x 1.5) = 39.3 -> 40 s.
  LegTimes t;
  ComputeLegTimes(db, 0, 0, 0, 0, 7, &t, 0, false, 1000);
  EXPECT_EQ(t.cell[0][0], 40u);
}

TEST_F(NetParamsTest, MissingKeyDiscardsTheTextAndReadsTheBinaryFile) {
  WriteText(NetParmsText("TTZ4Times"));
  WriteBinary(DataParm(2, 200.0f, 50.0f, 3));
  ASSERT_EQ(Load(), NetParamsSource::kBinary);
  const NetParams& p = timing_.params;
  EXPECT_EQ(p.TimeZoneHour[1], 7);
  EXPECT_EQ(p.TimeZoneMinute[1], 30);
  // 2 x 200 = 400, of which the low 8 bits are kept.
  EXPECT_EQ(p.MidSpeed[0], 144);
  EXPECT_EQ(p.MidSpeed[7], 100);  // 2 x 50
  // TimeZoneMul[d][b] = P[d][b] x S[7][b] / M7.
  EXPECT_FLOAT_EQ(p.TimeZoneMul[0][0], 2 * 50.0f / 100);
  EXPECT_FLOAT_EQ(p.TimeZoneMul[3][2], 3 * 52.0f / 100);
  EXPECT_FLOAT_EQ(p.SlopeMul[1], 0.6f);
  EXPECT_FLOAT_EQ(p.TownMul, 0.7f);
  // T[sign][sector] -> TurnTime[sign] of the sector.
  EXPECT_EQ(timing_.sectors[2].TurnTime, (std::array<uint8_t, 4>{2, 12, 22, 32}));
  EXPECT_EQ(timing_.sectors[0].LowAngle, NetTiming::Defaults().sectors[0].LowAngle);
}

TEST_F(NetParamsTest, EmptyValueCountsAsMissing) {
  std::string text = NetParmsText("MidSpeed") + "MidSpeed=\r\n";
  WriteText(text);
  EXPECT_EQ(Load(), NetParamsSource::kUnchanged);
  EXPECT_EQ(timing_, NetTiming::Defaults());
}

TEST_F(NetParamsTest, NoFilesKeepTheConstructionValues) {
  EXPECT_EQ(Load(), NetParamsSource::kUnchanged);
  EXPECT_EQ(timing_, NetTiming::Defaults());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(NetParamsTest, ShortBinaryFileChangesNothingAndIsReported) {
  WriteBinary(DataParm(2, 200.0f, 50.0f, 3).substr(0, 356));
  EXPECT_EQ(Load(), NetParamsSource::kUnchanged);
  EXPECT_EQ(timing_, NetTiming::Defaults());
  EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(NetParamsTest, BinaryLevelSevenSpeedOfZeroKeepsDefaultMultipliers) {
  // P[0][0] = 0 makes every speed 0, level 7 included.
  WriteBinary(DataParm(0, 200.0f, 50.0f, 3));
  ASSERT_EQ(Load(), NetParamsSource::kBinary);
  const NetParams d = NetParams::Defaults();
  EXPECT_EQ(timing_.params.TimeZoneMul, d.TimeZoneMul);
  EXPECT_EQ(timing_.params.MidSpeed, d.MidSpeed);
  EXPECT_TRUE(warnings_.Has("", "MidSpeed"));
}

TEST_F(NetParamsTest, ValueWithTooFewNumbersKeepsTheCurrentFields) {
  std::string text = NetParmsText("MidSpeed") + "MidSpeed=50,60\r\n";
  WriteText(text);
  timing_.params.MidSpeed.fill(77);
  ASSERT_EQ(Load(), NetParamsSource::kText);
  EXPECT_EQ(timing_.params.MidSpeed[0], 50);
  EXPECT_EQ(timing_.params.MidSpeed[1], 60);
  EXPECT_EQ(timing_.params.MidSpeed[2], 77);
  EXPECT_EQ(timing_.params.MidSpeed[13], 77);
}

struct BadTextCase {
  const char* key;
  const char* value;
  const char* warned_key;
};

TEST_F(NetParamsTest, UnusableTextValuesFallBackToConstructionValuesAndAreReportedOnce) {
  const BadTextCase cases[] = {
      {"MidSpeed", "0,30,0,35,40,50,55,60,72,85,110,120,30,30", "MidSpeed"},
      {"TownMul", "0", "TownMul"},
      {"SlopeMul", "0.9,0,nan", "SlopeMul"},
      {"TimeZoneMulRow2", "1,-1,1,1,1", "TimeZoneMulRow2"},
      {"TimeZone3", "7,30", "TimeZone3"},   // before band 2's 8:15
      {"TimeZone1", "25,0", "TimeZone1"},   // no such hour
      {"TimeZone4", "17,60", "TimeZone4"},  // no such minute
  };
  const NetParams d = NetParams::Defaults();
  for (const BadTextCase& c : cases) {
    SCOPED_TRACE(c.key);
    WriteText(NetParmsText(c.key) + c.key + "=" + c.value + "\r\n");
    timing_ = NetTiming::Defaults();
    warnings_.Clear();
    ASSERT_EQ(Load(), NetParamsSource::kText);
    ASSERT_EQ(warnings_.size(), 1u) << warnings_.Text();
    EXPECT_EQ(warnings_.items()[0].key, c.warned_key);
    const NetParams& p = timing_.params;
    const std::string key = c.key;
    if (key == "MidSpeed") {
      EXPECT_EQ(p.MidSpeed[0], d.MidSpeed[0]);
      EXPECT_EQ(p.MidSpeed[2], d.MidSpeed[2]);
    } else if (key == "TownMul") {
      EXPECT_FLOAT_EQ(p.TownMul, d.TownMul);
    } else if (key == "SlopeMul") {
      EXPECT_FLOAT_EQ(p.SlopeMul[0], 0.9f);
      EXPECT_FLOAT_EQ(p.SlopeMul[1], d.SlopeMul[1]);
      EXPECT_FLOAT_EQ(p.SlopeMul[2], d.SlopeMul[2]);
    } else if (key == "TimeZoneMulRow2") {
      EXPECT_FLOAT_EQ(p.TimeZoneMul[1][1], d.TimeZoneMul[1][1]);
      EXPECT_FLOAT_EQ(p.TimeZoneMul[1][0], 1.0f);
    } else {
      EXPECT_EQ(p.TimeZoneHour, d.TimeZoneHour);
      EXPECT_EQ(p.TimeZoneMinute, d.TimeZoneMinute);
    }
  }
}

TEST_F(NetParamsTest, SaveThenLoadReproducesTheValues) {
  NetTiming t = NetTiming::Defaults();
  t.params.TimeZoneHour = {5, 6, 7, 8, 9};
  t.params.TimeZoneMinute = {1, 2, 3, 4, 5};
  t.params.MidSpeed[4] = 65535;
  t.params.TimeZoneMul[3][2] = 1.234567f;
  t.params.SlopeMul[2] = 0.125f;
  t.params.TownMul = 3.5f;
  t.sectors[1].TurnTime = {0, 255, 7, 8};
  ASSERT_TRUE(SaveNetParams(dir_.path(), t));
  ASSERT_EQ(Load(), NetParamsSource::kText);
  EXPECT_EQ(timing_.params.TimeZoneHour, t.params.TimeZoneHour);
  EXPECT_EQ(timing_.params.MidSpeed, t.params.MidSpeed);
  EXPECT_NEAR(timing_.params.TimeZoneMul[3][2], 1.234567f, 1e-6);
  EXPECT_EQ(timing_.params.SlopeMul, t.params.SlopeMul);
  EXPECT_EQ(timing_.params.TownMul, 3.5f);
  EXPECT_EQ(timing_.sectors, t.sectors);
  const std::string file = ReadFile(dir_.File("pathparm.dat"));
  EXPECT_NE(file.find("TimeZone3=7,3\r\nTimeZone4"), std::string::npos);
  EXPECT_NE(file.find("TownMul=3.500000\r\n"), std::string::npos);
}

TEST_F(NetParamsTest, SaveKeepsEveryByteOfTheOtherKeys) {
  const std::string head = "; network settings\r\n[START]\r\nWeek=10\r\n\r\n[net_parms]\r\nTimeZone1 = 7,0\r\n";
  const std::string middle = "Custom=keep me\r\n";
  const std::string tail = "[OTHER]\r\nRanges=1,2,3\n";
  WriteText(head + middle + tail);
  NetTiming t = NetTiming::Defaults();
  t.params.TimeZoneHour[0] = 6;
  ASSERT_TRUE(SaveNetParams(dir_.path(), t));
  const std::string file = ReadFile(dir_.File("pathparm.dat"));
  EXPECT_EQ(file.substr(0, 53), head.substr(0, 53));  // up to the changed key
  EXPECT_NE(file.find("TimeZone1=6,0\r\nCustom=keep me\r\n"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  EXPECT_EQ(file.find("TimeZone1 = 7,0"), std::string::npos);
}

TEST_F(NetParamsTest, FileNameIsFoundWithoutRegardToCase) {
  WriteFile(dir_.File("PATHPARM.DAT"), NetParmsText());
  EXPECT_EQ(Load(), NetParamsSource::kText);
}

}  // namespace
}  // namespace tebin
