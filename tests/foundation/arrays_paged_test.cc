#include "foundation/arrays/paged_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/fault_env.h"
#include "tests/support/recording_env.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/scratch_files.h"

namespace tebin {
namespace {

// Page files are only ever written whole, through a scratch file made for
// the page file and renamed over it, so the files opened for writing are
// the page-file creations.
class PagedArrayTest : public ::testing::Test {
 protected:
  int CreatesOf(const std::string& file_name) const {
    int n = 0;
    for (const auto& event : recorder_.events()) {
      const std::string name = event.path.substr(event.path.rfind('/') + 1);
      const bool named = name == file_name || ScratchFileOf(name) == file_name;
      if (event.op == testing::RecordingEnv::Op::kOpenForWrite && named) ++n;
    }
    return n;
  }
  int TotalCreates() const { return recorder_.CountOf(testing::RecordingEnv::Op::kOpenForWrite); }

  testing::TempDir dir_;
  testing::RecordingEnv recorder_;
  testing::FaultEnv env_{&recorder_};
};

TEST(PagedArrayFileName, IsFolderPrefixAndFiveDigitPageNumber) {
  EXPECT_EQ(PagedArrayFileName("/tmp/net/", "flg", 3), "/tmp/net/flg00003.xar");
  EXPECT_EQ(PagedArrayFileName("", "blk", 0), "blk00000.xar");
  EXPECT_EQ(PagedArrayFileName("t/", "pth", 123456), "t/pth123456.xar");
}

TEST(PagedArrayConfigure, KeepsBudgetOverPageBytesWithReserveAboveSixPages) {
  struct Case {
    uint32_t page_length;
    uint32_t budget;
    uint16_t kept;
    uint8_t reserve;
  } cases[] = {
      {10000, 100000, 10, 2},  // the callers' flag arrays
      {10000, 60000, 6, 0},
      {10000, 70000, 7, 2},
      {10000, 69999, 6, 0},
      {10000, 0, 1, 0},  // a budget below one page still keeps one
  };
  for (const Case& c : cases) {
    CPagedByteArray bytes;
    bytes.Configure("", "t", c.page_length, 0, c.budget);
    EXPECT_EQ(bytes.pages_kept(), c.kept) << c.budget;
    EXPECT_EQ(bytes.reserve(), c.reserve) << c.budget;
  }
  CPagedDWordArray labels;
  labels.Configure("", "gpt", 20000, 0, 1080000, 0x0FFFFFFFu);
  EXPECT_EQ(labels.pages_kept(), 13);
  EXPECT_EQ(labels.reserve(), 2);
  EXPECT_EQ(labels.fill_value(), 0x0FFFFFFFu);
}

TEST_F(PagedArrayTest, FarIndexOfANewArrayReadsTheFillValueAndGrowsTheTable) {
  CPagedByteArray bytes(&env_);
  bytes.Configure(dir_.path(), "flg", 10000, 100000, 100000, 0xAB);
  EXPECT_EQ(bytes.GetByte(5000000), 0xAB);
  EXPECT_EQ(bytes.page_count(), 501u);
  EXPECT_EQ(bytes.covered_length(), 5000101u);
  EXPECT_EQ(bytes.page_word(0), CPagedByteArray::kNotLoaded);
  EXPECT_TRUE(bytes.ok());
}

TEST_F(PagedArrayTest, BitInAnEleventhPageEvictsTheLastSlotToItsFileAndReadsItBack) {
  CPagedBitArray bits(&env_);
  bits.Setup(dir_.path(), 100000, 100000, "flg");
  ASSERT_EQ(bits.pages_kept(), 10);
  const uint32_t kBitsPerPage = 80000;
  for (uint32_t p = 0; p < 10; ++p) ASSERT_TRUE(bits.SetBit(p * kBitsPerPage + 3, 1));
  EXPECT_EQ(TotalCreates(), 0);  // nothing written while everything fits

  ASSERT_TRUE(bits.SetBit(10 * kBitsPerPage + 9, 1));
  // Slot 9 held page 9: it was dirty, so it went to its file.
  EXPECT_EQ(CreatesOf("flg00009.xar"), 1);
  EXPECT_EQ(TotalCreates(), 1);
  EXPECT_NE(bits.page_word(9) & CPagedByteArray::kHasFile, 0);
  EXPECT_EQ(bits.page_word(9) & CPagedByteArray::kNotLoaded, CPagedByteArray::kNotLoaded);

  const std::string file = testing::ReadFile(dir_.File("flg00009.xar"));
  ASSERT_EQ(file.size(), 10002u);
  EXPECT_EQ(file.substr(0, 2), std::string("\x10\x27", 2));  // 10000
  EXPECT_EQ(static_cast<uint8_t>(file[2]), 0x08);               // bit 3 of byte 0
  EXPECT_EQ(file.find_first_not_of('\0', 3), std::string::npos);

  EXPECT_EQ(bits.GetBit(9 * kBitsPerPage + 3), 8);
  EXPECT_EQ(bits.GetBit(9 * kBitsPerPage + 4), 0);
  EXPECT_EQ(bits.GetBit(10 * kBitsPerPage + 9), 2);
  EXPECT_TRUE(bits.ok());
}

TEST_F(PagedArrayTest, BitsEitherSideOfAPageBoundaryAreIndependent) {
  CPagedBitArray bits(&env_);
  bits.Setup(dir_.path(), 100000, 10000, "flg");  // one page in memory
  const uint32_t last_of_page0 = 79999, first_of_page1 = 80000;
  ASSERT_TRUE(bits.SetBit(last_of_page0, 1));
  ASSERT_TRUE(bits.SetBit(first_of_page1, 7));  // any non-zero value sets
  EXPECT_EQ(bits.GetBit(last_of_page0), 128);
  EXPECT_EQ(bits.GetBit(first_of_page1), 1);
  EXPECT_EQ(bits.GetBit(first_of_page1 + 1), 0);
  ASSERT_TRUE(bits.SetBit(last_of_page0, 0));
  EXPECT_EQ(bits.GetBit(last_of_page0), 0);
  EXPECT_EQ(bits.GetBit(first_of_page1), 1);
  EXPECT_EQ(bits.GetBit(last_of_page0 - 1), 0);
  EXPECT_TRUE(bits.ok());
}

TEST_F(PagedArrayTest, HighestBitIndexStaysInRange) {
  CPagedBitArray bits(&env_);
  bits.Setup(dir_.path(), 100000, 100000, "flg");
  ASSERT_TRUE(bits.SetBit(0xFFFFFFFFu, 1));
  EXPECT_EQ(bits.GetBit(0xFFFFFFFFu), 128);
  EXPECT_EQ(bits.GetBit(0xFFFFFFFEu), 0);
  EXPECT_GE(static_cast<uint64_t>(bits.page_count()) * 10000, 0x20000000ull);
}

// Random reads and writes over many pages with a small budget, compared with
// a plain vector: values survive any number of evictions and reloads.
template <typename Array>
void RunAgainstModel(Array* array, uint32_t elements, int steps) {
  using T = std::remove_reference_t<decltype(array->fill_value())>;
  std::vector<T> model(elements, array->fill_value());
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int step = 0; step < steps; ++step) {
    const uint32_t i = next() % elements;
    if (next() % 3 == 0) {
      // 64-bit elements get values beyond 32 bits.
      const T v = static_cast<T>(next()) * (sizeof(T) > 4 ? 0x100000001ull : 1);
      *array->GetPtrForWrite(i) = v;
      model[i] = v;
    } else {
      ASSERT_EQ(array->GetAt(i), model[i]) << "step " << step << " index " << i;
    }
  }
  for (uint32_t i = 0; i < elements; ++i) ASSERT_EQ(array->GetAt(i), model[i]) << i;
  EXPECT_TRUE(array->ok()) << array->status();
}

TEST_F(PagedArrayTest, ValuesSurviveEvictionAndReloadWithoutReserve) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 16, 0, 3 * 16 * 4, 0xFFFFFFFFu);
  ASSERT_EQ(array.pages_kept(), 3);
  RunAgainstModel(&array, 40 * 16, 2000);
}

