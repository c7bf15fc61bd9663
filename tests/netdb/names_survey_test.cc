// The zone contents survey on the sample network: Milano by hand, a
// street, an empty zone, postal codes and selections listed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "netdb/enumerate/net_enumerator.h"
#include "netdb/measure/measures.h"
#include "netdb/names/zone_survey.h"
#include "tests/netdb/names_fixture.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using names_test::SampleNet;

class ZoneSurveyTest : public ::testing::Test, public SampleNet {
 protected:
  void SetZip(uint32_t borough, const char* zip) {
    BoroughRecord r;
    ASSERT_EQ(db().GetBorough(borough, &r), 0);
    std::strncpy(r.zip, zip, sizeof(r.zip) - 1);
    ASSERT_EQ(db().boroughs().WriteRecord(borough, &r), 0);
  }
  void SetTownZip(uint32_t town, const char* zip) {
    TownRecord r;
    ASSERT_EQ(db().GetTown(town, &r), 0);
    std::strncpy(r.zip, zip, sizeof(r.zip) - 1);
    ASSERT_EQ(db().towns().WriteRecord(town, &r), 0);
  }
};

// Two selections: one of the high road levels, one that nothing satisfies;
// counts how often each is read.
class FakeSelections : public SurveySelections {
 public:
  explicit FakeSelections(CNetDB& db) : db_(db) {}
  uint32_t Count() override { return 3; }
  bool Load(uint32_t i, std::string* name) override {
    ++loads;
    if (i == 1) return false;  // unreadable: skipped
    *name = i == 0 ? "Livelli alti" : "Nessuno";
    return true;
  }
  bool Matches(uint32_t i, int kind, uint32_t id) override {
    if (i != 0 || kind != ENUM_SEGMENT) return false;
    SegmentRecord r;
    return db_.GetSegment(id, &r) == 0 && (r.class_byte >> 4) >= 10;
  }
  int loads = 0;

 private:
  CNetDB& db_;
};

TEST_F(ZoneSurveyTest, TownOfMilanoByHand) {
  SetZip(ids().borough_brera, "20121");
  SetZip(ids().borough_citta_studi, "20121");
  SetTownZip(ids().town_milano, "20100");
  FakeSelections selections(db());
  ZoneSurvey survey;
  const uint32_t found = SurveyZone(db(), &names(), MakeZoneRef(ids().town_milano, ZONE_TOWN), scratch(),
                                    &selections, NullProgress(), &survey);
  // The 14 segments of the main line and the branch.
  EXPECT_EQ(found, 15u);
  EXPECT_EQ(survey.segments, 15u);
  uint32_t metres = 0;
  for (uint32_t s : ids().segments) metres += GetNodeDistance(db(), db().segments().GetNode1(s), db().segments().GetNode2(s));
  metres += GetNodeDistance(db(), ids().nodes[5], ids().branch_node);
  EXPECT_EQ(survey.total_metres, metres);
  // About 14 x 400 m of main line plus the 800 m branch.
  EXPECT_GT(survey.total_metres, 5500u);
  EXPECT_LT(survey.total_metres, 7500u);

  const auto& s = ids().streets;
  EXPECT_EQ(survey.contents[0].size(), 8u);
  EXPECT_EQ(survey.contents[0].front(), s.corso_santagostino);
  EXPECT_EQ(survey.contents[0].back(), s.vico_lungo);
  EXPECT_EQ(survey.contents[1], (std::vector<uint32_t>{ids().borough_brera}));
  EXPECT_EQ(survey.contents[2], (std::vector<uint32_t>{ids().town_milano}));
  EXPECT_EQ(survey.contents[3], (std::vector<uint32_t>{ids().shire_milano}));
  EXPECT_EQ(survey.contents[4], (std::vector<uint32_t>{ids().county}));
  EXPECT_EQ(survey.contents[5], (std::vector<uint32_t>{ids().state}));
  EXPECT_EQ(survey.contents[6], (std::vector<uint32_t>{ids().nation}));
  // Brera's code once (Città Studi has no element), then the town's.
  EXPECT_EQ(std::set<std::string>(survey.postal_codes.begin(), survey.postal_codes.end()),
            (std::set<std::string>{"20121", "20100"}));
  EXPECT_EQ(survey.postal_codes.size(), 2u);
  // Segments 10-13 are of levels 10-13: listed once; "Nessuno" never.
  EXPECT_EQ(survey.selections, (std::vector<std::string>{"Livelli alti"}));
  // Each stored selection is read once per survey, not once per element.
  EXPECT_EQ(selections.loads, 3);
  EXPECT_FALSE(survey.out_of_memory);
}

TEST_F(ZoneSurveyTest, StreetSubject) {
  // Via Roma (Piazza): segment 0 in Brera, segment 8 in Milano.
  const uint32_t street = ids().streets.via_roma_5;
  ZoneSurvey survey;
  EXPECT_EQ(SurveyZone(db(), &names(), street << 4, scratch(), nullptr, NullProgress(), &survey), 2u);
  EXPECT_EQ(survey.contents[0], (std::vector<uint32_t>{street}));
  EXPECT_EQ(survey.contents[1], (std::vector<uint32_t>{ids().borough_brera}));
  EXPECT_EQ(survey.contents[2], (std::vector<uint32_t>{ids().town_milano}));
  EXPECT_EQ(survey.contents[6], (std::vector<uint32_t>{ids().nation}));
}

TEST_F(ZoneSurveyTest, EmptyAndInvalidSubjects) {
  const uint32_t subjects[] = {
      MakeZoneRef(ids().borough_citta_studi, ZONE_BOROUGH),  // no elements
      0,                                                     // no street
      MakeZoneRef(999, ZONE_TOWN),                           // no such town
  };
  for (uint32_t subject : subjects) {
    SCOPED_TRACE(subject);
    ZoneSurvey survey;
    survey.postal_codes = {"stale"};
    EXPECT_EQ(SurveyZone(db(), &names(), subject, scratch(), nullptr, NullProgress(), &survey), 0u);
    EXPECT_EQ(survey.total_metres, 0u);
    EXPECT_TRUE(survey.postal_codes.empty());
    for (const auto& ids : survey.contents) EXPECT_TRUE(ids.empty());
  }
}

}  // namespace
}  // namespace tebin
