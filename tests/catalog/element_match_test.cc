#include "catalog/engine/element_match.h"

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/zone_names.h"
#include "netdb/naming/element_names.h"
#include "tests/support/network/test_network.h"

namespace tebin::testing {
namespace {

// Answers zone look-ups from a fixed table: the element's zone name at any
// level gives "<level>:<zone name>", qualified with ",Q".
class FakeZones : public ElementZoneNamer {
 public:
  std::string ZoneNameAbove(const std::string& zone_name, uint8_t, int level, bool qualified) override {
    if (zone_name.empty()) return {};
    return std::to_string(level) + ":" + zone_name + (qualified ? ",Q" : "");
  }
};

CatalogElement Sample() {
  CatalogElement e;
  e.Id = 4;
  e.Name = "Hotel Roma";
  e.Street = "Roma,V.le";
  e.ZoneName = "Milano";
  e.ZoneKind = 2;
  e.HouseNumber = 12;
  e.Lon = 27000000;
  e.Lat = -5;
  e.PostCode = "20100";
  e.PhonePrefix = 2;
  e.Phone = "123";
  e.Contact = "Mario";
  e.Category = 3;
  e.Price = 20;
  e.Param3 = 2.5;
  e.Hours = {8, 0, 12, 0, 14, 0, 19, 0};
  return e;
}

struct Case {
  uint8_t attribute;
  uint8_t op;
  const char* value;
  int expected;
};

TEST(ElementMatch, ConditionTable) {
  const RoadTypeNames types = DefaultRoadTypeNames();
  FakeZones zones;
  ElementMatchContext ctx;
  ctx.zones = &zones;
  ctx.road_types = &types;
  const Case cases[] = {
      {kAttrName, 0, "Hotel Roma", 1},
      {kAttrName, 0, "hotel roma", 0},  // case-sensitive
      {kAttrName, 1, "M", 1},           // 'H' < 'M'
      {kAttrName, 2, "M", 0},
      {kAttrStreetName, 0, "Roma", 1},
      {kAttrStreetType, 0, "Viale", 1},
      {kAttrStreetType, 0, "V.le", 0},
      {kAttrHouseNumber, 5, "12", 1},
      {kAttrHouseNumber, 2, "12", 0},
      {kAttrHouseNumber, 3, "11", 1},
      {kAttrTown, 0, "2:Milano", 1},
      {kAttrTown, 0, "2:Milano,Q", 1},  // a comma asks for the qualified form
      {kAttrNation, 0, "6:Milano", 1},
      {kAttrLongitude, 0, "27000000", 1},
      {kAttrLatitude, 1, "0", 1},
      {kAttrPostCode, 0, "20100", 1},
      {kAttrPhonePrefix, 0, "2", 1},
      {kAttrPhone, 0, "123", 1},
      {kAttrContact, 3, "Mario", 0},
      {kAttrCategory, 4, "3", 1},
      {kAttrPrice, 5, "20abc", 1},  // the leading number
      {kAttrPrice, 0, "abc", 0},    // against 0
      {kAttrParam3, 0, "2.5", 1},
      {kAttrFirstOpenHour, 0, "8", 1},
      {kAttrFirstCloseHour, 0, "12", 1},
      {kAttrSecondOpenHour, 0, "14", 1},
      {kAttrSecondCloseHour, 0, "19", 1},
      {kAttrName, 9, "x", 0},  // unknown operator
  };
  const CatalogElement e = Sample();
  for (const Case& c : cases) {
    CElementConditionList list;
    list.Add(ElementCondition{1, c.attribute, c.op, c.value});
    EXPECT_EQ(ElementFieldText(e, 1, list, ctx), c.expected)
        << kElementAttributeLabels[c.attribute] << " " << int(c.op) << " " << c.value;
  }
}

TEST(ElementMatch, ConditionText) {
  EXPECT_EQ(ElementConditionText(ElementCondition{1, kAttrTown, 5, "Milano"}, "Bar"), "Bar: Citt\xE0 >= Milano");
  EXPECT_EQ(ElementConditionText(ElementCondition{1, 40, 9, "x"}, "Bar"), "Bar: ?40 ?9 x");
}

TEST(ElementMatch, LeadingNumber) {
  EXPECT_EQ(LeadingNumber("20abc"), 20.0);
  EXPECT_EQ(LeadingNumber("abc"), 0.0);
  EXPECT_EQ(LeadingNumber("  -2.5x"), -2.5);
  EXPECT_EQ(LeadingNumber("+7"), 7.0);
  EXPECT_EQ(LeadingNumber(""), 0.0);
}

TEST(ElementMatch, RoadTypeViaMatchesStreetsWithoutType) {
  const RoadTypeNames types = DefaultRoadTypeNames();
  ElementMatchContext ctx;
  ctx.road_types = &types;
  CElementConditionList list;
  list.Add(ElementCondition{1, kAttrStreetType, 0, "Via"});
  CatalogElement e;
  for (const char* street : {"Roma", "Roma,"}) {
    e.Street = street;
    EXPECT_EQ(ElementFieldText(e, 1, list, ctx), 1) << street;
  }
  e.Street = "Roma,P.za";
  EXPECT_EQ(ElementFieldText(e, 1, list, ctx), 0);
}

TEST(ElementMatch, CatalogsAndEmptyValues) {
  CatalogFolders f;
  CCatalogSet set;
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  CatalogRecord r;
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);  // 1
  r.Parent = 1;
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);  // 2, below 1
  r.Parent = 0;
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);  // 3
  ElementMatchContext ctx;
  ctx.set = &set;
  CatalogElement e = Sample();
  CElementConditionList list;
  EXPECT_EQ(ElementFieldText(e, 2, list, ctx), 1);  // empty list
  list.Add(ElementCondition{1, kAttrName, 0, ""});  // empty value: no test
  list.Add(ElementCondition{3, kAttrName, 0, "other"});  // another catalog
  EXPECT_EQ(ElementFieldText(e, 2, list, ctx), 1);
  list.Add(ElementCondition{1, kAttrName, 0, "other"});  // applies to sub-catalog 2
  EXPECT_EQ(ElementFieldText(e, 2, list, ctx), 0);
  EXPECT_EQ(ElementFieldText(e, 3, list, ctx), 0);
  e.Name = "other";
  EXPECT_EQ(ElementFieldText(e, 2, list, ctx), 1);
}

