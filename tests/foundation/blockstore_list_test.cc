#include <gtest/gtest.h>

#include <cstring>

#include "tests/foundation/blockstore_test_util.h"

namespace tebin::testing {
namespace {

class ListTest : public ::testing::Test {
 protected:
  // A table with `keys` list keys and an 8-byte per-key header.
  void SetUpTable(uint32_t keys) { ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(), keys), 0); }
  void Reopen(uint32_t keys) {
    ASSERT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 1 << 16, 1 << 16, keys), 0);
    ASSERT_EQ(t.OpenListIndex(), 0);
  }
  int Save() {
    int rc = t.StageSave();
    if (rc == 0) rc = t.FlushLists();
    if (rc == 0) rc = t.CommitSave();
    if (rc == 0) rc = t.SaveListIndex();
    return rc;
  }
  std::vector<uint32_t> Ids(uint32_t key) {
    KeyList* list = t.GetList(key);
    EXPECT_NE(list, nullptr) << key;
    return list ? list->ids() : std::vector<uint32_t>{};
  }

  Folders f;
  TestTable t;
};

TEST_F(ListTest, KeyGoesToSlotOfItsFileAndANewFileStartsAt400) {
  SetUpTable(250);
  ASSERT_EQ(t.InsertInList(249, 0xAABBCCDD, 0), 0);
  std::memcpy(t.GetList(249)->header(), "headerXY", 8);
  ASSERT_EQ(t.FlushLists(), 0);
  // 250 keys: three list files; key 249 is slot 49 of file 2.
  const std::string file = ReadFile(f.tmp + "TST00002.ndx");
  std::string expected;
  for (int s = 0; s < 100; ++s) expected += U32(s <= 49 ? 400 : 400 + 8 + 2 + 4);
  expected += "headerXY" + U16(1) + U32(0xAABBCCDD);
  EXPECT_EQ(file, expected);
  // The header file is staged beside it: key count, then every count.
  std::string header = U32(250);
  for (int k = 0; k < 250; ++k) header += U32(k == 249 ? 1 : 0);
  EXPECT_EQ(ReadFile(f.tmp + "def.ndh"), header);
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(ReadFile(f.main + "def.ndh"), header);
  EXPECT_EQ(ReadFile(f.main + "TST00002.ndx"), expected);
  Reopen(250);
  EXPECT_EQ(t.GetListEntry(249, 0), 0xAABBCCDDu);
  EXPECT_EQ(std::string(t.GetList(249)->header(), 8), "headerXY");
}

TEST_F(ListTest, EmptyKeyReadsNoFile) {
  SetUpTable(100);
  ASSERT_EQ(Save(), 0);
  WriteFile(f.main + "TST00000.ndx", "not a list file");
  Reopen(100);
  EXPECT_EQ(t.GetListEntry(5, 0), 0u);
  KeyList* list = t.GetList(5);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0u);
  EXPECT_EQ(std::string(list->header(), 8), std::string(8, '\0'));
}

