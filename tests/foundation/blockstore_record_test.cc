#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/foundation/blockstore_test_util.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

using namespace std::string_literals;

class RecordTest : public ::testing::Test {
 protected:
  void SetUpTable(BlockStoreDefinition d = TestDefinition()) { ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0); }
  std::string Record(uint32_t id) {
    std::string out;
    EXPECT_TRUE(t.ReadRecordCopy(id, &out)) << id;
    return out;
  }
  std::string Field(uint32_t id, uint16_t field) {
    std::string out;
    return t.ReadFieldCopy(id, field, &out) ? out : "<absent>";
  }
  // Writes the table out and opens it again with the given slot counts.
  void SaveAndReopen(uint16_t max_blocks, uint16_t max_id_blocks) {
    ASSERT_EQ(t.StageSave(), 0);
    ASSERT_EQ(t.CommitSave(), 0);
    BlockStoreDefinition d;
    ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, f.main + "def.dat", &d), 0);
    d.MaxBlocks = max_blocks;
    d.StartBlocks = 1;
    d.MaxIDBlocks = max_id_blocks;
    ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  }

  Folders f;
  TestTable t;
};

TEST_F(RecordTest, RecordWithOptionalAndLengthPrefixedFieldsHasThePinnedBytes) {
  SetUpTable();
  ASSERT_EQ(t.SetField(1, kId, U32(0x11223344)), 0);
  ASSERT_EQ(t.SetField(1, kFlags, U16(0x5566)), 0);
  ASSERT_EQ(t.SetField(1, kA, "ABCDEFGH"), 0);
  ASSERT_EQ(t.SetField(1, kC, Prefixed("hello")), 0);
  // fixed part | presence 0b101 | A | C as u16 length + bytes
  const std::string expected = U32(0x11223344) + U16(0x5566) + "\x05" + "ABCDEFGH" + U16(5) + "hello";
  EXPECT_EQ(Record(1), expected);
  EXPECT_EQ(Field(1, kB), "<absent>");
  EXPECT_EQ(Field(1, kC), Prefixed("hello"));
}

TEST_F(RecordTest, FieldsAreLocatedByDeclaredSizesOfThoseBefore) {
  SetUpTable();
  ASSERT_EQ(t.SetField(1, kC, Prefixed("12345")), 0);
  ASSERT_EQ(t.SetField(1, kB, "bbbb"), 0);
  ASSERT_EQ(t.SetField(1, kA, "aaaaaaaa"), 0);
  RecordView r = t.GetRecord(1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.size(), 7u + 19u);  // VarPartStart + 8 + 4 + 2 + 5
  EXPECT_EQ(t.GetField(r, kB).data() - r.data(), 7 + 8);
  EXPECT_EQ(t.GetField(r, kC).data() - r.data(), 7 + 12);
  EXPECT_EQ(t.RecordSize(r.data(), r.size()), 26u);
}

TEST_F(RecordTest, IdBlockEntryHoldsBlockInLowBitsAndOffsetAbove) {
  SetUpTable(TestDefinition(64, 16, 1, 1));  // one data slot: every block reuses one buffer
  WriteSpan r1 = t.WriteRecord(1, 15);        // block 0, offset 0
  ASSERT_TRUE(r1);
  std::memset(r1.data(), 'A', 64);            // junk over the whole buffer
  ASSERT_TRUE(t.WriteRecord(2, 15));          // offset 15
  ASSERT_TRUE(t.WriteRecord(3, 49));          // does not fit: block 1, offset 0
  ASSERT_TRUE(t.WriteRecord(4, 11));          // block 1, offset 49
  ASSERT_EQ(t.StageSave(), 0);
  ASSERT_EQ(t.CommitSave(), 0);
  // Four entries of u32: (offset << 16) | block.
  EXPECT_EQ(ReadFile(f.main + "TST00000.idx"), U32(0x00000000) + U32(0x000F0000) + U32(0x00000001) + U32(0x00310001));
  const std::string block1 = ReadFile(f.main + "TST00001.dat");
  ASSERT_EQ(block1.size(), 64u);
  // A new block starts as zeros, whatever its buffer held: its free tail is zeros.
  EXPECT_EQ(block1, std::string(64, '\0'));
}