TEST(ElementMatch, CollectionFollowsSubCatalogsAndBoxes) {
  CatalogFolders f;
  CCatalogSet set;
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  auto add = [&](uint16_t parent) {
    CatalogRecord r;
    r.Parent = parent;
    EXPECT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
    return r.Id;
  };
  const uint16_t a = add(0), b = add(a), c = add(b), d = add(0), e = add(d);
  (void)c;
  // Boxes: b far away, d inside the rectangle, e empty.
  auto place = [&](uint16_t cat, int32_t lon, int32_t lat) {
    CatalogElement el;
    el.Lon = lon;
    el.Lat = lat;
    ASSERT_EQ(set.AddElement(cat, &el), kCatalogOk);
  };
  place(b, 5000, 5000);
  place(d, 10, 10);
  CElementConditionList list;
  list.Add(ElementCondition{a, kAttrName, 0, ""});
  list.Add(ElementCondition{d, kAttrName, 0, ""});
  list.Add(ElementCondition{b, kAttrName, 0, ""});  // already collected
  list.Add(ElementCondition{99, kAttrName, 0, ""});  // no such catalog
  std::vector<uint16_t> got;
  ASSERT_EQ(CollectConditionCatalogs(list, set, GeoRect::Empty(), &got), kCatalogOk);
  EXPECT_EQ(got, (std::vector<uint16_t>{a, b, c, d, e}));
  const GeoRect rect{0, 100, 100, 0};
  ASSERT_EQ(CollectConditionCatalogs(list, set, rect, &got), kCatalogOk);
  EXPECT_EQ(got, (std::vector<uint16_t>{a, c, d, e}));  // b's box misses; empty boxes take part
}

class NetZoneNamerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net = BuildSampleNetwork(dir.path());
    ASSERT_EQ(OpenNetwork(&db, net), 0);
  }
  TempDir dir;
  SampleNetwork net;
  CNetDB db;
};

TEST_F(NetZoneNamerTest, ZonesAboveAnElement) {
  ElementNames names(db, DefaultRoadTypeNames());
  NetZoneNamer zones(db, names);
  EXPECT_EQ(zones.ZoneNameAbove("Brera,Milano", 1, 1, false), "Brera");
  EXPECT_EQ(zones.ZoneNameAbove("Brera,Milano", 1, 2, false), "Milano");
  EXPECT_EQ(zones.ZoneNameAbove("Brera,Milano", 1, 2, true), "Milano,Milano");
  EXPECT_EQ(zones.ZoneNameAbove("Sesto San Giovanni,Milano", 2, 3, false), "Milano");
  EXPECT_EQ(zones.ZoneNameAbove("Sesto San Giovanni,Milano", 2, 4, false), "Lombardia");
  EXPECT_EQ(zones.ZoneNameAbove("Sesto San Giovanni,Milano", 2, 6, false), "Italia");
  EXPECT_EQ(zones.ZoneNameAbove("Sesto San Giovanni,Milano", 2, 1, false), "");  // no locality above a town
  EXPECT_EQ(zones.ZoneNameAbove("Nowhere", 2, 3, false), "");

  const RoadTypeNames types = DefaultRoadTypeNames();
  ElementMatchContext ctx;
  ctx.zones = &zones;
  ctx.road_types = &types;
  CatalogElement e;
  e.ZoneName = "Brera,Milano";
  e.ZoneKind = 1;
  CElementConditionList list;
  list.Add(ElementCondition{1, kAttrTown, 0, "Milano"});
  EXPECT_EQ(ElementFieldText(e, 1, list, ctx), 1);
  list.at(0).value = "Milano,Milano";
  EXPECT_EQ(ElementFieldText(e, 1, list, ctx), 1);
  list.at(0).value = "Milano,Bergamo";
  EXPECT_EQ(ElementFieldText(e, 1, list, ctx), 0);
}

}  // namespace
}  // namespace tebin::testing
