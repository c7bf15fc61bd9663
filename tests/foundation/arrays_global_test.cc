#include "foundation/arrays/global_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/fault_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

class GlobalArrayTest : public ::testing::Test {
 protected:
  bool ScratchExists() { return Env::Default()->FileExists(dir_.File("array.tmp")); }

  testing::TempDir dir_;
  testing::FaultEnv env_;
};

TEST_F(GlobalArrayTest, SizeZeroOnAnEmptyArrayGivesTheGrowthStepOfZeros) {
  CGlobalDWordArray array(&env_);
  array.set_folder(dir_.path());
  EXPECT_EQ(array.length(), 0u);
  EXPECT_EQ(array.growth(), 100);
  ASSERT_EQ(array.SetSize(0), kGlobalArrayOk);
  ASSERT_EQ(array.length(), 100u);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(array[i], 0u);
  EXPECT_FALSE(ScratchExists());
}

TEST_F(GlobalArrayTest, GrowingKeepsTheContentZeroFillsTheRestAndRemovesTheScratchFile) {
  CGlobalDWordArray array(&env_);
  array.set_folder(dir_.path());
  ASSERT_EQ(array.SetSize(0), kGlobalArrayOk);
  for (uint32_t i = 0; i < 100; ++i) array[i] = 0x01000000u + i;
  ASSERT_EQ(array.SetSize(250), kGlobalArrayOk);
  ASSERT_EQ(array.length(), 350u);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(array[i], 0x01000000u + i);
  for (uint32_t i = 100; i < 350; ++i) ASSERT_EQ(array[i], 0u);
  EXPECT_FALSE(ScratchExists());
}

TEST_F(GlobalArrayTest, AnOwnersGrowthStepHoldsForEveryGrowth) {
  CGlobalWordArray array(&env_);
  array.set_folder(dir_.path());
  array.set_growth(10);
  ASSERT_EQ(array.SetSize(5), kGlobalArrayOk);
  EXPECT_EQ(array.length(), 15u);
  array[14] = 0xBEEF;
  ASSERT_EQ(array.SetSize(20), kGlobalArrayOk);
  EXPECT_EQ(array.length(), 30u);
  EXPECT_EQ(array[14], 0xBEEF);
  ASSERT_EQ(array.SetSize(3), kGlobalArrayOk);  // shrinking keeps what fits
  EXPECT_EQ(array.length(), 13u);
}

