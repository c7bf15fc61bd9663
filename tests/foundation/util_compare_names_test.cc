#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/compare_names.h"

namespace tebin {
namespace {

struct NamePair {
  const char* a;
  const char* b;
  int expected;
};

// Texts are cp1252 bytes: 0xE0 a-grave, 0xDF sharp s, 0xDE thorn, 0xC9
// E-acute, 0xD7 multiplication sign, 0xFF y-diaeresis, 0x8A S-caron.
const NamePair kPairs[] = {
    {"Sant'Anna", "santanna", 0},
    {"Citt\xE0", "Citta", 0},
    {"Strasse", "Stra\xDF" "e", 0},
    {"Vico-Lungo", "Vico Lungo", 0},
    {"Roma", "Romano", -2},
    {"Romano", "Roma", 2},
    {"A1", "AB", -1},
    {"A\xD7", "AZ", 1},         // signs from 0x80 up sort after every letter
    {"A\xD7", "A\xFF", 1},      // ... accented letters included
    {"\x8A" "ab", "Zab", 1},    // letters outside the folding table are signs
    {"ROMA", "roma", 0},
    {"\xC9" "cole", "ecole", 0},
    {"\xDE" "orn", "Thorn", 0},
    {"Stras", "Stra\xDF", -2},  // a prefix may end inside a two-key letter
    {"Stra\xDF", "Strasse", -2},
    {"Strasz", "Stra\xDF", 1},
    {"O'", "O", 0},             // a trailing apostrophe adds nothing
    {"Ab", "A b", 1},           // the space sorts before letters
    {"", "", 0},
    {"", "a", -2},
    {"b", "A", 1},
    {"Via`Roma", "ViaRoma", 0},
};

TEST(CompareNames, FoldsCaseAccentsAndSignsAsTheCollationSays) {
  for (const NamePair& p : kPairs) {
    EXPECT_EQ(CompareNames(p.a, p.b), p.expected) << '"' << p.a << "\" vs \"" << p.b << '"';
    EXPECT_EQ(CompareNames(p.b, p.a), -p.expected) << '"' << p.b << "\" vs \"" << p.a << '"';
  }
}

TEST(CompareNames, StopsAtAnEmbeddedNul) {
  EXPECT_EQ(CompareNames(std::string("Roma\0x", 6), "Roma"), 0);
}

TEST(NextCollationKey, SpellsOutTwoKeyLettersWithoutMovingInBetween) {
  CollationCursor c{"\xDF" "a"};
  EXPECT_EQ(NextCollationKey(&c), 's');
  EXPECT_TRUE(c.pending);
  EXPECT_EQ(c.pos, 0u);
  EXPECT_EQ(NextCollationKey(&c), 's');
  EXPECT_FALSE(c.pending);
  EXPECT_EQ(c.pos, 1u);
  EXPECT_EQ(NextCollationKey(&c), 'a');
  EXPECT_EQ(NextCollationKey(&c), 0);
  EXPECT_EQ(NextCollationKey(&c), 0);  // the end does not move
  EXPECT_EQ(c.pos, 2u);

  CollationCursor other{"-\x80"};
  EXPECT_EQ(NextCollationKey(&other), 32);
  EXPECT_EQ(NextCollationKey(&other), 0xFF80);
}

}  // namespace
}  // namespace tebin