TEST_F(PagedArrayTest, ValuesSurviveEvictionAndReloadWithReserve) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 16, 0, 8 * 16 * 4, 7);
  ASSERT_EQ(array.reserve(), 2);
  RunAgainstModel(&array, 40 * 16 + 5, 2000);
}

// The route costs: 64-bit values keep their high words through a page file.
TEST_F(PagedArrayTest, SixtyFourBitValuesSurviveEvictionInEightLittleEndianBytes) {
  CPagedQWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 16, 0, 3 * 16 * 8, ~0ull);
  ASSERT_EQ(array.pages_kept(), 3);
  for (uint32_t page = 1; page <= 2; ++page) *array.GetPtrForWrite(page * 16) = page;
  *array.GetPtrForWrite(1) = 0x0102030405060708ull;
  *array.GetPtrForWrite(3 * 16) = 3;  // evicts the last slot's page, page 0
  const std::string file = testing::ReadFile(dir_.File("gpt00000.xar"));
  ASSERT_EQ(file.size(), 2u + 8 * 16);
  EXPECT_EQ(file.substr(2 + 8, 8), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(array.GetAt(1), 0x0102030405060708ull);
  EXPECT_EQ(array.GetAt(2), ~0ull);
  CPagedQWordArray fresh(&env_);
  fresh.Configure(dir_.path(), "gpq", 16, 0, 3 * 16 * 8, ~0ull);
  RunAgainstModel(&fresh, 40 * 16, 2000);
}

