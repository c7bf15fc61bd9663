#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "route/engine/settings_text.h"

namespace tebin::settings_text {
namespace {

struct IntCase {
  const char* text;
  std::vector<int64_t> expected;  // the numbers converted
};

TEST(ScanIntegersTest, ReadsAsAScanfListWouldAndStopsAtTheFirstMismatch) {
  const IntCase cases[] = {
      {"1,2,3", {1, 2, 3}},
      {"7, 20,  9", {7, 20, 9}},  // blanks before a number are skipped
      {"1 ,2", {1}},              // but the comma must follow the number
      {"-5,+6", {-5, 6}},
      {"12abc,3", {12}},
      {"abc", {}},
      {"", {}},
      {"4,", {4}},
      {"99999999999999999999999", {INT64_MAX}},
      {"-99999999999999999999999", {INT64_MIN}},
  };
  for (const IntCase& c : cases) {
    int64_t out[4] = {-1, -1, -1, -1};
    const size_t got = ScanIntegers(c.text, 4, out);
    ASSERT_EQ(got, c.expected.size()) << c.text;
    for (size_t i = 0; i < got; ++i) EXPECT_EQ(out[i], c.expected[i]) << c.text;
    for (size_t i = got; i < 4; ++i) EXPECT_EQ(out[i], -1) << "untouched past the count: " << c.text;
  }
}

TEST(ScanIntegersTest, NarrowingKeepsTheLowBitsAsTheConversionsDo) {
  int64_t v[3];
  ASSERT_EQ(ScanIntegers("300,-1,70000", 3, v), 3u);
  EXPECT_EQ(LowByte(v[0]), 44);
  EXPECT_EQ(AsUint32(v[1]), 0xFFFFFFFFu);
  EXPECT_EQ(AsUint16(v[2]), 70000 - 65536);
}

TEST(ScanRealsTest, ReadsFixedAndExponentFormsAndStopsAtText) {
  float v[4] = {9, 9, 9, 9};
  ASSERT_EQ(ScanReals("0.9, -1.5,2e1,x", 4, v), 3u);
  EXPECT_FLOAT_EQ(v[0], 0.9f);
  EXPECT_FLOAT_EQ(v[1], -1.5f);
  EXPECT_FLOAT_EQ(v[2], 20.0f);
  EXPECT_EQ(v[3], 9.0f);
  float big = 0;
  ASSERT_EQ(ScanReals("1e60", 1, &big), 1u);
  EXPECT_TRUE(std::isinf(big));
}

TEST(FormatRealTest, WritesSixDecimalsWithAPoint) {
  EXPECT_EQ(FormatReal(0.9f), "0.900000");
  EXPECT_EQ(FormatReal(1.0f), "1.000000");
  EXPECT_EQ(FormatReal(-12.5f), "-12.500000");
  EXPECT_EQ(ListBuilder().Int(3).Real(0.5f).Text("x").str(), "3,0.500000,x");
}

}  // namespace
}  // namespace tebin::settings_text
