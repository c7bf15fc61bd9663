#include <gtest/gtest.h>

#include <functional>

#include "foundation/blockstore/definition.h"
#include "tests/foundation/blockstore_test_util.h"
#include "tests/support/recording_hooks.h"

namespace tebin::testing {
namespace {

std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The definition of TestDefinition(), tag by tag.
const std::string kDefinitionBytes =
    Hex("0000 00010000  0100 0100  0200 1000  0300 0100  0400 10  0500 10  0600 10000000"
        "0700 0100  0800 1000  0900 0000  0a00 0600  0b00 0200 0000 0100  0c00 01"
        "0d00 0300 0200 0300 0400  0e00 0000  0f00 00000000") +
    Hex("1000 0900") + "TST%05hu." + Hex("1100 0300") + "dat" + Hex("1200 0300") + "idx" + Hex("1300 0400") +
    "def.";

TEST(BlockStoreDefinition, WriterPutsOutEveryTagInOrderByteForByte) {
  Folders f;
  TestTable t;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(), 0), 0);
  ASSERT_EQ(t.WriteDefinition(f.main), 0);
  EXPECT_EQ(ReadFile(f.main + "def.dat"), kDefinitionBytes);
}

TEST(BlockStoreDefinition, ReaderTakesTagsInAnyOrderAndSkipsUnknownTags) {
  BlockStoreDefinition d;
  // Tag 20 carries no value: tag 0 follows it directly.
  ASSERT_EQ(DecodeDefinition(Hex("1400 0000 00010000 0300 0200 0000 00020000"), &d), 0);
  EXPECT_EQ(d.BlockSize, 512u);
  EXPECT_EQ(d.BlocksNum, 2u);

  BlockStoreDefinition full;
  ASSERT_EQ(DecodeDefinition(kDefinitionBytes, &full), 0);
  EXPECT_EQ(EncodeDefinition(full), kDefinitionBytes);
  EXPECT_EQ(full.VarFields, (std::vector<uint16_t>{2, 3, 4}));
  EXPECT_EQ(full.DefnFile, "def.");
}

TEST(BlockStoreDefinition, ValueCutShortOrCountPastTheEndIsAnError) {
  BlockStoreDefinition d;
  EXPECT_EQ(DecodeDefinition(Hex("0000 0001"), &d), 2);          // u32 cut short
  EXPECT_EQ(DecodeDefinition(Hex("0b00 ffff 0000"), &d), 2);     // 65535 field numbers, 1 present
  EXPECT_EQ(DecodeDefinition(Hex("1000 ff00 4142"), &d), 2);     // text longer than the file
  EXPECT_EQ(DecodeDefinition(Hex("00"), &d), 2);                 // half a tag number
}

TEST(BlockStoreDefinition, ZeroBlocksNumGivesOneDataBlock) {
  Folders f;
  TestTable t;
  BlockStoreDefinition d = TestDefinition();
  d.BlocksNum = 0;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  EXPECT_EQ(t.definition().BlocksNum, 1u);
}

TEST(BlockStoreDefinition, FieldDescriptorsFollowTheLists) {
  Folders f;
  TestTable t;
  ASSERT_EQ(t.Setup(f.main, f.tmp, f.bak, TestDefinition(), 0), 0);
  EXPECT_EQ(t.field(kFlags).where(), kFieldFixed);
  EXPECT_EQ(t.field(kFlags).offset, 4u);
  EXPECT_EQ(t.field(kC).where(), kFieldOptional);
  EXPECT_EQ(t.field(kC).ordinal, 2u);
  EXPECT_EQ(t.field(kC).mask, 4u);
  EXPECT_EQ(t.VarPartStart(), 7u);

  // Optional ordinal 9 uses bit 1 of presence byte 1.
  CBlockStore wide(10);
  BlockStoreDefinition d = TestDefinition();
  d.FixFields = {};
  d.FixPartSize = 0;
  d.VarFields = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  d.VarPartSize = 2;
  for (uint16_t i = 0; i < 10; ++i) wide.SetFieldSize(i, 1);
  ASSERT_EQ(wide.Setup(f.main, f.tmp, f.bak, d, 0), 0);
  EXPECT_EQ(wide.field(9).byte, 1u);
  EXPECT_EQ(wide.field(9).mask, 2u);
}