TEST_F(RecordTest, OptionalFieldGrowsShrinksAndGoes) {
  SetUpTable();
  ASSERT_EQ(t.SetField(1, kId, U32(7)), 0);
  ASSERT_EQ(t.SetField(1, kB, "bbbb"), 0);
  ASSERT_EQ(t.SetField(1, kC, Prefixed("abc")), 0);
  // Grow the name: the record moves, everything else stays.
  ASSERT_EQ(t.SetField(1, kC, Prefixed("abcdefghij")), 0);
  EXPECT_EQ(Record(1), U32(7) + U16(0) + "\x06" + "bbbb" + Prefixed("abcdefghij"));
  // Add a field in front of the others.
  ASSERT_EQ(t.SetField(1, kA, "AAAAAAAA"), 0);
  EXPECT_EQ(Record(1), U32(7) + U16(0) + "\x07" + "AAAAAAAA" + "bbbb" + Prefixed("abcdefghij"));
  // Shrink the name in place: the spare bytes behind it are zeroed.
  RecordView before = t.GetRecord(1);
  const char* place = before.data();
  ASSERT_EQ(t.SetField(1, kC, Prefixed("xy")), 0);
  RecordView after = t.GetRecord(1);
  EXPECT_EQ(after.data(), place);
  EXPECT_EQ(after.ToString(), U32(7) + U16(0) + "\x07" + "AAAAAAAA" + "bbbb" + Prefixed("xy"));
  EXPECT_EQ(std::string(after.data() + after.size(), 8), std::string(8, '\0'));
  // Remove the middle field: the bytes behind it move forward.
  ASSERT_EQ(t.SetField(1, kB, ""), 0);
  EXPECT_EQ(Record(1), U32(7) + U16(0) + "\x05" + "AAAAAAAA" + Prefixed("xy"));
  // Remove the rest: an empty record of VarPartStart bytes.
  ASSERT_EQ(t.SetField(1, kA, ""), 0);
  ASSERT_EQ(t.SetField(1, kC, ""), 0);
  EXPECT_EQ(Record(1), U32(7) + U16(0) + std::string(1, '\0'));
  // Removing an absent field changes nothing and gives no place.
  EXPECT_FALSE(t.PrepareFieldWrite(1, kB, 0));
  EXPECT_EQ(t.last_error(), 0);
  EXPECT_EQ(Record(1), U32(7) + U16(0) + std::string(1, '\0'));
}

TEST_F(RecordTest, SetFieldRejectsValuesOfTheWrongShape) {
  SetUpTable();
  EXPECT_EQ(t.SetField(1, kId, "abc"), 2);                 // fixed field: exactly 4 bytes
  EXPECT_EQ(t.SetField(1, kB, "bbb"), 2);                  // plain optional: declared size
  EXPECT_EQ(t.SetField(1, kC, U16(9) + "abc"), 2);         // length does not match
  EXPECT_EQ(t.SetField(1, kC, Prefixed(std::string(256, 'x'))), 2);  // above the declared 255
  EXPECT_EQ(t.SetField(1, 9, "x"), 2);                     // no such field
}

TEST_F(RecordTest, WriteRecordReusesAPlaceLargeEnoughAndResetsIt) {
  SetUpTable();
  t.EmptyRecordTemplate()[4] = 0x2A;  // a default value in the fixed part
  WriteSpan w = t.WriteRecord(1, 7 + 8 + 4);
  ASSERT_TRUE(w);
  EXPECT_EQ(std::string(w.data(), 7), U32(0) + "\x2A" + std::string(2, '\0'));
  w.data()[6] = 0x03;
  std::memcpy(w.data() + 7, "AAAAAAAAbbbb", 12);
  const char* place = w.data();
  EXPECT_EQ(Record(1), U32(0) + "\x2A\0\x03"s + "AAAAAAAAbbbb");
  // A smaller rewrite keeps the place; the old fields become zeros.
  WriteSpan smaller = t.WriteRecord(1, 7 + 4);
  EXPECT_EQ(smaller.data(), place);
  EXPECT_EQ(std::string(smaller.data(), 19), U32(0) + "\x2A" + std::string(14, '\0'));
  // A larger one moves.
  WriteSpan larger = t.WriteRecord(1, 7 + 40);
  EXPECT_NE(larger.data(), place);
}

