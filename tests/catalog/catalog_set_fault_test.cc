// The catalog set on a disk that fails: nothing reported as saved that was
// not, and no file left half-written.
#include <gtest/gtest.h>

#include "catalog_test_util.h"
#include "engine/catalog_set.h"
#include "support/network/fault_env.h"
#include "support/recording_hooks.h"

namespace tebin::testing {
namespace {

class CatalogSetFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.SetProfilePath(f.profile);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    for (int i = 1; i <= 6; ++i) {
      CatalogRecord r;
      r.Name = "c" + std::to_string(i);
      ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
    }
  }
  void AddElement(uint16_t cat, const std::string& name) {
    CatalogElement e;
    e.Name = name;
    ASSERT_EQ(set.AddElement(cat, &e), kCatalogOk);
  }

  RecordingHooks hooks;  // the store's Retry/Cancel boxes get Cancel
  CatalogFolders f;
  FaultEnv env;
  CCatalogSet set{&env};
};

TEST_F(CatalogSetFaultTest, FailedSaveOfAPushedOutTableKeepsItsSlot) {
  for (uint16_t c = 1; c <= 5; ++c) AddElement(c, "x");
  env.FailFrom(1);
  CCatalogTable* t = nullptr;
  EXPECT_EQ(set.OpenTable(6, &t), kCatalogWriteError);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(set.slot_id(0), 1);
  EXPECT_TRUE(set.slot_dirty(0));
  EXPECT_EQ(set.next_slot(), 0);
  env.Heal();
  ASSERT_EQ(set.OpenTable(6, &t), kCatalogOk);
  EXPECT_EQ(set.slot_id(0), 6);
  ASSERT_EQ(set.OpenTable(1, &t), kCatalogOk);  // saved, reopened from disk
  EXPECT_EQ(t->GetName(1), "x");
}

TEST_F(CatalogSetFaultTest, FailedSaveKeepsThePreviousCatalogFile) {
  ASSERT_EQ(set.Save(), kCatalogOk);
  const std::string before = ReadFile(f.cat + "catalogs.dat");
  CatalogRecord r;
  r.Name = "c7";
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  for (int n = 1; n <= 4; ++n) {
    env.FailAt(n);
    EXPECT_EQ(set.Save(), kCatalogWriteError) << n;
    EXPECT_EQ(ReadFile(f.cat + "catalogs.dat"), before) << n;
  }
  env.Heal();
  ASSERT_EQ(set.Save(), kCatalogOk);
  EXPECT_EQ(ReadFile(f.cat + "catalogs.dat").size(), 6u + 7 * 190);
}

TEST_F(CatalogSetFaultTest, FailedDescriptionWriteKeepsTheOldText) {
  AddElement(1, "x");
  ASSERT_EQ(set.WriteDescription(1, 1, "old"), kCatalogOk);
  env.FailFrom(1);
  EXPECT_EQ(set.WriteDescription(1, 1, "new text"), kCatalogWriteError);
  EXPECT_EQ(ReadFile(f.cat + "000011.des"), Hex("0300") + "old");
}

}  // namespace
}  // namespace tebin::testing