TEST(BlockStoreDefinition, FileNameMaskAcceptsOneSixteenBitConversionOnly) {
  struct Case {
    const char* mask;
    bool ok;
    const char* formatted;  // of 42
  } cases[] = {
      {"TST%05hu.dat", true, "TST00042.dat"},
      {"%hu", true, "42"},
      {"a%%b%3hx.i", true, "a%b 2a.i"},
      {"N%-4huX", true, "N42  X"},
      {"%s.dat", false, ""},
      {"%hu%hu", false, ""},
      {"../%hu", false, ""},
      {"..\\%hu", false, ""},
      {"%n%hu", false, ""},
      {"%lu", false, ""},
      {"%05u", false, ""},
      {"%123hu", false, ""},
      {"plain.dat", false, ""},
      {"%hu%", false, ""},
  };
  for (const Case& c : cases) {
    FileNameMask m;
    EXPECT_EQ(m.Parse(c.mask), c.ok) << c.mask;
    if (c.ok) {
      EXPECT_EQ(m.Format(42), c.formatted) << c.mask;
    }
  }
  EXPECT_EQ(MakeFileMask("NOD"), "NOD%05hu.");
  FileNameMask made;
  ASSERT_TRUE(made.Parse(MakeFileMask("SG") + "sgm"));
  EXPECT_EQ(made.Format(7), "SG000007.sgm");
}

// A definition file damaged one way or another fails the open with 2 and
// never crashes or allocates what it asks for.
TEST(BlockStoreDefinition, DamagedDefinitionFailsTheOpenWithCode2) {
  using Mutate = std::function<void(BlockStoreDefinition*)>;
  const std::pair<const char*, Mutate> cases[] = {
      {"format mask", [](BlockStoreDefinition* d) { d->FileMask = "TST%s."; }},
      {"two conversions", [](BlockStoreDefinition* d) { d->FileMask = "%hu%hu"; }},
      {"path in mask", [](BlockStoreDefinition* d) { d->FileMask = "../TST%05hu."; }},
      {"path in extension", [](BlockStoreDefinition* d) { d->Extension = "d/t"; }},
      {"block size 0", [](BlockStoreDefinition* d) { d->BlockSize = 0; }},
      {"huge block size", [](BlockStoreDefinition* d) { d->BlockSize = 0x7FFFFFFF; }},
      {"ID block size not a multiple of 4", [](BlockStoreDefinition* d) { d->IDBlockSize = 6; }},
      {"block bits 40", [](BlockStoreDefinition* d) { d->BlockBits = 40; }},
      {"blocks beyond block bits", [](BlockStoreDefinition* d) { d->BlockBits = 2, d->BlocksNum = 5; }},
      {"free block beyond", [](BlockStoreDefinition* d) { d->FreeBlock = 3; }},
      {"free offset beyond", [](BlockStoreDefinition* d) { d->FreeOffset = 257; }},
      {"fixed size not the sum", [](BlockStoreDefinition* d) { d->FixPartSize = 7; }},
      {"field number out of range", [](BlockStoreDefinition* d) { d->VarFields = {kA, kB, kC, 9}; }},
      {"field twice", [](BlockStoreDefinition* d) { d->VarFields = {kA, kB, kC, kA}; }},
      {"length-prefixed not last", [](BlockStoreDefinition* d) { d->VarFields = {kC, kA, kB}; }},
      {"no presence bytes", [](BlockStoreDefinition* d) { d->VarPartSize = 0; }},
  };
  for (const auto& [name, mutate] : cases) {
    Folders f;
    BlockStoreDefinition d = TestDefinition();
    mutate(&d);
    WriteFile(f.main + "def.dat", EncodeDefinition(d));
    TestTable t;
    EXPECT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 4096, 4096, 0), 2) << name;
    EXPECT_FALSE(t.is_open()) << name;
  }
  // Every proper prefix of a good file is cut inside an item or lacks tags.
  for (size_t n = 0; n < kDefinitionBytes.size(); ++n) {
    Folders f;
    WriteFile(f.main + "def.dat", kDefinitionBytes.substr(0, n));
    TestTable t;
    EXPECT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 4096, 4096, 0), 2) << n;
  }
  Folders f;
  TestTable t;
  EXPECT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 4096, 4096, 0), 2) << "missing file";
}