TEST_F(RecordTest, IdsBeyondTheLastIdBlock) {
  SetUpTable(TestDefinition(256, 16));  // 4 ids per ID block, no ID block yet
  EXPECT_EQ(t.Exists(1), 0u);
  EXPECT_EQ(t.IDSlotOf(0), -1);
  EXPECT_EQ(t.definition().IDBlocksNum, 0u);
  // Creating id IDPerBlock * IDBlocksNum + 1 adds one ID block of no records.
  bool created = false;
  ASSERT_TRUE(t.GetOrCreateRecord(1, 7, &created));
  EXPECT_TRUE(created);
  EXPECT_EQ(t.definition().IDBlocksNum, 1u);
  for (uint32_t id = 2; id <= 4; ++id) EXPECT_EQ(t.Exists(id), 0u) << id;
  // More than one ID block beyond the last is refused.
  EXPECT_FALSE(t.GetOrCreateRecord(9, 7, &created));
  EXPECT_EQ(t.last_error(), 3);
  EXPECT_EQ(t.definition().IDBlocksNum, 1u);
  ASSERT_TRUE(t.GetOrCreateRecord(5, 7, &created));
  EXPECT_EQ(t.definition().IDBlocksNum, 2u);
  EXPECT_EQ(t.Exists(5), 5u);
  EXPECT_EQ(t.Exists(100000), 0u);
  EXPECT_EQ(t.Exists(0), 0u);
}

TEST_F(RecordTest, RecordThatDoesNotFitStartsANewBlock) {
  SetUpTable(TestDefinition(64, 16));
  ASSERT_EQ(t.SetField(1, kC, Prefixed(std::string(40, 'x'))), 0);  // 49 bytes
  EXPECT_EQ(t.definition().BlocksNum, 1u);
  ASSERT_EQ(t.SetField(2, kC, Prefixed(std::string(40, 'y'))), 0);
  EXPECT_EQ(t.definition().BlocksNum, 2u);
  EXPECT_EQ(t.definition().FreeBlock, 1u);
  EXPECT_EQ(t.definition().FreeOffset, 49u);
  // A record larger than a block is refused.
  EXPECT_NE(t.SetField(3, kC, Prefixed(std::string(60, 'z'))), 0);
}

TEST_F(RecordTest, DeleteThenCreateTakesFreshSpace) {
  SetUpTable();
  ASSERT_EQ(t.SetField(1, kA, "AAAAAAAA"), 0);
  const char* old_place = t.GetRecord(1).data();
  ASSERT_EQ(t.Delete(1), 0);
  EXPECT_EQ(t.Exists(1), 0u);
  EXPECT_FALSE(t.GetRecord(1));
  bool created = false;
  RecordView r = t.GetOrCreateRecord(1, 7, &created);
  EXPECT_TRUE(created);
  EXPECT_NE(r.data(), old_place);
}

