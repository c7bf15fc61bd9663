#include "catalog/engine/element_address.h"

#include <gtest/gtest.h>

#include <cstring>

#include "netdb/db/net_db.h"
#include "catalog/engine/catalog_table.h"
#include "tests/support/network/sample_network_copy.h"

namespace tebin {
namespace {

// A private copy of the network of the built Monaco sample set, open.
class MonacoNetwork {
 public:
  MonacoNetwork() : copy_("monaco") { EXPECT_EQ(copy_.Open(&db_), 0); }
  CNetDB& db() { return db_; }

 private:
  testing::SampleNetworkCopy copy_;
  CNetDB db_;
};

class DropAddressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { monaco_ = new MonacoNetwork(); }
  static void TearDownTestSuite() {
    delete monaco_;
    monaco_ = nullptr;
  }
  CNetDB& db() { return monaco_->db(); }
  CatalogElement Element() {
    CatalogElement e;
    e.Clear();
    e.Street = "old street";
    e.ZoneName = "old zone";
    e.ZoneKind = 3;
    e.PostCode = "11111";
    e.PhonePrefix = 42;
    return e;
  }
  static MonacoNetwork* monaco_;
};
MonacoNetwork* DropAddressTest::monaco_ = nullptr;

TEST_F(DropAddressTest, ZonesGiveTheirCodes) {
  TownRecord town;
  ASSERT_EQ(db().GetTown(1, &town), 0);
  BoroughRecord borough;
  ASSERT_EQ(db().GetBorough(8, &borough), 0);  // Monte-Carlo
  StreetRecord street;
  ASSERT_EQ(db().GetStreet(1, &street), 0);

  CatalogElement e = Element();
  ApplyDropAddress(db(), {true, 1, MakeZoneRef(1, ZONE_TOWN)}, &e);
  EXPECT_EQ(e.Street, street.name);
  EXPECT_EQ(e.ZoneName, "Monaco");
  EXPECT_EQ(e.ZoneKind, ZONE_TOWN);
  EXPECT_EQ(e.PostCode, "98000");
  EXPECT_EQ(e.PhonePrefix, town.area_code);

  e = Element();
  ApplyDropAddress(db(), {true, 0, MakeZoneRef(8, ZONE_BOROUGH)}, &e);
  EXPECT_EQ(e.Street, "");
  EXPECT_EQ(e.ZoneName, "Monte-Carlo");
  EXPECT_EQ(e.PostCode, std::string(borough.zip, strnlen(borough.zip, 8)));
  EXPECT_EQ(e.PhonePrefix, town.area_code);

  e = Element();
  ApplyDropAddress(db(), {true, 0, MakeZoneRef(1, ZONE_SHIRE)}, &e);
  EXPECT_EQ(e.PostCode, "");
  EXPECT_EQ(e.PhonePrefix, 0);

  e = Element();  // a zone type without id keeps the codes
  ApplyDropAddress(db(), {true, 0, MakeZoneRef(0, ZONE_TOWN)}, &e);
  EXPECT_EQ(e.PostCode, "11111");
  EXPECT_EQ(e.PhonePrefix, 42);

  e = Element();  // no road in reach
  ApplyDropAddress(db(), {}, &e);
  EXPECT_EQ(e.Street, "");
  EXPECT_EQ(e.ZoneName, "");
  EXPECT_EQ(e.ZoneKind, 0);
  EXPECT_EQ(e.PostCode, "");
  EXPECT_EQ(e.PhonePrefix, 0);
}

TEST_F(DropAddressTest, APostalCodeFillingItsWholeFieldIsCutToSevenCharacters) {
  TownRecord town;
  ASSERT_EQ(db().GetTown(1, &town), 0);
  const TownRecord saved = town;
  std::memcpy(town.zip, "98000123", 8);  // no terminator within the field
  ASSERT_EQ(db().ModifyTown(town), 0);
  CatalogElement e = Element();
  ApplyDropAddress(db(), {true, 0, MakeZoneRef(1, ZONE_TOWN)}, &e);
  EXPECT_EQ(e.PostCode, "9800012");
  ASSERT_EQ(db().ModifyTown(saved), 0);
}

}  // namespace
}  // namespace tebin
