#include <gtest/gtest.h>

#include <limits>

#include "foundation/geo/angle_text.h"

namespace tebin {
namespace {

struct ParseCase {
  const char* text;
  int32_t value;
};

TEST(ParseAngle, ReadsEveryNumberOfPartsWithItsSign) {
  const ParseCase cases[] = {
      {"12", 43200000},
      {"12.30", 45000000},
      {"-12.30.00.000", -45000000},
      {"-12.30", -45000000},  // the minus counts however many parts follow
      {"-00.00.00.001", -1},
      {"07.26.03.512", ((7 * 60 + 26) * 60 + 3) * 1000 + 512},
      {"0.75", 75 * 60000},  // no range check on minutes
      {"12.", 43200000},
      {"", 0},
      {"-", 0},
      {"  12.30", 45000000},
      {"12x.30", 45000000},  // each part stops at its first non-digit
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseAngle(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(ParseCoord(std::string("12.30")), 45000000);
}

TEST(ParseAngle, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(ParseAngle("999"), std::numeric_limits<int32_t>::max());  // 3.6e9 units
  EXPECT_EQ(ParseAngle("-999"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ParseAngle("99999999999999999999999999.99999999999999999999"), std::numeric_limits<int32_t>::max());
}

TEST(FormatAngle, WritesDottedAndDegreeSignForms) {
  EXPECT_EQ(FormatAngle(0, true), "00.00.00.000");
  EXPECT_EQ(FormatAngle(45000000, true), "12.30.00.000");
  EXPECT_EQ(FormatAngle(-1, true), "-00.00.00.001");
  EXPECT_EQ(FormatAngle(45000000, false), "12\xB0" "30'00\"000");
  EXPECT_EQ(FormatAngle(-26763512, false), "-07\xB0" "26'03\"512");
  EXPECT_EQ(FormatCoord(-45000000), "-12.30.00.000");
  EXPECT_EQ(FormatCoord(std::numeric_limits<int32_t>::min()), "-596.31.23.648");
}

TEST(FormatAngle, DottedFormReadsBackToTheSameValue) {
  for (int32_t v : {0, 1, -1, 999, 45000000, -45000000, 648000000, -648000000, 123456789,
                    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(ParseAngle(FormatCoord(v)), v) << v;
  }
}

}  // namespace
}  // namespace tebin