TEST_F(RecordTest, FieldWalkVisitsFixedThenPresentOptionalFields) {
  SetUpTable();
  ASSERT_EQ(t.SetField(1, kId, U32(9)), 0);
  ASSERT_EQ(t.SetField(1, kB, "bbbb"), 0);
  ASSERT_EQ(t.SetField(1, kC, Prefixed("name")), 0);
  std::vector<std::pair<uint16_t, std::string>> seen;
  uint16_t field = 0;
  ASSERT_EQ(t.FirstField(1, &field), 0);
  while (field != kNoField) {
    const uint16_t n = field;
    RecordView v = t.NextField(&field);
    seen.emplace_back(n, v.ToString());
  }
  const std::vector<std::pair<uint16_t, std::string>> expected = {
      {kId, U32(9)}, {kFlags, U16(0)}, {kB, "bbbb"}, {kC, Prefixed("name")}};
  EXPECT_EQ(seen, expected);

  // A table without fixed fields and no optional field present ends at once.
  CBlockStore bare(2);
  bare.SetFieldSize(0, 4);
  bare.SetFieldSize(1, 4);
  BlockStoreDefinition d = TestDefinition();
  d.FixFields = {};
  d.FixPartSize = 0;
  d.VarFields = {0, 1};
  Folders g;
  ASSERT_EQ(bare.Setup(g.main, g.tmp, g.bak, d, 0), 0);
  bool created;
  ASSERT_TRUE(bare.GetOrCreateRecord(1, 1, &created));
  ASSERT_EQ(bare.FirstField(1, &field), 0);
  EXPECT_EQ(field, kNoField);
}

TEST_F(RecordTest, DataCacheOfThreeSlotsEvictsTheLastSlot) {
  SetUpTable(TestDefinition(64, 64));
  for (uint32_t id = 1; id <= 5; ++id) ASSERT_EQ(t.SetField(id, kC, Prefixed(std::string(40, 'a' + id))), 0);
  SaveAndReopen(3, 4);  // record n lies in block n - 1
  for (uint32_t id = 1; id <= 3; ++id) ASSERT_TRUE(t.GetRecord(id));
  EXPECT_EQ(t.DataSlotOf(0), 0);
  EXPECT_EQ(t.DataSlotOf(1), 1);
  EXPECT_EQ(t.DataSlotOf(2), 2);
  // Dirty block 2, then read block 3: block 2 is the victim and is written
  // to the temporary folder first.
  ASSERT_EQ(t.SetField(3, kId, U32(33)), 0);
  EXPECT_FALSE(Env::Default()->FileExists(f.tmp + "TST00002.dat"));
  ASSERT_TRUE(t.GetRecord(4));
  EXPECT_EQ(t.DataSlotOf(3), 0);
  EXPECT_EQ(t.DataSlotOf(0), 1);
  EXPECT_EQ(t.DataSlotOf(1), 2);
  EXPECT_EQ(t.DataSlotOf(2), -1);
  EXPECT_TRUE(Env::Default()->FileExists(f.tmp + "TST00002.dat"));
  // The fifth block evicts block 1; the evicted change reads back from the
  // temporary folder.
  ASSERT_TRUE(t.GetRecord(5));
  EXPECT_EQ(t.DataSlotOf(1), -1);
  EXPECT_EQ(Field(3, kId), U32(33));
}

TEST_F(RecordTest, DataCacheOfEightSlotsPromotesOnlyTheLastTwo) {
  SetUpTable(TestDefinition(64, 64));
  for (uint32_t id = 1; id <= 9; ++id) ASSERT_EQ(t.SetField(id, kC, Prefixed(std::string(40, 'a'))), 0);
  SaveAndReopen(8, 4);
  for (uint32_t id = 1; id <= 8; ++id) ASSERT_TRUE(t.GetRecord(id));
  for (int b = 0; b < 8; ++b) ASSERT_EQ(t.DataSlotOf(b), b);
  // A hit on slot 5 changes nothing.
  ASSERT_TRUE(t.GetRecord(6));
  for (int b = 0; b < 8; ++b) EXPECT_EQ(t.DataSlotOf(b), b);
  // A hit on slot 6 moves it to the front; slots 0-5 shift back by one.
  ASSERT_TRUE(t.GetRecord(7));
  EXPECT_EQ(t.DataSlotOf(6), 0);
  for (int b = 0; b < 6; ++b) EXPECT_EQ(t.DataSlotOf(b), b + 1);
  EXPECT_EQ(t.DataSlotOf(7), 7);
}

