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

TEST(ParseTypedAngle, TakesWhatAPersonMeansAndRefusesTheRest) {
  struct Case {
    const char* text;
    int max_degrees;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"9.31.20", 180, true, ((9 * 60 + 31) * 60 + 20) * 1000},
      {" -12.30 ", 180, true, -45000000},
      {"47.08.00.500", 90, true, ((47 * 60 + 8) * 60) * 1000 + 500},
      {"180", 180, true, 648000000},
      {"abc", 180, false, 0},
      {"99.99.99", 180, false, 0},  // minutes and seconds past 59
      {"9.31.60", 180, false, 0},
      {"91", 90, false, 0},
      {"180.00.00.001", 180, false, 0},
      {"", 180, false, 0},
      {"9..31", 180, false, 0},
      {"9.31.", 180, false, 0},
      {"9,31", 180, false, 0},
      {"9.31.20.000.1", 180, false, 0},
      {"9.31.20.1234", 180, false, 0},
      {"--9", 180, false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 7;
    EXPECT_EQ(ParseTypedAngle(c.text, c.max_degrees, &v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, 7) << c.text;
  }
}

}  // namespace
}  // namespace tebin