TEST_F(GlobalArrayTest, SavedFilesAreRawLittleEndianElements) {
  CGlobalWordArray words(&env_);
  words.set_growth(0);
  ASSERT_EQ(words.SetSize(4), kGlobalArrayOk);
  words[0] = 7;
  words[1] = 8;
  words[2] = 9;
  words[3] = 10;
  ASSERT_EQ(words.Save(dir_.File("w.dat"), 3), 1);
  EXPECT_EQ(testing::ReadFile(dir_.File("w.dat")), std::string("\x07\x00\x08\x00\x09\x00", 6));

  CGlobalDWordArray dwords(&env_);
  dwords.set_growth(0);
  ASSERT_EQ(dwords.SetSize(2), kGlobalArrayOk);
  dwords[0] = 0x01020304;
  dwords[1] = 0xFFFFFFFE;
  ASSERT_EQ(dwords.Save(dir_.File("d.dat")), 1);  // whole length
  EXPECT_EQ(testing::ReadFile(dir_.File("d.dat")),
            std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
}

TEST_F(GlobalArrayTest, SaveAndLoadRoundTrip) {
  CGlobalDWordArray out(&env_);
  ASSERT_EQ(out.SetSize(1000), kGlobalArrayOk);
  for (uint32_t i = 0; i < out.length(); ++i) out[i] = i * 2654435761u;
  ASSERT_EQ(out.Save(dir_.File("ids.dat"), 1000), 1);
  EXPECT_EQ(Env::Default()->FileSize(dir_.File("ids.dat")), 4000);

  CGlobalDWordArray in(&env_);
  ASSERT_EQ(in.SetSize(1000), kGlobalArrayOk);
  ASSERT_EQ(in.Load(dir_.File("ids.dat"), 1000), 1);
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(in[i], i * 2654435761u);
  EXPECT_EQ(in[1000], 0u);

  // A longer file gives only the elements asked for.
  CGlobalWordArray small(&env_);
  small.set_growth(0);
  ASSERT_EQ(small.SetSize(2), kGlobalArrayOk);
  testing::WriteFile(dir_.File("more.dat"), std::string("\x01\x00\x02\x00\x03\x00", 6));
  ASSERT_EQ(small.Load(dir_.File("more.dat")), 1);
  EXPECT_EQ(small[0], 1);
  EXPECT_EQ(small[1], 2);
}

TEST_F(GlobalArrayTest, ShortMissingOrOversizedLoadsFailAndLeaveTheArrayAlone) {
  CGlobalDWordArray array(&env_);
  array.set_growth(0);
  ASSERT_EQ(array.SetSize(4), kGlobalArrayOk);
  for (uint32_t i = 0; i < 4; ++i) array[i] = 100 + i;
  testing::WriteFile(dir_.File("three.dat"), std::string(12, '\x11'));
  testing::WriteFile(dir_.File("odd.dat"), std::string(7, '\x11'));

  EXPECT_EQ(array.Load(dir_.File("three.dat"), 4), 0);  // holds 3 of 4
  EXPECT_NE(array.status().find("3 elements"), std::string::npos);
  EXPECT_EQ(array.Load(dir_.File("odd.dat"), 2), 0);   // 1 3/4 elements
  EXPECT_EQ(array.Load(dir_.File("none.dat"), 1), 0);
  EXPECT_EQ(array.Load(dir_.File("three.dat"), 5), 0);  // beyond the length
  EXPECT_EQ(array.Load(dir_.File("three.dat"), -2), 0);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(array[i], 100 + i);

  EXPECT_EQ(array.Load(dir_.File("three.dat"), 3), 1);
  EXPECT_EQ(array[2], 0x11111111u);
  EXPECT_EQ(array[3], 103u);
  EXPECT_EQ(array.Save(dir_.File("x.dat"), 5), 0);
}

TEST_F(GlobalArrayTest, ASpillThatCannotBeWrittenLeavesTheArrayUnchanged) {
  CGlobalWordArray array(&env_);
  array.set_folder(dir_.path());
  ASSERT_EQ(array.SetSize(0), kGlobalArrayOk);
  array[99] = 42;
  env_.FailCreatesOf("array.tmp");
  EXPECT_EQ(array.SetSize(500), kGlobalArraySpillFailed);
  EXPECT_EQ(array.length(), 100u);
  EXPECT_EQ(array[99], 42);
  EXPECT_FALSE(ScratchExists());
}

TEST_F(GlobalArrayTest, AScratchFileThatCannotBeReadBackIsKept) {
  CGlobalWordArray array(&env_);
  array.set_folder(dir_.path());
  ASSERT_EQ(array.SetSize(0), kGlobalArrayOk);
  array[5] = 5;
  env_.FailReadsOf("array.tmp");
  EXPECT_EQ(array.SetSize(500), kGlobalArraySpillFailed);
  EXPECT_FALSE(array.status().empty());
  EXPECT_TRUE(ScratchExists());
  EXPECT_EQ(testing::ReadFile(dir_.File("array.tmp")).substr(10, 2), std::string("\x05\x00", 2));
}

TEST_F(GlobalArrayTest, AFailedSaveKeepsTheOldFile) {
  CGlobalDWordArray array(&env_);
  ASSERT_EQ(array.SetSize(1), kGlobalArrayOk);
  testing::WriteFile(dir_.File("del.dat"), "old!");
  env_.FailCreatesOf("del.dat");
  EXPECT_EQ(array.Save(dir_.File("del.dat"), 1), 0);
  EXPECT_EQ(testing::ReadFile(dir_.File("del.dat")), "old!");
}

}  // namespace
}  // namespace tebin