TEST_F(RecordTest, MissingDataBlockFileReadsAsZerosNotTheBuffersLastBlock) {
  SetUpTable(TestDefinition(64, 64));
  ASSERT_EQ(t.SetField(1, kC, Prefixed(std::string(40, 'x'))), 0);
  ASSERT_EQ(t.SetField(2, kC, Prefixed(std::string(40, 'y'))), 0);
  SaveAndReopen(1, 4);
  ASSERT_TRUE(t.GetRecord(1));  // block 0 fills the only slot
  std::remove((f.main + "TST00001.dat").c_str());
  // Record 2's block has no file: it reads as a never-written block, so its
  // entry points at zeros, not at block 0's bytes.
  RecordView r = t.GetRecord(2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.ToString(), std::string(7, '\0'));
}

TEST_F(RecordTest, ReadErrorAsksToRetryAndCancelFailsTheCall) {
  FaultEnv env;
  TestTable table(&env);
  ASSERT_EQ(table.Setup(f.main, f.tmp, f.bak, TestDefinition(64, 64, 1, 1), 0), 0);
  ASSERT_EQ(table.SetField(1, kA, "AAAAAAAA"), 0);
  ASSERT_EQ(table.StageSave(), 0);
  ASSERT_EQ(table.CommitSave(), 0);
  BlockStoreDefinition d;
  ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, f.main + "def.dat", &d), 0);
  {
    ASSERT_EQ(table.Setup(f.main, f.tmp, f.bak, d, 0), 0);
    RecordingHooks hooks;
    hooks.QueueAnswer(IDRETRY);
    env.FailNextReads(1);
    ASSERT_TRUE(table.GetRecord(1));  // ID block: failed once, retried
    ASSERT_EQ(hooks.boxes().size(), 1u);
    EXPECT_EQ(hooks.boxes()[0].text, "ReadError!\n" + f.main + "TST00000.idx");
    EXPECT_EQ(hooks.boxes()[0].flags, static_cast<uint32_t>(MB_RETRYCANCEL | MB_ICONERROR));
  }
  {
    ASSERT_EQ(table.Setup(f.main, f.tmp, f.bak, d, 0), 0);
    RecordingHooks hooks;
    hooks.QueueAnswer(IDCANCEL);
    env.FailNextReads(1);
    EXPECT_FALSE(table.GetRecord(1));
    EXPECT_EQ(table.last_error(), 2);
    EXPECT_EQ(hooks.boxes().size(), 1u);
    // The block was not left in the cache half-read: the next call reads it.
    EXPECT_TRUE(table.GetRecord(1));
  }
}

// Two tables of one owner, sharing what is known of their unreadable files,
// each with a record in each of its two data blocks; a data cache of one
// slot, so that every change of block reads a file.
class DamagedFilesTest : public ::testing::Test {
 protected:
  struct Table {
    Folders f;
    TestTable t;
  };
  void SetUp() override {
    for (Table* table : {&a, &b}) {
      CBlockStore& t = table->t;
      ASSERT_EQ(t.Setup(table->f.main, table->f.tmp, table->f.bak, TestDefinition(64, 64, 1, 4), 0), 0);
      ASSERT_EQ(t.SetField(1, kC, Prefixed(std::string(40, 'x'))), 0);
      ASSERT_EQ(t.SetField(2, kC, Prefixed(std::string(40, 'y'))), 0);  // block 1
      ASSERT_EQ(t.StageSave(), 0);
      ASSERT_EQ(t.CommitSave(), 0);
      BlockStoreDefinition d;
      ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, table->f.main + "def.dat", &d), 0);
      t.SetFileFailures(&failures);
      ASSERT_EQ(t.Setup(table->f.main, table->f.tmp, table->f.bak, d, 0), 0);
    }
  }
  // Cuts the table's data block file `n` short; returns its bytes.
  static std::string CutShort(Table& table, int n) {
    const std::string path = Block(table, n);
    const std::string bytes = ReadFile(path);
    WriteFile(path, bytes.substr(0, 10));
    return bytes;
  }
  static std::string Block(Table& table, int n) { return table.f.main + "TST0000" + std::to_string(n) + ".dat"; }
  static std::string Asked(const std::string& path) { return "ReadError!\n" + path; }
  static std::vector<std::string> Texts(const RecordingHooks& hooks) {
    std::vector<std::string> texts;
    for (const auto& box : hooks.boxes()) texts.push_back(box.text);
    return texts;
  }

  BlockFileFailures failures;  // outlives the tables
  Table a, b;
};

