#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "route/engine/label_store.h"
#include "tests/route/engine_test_env.h"
#include "tests/support/recording_env.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::CountingEnv;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uint32_t kFill = CLabelStore::kDefaultFill;

// A store of `per_page` labels a page keeping `kept` pages in memory.
class LabelStoreTest : public ::testing::Test {
 protected:
  void Configure(uint32_t per_page, uint32_t kept, uint32_t count) {
    store_.Configure(dir_.path(), "pth", per_page, 400000, 4 * per_page * kept, kFill);
    ASSERT_TRUE(store_.SetSize(count));
  }
  void Write(uint32_t i, uint32_t v) { *store_.GetPtrForWrite(i) = v; }
  bool Exists(const std::string& name) { return env_.FileExists(dir_.File(name)); }

  TempDir dir_;
  CountingEnv env_;
  CLabelStore store_{&env_};
};

TEST_F(LabelStoreTest, ConfigureDerivesPagesKeptAndReserve) {
  Configure(100, 13, 1000);
  EXPECT_EQ(store_.pages_kept(), 13u);
  EXPECT_EQ(store_.reserve(), 2u);
  EXPECT_EQ(store_.page_count(), 10u);
  Configure(100, 6, 1000);
  EXPECT_EQ(store_.reserve(), 0u);
  // A budget below one page still keeps one page.
  store_.Configure(dir_.path(), "pth", 100, 0, 10, kFill);
  EXPECT_EQ(store_.pages_kept(), 1u);
  // Slot numbers must stay below the 15-bit not-in-memory marker.
  store_.Configure(dir_.path(), "pth", 1, 0, 0xFFFFFFFFu, kFill);
  EXPECT_EQ(store_.pages_kept(), 0x7FFFu);
  // The default route setting: 20000 a page, 1080000 bytes.
  store_.Configure(dir_.path(), "pth", 20000, 400000, 1080000, kFill);
  EXPECT_EQ(store_.pages_kept(), 13u);
}

TEST_F(LabelStoreTest, UnwrittenLabelsReadTheFillValueAndCleanPagesAreNeverWritten) {
  Configure(10, 2, 100);
  EXPECT_EQ(store_.GetAt(5), kFill);
  EXPECT_EQ(store_.GetAt(25), kFill);
  EXPECT_EQ(store_.GetAt(55), kFill);  // evicts page 0, clean
  EXPECT_EQ(store_.GetAt(5), kFill);   // and reloads it
  EXPECT_EQ(env_.writes, 0);
  EXPECT_FALSE(Exists("pth00000.xar"));
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
}

TEST_F(LabelStoreTest, ReadingPastTheRangeWidensItBy101) {
  Configure(10, 2, 20);
  EXPECT_EQ(store_.GetAt(50), kFill);
  EXPECT_EQ(store_.element_count(), 151u);
  EXPECT_EQ(store_.page_count(), 16u);
}

TEST_F(LabelStoreTest, DirtyPageEvictedAndReadBackKeepsItsValues) {
  Configure(10, 2, 100);
  for (uint32_t i = 0; i < 10; ++i) Write(i, i * 3);
  Write(15, 77);
  EXPECT_EQ(store_.GetAt(95), kFill);  // evicts page 1 (dirty)
  EXPECT_EQ(store_.GetAt(85), kFill);  // evicts page 0 (dirty)
  EXPECT_TRUE(Exists("pth00000.xar"));
  EXPECT_EQ(ReadFile(dir_.File("pth00000.xar")).size(), 2u + 4 * 10);
  EXPECT_TRUE(store_.PageHasFile(0));
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(store_.GetAt(i), i * 3);
  EXPECT_EQ(store_.GetAt(15), 77u);
}

TEST_F(LabelStoreTest, FewerThanSevenPagesNeverMoveOnAccess) {
  Configure(10, 6, 100);
  for (uint32_t p = 0; p < 6; ++p) store_.GetAt(p * 10);
  for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(store_.SlotOfPage(p), static_cast<int>(p));  // load order
  store_.GetAt(55);
  EXPECT_EQ(store_.SlotOfPage(5), 5);
  // A new page enters at the front and the back one leaves.
  store_.GetAt(65);
  EXPECT_EQ(store_.SlotOfPage(6), 0);
  EXPECT_EQ(store_.SlotOfPage(5), -1);
  EXPECT_EQ(store_.SlotOfPage(0), 1);
}