TEST_F(PagedArrayTest, LargePageLengthUsesTheLongCountForm) {
  CPagedArray<uint16_t> array(&env_);
  array.Configure(dir_.path(), "w", 0x10000, 0, 0x20000);  // one page kept
  *array.GetPtrForWrite(5) = 0x0102;
  ASSERT_EQ(array.GetAt(0x10000), 0);  // evicts page 0
  const std::string file = testing::ReadFile(dir_.File("w00000.xar"));
  ASSERT_EQ(file.size(), 6u + 2 * 0x10000);
  EXPECT_EQ(file.substr(0, 6), std::string("\xFF\xFF\x00\x00\x01\x00", 6));
  EXPECT_EQ(file.substr(6 + 10, 2), std::string("\x02\x01", 2));
  EXPECT_EQ(array.GetAt(5), 0x0102);
  EXPECT_TRUE(array.ok());
}

TEST_F(PagedArrayTest, DirtyPageEvictedAndChangedAgainIsWrittenAgain) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 4, 0, 16);  // one page of four values
  *array.GetPtrForWrite(1) = 0x11223344;
  array.GetAt(4);  // page 0 out
  *array.GetPtrForWrite(1) = 0x55667788;
  array.GetAt(4);  // page 0 out again, dirty again
  EXPECT_EQ(CreatesOf("gpt00000.xar"), 2);
  EXPECT_EQ(testing::ReadFile(dir_.File("gpt00000.xar")),
            std::string("\x04\x00"
                        "\x00\x00\x00\x00"
                        "\x88\x77\x66\x55"
                        "\x00\x00\x00\x00"
                        "\x00\x00\x00\x00",
                        18));
  // Page 1 was read only: it is dropped, never written.
  array.GetAt(0);
  EXPECT_EQ(CreatesOf("gpt00001.xar"), 0);
  EXPECT_EQ(array.GetAt(1), 0x55667788u);
}

TEST_F(PagedArrayTest, HitsMoveToTheFrontOnlyInTheReserveSlots) {
  {
    CPagedByteArray six(&env_);
    six.Configure(dir_.path(), "a", 10, 0, 60);
    ASSERT_EQ(six.pages_kept(), 6);
    for (uint32_t p = 0; p < 6; ++p) six.GetByte(p * 10);
    ASSERT_EQ(six.slot_page(5), 5u);
    six.GetByte(55);
    EXPECT_EQ(six.slot_page(5), 5u);  // with six pages, nothing moves
    EXPECT_EQ(six.page_word(5), 5);
  }
  CPagedByteArray seven(&env_);
  seven.Configure(dir_.path(), "b", 10, 0, 70);
  ASSERT_EQ(seven.pages_kept(), 7);
  for (uint32_t p = 0; p < 7; ++p) seven.GetByte(p * 10);
  seven.GetByte(45);  // slot 4: below kept - reserve, stays
  EXPECT_EQ(seven.slot_page(4), 4u);
  seven.GetByte(55);  // slot 5: a reserve slot, goes to the front
  EXPECT_EQ(seven.slot_page(0), 5u);
  EXPECT_EQ(seven.slot_page(1), 0u);
  EXPECT_EQ(seven.slot_page(5), 4u);
  EXPECT_EQ(seven.slot_page(6), 6u);
  for (uint32_t s = 0; s < 7; ++s) {
    EXPECT_EQ(seven.page_word(seven.slot_page(s)) & CPagedByteArray::kNotLoaded, s);
  }
  // A new page enters at the front and the back one leaves.
  seven.GetByte(75);
  EXPECT_EQ(seven.slot_page(0), 7u);
  EXPECT_EQ(seven.page_word(6), CPagedByteArray::kNotLoaded);
}