// Hooks that keep each question waiting (as behind a drawing pass) until
// the test answers it.
class WaitingHooks : public RecordingHooks {
 public:
  void MessageBoxThen(const std::string& text, const std::string& caption, uint32_t flags,
                      std::function<void(int)> answered) override {
    waiting.push_back({text, caption, flags, 0});
    answers.push_back(std::move(answered));
  }
  std::vector<Box> waiting;
  std::vector<std::function<void(int)>> answers;
};

TEST_F(DamagedFilesTest, CancelGivesAFileUpItsFailingReadsFailAtOnceAndItIsReadAgainWhenWhole) {
  RecordingHooks hooks;  // answers Cancel
  const std::string whole = CutShort(a, 0);
  const uint64_t failed = failures.count();
  EXPECT_FALSE(a.t.GetRecord(1));
  EXPECT_EQ(a.t.last_error(), 2);
  EXPECT_EQ(Texts(hooks), std::vector<std::string>{Asked(Block(a, 0))});
  // Given up: failing again and again, without asking.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(a.t.GetRecord(1));
    EXPECT_EQ(a.t.last_error(), 2);
  }
  EXPECT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(failures.count(), failed + 4);
  // Another file is asked about in its turn; the table's other block reads.
  CutShort(b, 1);
  EXPECT_FALSE(b.t.GetRecord(2));
  EXPECT_TRUE(a.t.GetRecord(2));
  EXPECT_EQ(Texts(hooks), (std::vector<std::string>{Asked(Block(a, 0)), Asked(Block(b, 1))}));
  // Its reads are still tried: once whole again, the file reads.
  WriteFile(Block(a, 0), whole);
  std::string c;
  ASSERT_TRUE(a.t.ReadFieldCopy(1, kC, &c));
  EXPECT_EQ(c, Prefixed(std::string(40, 'x')));
  EXPECT_EQ(hooks.boxes().size(), 2u);
}

TEST_F(DamagedFilesTest, WhileAQuestionWaitsEveryFailingReadOfTheOwnerFailsWithoutAsking) {
  WaitingHooks hooks;
  int read_again = 0;
  failures.SetReadAgain([&] { ++read_again; });
  const std::string whole = CutShort(a, 0);
  CutShort(b, 1);
  EXPECT_FALSE(a.t.GetRecord(1));
  ASSERT_EQ(hooks.waiting.size(), 1u);
  EXPECT_EQ(hooks.waiting[0].text, Asked(Block(a, 0)));
  // The same file, and another table's damaged file: no second question.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(a.t.GetRecord(1));
    EXPECT_FALSE(b.t.GetRecord(2));
    EXPECT_EQ(b.t.last_error(), 2);
  }
  EXPECT_EQ(hooks.waiting.size(), 1u);
  EXPECT_TRUE(hooks.boxes().empty());
  // Retry, the file whole again: the owner is told to read again, and it
  // reads. The other damaged file is asked about at its next read.
  WriteFile(Block(a, 0), whole);
  hooks.answers[0](IDRETRY);
  EXPECT_EQ(read_again, 1);
  EXPECT_TRUE(a.t.GetRecord(1));
  EXPECT_FALSE(b.t.GetRecord(2));
  ASSERT_EQ(hooks.waiting.size(), 2u);
  EXPECT_EQ(hooks.waiting[1].text, Asked(Block(b, 1)));
  // Cancel comes late too: given up, and nobody is told to read again.
  hooks.answers[1](IDCANCEL);
  EXPECT_EQ(read_again, 1);
  EXPECT_FALSE(b.t.GetRecord(2));
  EXPECT_EQ(hooks.waiting.size(), 2u);
}

