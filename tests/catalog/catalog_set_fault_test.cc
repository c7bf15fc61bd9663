// The catalog set on a disk that fails: nothing reported as saved that was
// not, and no file left half-written.
#include <gtest/gtest.h>

#include "tests/catalog/catalog_test_util.h"
#include "catalog/engine/catalog_set.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_hooks.h"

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

// The set's names and element names as a fresh open reads them.
std::vector<std::string> ReadBack(const CatalogFolders& f) {
  CCatalogSet set;
  std::vector<std::string> out;
  if (set.Open(f.cat, f.tmp, f.bak) != kCatalogOk) return {"does not open"};
  for (const CatalogRecord& r : set.records()) {
    if (r.Id == 0) continue;
    out.push_back(r.Name);
    for (uint32_t e = 1; e <= r.MaxElementId; ++e) {
      CCatalogTable* t = nullptr;
      if (set.OpenTable(r.Id, &t) != kCatalogOk) return {"table does not open"};
      out.push_back(' ' + t->GetName(e));
    }
  }
  return out;
}

// The changes of the first save the sweeps below start from: catalog "a"
// with one element.
void MakeFirstChanges(CCatalogSet& set) {
  CatalogRecord r;
  r.Name = "a";
  ASSERT_EQ(set.AddCatalog(&r, ""), kCatalogOk);
  CatalogElement e;
  e.Name = "old";
  ASSERT_EQ(set.AddElement(1, &e), kCatalogOk);
}
// The changes of the save under test: catalog "b" with a picture, and an
// element in each catalog.
void MakeSecondChanges(CCatalogSet& set) {
  CatalogRecord r;
  r.Name = "b";
  ASSERT_EQ(set.AddCatalog(&r, "b.bmp"), kCatalogOk);
  for (uint16_t c : {1, 2}) {
    CatalogElement e;
    e.Name = "new";
    ASSERT_EQ(set.AddElement(c, &e), kCatalogOk);
  }
}
// The first save, in a set of its own.
void SaveFirstChanges(const CatalogFolders& f) {
  CCatalogSet set;
  ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
  MakeFirstChanges(set);
  ASSERT_EQ(set.Save(), kCatalogOk);
}
void ExpectNoScratchFile(const CatalogFolders& f) {
  std::vector<std::string> names;
  ASSERT_TRUE(Env::Default()->ListDir(f.cat, &names));
  for (const std::string& name : names) EXPECT_FALSE(name.ends_with(".tmp~")) << name;
}
const std::vector<std::string> kAfterBothSaves = {"a", " old", " new", "b", " new"};

// A save that fails at any operation keeps its changes in memory: the next
// save stores them, and in between the folder reads as the earlier save.
TEST(CatalogSetRetry, FailedSaveKeepsTheChangesForTheNextOne) {
  RecordingHooks hooks;
  int operations = 0;
  for (int n = 0; n <= operations; ++n) {  // 0: a clean save, counting its operations
    CatalogFolders f;
    FaultEnv env;
    CCatalogSet set(&env);
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    MakeFirstChanges(set);
    ASSERT_EQ(set.Save(), kCatalogOk);
    const std::vector<std::string> old_state = ReadBack(f);
    MakeSecondChanges(set);
    env.FailAt(n);
    const int rc = set.Save();
    if (n == 0) operations = env.count();
    if (rc != kCatalogOk) { EXPECT_EQ(ReadBack(f), old_state) << "operation " << n; }
    env.Heal();
    ASSERT_EQ(set.Save(), kCatalogOk) << "operation " << n;
    EXPECT_EQ(ReadBack(f), kAfterBothSaves) << "operation " << n;
    EXPECT_EQ(set.GetPictureName(1), "b.bmp");
  }
  EXPECT_GT(operations, 10);
}

// A save the process never finished (killed at any of its operations: from
// there on nothing reaches the disk, not even its clean-up) leaves nothing
// in the catalog folder once the set opens again, and the set reads as it
// was before the save or after it.
TEST(CatalogSetKilled, TheNextOpenLeavesNoScratchFileOfASaveCutShort) {
  RecordingHooks hooks;
  int operations = 0;
  for (int n = 0; n <= operations; ++n) {  // 0: a clean save, counting its operations
    SCOPED_TRACE("killed at operation " + std::to_string(n));
    CatalogFolders f;
    SaveFirstChanges(f);
    const std::vector<std::string> before = ReadBack(f);
    {
      FaultEnv env;
      CCatalogSet set(&env);
      ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
      MakeSecondChanges(set);
      if (n > 0) env.FailFrom(n);
      set.Save();
      if (n == 0) operations = env.count();
    }
    const std::vector<std::string> after = ReadBack(f);
    EXPECT_TRUE(after == before || after == kAfterBothSaves);
    ExpectNoScratchFile(f);
  }
  EXPECT_GT(operations, 10);
}

// A description write the process never finished leaves the old text or
// the new one, and no scratch file once the set opens again.
TEST(CatalogSetKilled, TheNextOpenLeavesNoScratchFileOfADescriptionCutShort) {
  RecordingHooks hooks;
  int operations = 0;
  for (int n = 0; n <= operations; ++n) {  // 0: a clean write, counting its operations
    SCOPED_TRACE("killed at operation " + std::to_string(n));
    CatalogFolders f;
    SaveFirstChanges(f);
    {
      CCatalogSet set;
      ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
      ASSERT_EQ(set.WriteDescription(1, 1, "old"), kCatalogOk);
    }
    {
      FaultEnv env;
      CCatalogSet set(&env);
      ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
      if (n > 0) env.FailFrom(n);
      set.WriteDescription(1, 1, "new text");
      if (n == 0) operations = env.count();
    }
    CCatalogSet set;
    ASSERT_EQ(set.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    const std::string text = ReadFile(f.cat + "000011.des");
    EXPECT_TRUE(text == Hex("0300") + "old" || text == Hex("0800") + "new text") << text;
    ExpectNoScratchFile(f);
  }
  EXPECT_GT(operations, 2);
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