TEST(BlockStoreDefinition, OpenSizesTheCachesFromTheBudgets) {
  Folders f;
  BlockStoreDefinition d = TestDefinition(1000, 100);
  d.BlocksNum = 9;    // 9,000 bytes of data blocks
  d.IDBlocksNum = 10;  // 1,000 bytes of ID blocks: 10% of the table
  WriteFile(f.main + "def.dat", EncodeDefinition(d));
  TestTable t;
  ASSERT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 2000, 5000, 0), 0);
  // The ID blocks fit half of either budget: all of them are cached.
  EXPECT_EQ(t.definition().StartIDBlocks, 10u);  // 1000 / 100
  EXPECT_EQ(t.definition().MaxIDBlocks, 10u);
  EXPECT_EQ(t.definition().StartBlocks, 1u);  // (2000 - 1000) / 1000
  EXPECT_EQ(t.definition().MaxBlocks, 4u);    // (5000 - 1000) / 1000

  // A budget whose half is smaller than the ID blocks gives them that half;
  // one whose share by bytes is larger gives them their share.
  Folders h;
  WriteFile(h.main + "def.dat", EncodeDefinition(d));
  TestTable small;
  ASSERT_EQ(small.Open(h.main, h.tmp, h.bak, "def.dat", 1000, 40000, 0), 0);
  EXPECT_EQ(small.definition().StartIDBlocks, 5u);  // 1000 / 2 / 100
  EXPECT_EQ(small.definition().MaxIDBlocks, 40u);   // 40000 * 0.1 / 100
  EXPECT_EQ(small.definition().MaxBlocks, 36u);     // 40000 * 0.9 / 1000

  // A table with no blocks at all gets one slot of each.
  Folders g;
  BlockStoreDefinition empty = TestDefinition();
  empty.BlocksNum = 0;
  WriteFile(g.main + "def.dat", EncodeDefinition(empty));
  TestTable e;
  ASSERT_EQ(e.Open(g.main, g.tmp, g.bak, "def.dat", 1 << 20, 1 << 20, 0), 0);
  EXPECT_EQ(e.definition().MaxBlocks, 1u);
  EXPECT_EQ(e.definition().MaxIDBlocks, 1u);
}

TEST(BlockStoreDefinition, TraceLevelTwoShowsHeaderDumpAndMemoryReport) {
  for (uint8_t level : {1, 2}) {
    Folders f;
    WriteFile(f.main + "def.dat", EncodeDefinition(TestDefinition()));
    RecordingHooks hooks;
    TestTable t;
    t.SetTraceLevel(level);
    ASSERT_EQ(t.Open(f.main, f.tmp, f.bak, "def.dat", 4096, 4096, 0), 0);
    if (level == 1) {
      EXPECT_TRUE(hooks.boxes().empty());
      continue;
    }
    ASSERT_EQ(hooks.boxes().size(), 2u);
    const std::string& dump = hooks.boxes()[0].text;
    EXPECT_EQ(dump.rfind("Apertura oggetto Prove\n\nBlockSize:  256\nStartBlocks:  ", 0), 0u) << dump;
    EXPECT_NE(dump.find("FileMask:  TST%05hu.\n"), std::string::npos);
    EXPECT_NE(dump.find("VarPartStart:  7\nPathName:  " + f.main + "\n"), std::string::npos);
    EXPECT_EQ(hooks.boxes()[0].flags, MB_OK);
    EXPECT_EQ(hooks.boxes()[1].text.rfind("Oggetto Prove\n\nSituazione della memoria dopo il caricamento\n\n"
                                          "Fisica totale:  ",
                                          0),
              0u);
  }
}

}  // namespace
}  // namespace tebin::testing