TEST_F(PagedArrayTest, SetSizeSizesThePageTableInAdvance) {
  CPagedByteArray bytes(&env_);
  bytes.Configure(dir_.path(), "flg", 100000, 0, 100000);
  ASSERT_TRUE(bytes.SetSize(100001, -1));
  EXPECT_EQ(bytes.page_count(), 2u);
  EXPECT_EQ(bytes.page_word(0), 0x7FFF);
  EXPECT_EQ(bytes.page_word(1), 0x7FFF);
  EXPECT_EQ(bytes.covered_length(), 100001u);

  ASSERT_TRUE(bytes.SetSize(100000, 100001));  // extra is added
  EXPECT_EQ(bytes.page_count(), 3u);
  EXPECT_EQ(bytes.covered_length(), 200001u);

  ASSERT_TRUE(bytes.SetSize(0));
  EXPECT_EQ(bytes.page_count(), 0u);
  EXPECT_FALSE(bytes.SetSize(0xFFFFFFFFu, 1));
  EXPECT_FALSE(bytes.ok());
}

TEST_F(PagedArrayTest, SetSizeGrowingKeepsPagesAndShrinkingForgetsTheCutOnes) {
  CPagedByteArray bytes(&env_);
  bytes.Configure(dir_.path(), "flg", 10, 0, 20);  // two pages in memory
  ASSERT_TRUE(bytes.SetSize(40));
  for (uint32_t p = 0; p < 4; ++p) *bytes.GetBytePtrForWrite(p * 10 + 1) = static_cast<uint8_t>(p + 1);
  // Pages 0 and 1 are in files, 2 and 3 in memory.
  ASSERT_TRUE(bytes.SetSize(200));
  EXPECT_EQ(bytes.page_count(), 20u);
  for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(bytes.GetByte(p * 10 + 1), p + 1);

  ASSERT_TRUE(bytes.SetSize(15));  // keeps pages 0 and 1
  EXPECT_EQ(bytes.page_count(), 2u);
  EXPECT_LE(bytes.pages_in_memory(), 2);
  EXPECT_EQ(bytes.GetByte(1), 1);
  EXPECT_EQ(bytes.GetByte(11), 2);
  // Pages cut off come back as never written.
  EXPECT_EQ(bytes.GetByte(21), 0);
  EXPECT_EQ(bytes.GetByte(31), 0);
  EXPECT_TRUE(bytes.ok());
}

TEST_F(PagedArrayTest, ResetAndFreeAllMakeEveryElementReadTheFillValue) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "pth", 8, 0, 32, 0x0FFFFFFFu);
  for (uint32_t i = 0; i < 40; ++i) *array.GetPtrForWrite(i) = i;
  array.Reset();
  EXPECT_EQ(array.pages_in_memory(), 0);
  for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ(array.GetAt(i), 0x0FFFFFFFu) << i;
  *array.GetPtrForWrite(3) = 9;
  EXPECT_EQ(array.GetAt(3), 9u);
  array.FreeAll();
  EXPECT_EQ(array.page_count(), 0u);
  EXPECT_EQ(array.covered_length(), 0u);
  EXPECT_EQ(array.GetAt(3), 0x0FFFFFFFu);
}

TEST_F(PagedArrayTest, ANewArrayIgnoresPageFilesItDidNotWrite) {
  testing::WriteFile(dir_.File("flg00000.xar"), std::string("\x10\x27", 2) + std::string(10000, '\x55'));
  CPagedByteArray bytes(&env_);
  bytes.Setup(dir_.path(), 100000, 100000, "flg");
  EXPECT_EQ(bytes.GetByte(7), 0);
}