TEST_F(ListTest, InsertRemoveKeepOrderAndCounts) {
  SetUpTable(10);
  ASSERT_EQ(t.InsertInList(1, 10, 0), 0);
  ASSERT_EQ(t.InsertInList(1, 30, 1), 0);
  ASSERT_EQ(t.InsertInList(1, 20, 1), 0);
  EXPECT_NE(t.InsertInList(1, 40, 9), 0);  // beyond the end
  EXPECT_EQ(Ids(1), (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(t.RemoveFromList(1, 20), 1);
  EXPECT_EQ(t.RemoveFromList(1, 99), -1);  // not there: nothing changes
  EXPECT_EQ(Ids(1), (std::vector<uint32_t>{10, 30}));
  EXPECT_EQ(t.ListCount(1), 2u);
}

TEST_F(ListTest, FiveHundredFirstListEvictsPosition499) {
  SetUpTable(600);
  for (uint32_t key = 0; key < 500; ++key) ASSERT_EQ(t.InsertInList(key, key + 1, 0), 0);
  EXPECT_EQ(t.ListRecencyOf(499), 499u);
  EXPECT_FALSE(Env::Default()->FileExists(f.tmp + "TST00004.ndx"));
  ASSERT_NE(t.GetList(500), nullptr);
  EXPECT_EQ(t.ListRecencyOf(500), 0u);
  EXPECT_EQ(t.ListRecencyOf(499), 500u);  // no longer loaded
  EXPECT_EQ(t.ListRecencyOf(0), 1u);
  EXPECT_TRUE(Env::Default()->FileExists(f.tmp + "TST00004.ndx"));
  EXPECT_FALSE(Env::Default()->FileExists(f.tmp + "TST00000.ndx"));
  // The evicted list comes back from its file.
  EXPECT_EQ(Ids(499), (std::vector<uint32_t>{500}));
  // Key 499 came back at the front, evicting key 498 (then at 499).
  EXPECT_EQ(t.ListRecencyOf(499), 0u);
  EXPECT_EQ(t.ListRecencyOf(498), 500u);
  // A list at one of the last four positions moves to the front when used;
  // one further forward stays where it is.
  ASSERT_EQ(t.ListRecencyOf(497), 499u);
  ASSERT_NE(t.GetList(497), nullptr);
  EXPECT_EQ(t.ListRecencyOf(497), 0u);
  EXPECT_EQ(t.ListRecencyOf(499), 1u);
  ASSERT_NE(t.GetList(5), nullptr);
  EXPECT_EQ(t.ListRecencyOf(5), 8u);
  ASSERT_EQ(Save(), 0);
  Reopen(600);
  for (uint32_t key = 0; key < 500; ++key) ASSERT_EQ(t.GetListEntry(key, 0), key + 1) << key;
}

TEST_F(ListTest, AListReadAgainAfterItsFileWasRewrittenHasTheNewIds) {
  // List files are read through pooled open handles: a handle of the file a
  // rewrite or a commit replaced must not serve the next read.
  SetUpTable(4000);
  ASSERT_EQ(t.InsertInList(0, 1, 0), 0);
  ASSERT_EQ(Save(), 0);
  Reopen(4000);
  uint32_t fresh = 1;
  // Loads lists never loaded before until key 0's list is evicted (and, when
  // dirty, rewritten into the temporary folder).
  auto evict_key0 = [&] {
    while (t.ListRecencyOf(0) != ListIndex::kNotLoaded && fresh < 4000) ASSERT_NE(t.GetList(fresh++), nullptr);
    ASSERT_EQ(t.ListRecencyOf(0), ListIndex::kNotLoaded);
  };
  EXPECT_EQ(Ids(0), (std::vector<uint32_t>{1}));  // from the main folder
  for (uint32_t id : {100u, 200u}) {
    ASSERT_EQ(t.InsertInList(0, id, 0), 0);
    evict_key0();
    EXPECT_EQ(Ids(0).front(), id);  // from the temporary folder, rewritten each time
  }
  ASSERT_EQ(t.InsertInList(0, 300, 0), 0);
  ASSERT_EQ(t.SaveListIndex(), 0);  // the lists alone, into the main folder
  evict_key0();
  EXPECT_EQ(Ids(0), (std::vector<uint32_t>{300, 200, 100, 1}));  // the committed file
}

TEST_F(ListTest, LongListUsesTheSixByteCount) {
  SetUpTable(100);
  for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_EQ(t.InsertInList(0, i, i), 0);
  ASSERT_EQ(t.FlushLists(), 0);
  const std::string file = ReadFile(f.tmp + "TST00000.ndx");
  ASSERT_GE(file.size(), 400u + 8 + 6 + 4);
  EXPECT_EQ(file.substr(408, 6), U16(0xFFFF) + U32(0xFFFF));
  EXPECT_EQ(file.size(), 400u + 8 + 6 + 4u * 0xFFFF);
  ASSERT_EQ(Save(), 0);
  Reopen(100);
  EXPECT_EQ(t.ListCount(0), 0xFFFFu);
  EXPECT_EQ(t.GetListEntry(0, 0xFFFE), 0xFFFEu);
}

TEST_F(ListTest, RewriteKeepsOtherRecordsByteForByteAndShiftsLaterOffsets) {
  SetUpTable(100);
  for (uint32_t key = 0; key < 10; ++key)
    for (uint32_t i = 0; i <= key; ++i) ASSERT_EQ(t.InsertInList(key, key * 100 + i, i), 0);
  ASSERT_EQ(Save(), 0);
  const std::string before = ReadFile(f.main + "TST00000.ndx");
  Reopen(100);
  ASSERT_EQ(t.InsertInList(5, 999, 0), 0);
  ASSERT_EQ(t.SaveListFile(0), 0);
  const std::string after = ReadFile(f.tmp + "TST00000.ndx");
  auto offset = [](const std::string& file, int slot) { return DecodeFixed32(file.data() + 4 * slot); };
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(offset(after, s), offset(before, s)) << s;
  for (int s = 6; s < 100; ++s) EXPECT_EQ(offset(after, s), offset(before, s) + 4) << s;
  for (int s = 0; s < 10; ++s) {
    if (s == 5) continue;
    const uint32_t b = offset(before, s), e = offset(before, s + 1);
    EXPECT_EQ(after.substr(offset(after, s), e - b), before.substr(b, e - b)) << s;
  }
}

TEST_F(ListTest, DamagedListFilesGiveCode2) {
  SetUpTable(100);
  for (uint32_t key = 0; key < 3; ++key) ASSERT_EQ(t.InsertInList(key, 7, 0), 0);
  ASSERT_EQ(Save(), 0);
  const std::string header = ReadFile(f.main + "def.ndh");
  const std::string list = ReadFile(f.main + "TST00000.ndx");

  // Header: another key count, cut short, an absurd count.
  for (const std::string& bad : {U32(99) + header.substr(4, 396), header.substr(0, 100),
                                 header.substr(0, 4) + U32(0xFFFFFFF0) + header.substr(8)}) {
    WriteFile(f.main + "def.ndh", bad);
    ASSERT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 1 << 16, 1 << 16, 100), 0);
    EXPECT_EQ(t.OpenListIndex(), 2);
  }
  WriteFile(f.main + "def.ndh", header);

  // List file: offset beyond the file, offsets out of order, a count that
  // disagrees with the header, a count larger than the record, cut short.
  std::string beyond = list;
  beyond.replace(0, 4, U32(100000));
  std::string unordered = list;
  unordered.replace(4, 4, U32(300));
  std::string count = list;
  count.replace(400 + 8, 2, U16(2));
  std::string huge = list;
  huge.replace(400 + 8, 2, U16(0xFFFF));
  for (const std::string& bad : {beyond, unordered, count, huge, list.substr(0, 200)}) {
    WriteFile(f.main + "TST00000.ndx", bad);
    Reopen(100);
    const KeyList* l0 = t.GetList(0);
    const KeyList* l1 = t.GetList(1);
    EXPECT_TRUE(l0 == nullptr || l1 == nullptr);
    EXPECT_EQ(t.last_error(), 2);
    // A rewrite never touches the main folder's file.
    if (t.InsertInList(2, 8, 0) == 0) t.SaveListFile(0);
    EXPECT_EQ(ReadFile(f.main + "TST00000.ndx"), bad);
  }
}

}  // namespace
}  // namespace tebin::testing