TEST_F(LabelStoreTest, WithSevenPagesATouchInTheLastTwoSlotsMovesToTheFront) {
  Configure(10, 7, 100);
  for (uint32_t p = 0; p < 7; ++p) store_.GetAt(p * 10);
  store_.GetAt(40);  // slot 4: stays
  EXPECT_EQ(store_.SlotOfPage(4), 4);
  store_.GetAt(50);  // slot 5: one of the last two, moves
  EXPECT_EQ(store_.SlotOfPage(5), 0);
  EXPECT_EQ(store_.SlotOfPage(0), 1);
  EXPECT_EQ(store_.SlotOfPage(4), 5);
  EXPECT_EQ(store_.SlotOfPage(6), 6);
}

TEST_F(LabelStoreTest, MatchesAPlainArrayUnderRandomAccess) {
  Configure(16, 7, 300);
  std::vector<uint32_t> model(300, kFill);
  std::mt19937 rng(7);
  for (int step = 0; step < 4000; ++step) {
    const uint32_t i = rng() % 300;
    if (rng() % 3 == 0) {
      const uint32_t v = rng();
      Write(i, v);
      model[i] = v;
    } else {
      ASSERT_EQ(store_.GetAt(i), model[i]) << "step " << step << " index " << i;
    }
  }
  EXPECT_LE(store_.pages_in_memory(), 7u);
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
}

TEST_F(LabelStoreTest, ResetTouchesNoFileAndEveryLabelReadsFillAgain) {
  Configure(10, 2, 100);
  for (uint32_t i = 0; i < 100; ++i) Write(i, i);
  const int io_before = env_.io();
  store_.Reset();
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(store_.GetAt(i), kFill);
  EXPECT_EQ(env_.io(), io_before);
  EXPECT_EQ(store_.pages_in_memory(), 2u);
}

