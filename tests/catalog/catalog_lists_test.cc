#include "catalog/engine/catalog_lists.h"

#include <gtest/gtest.h>

#include "catalog/engine/catalog_set.h"
#include "tests/catalog/catalog_test_util.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

class CatalogListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    for (const char* name : {"Musei", "Alberghi", "Banche"}) {
      CatalogRecord r;
      r.Name = name;
      ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
    }
    for (const char* name : {"Zeta", "Alfa", "Beta"}) {
      CatalogElement e;
      e.Name = name;
      e.Lon = e.Lat = 1000;
      ASSERT_EQ(set.AddElement(2, &e), kCatalogOk);
    }
  }

  CatalogFolders f;
  CCatalogSet set;
};

std::vector<std::pair<std::string, uint32_t>> Pairs(const std::vector<CatalogListItem>& items) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (const CatalogListItem& i : items) out.emplace_back(i.text, i.id);
  return out;
}

TEST_F(CatalogListsTest, CatalogsAndElementsAreListedInIdOrderWithoutTheDeletedOnes) {
  ASSERT_EQ(set.DeleteCatalog(1), kCatalogOk);
  ASSERT_EQ(set.DeleteElement(2, 2), kCatalogOk);
  using P = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(Pairs(CatalogItems(set)), (P{{"Alberghi", 2}, {"Banche", 3}}));
  std::vector<CatalogListItem> elements{{"kept", 99}};
  ASSERT_EQ(ElementItems(set, 2, &elements), kCatalogOk);
  EXPECT_EQ(Pairs(elements), (P{{"kept", 99}, {"Zeta", 1}, {"Beta", 3}}));
  EXPECT_EQ(CatalogElementText(set, 2, 3), "Alberghi, Beta");
}

TEST_F(CatalogListsTest, AMissingElementOrCatalogIsAnErrorNotAnEmptyRecord) {
  CatalogElement e;
  EXPECT_EQ(ReadCatalogElement(set, 2, 1, &e), kCatalogOk);
  EXPECT_EQ(e.Name, "Zeta");
  EXPECT_EQ(ReadCatalogElement(set, 2, 42, &e), kCatalogReadError);
  EXPECT_EQ(ReadCatalogElement(set, 9, 1, &e), kCatalogReadError);
  EXPECT_EQ(CatalogElementText(set, 2, 42), "");
}

TEST_F(CatalogListsTest, ATableThatCannotBeOpenedGivesItsCodeAndAddsNothing) {
  ASSERT_EQ(set.Save(), kCatalogOk);
  set.CloseTables();
  // Catalog 2's table definition damaged on disk.
  WriteFile(f.cat + CCatalogSet::TablePrefix(2) + "def.cat", "garbage");
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  std::vector<CatalogListItem> elements{{"kept", 99}};
  const int rc = ElementItems(set, 2, &elements);
  EXPECT_NE(rc, kCatalogOk);
  EXPECT_EQ(elements.size(), 1u);
  CCatalogSet closed;
  EXPECT_EQ(ElementItems(closed, 2, &elements), kCatalogNotOpened);
  EXPECT_TRUE(CatalogItems(closed).empty());
}

}  // namespace
}  // namespace tebin::testing
