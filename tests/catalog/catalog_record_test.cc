#include "catalog/engine/catalog_record.h"

#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"

namespace tebin::testing {
namespace {

CatalogRecord SampleRecord() {
  CatalogRecord r;
  r.Id = 3;
  r.Parent = 1;
  r.Name = "Alberghi";
  r.Icon = 2;
  r.ParamName = {"Stelle", "", "Camere", "Letti"};
  r.MaxElementId = 10;
  r.FreeElementIds = 1;
  r.LabelField = kLabelName;
  r.LabelWidth = 100;
  r.LabelHeight = 20;
  r.Box = GeoRect{-5, 40, 7, -2};
  r.Flags = CatalogRecord::kDrawIconFlag;
  return r;
}

TEST(CatalogRecordCodec, PinnedBytes) {
  std::string b;
  SampleRecord().EncodeTo(&b);
  ASSERT_EQ(b.size(), 190u);
  std::string expected = Hex("0300 0100") + "Alberghi" + std::string(54, '\0') + Hex("02000000");
  expected += "Stelle" + std::string(16, '\0');
  expected += std::string(22, '\0');
  expected += "Camere" + std::string(16, '\0');
  expected += "Letti" + std::string(17, '\0');
  expected += Hex("0a000000 01000000 0200 6400 1400 fbffffff 28000000 07000000 feffffff 0100");
  EXPECT_EQ(b, expected);
  CatalogRecord back;
  ASSERT_TRUE(back.DecodeFrom(b.data(), b.size()));
  EXPECT_EQ(back, SampleRecord());
  EXPECT_FALSE(back.DecodeFrom(b.data(), 189));
}

TEST(CatalogRecordCodec, LongTextsAreCutAndLeaveATerminator) {
  CatalogRecord r;
  r.Name = std::string(100, 'n');
  r.ParamName[0] = std::string(30, 'p');
  std::string b;
  r.EncodeTo(&b);
  ASSERT_EQ(b.size(), 190u);
  EXPECT_EQ(b.substr(4, 62), std::string(61, 'n') + '\0');
  EXPECT_EQ(b.substr(70, 22), std::string(21, 'p') + '\0');
  // An empty record has the empty box.
  CatalogRecord empty;
  b.clear();
  empty.EncodeTo(&b);
  EXPECT_EQ(b.substr(172, 16), Hex("ffffff7f 00000080 00000080 ffffff7f"));
}

TEST(CatalogFileCodec, EmptySetIsSixBytes) {
  EXPECT_EQ(EncodeCatalogFile(0, {}), Hex("0300 0000 0000"));
}

TEST(CatalogFileCodec, RoundTripRecomputesFreeCount) {
  std::vector<CatalogRecord> records(3);
  records[0].Id = 1;
  records[2] = SampleRecord();
  const std::string b = EncodeCatalogFile(7, records);  // a wrong stored count
  ASSERT_EQ(b.size(), 6u + 3 * 190);
  std::vector<CatalogRecord> back;
  uint16_t free_slots = 0;
  ASSERT_EQ(DecodeCatalogFile(b, &free_slots, &back), kCatalogOk);
  EXPECT_EQ(free_slots, 1);
  EXPECT_EQ(back, records);
}

TEST(CatalogFileCodec, DamagedFilesAreRefused) {
  std::vector<CatalogRecord> records(2);
  records[0].Id = 1;
  records[1].Id = 2;
  const std::string good = EncodeCatalogFile(0, records);
  std::string wrong_id = good;
  wrong_id[6 + 190] = 5;  // record 2 claims id 5
  const std::string cases[] = {
      "",
      Hex("0300"),
      good.substr(0, good.size() - 1),                      // last record cut short
      Hex("0300 0000 ffff ffffff7f"),                      // huge u32 count
      Hex("0300 0000 0500") + std::string(190 * 2, '\0'),  // count beyond the records
      wrong_id,
  };
  for (const std::string& c : cases) {
    std::vector<CatalogRecord> back(1);
    uint16_t free_slots = 9;
    EXPECT_EQ(DecodeCatalogFile(c, &free_slots, &back), kCatalogReadError) << c.size();
    EXPECT_TRUE(back.empty());
  }
}

TEST(PictureListCodec, ArchiveForm) {
  const std::vector<std::string> names = {"a.bmp", std::string(300, 'x'), ""};
  const std::string b = EncodePictureList(names);
  EXPECT_EQ(b.substr(0, 8), Hex("0300 05") + "a.bmp");
  EXPECT_EQ(b.substr(8, 4), Hex("ff 2c01") + "x");
  std::vector<std::string> back;
  ASSERT_EQ(DecodePictureList(b, &back), kCatalogOk);
  EXPECT_EQ(back, names);
  for (const std::string& bad : {std::string(), Hex("0200 03") + "ab", Hex("ffff ffffffff 01") + "a"}) {
    back = {"keep"};
    EXPECT_EQ(DecodePictureList(bad, &back), kCatalogReadError);
    EXPECT_TRUE(back.empty());
  }
}

}  // namespace
}  // namespace tebin::testing