// The program runs while a question is on screen; the call that asked is
// still under way, so no table of the owner may change its cache then.
TEST_F(DamagedFilesTest, NoTableOfTheOwnerLoadsABlockWhileAQuestionIsOnScreen) {
  RecordingHooks hooks;
  hooks.QueueAnswer(IDRETRY);
  int read_again = 0;
  failures.SetReadAgain([&] { ++read_again; });
  ASSERT_TRUE(b.t.GetRecord(1));  // block 0 cached, block 1 not
  const std::string whole = CutShort(a, 0);
  bool cached_read = false, load_refused = false;
  hooks.WhileBoxIsUp([&] {
    cached_read = static_cast<bool>(b.t.GetRecord(1));
    load_refused = !b.t.GetRecord(2) && b.t.last_error() == 2 && b.t.DataSlotOf(1) == -1;
    WriteFile(Block(a, 0), whole);  // the disc is back
  });
  std::string c;
  ASSERT_TRUE(a.t.ReadFieldCopy(1, kC, &c));
  EXPECT_EQ(c, Prefixed(std::string(40, 'x')));
  EXPECT_EQ(hooks.boxes().size(), 1u);
  EXPECT_TRUE(cached_read);
  EXPECT_TRUE(load_refused);
  // Answered, the tables load again, and the owner is told to read what
  // was held back.
  EXPECT_EQ(read_again, 1);
  hooks.WhileBoxIsUp(nullptr);
  EXPECT_TRUE(b.t.GetRecord(2));
}

TEST_F(RecordTest, WriteErrorOnEvictionAsksToRetryAndCancelFailsTheCall) {
  FaultEnv env;
  TestTable table(&env);
  ASSERT_EQ(table.Setup(f.main, f.tmp, f.bak, TestDefinition(64, 64, 1, 4), 0), 0);
  ASSERT_EQ(table.SetField(1, kC, Prefixed(std::string(40, 'x'))), 0);
  RecordingHooks hooks;
  hooks.QueueAnswer(IDRETRY);
  hooks.QueueAnswer(IDCANCEL);
  env.FailFrom(1);  // every write fails from now on
  // Record 2 needs block 1, so dirty block 0 must be written first.
  EXPECT_NE(table.SetField(2, kC, Prefixed(std::string(40, 'y'))), 0);
  EXPECT_EQ(table.last_error(), 3);
  ASSERT_EQ(hooks.boxes().size(), 2u);
  // Each names the file it could not write.
  EXPECT_EQ(hooks.boxes()[0].text, "WriteError!\n" + f.tmp + "TST00000.dat");
  EXPECT_EQ(hooks.boxes()[1].text, "WriteError!\n" + f.tmp + "TST00000.dat");
  // Nothing was lost: block 0 is still in the cache, dirty.
  env.Heal();
  std::string c;
  ASSERT_TRUE(table.ReadFieldCopy(1, kC, &c));
  EXPECT_EQ(c, Prefixed(std::string(40, 'x')));
  EXPECT_EQ(table.SetField(2, kC, Prefixed(std::string(40, 'y'))), 0);
}

