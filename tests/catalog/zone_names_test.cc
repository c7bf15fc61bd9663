#include "catalog/engine/zone_names.h"

#include <gtest/gtest.h>

#include "netdb/db/net_db.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

TEST(ZoneNames, SplitNameParent) {
  struct {
    const char* text;
    const char* first;
    const char* second;
  } cases[] = {{"Roma,V.le", "Roma", "V.le"}, {"Roma", "Roma", ""}, {",V.le", "", "V.le"},
               {"a,b,c", "a", "b"},           {"", "", ""}};
  for (const auto& c : cases) {
    std::string a, b;
    SplitNameParent(c.text, &a, &b);
    EXPECT_EQ(a, c.first) << c.text;
    EXPECT_EQ(b, c.second) << c.text;
    SplitNameParent3(c.text, &a, &b);
    EXPECT_EQ(a, c.first) << c.text;
  }
}

TEST(ZoneNames, NamePairsCompareByParentWhenNamesAreEqual) {
  EXPECT_LT(CompareNamePairs({"Brera", "Milano"}, {"Brera", "Torino"}), 0);
  EXPECT_EQ(CompareNamePairs({"Brera", "Milano"}, {"BRERA", "milano"}), 0);
  EXPECT_GT(CompareNamePairs({"Cascina", "Aosta"}, {"Brera", "Milano"}), 0);
}

TEST(ZoneNames, UpperZoneNamesById) {
  TempDir dir;
  const SampleNetwork net = BuildSampleNetwork(dir.path());
  CNetDB db;
  ASSERT_EQ(OpenNetwork(&db, net), 0);
  EXPECT_EQ(GetShireName(db, net.shire_bergamo), "Bergamo");
  EXPECT_EQ(GetCountyName(db, net.county), "Lombardia");
  EXPECT_EQ(GetStateName(db, net.state), "Italia");
  EXPECT_EQ(GetNationName(db, net.nation), "Italia");
  EXPECT_EQ(GetNationName(db, 0), "");
  EXPECT_EQ(GetShireName(db, 999), "");
  CNetDB closed;
  EXPECT_EQ(GetNationName(closed, 0), "");  // id 0 reads nothing
}

}  // namespace
}  // namespace tebin::testing