TEST_F(PagedArrayTest, UnwritablePageFileFailsTheAccessAndKeepsTheDirtyPage) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 4, 0, 16);  // one page
  *array.GetPtrForWrite(2) = 77;
  env_.FailWritesTo("gpt00000");

  uint32_t value = 0;
  EXPECT_FALSE(array.Get(4, &value));
  EXPECT_FALSE(array.ok());
  EXPECT_NE(array.status().find("gpt00000.xar"), std::string::npos);
  EXPECT_EQ(array.GetAt(5), 0u);  // the fill value stands in
  EXPECT_FALSE(array.Put(6, 1));
  *array.GetPtrForWrite(6) = 1;  // a scratch element takes the write
  // The page that could not be written is still in memory with its value.
  EXPECT_EQ(array.slot_page(0), 0u);
  EXPECT_TRUE(array.slot_dirty(0));
  EXPECT_EQ(array.GetAt(2), 77u);

  env_.Heal();
  array.ClearError();
  EXPECT_TRUE(array.Get(4, &value));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(array.GetAt(6), 0u);  // the scratch write reached nothing
  EXPECT_EQ(array.GetAt(2), 77u);
  EXPECT_TRUE(array.ok());
}

TEST_F(PagedArrayTest, WriteDirtyPagesReportsAFailure) {
  CPagedByteArray bytes(&env_);
  bytes.Setup(dir_.path(), 100000, 100000, "flg");
  *bytes.GetBytePtrForWrite(3) = 1;
  env_.FailWritesTo("flg");
  EXPECT_FALSE(bytes.WriteDirtyPages());
  EXPECT_TRUE(bytes.slot_dirty(0));
  env_.Heal();
  EXPECT_TRUE(bytes.WriteDirtyPages());
  EXPECT_FALSE(bytes.slot_dirty(0));
  EXPECT_EQ(testing::ReadFile(dir_.File("flg00000.xar")).size(), 10002u);
}

// Damages page 0's file after it was written and evicted.
class DamagedPageTest : public PagedArrayTest,
                        public ::testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(DamagedPageTest, ReadingADamagedPageFileFailsWithoutHarmingOtherPages) {
  CPagedDWordArray array(&env_);
  array.Configure(dir_.path(), "gpt", 4, 0, 16, 0xEEEEEEEEu);  // one page
  *array.GetPtrForWrite(1) = 5;
  *array.GetPtrForWrite(5) = 6;  // page 0 to its file
  const std::string path = dir_.File("gpt00000.xar");
  ASSERT_EQ(testing::ReadFile(path).size(), 18u);
  if (GetParam().second == "missing") {
    env_.FailReadsOf("gpt00000");
  } else {
    testing::WriteFile(path, GetParam().second);
  }

  uint32_t value = 0;
  EXPECT_FALSE(array.Get(1, &value));
  EXPECT_FALSE(array.ok());
  EXPECT_NE(array.status().find("gpt00000.xar"), std::string::npos);
  EXPECT_EQ(array.GetAt(1), 0xEEEEEEEEu);
  // The slot given up by the failed load serves other pages.
  EXPECT_EQ(array.GetAt(5), 6u);
  *array.GetPtrForWrite(9) = 7;
  EXPECT_EQ(array.GetAt(9), 7u);
  EXPECT_EQ(array.GetAt(5), 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPageTest,
    ::testing::Values(std::make_pair("missing", std::string("missing")),
                      std::make_pair("empty", std::string()),
                      std::make_pair("short", std::string("\x04\x00\x01\x02\x03", 5)),
                      std::make_pair("long", std::string(19, '\0')),
                      // right size, wrong count
                      std::make_pair("count", std::string("\x05\x00", 2) + std::string(16, '\0'))),
    [](const auto& info) { return std::string(info.param.first); });

TEST_F(PagedArrayTest, WildIndexWithATinyPageLengthFailsInsteadOfAllocating) {
  CPagedByteArray bytes(&env_);
  bytes.Configure(dir_.path(), "x", 1, 0, 10);
  uint8_t value = 0;
  EXPECT_FALSE(bytes.Get(0xFFFFFF00u, &value));
  EXPECT_FALSE(bytes.ok());
  EXPECT_LE(bytes.page_count(), CPagedByteArray::kMaxPages);
  bytes.ClearError();
  EXPECT_TRUE(bytes.Get(100, &value));
}

}  // namespace
}  // namespace tebin
