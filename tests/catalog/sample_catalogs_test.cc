// The Monaco sample catalogs made from monaco-pois.csv: every point of
// interest lands in the catalog of its group with its fields, and the
// catalogs read back as the program reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "catalog_test_util.h"
#include "engine/catalog_set.h"
#include "engine/element_match.h"
#include "sample_pois.h"

namespace tebin::testing {
namespace {

const std::string kPois = TEBIN_SAMPLE_POIS;

// Categories of the file counted by their first text before the first
// ':' and whole, straight from the lines (no code of the tool).
std::map<std::string, size_t> CategoryCounts() {
  std::ifstream in(kPois, std::ios::binary);
  std::string line;
  std::getline(in, line);  // header
  std::map<std::string, size_t> counts;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t a = line.find(',');
    const size_t b = line.find(',', a + 1);
    ++counts[line.substr(a + 1, b - a - 1)];
  }
  return counts;
}

class SampleCatalogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ReadPoiFile(kPois, &rows, &error)) << error;
    ASSERT_TRUE(BuildSampleCatalogs(rows, f.cat, f.dir.path() + "img/", f.dir.path() + "work/", &counts, &error))
        << error;
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  }
  size_t LiveElements(uint16_t id) {
    CCatalogTable* t = nullptr;
    EXPECT_EQ(set.OpenTable(id, &t), kCatalogOk);
    size_t n = 0;
    for (uint32_t e = 1; e <= set.Record(id)->MaxElementId; ++e) n += t->Exists(e) != 0;
    return n;
  }

  CatalogFolders f;
  std::vector<PoiRow> rows;
  std::vector<size_t> counts;
  CCatalogSet set;
};

TEST_F(SampleCatalogsTest, EveryCatalogHoldsTheRowsOfItsCategories) {
  const std::map<std::string, size_t> by_category = CategoryCounts();
  size_t file_rows = 0;
  for (const auto& [category, n] : by_category) file_rows += n;
  EXPECT_EQ(rows.size(), file_rows);
  EXPECT_EQ(rows.size(), 178u);

  // Expected per catalog from the file's categories and the group table.
  std::map<std::string, size_t> expected;
  for (const auto& [category, n] : by_category) {
    const int g = PoiGroupOf(category);
    ASSERT_GE(g, 0) << category << " belongs to no catalog";
    expected[PoiGroups()[g].catalog_name] += n;
  }
  EXPECT_EQ(expected["Ristoranti e bar"], 34u + 13u + 3u);
  EXPECT_EQ(expected["Parcheggi"], 33u);
  EXPECT_EQ(expected["Negozi"], 22u);
  for (const PoiGroup& g : PoiGroups()) {
    const uint16_t id = set.FindCatalogByName(g.catalog_name);
    ASSERT_NE(id, 0) << g.catalog_name;
    EXPECT_EQ(LiveElements(id), expected[g.catalog_name]) << g.catalog_name;
    EXPECT_FALSE(set.Record(id)->Box.IsEmpty());
    EXPECT_EQ(set.GetPictureName(set.Record(id)->Icon), g.icon_file);
    EXPECT_TRUE(FileExists(f.dir.path() + "img/" + g.icon_file));
  }
}

TEST_F(SampleCatalogsTest, ElementsKeepTheRowsFields) {
  // Row 3: amenity:bank, BNP-Paribas Monaco La Condamine, Boulevard Albert 1er 5b.
  const uint16_t banks = set.FindCatalogByName("Banche");
  CCatalogTable* t = nullptr;
  ASSERT_EQ(set.OpenTable(banks, &t), kCatalogOk);
  CatalogElement e;
  t->ReadElement(3, &e);
  EXPECT_EQ(e.Name, "BNP-Paribas Monaco La Condamine");
  EXPECT_EQ(e.Lon, 26717358);
  EXPECT_EQ(e.Lat, 157440379);
  EXPECT_EQ(e.Street, "Boulevard Albert 1er");
  EXPECT_EQ(e.HouseNumber, 5);
  EXPECT_EQ(e.ZoneName, "Monaco");
}

TEST(SamplePois, PhonesAndHoursSplitIntoTheirFields) {
  PoiRow r;
  r.category = "amenity:pharmacy";
  r.name = "Pharmacie";
  r.phone = "+377 93 15 48 52";
  r.opening_hours = "Mo-Fr 08:30-12:30,14:00-19:30; Sa 09:00-12:00";
  r.house_number = "12bis";
  const CatalogElement e = ElementOfPoi(r);
  EXPECT_EQ(e.PhonePrefix, 377);
  EXPECT_EQ(e.Phone, "93154852");
  EXPECT_EQ(e.HouseNumber, 12);
  const std::array<uint8_t, 8> hours{8, 30, 12, 30, 14, 0, 19, 30};
  EXPECT_EQ(e.Hours, hours);
  EXPECT_EQ(e.Param1, r.opening_hours.substr(0, 50));
}

TEST(SamplePois, QuotedFieldsKeepTheirCommas) {
  const std::vector<std::string> f = SplitCsvLine("7,shop:books,\"Books, \"\"Maps\"\" & more\",1,2,,,,,\r");
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[2], "Books, \"Maps\" & more");
  EXPECT_EQ(f[9], "");
}

}  // namespace
}  // namespace tebin::testing