TEST_F(LabelStoreTest, NamedSetSavesAndLoadsTheWholeState) {
  Configure(10, 2, 100);
  for (uint32_t i = 0; i < 100; i += 3) Write(i, i + 1000);
  ASSERT_EQ(store_.SaveSet("l001"), 1);
  EXPECT_TRUE(Exists("l001dat.xar"));
  EXPECT_TRUE(Exists("l00100000.xar"));
  EXPECT_TRUE(Exists("l00100009.xar"));
  EXPECT_FALSE(Exists("pth00000.xar"));

  store_.Reset();
  for (uint32_t i = 0; i < 100; ++i) Write(i, 5);
  ASSERT_EQ(store_.LoadSet("l001", 0), 1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(store_.GetAt(i), i % 3 == 0 ? i + 1000 : kFill) << i;
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
  // The page files went back under the store's names: a set loads once.
  EXPECT_FALSE(Exists("l00100000.xar"));
  store_.Reset();
  EXPECT_EQ(store_.LoadSet("l001", 0), 0);
}

// Pages and sets live only while one calculation runs: a circuit saves a
// set per stop, and waiting for each to reach the disk was most of its time.
TEST(LabelStoreDisk, PagesAndSetsAreNeverSynced) {
  TempDir dir;
  testing::RecordingEnv env;
  CLabelStore store(&env);
  store.Configure(dir.path(), "pth", 10, 0, 4 * 10 * 2, kFill);
  ASSERT_TRUE(store.SetSize(100));
  for (uint32_t i = 0; i < 100; i += 7) *store.GetPtrForWrite(i) = i;  // evicts dirty pages to page files
  ASSERT_EQ(store.SaveSet("l000"), 1);
  store.Reset();
  ASSERT_EQ(store.LoadSet("l000", 0), 1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(store.GetAt(i), i % 7 == 0 ? i : kFill) << i;
  EXPECT_GT(env.CountOf(testing::RecordingEnv::Op::kWrite), 0);
  EXPECT_EQ(env.CountOf(testing::RecordingEnv::Op::kSync), 0);
  EXPECT_EQ(env.CountOf(testing::RecordingEnv::Op::kSyncDir), 0);
}

TEST_F(LabelStoreTest, SetSavedBeforeAnyWriteLoadsAsFillValues) {
  Configure(10, 2, 50);
  store_.GetAt(3);
  ASSERT_EQ(store_.SaveSet("l000"), 1);
  const std::string index = ReadFile(dir_.File("l000dat.xar"));
  ASSERT_EQ(index.size(), 2u + 2 * 5);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(static_cast<uint8_t>(index[2 + 2 * k + 1]) & 0x80, 0) << k;
  store_.Reset();
  Write(3, 1);
  ASSERT_EQ(store_.LoadSet("l000", 0), 1);
  EXPECT_EQ(store_.GetAt(3), kFill);
}

TEST_F(LabelStoreTest, SavingOverAnEarlierSetReplacesIt) {
  Configure(10, 2, 30);
  Write(1, 11);
  ASSERT_EQ(store_.SaveSet("l002"), 1);
  store_.Reset();
  Write(1, 22);
  ASSERT_EQ(store_.SaveSet("l002"), 1);
  store_.Reset();
  ASSERT_EQ(store_.LoadSet("l002", 0), 1);
  EXPECT_EQ(store_.GetAt(1), 22u);
}

TEST_F(LabelStoreTest, DeleteSetFilesRemovesOnlyThatSet) {
  Configure(10, 2, 30);
  Write(1, 1);
  Write(25, 1);
  ASSERT_EQ(store_.SaveSet("l100"), 1);
  store_.Reset();
  Write(1, 2);
  ASSERT_EQ(store_.SaveSet("l1000"), 1);
  WriteFile(dir_.File("l100notes.xar"), "x");
  ASSERT_TRUE(CLabelStore::DeleteSetFiles(dir_.path(), "l100", &env_));
  EXPECT_FALSE(Exists("l100dat.xar"));
  EXPECT_FALSE(Exists("l10000000.xar"));
  EXPECT_FALSE(Exists("l10000002.xar"));
  EXPECT_TRUE(Exists("l1000dat.xar"));
  EXPECT_TRUE(Exists("l100000000.xar"));
  EXPECT_TRUE(Exists("l100notes.xar"));
}

TEST_F(LabelStoreTest, FailedEvictionWriteBecomesAFileErrorResult) {
  Configure(10, 1, 100);
  Write(0, 42);
  env_.fail_create = [](const std::string&) { return true; };
  EXPECT_EQ(store_.GetAt(50), kFill);
  EXPECT_EQ(store_.result(), CLabelStore::kFileError);
  uint32_t* p = store_.GetPtrForWrite(60);
  ASSERT_NE(p, nullptr);
  *p = 1;  // a scratch label: harmless
  // The unwritten page stayed in memory.
  env_.fail_create = nullptr;
  EXPECT_EQ(store_.GetAt(0), 42u);
  store_.Reset();
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
}

TEST_F(LabelStoreTest, DamagedPageFileBecomesAFileErrorResult) {
  Configure(10, 1, 100);
  Write(0, 42);
  store_.GetAt(50);  // page 0 to its file
  ASSERT_TRUE(Exists("pth00000.xar"));
  const std::string page = ReadFile(dir_.File("pth00000.xar"));
  WriteFile(dir_.File("pth00000.xar"), page.substr(0, page.size() - 1));
  EXPECT_EQ(store_.GetAt(0), kFill);
  EXPECT_EQ(store_.result(), CLabelStore::kFileError);
  // A page file whose count differs from the page size is damage too.
  store_.Reset();
  Write(0, 42);
  store_.GetAt(50);
  std::string other = ReadFile(dir_.File("pth00000.xar"));
  other[0] = 9;
  WriteFile(dir_.File("pth00000.xar"), other);
  store_.GetAt(0);
  EXPECT_EQ(store_.result(), CLabelStore::kFileError);
}

TEST_F(LabelStoreTest, FailedSetFileOperationsReturnZero) {
  Configure(10, 2, 30);
  Write(1, 1);
  env_.fail_rename = [](const std::string& to) { return to.find("l003") != std::string::npos; };
  EXPECT_EQ(store_.SaveSet("l003"), 0);
  env_.fail_rename = nullptr;
  // A damaged index: its page count exceeds the words it holds.
  WriteFile(dir_.File("l004dat.xar"), std::string("\x09\x00\x00\x80", 4));
  EXPECT_EQ(store_.LoadSet("l004", 0), 0);
  EXPECT_EQ(store_.LoadSet("missing", 0), 0);
}

// Most pages are swapped out: the failed save must hand their files back to
// the store, and leave no earlier set changed.
TEST_F(LabelStoreTest, FailedSaveKeepsTheStoreAndTheEarlierSet) {
  Configure(10, 1, 100);
  for (uint32_t i = 0; i < 100; ++i) Write(i, i + 7);
  ASSERT_EQ(store_.SaveSet("l006"), 1);
  store_.Reset();
  for (uint32_t i = 0; i < 100; ++i) Write(i, i + 500);
  bool failed = false;  // once: the rollback's own move to that name works
  env_.fail_rename = [&](const std::string& to) {
    if (failed || to != dir_.File("l00600004.xar")) return false;
    return failed = true;
  };
  EXPECT_EQ(store_.SaveSet("l006"), 0);
  env_.fail_rename = nullptr;
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(store_.GetAt(i), i + 500) << i;
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
  EXPECT_FALSE(env_.IsDirectory(dir_.File("l006.new")));
  EXPECT_FALSE(env_.IsDirectory(dir_.File("l006.old")));

  CLabelStore earlier(&env_);
  earlier.Configure(dir_.path(), "old", 10, 400000, 40, kFill);
  ASSERT_EQ(earlier.LoadSet("l006", 100), 1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(earlier.GetAt(i), i + 7) << i;
  // The store can still save what it holds.
  ASSERT_EQ(store_.SaveSet("l007"), 1);
  store_.Reset();
  ASSERT_EQ(store_.LoadSet("l007", 0), 1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(store_.GetAt(i), i + 500) << i;
}

TEST_F(LabelStoreTest, DeleteSetFilesRemovesWhatAnUnfinishedSaveLeft) {
  Configure(10, 2, 30);
  Write(1, 1);
  ASSERT_EQ(store_.SaveSet("l008"), 1);
  store_.Reset();
  Write(1, 2);
  // Every move into the set's names fails, the rollback's too: the marker stays.
  env_.fail_rename = [&](const std::string& to) {
    return to.starts_with(dir_.File("l0080")) || to == dir_.File("l008dat.xar");
  };
  EXPECT_EQ(store_.SaveSet("l008"), 0);
  env_.fail_rename = nullptr;
  ASSERT_TRUE(Exists("l008dat.xar.cmt"));
  ASSERT_TRUE(CLabelStore::DeleteSetFiles(dir_.path(), "l008", &env_));
  std::vector<std::string> left;
  ASSERT_TRUE(env_.ListDir(dir_.path(), &left));
  for (const std::string& name : left) EXPECT_FALSE(name.starts_with("l008")) << name;
}

TEST_F(LabelStoreTest, SetWithFewerPagesThanTheRangeStillServesEveryIndex) {
  Configure(10, 2, 20);
  Write(5, 9);
  ASSERT_EQ(store_.SaveSet("l005"), 1);
  store_.Reset();
  ASSERT_EQ(store_.LoadSet("l005", 200), 1);
  EXPECT_EQ(store_.page_count(), 2u);
  EXPECT_EQ(store_.GetAt(5), 9u);
  EXPECT_EQ(store_.GetAt(199), kFill);
  EXPECT_EQ(store_.result(), CLabelStore::kOk);
}

TEST_F(LabelStoreTest, FreeAllEmptiesTheStoreAndKeepsTheFiles) {
  Configure(10, 1, 100);
  Write(0, 1);
  store_.GetAt(50);
  store_.FreeAll();
  EXPECT_EQ(store_.element_count(), 0u);
  EXPECT_EQ(store_.page_count(), 0u);
  EXPECT_TRUE(Exists("pth00000.xar"));
}

}  // namespace
}  // namespace tebin