TEST_F(RecordTest, DamagedEntriesAndRecordsGiveCode2) {
  SetUpTable(TestDefinition(64, 16));
  WriteSpan r1 = t.WriteRecord(1, 15);  // offset 0
  r1.data()[6] = 0x01;
  std::memcpy(r1.data() + 7, "AAAAAAAA", 8);
  WriteSpan r2 = t.WriteRecord(2, 12);  // offset 15
  r2.data()[6] = 0x04;
  std::memcpy(r2.data() + 7, (Prefixed("abc")).data(), 5);
  ASSERT_TRUE(t.WriteRecord(3, 15));    // offset 27
  ASSERT_EQ(t.StageSave(), 0);
  ASSERT_EQ(t.CommitSave(), 0);
  // Entry 1 points at block 9 (there is one), entry 3 at offset 200 of a
  // 64-byte block; record 2's length runs past the end of the block.
  std::string ids = ReadFile(f.main + "TST00000.idx");
  ASSERT_EQ(ids.substr(0, 12), U32(0) + U32(15u << 16) + U32(27u << 16));
  ids.replace(0, 4, U32(9));
  ids.replace(8, 4, U32(200u << 16));
  WriteFile(f.main + "TST00000.idx", ids);
  std::string block = ReadFile(f.main + "TST00000.dat");
  block.replace(15 + 7, 2, U16(0xFFF0));
  WriteFile(f.main + "TST00000.dat", block);
  // Short ID block files are damaged too: see the next test.
  BlockStoreDefinition d;
  ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, f.main + "def.dat", &d), 0);
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  for (uint32_t id : {1u, 2u, 3u}) {
    EXPECT_FALSE(t.GetRecord(id)) << id;
    EXPECT_EQ(t.last_error(), 2) << id;
    uint16_t field;
    EXPECT_EQ(t.FirstField(id, &field), 2) << id;
    EXPECT_FALSE(t.PrepareFieldWrite(id, kB, 4)) << id;
  }
}

TEST_F(RecordTest, ShortBlockFileIsAReadErrorNotAnOverrun) {
  SetUpTable(TestDefinition(64, 16));
  ASSERT_EQ(t.SetField(1, kA, "AAAAAAAA"), 0);
  ASSERT_EQ(t.StageSave(), 0);
  ASSERT_EQ(t.CommitSave(), 0);
  WriteFile(f.main + "TST00000.dat", "short");
  BlockStoreDefinition d;
  ASSERT_EQ(CBlockStore::ReadDefinition(nullptr, f.main + "def.dat", &d), 0);
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  RecordingHooks hooks;  // answers Cancel
  EXPECT_FALSE(t.GetRecord(1));
  EXPECT_EQ(t.last_error(), 2);
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "ReadError!\n" + f.main + "TST00000.dat");
}

TEST_F(RecordTest, ModelOfRandomFieldChangesMatchesAfterSaveAndReopen) {
  SetUpTable(TestDefinition(128, 32, 3, 3));
  std::map<uint32_t, std::map<uint16_t, std::string>> model;
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  // Ids come into being in order, so no id lies beyond the next ID block.
  for (uint32_t id = 1; id <= 60; ++id) {
    ASSERT_EQ(t.SetField(id, kId, U32(id)), 0);
    model[id][kId] = U32(id);
  }
  for (int step = 0; step < 2000; ++step) {
    const uint32_t id = 1 + next() % 60;
    const uint16_t field = static_cast<uint16_t>(next() % 5);
    std::string value;
    switch (field) {
      case kId: value = U32(next()); break;
      case kFlags: value = U16(static_cast<uint16_t>(next())); break;
      case kA: value = next() % 3 ? std::string(8, static_cast<char>('a' + next() % 26)) : ""; break;
      case kB: value = next() % 3 ? U32(next()) : ""; break;
      case kC: value = next() % 3 ? Prefixed(std::string(next() % 50, 'n')) : ""; break;
    }
    ASSERT_EQ(t.SetField(id, field, value), 0) << step;
    auto& rec = model[id];
    if (field == kId || field == kFlags) {
      rec[field] = value;
    } else if (value.empty()) {
      rec.erase(field);
    } else {
      rec[field] = value;
    }
  }
  auto check = [&](const char* when) {
    for (const auto& [id, fields] : model) {
      for (uint16_t field = 0; field < 5; ++field) {
        auto it = fields.find(field);
        std::string expected = it != fields.end() ? it->second : "<absent>";
        if (field == kId && it == fields.end()) expected = U32(0);
        if (field == kFlags && it == fields.end()) expected = U16(0);
        ASSERT_EQ(Field(id, field), expected) << when << " id " << id << " field " << field;
      }
    }
  };
  check("before save");
  SaveAndReopen(2, 2);
  check("after reopen");
}

}  // namespace
}  // namespace tebin::testing
