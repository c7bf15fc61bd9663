#include "catalog/engine/catalog_table.h"

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "tebin/core/coding.h"

namespace tebin::testing {
namespace {

std::vector<uint16_t> AllFields() {
  std::vector<uint16_t> v;
  for (uint16_t f = 0; f < kCatalogFieldCount; ++f) v.push_back(f);
  return v;
}

TEST(CatalogTable, NewTableDefinition) {
  const BlockStoreDefinition d = CCatalogTable::NewDefinition("00004", AllFields(), {}, 50000, 50000);
  EXPECT_EQ(d.BlockSize, 50000u);
  EXPECT_EQ(d.StartBlocks, 1);
  EXPECT_EQ(d.MaxBlocks, 1);
  EXPECT_EQ(d.IDBlockSize, 2000u);
  EXPECT_EQ(d.StartIDBlocks, 6);
  EXPECT_EQ(d.MaxIDBlocks, 6);
  EXPECT_EQ(d.FixPartSize, 482);
  EXPECT_EQ(d.VarPartSize, 0);
  EXPECT_EQ(d.FileMask, "00004%03hu.");
  EXPECT_EQ(d.Extension, "cat");
  EXPECT_EQ(d.IDExt, "cai");
  EXPECT_EQ(d.DefinitionFileName(), "00004def.cat");
  const BlockStoreDefinition big = CCatalogTable::NewDefinition("00004", AllFields(), {}, 400000, 800000);
  EXPECT_EQ(big.StartBlocks, 6);
  EXPECT_EQ(big.MaxBlocks, 12);
  EXPECT_EQ(big.StartIDBlocks, 50);
  EXPECT_EQ(big.MaxIDBlocks, 100);

  CatalogFolders f;
  CCatalogTable t;
  ASSERT_EQ(t.Create(f.cat, f.tmp, f.bak, "00004", AllFields(), {}, 50000, 50000), 0);
  EXPECT_EQ(t.DataBlockName(2), "00004002.cat");
}

TEST(CatalogTable, FixedRecordBytes) {
  CatalogFolders f;
  CCatalogTable t;
  ASSERT_EQ(t.Create(f.cat, f.tmp, f.bak, "00000", AllFields(), {}, 50000, 50000), 0);
  CatalogElement e;
  e.Name = "Bar \x80uro";
  e.Lon = 1;
  e.Lat = -1;
  e.HouseNumber = 0x1234;
  e.Price = 7;
  e.Hours[7] = 9;
  e.SmallIcons[0] = 5;
  e.HasDescription = 1;
  ASSERT_EQ(t.WriteElement(1, e), 0);
  std::string rec;
  ASSERT_TRUE(t.ReadRecordCopy(1, &rec));
  ASSERT_EQ(rec.size(), 482u);
  EXPECT_EQ(rec.substr(0, 81), "Bar \x80uro" + std::string(73, '\0'));
  EXPECT_EQ(rec.substr(81, 8), Hex("01000000 ffffffff"));
  EXPECT_EQ(rec.substr(81 + 8 + 61 + 61 + 2, 2), Hex("3412"));
  EXPECT_EQ(rec.substr(418, 4), Hex("07000000"));
  EXPECT_EQ(rec.substr(422, 8), Hex("0000000000000009"));
  EXPECT_EQ(rec.substr(438, 4), Hex("05000000"));
  EXPECT_EQ(rec.substr(478, 4), Hex("01000000"));
  CatalogElement back;
  ASSERT_TRUE(t.ReadElement(1, &back));
  e.Id = 1;
  EXPECT_EQ(back, e);
  EXPECT_EQ(t.GetHouseNumber(1), 0x1234);
  EXPECT_EQ(t.GetHasDescription(1), 1u);
  EXPECT_EQ(t.GetLongitude(2), kNoCoordinate);
  EXPECT_FALSE(t.ReadElement(2, &back));
  EXPECT_EQ(back.Id, 2u);
  EXPECT_EQ(back.Name, "");
  // The table's own element serves callers that pass none.
  ASSERT_TRUE(t.ReadElement(1));
  EXPECT_EQ(t.own_element().Name, "Bar \x80uro");
  t.own_element().Name = "Copia";
  ASSERT_EQ(t.WriteElement(3), 0);
  EXPECT_EQ(t.GetName(3), "Copia");
}

TEST(CatalogTable, TextsAreCutToTheirFields) {
  CatalogFolders f;
  CCatalogTable t;
  ASSERT_EQ(t.Create(f.cat, f.tmp, f.bak, "00000", AllFields(), {}, 50000, 50000), 0);
  CatalogElement e;
  e.Name = std::string(200, 'n');
  e.Street = std::string(70, 's');
  e.ZoneName = std::string(70, 'z');
  e.PostCode = "123456789";
  e.Phone = std::string(20, '1');
  e.Fax = std::string(20, '2');
  e.Contact = std::string(60, 'c');
  e.Param1 = std::string(60, 'p');
  e.Param2 = std::string(60, 'q');
  ASSERT_EQ(t.WriteElement(1, e), 0);
  CatalogElement back;
  ASSERT_TRUE(t.ReadElement(1, &back));
  EXPECT_EQ(back.Name.size(), 80u);
  EXPECT_EQ(back.Street.size(), 60u);
  EXPECT_EQ(back.ZoneName.size(), 60u);
  EXPECT_EQ(back.PostCode, "1234567");
  EXPECT_EQ(back.Phone.size(), 11u);
  EXPECT_EQ(back.Fax.size(), 11u);
  EXPECT_EQ(back.Contact.size(), 50u);
  EXPECT_EQ(back.Param1.size(), 50u);
  EXPECT_EQ(back.Param2.size(), 50u);
}

// A table whose definition makes the position, street and description
// optional, written and reopened.
TEST(CatalogTable, OptionalFields) {
  CatalogFolders f;
  std::vector<uint16_t> fixed, optional = {kElemPosition, kElemStreet, kElemHasDescription};
  for (uint16_t n : AllFields()) {
    if (n != kElemPosition && n != kElemStreet && n != kElemHasDescription) fixed.push_back(n);
  }
  {
    CCatalogTable t;
    ASSERT_EQ(t.Create(f.cat, f.tmp, f.bak, "00002", fixed, optional, 50000, 50000), 0);
    CatalogElement a;
    a.Name = "no position";
    ASSERT_EQ(t.WriteElement(1, a), 0);
    CatalogElement b;
    b.Name = "all";
    b.Lon = 10;
    b.Lat = 20;
    b.Street = "Roma,V.le";
    b.HasDescription = 1;
    ASSERT_EQ(t.WriteElement(2, b), 0);
    std::string rec;
    ASSERT_TRUE(t.ReadRecordCopy(1, &rec));
    EXPECT_EQ(rec.size(), 482u - 8 - 61 - 4 + 1);
    ASSERT_EQ(t.StageSave(), 0);
    ASSERT_EQ(t.CommitSave(), 0);
  }
  CCatalogTable t;
  ASSERT_EQ(t.Open(f.cat, f.tmp, f.bak, "00002", 50000, 50000), 0);
  CatalogElement back;
  ASSERT_TRUE(t.ReadElement(1, &back));
  EXPECT_EQ(back.Name, "no position");
  EXPECT_EQ(back.Lon, 0);  // the reader's cleared value
  EXPECT_EQ(back.Street, "");
  EXPECT_EQ(t.GetLongitude(1), kNoCoordinate);
  EXPECT_EQ(t.GetStreet(1), "");
  ASSERT_TRUE(t.ReadElement(2, &back));
  EXPECT_EQ(back.Lat, 20);
  EXPECT_EQ(back.Street, "Roma,V.le");
  EXPECT_EQ(t.GetLatitude(2), 20);
  // Clearing the optional description flag removes the field.
  ASSERT_EQ(t.SetHasDescription(2, 0), 0);
  EXPECT_EQ(t.GetHasDescription(2), 0u);
  std::string field;
  EXPECT_FALSE(t.ReadFieldCopy(2, kElemHasDescription, &field));
  ASSERT_EQ(t.SetPosition(1, 5, 6), 0);
  EXPECT_EQ(t.GetLongitude(1), 5);
  // Setters never create a record.
  EXPECT_NE(t.SetPosition(9, 1, 1), 0);
  EXPECT_EQ(t.Exists(9), 0u);
}

}  // namespace
}  // namespace tebin::testing
