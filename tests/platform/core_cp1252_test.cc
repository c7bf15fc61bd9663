#include <gtest/gtest.h>

#include "tebin/core/cp1252.h"

namespace tebin {
namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, DiffersFromLatin1AtTheHighControls) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\x92"), "\xE2\x80\x99");  // right single quote
  EXPECT_EQ(Cp1252ToUtf8("\xE8"), "\xC3\xA8");      // e grave
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C"), "\x93");
}

TEST(Cp1252, UnmappableAndInvalidUtf8BecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");        // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF"), "?");
}

TEST(Cp1252, CaseFoldingCoversAccentedLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("Perù", "PERù"));
  EXPECT_TRUE(EqualsIgnoreCase("\xE0\xE8", "\xC0\xC8"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abd"));
}

}  // namespace
}  // namespace tebin
