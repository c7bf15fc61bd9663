// The name-index algorithms over plain vectors of names: order, exact and
// prefix search, sorted insertion and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netdb/db/name_index.h"

namespace tebin {
namespace {

// A "table": entry id i (from 1) has names[i - 1].
struct Names {
  std::vector<std::string> names;
  std::string operator()(uint32_t id) const { return names[id - 1]; }
};

struct Streets {
  std::vector<StreetKey> keys;
  StreetKey operator()(uint32_t id) const { return keys[id - 1]; }
};

std::vector<uint32_t> SortedIds(const Names& table) {
  std::vector<uint32_t> ids(table.names.size());
  for (uint32_t i = 0; i < ids.size(); ++i) ids[i] = i + 1;
  SortNameIndex<std::string>(ids.data(), static_cast<uint32_t>(ids.size()), table, "Strade");
  return ids;
}

TEST(NameIndex, SortsByTheCollationIgnoringCaseAccentsApostrophesAndHyphens) {
  Names t{{"Zara", "citt\xE0", "Sant'Anna", "Ancona", "Vico Lungo", "Ab", "A1", "santanna b", "Citta di Castello"}};
  std::vector<uint32_t> ids = SortedIds(t);
  std::vector<std::string> order;
  for (uint32_t id : ids) order.push_back(t(id));
  EXPECT_EQ(order, (std::vector<std::string>{"A1", "Ab", "Ancona", "citt\xE0", "Citta di Castello", "Sant'Anna",
                                             "santanna b", "Vico Lungo", "Zara"}));
  // Sorted means every neighbour pair compares at or below 0.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LE(CompareNames(t(ids[i - 1]), t(ids[i])), 0);
}

TEST(NameIndex, ExactSearchFindsEitherSpellingOfAName) {
  Names t{{"Citt\xE0", "Roma", "Vico-Lungo", "Stra\xDF" "e"}};
  std::vector<uint32_t> ids = SortedIds(t);
  const uint32_t n = static_cast<uint32_t>(ids.size());
  EXPECT_EQ(FindInNameIndex(ids.data(), n, std::string("CITTA"), t, true), 1u);
  EXPECT_EQ(FindInNameIndex(ids.data(), n, std::string("vico lungo"), t, true), 3u);
  EXPECT_EQ(FindInNameIndex(ids.data(), n, std::string("strasse"), t, true), 4u);
  EXPECT_EQ(FindInNameIndex(ids.data(), n, std::string("Rom"), t, true), 0u);
}

TEST(NameIndex, PrefixSearchReturnsTheLeftmostMatch) {
  // Whatever the bisection meets first, the leftmost "Ro..." comes back.
  for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
           {"Roma", "Rovigo"},
           {"Ancona", "Bari", "Roma", "Rovigo", "Rozzano", "Torino", "Udine"},
           {"Rovigo", "Rozzano", "Roma", "Aosta"}}) {
    Names t{names};
    std::vector<uint32_t> ids = SortedIds(t);
    const uint32_t n = static_cast<uint32_t>(ids.size());
    uint32_t found = FindInNameIndex(ids.data(), n, std::string("Ro"), t, false);
    ASSERT_NE(found, 0u);
    EXPECT_EQ(t(found), "Roma");
    EXPECT_EQ(FindInNameIndex(ids.data(), n, std::string("Ro"), t, true), 0u);
  }
}

TEST(NameIndex, EmptyIndexFindsNothing) {
  Names t;
  EXPECT_EQ(FindInNameIndex<uint32_t>(nullptr, 0, std::string("a"), t, true), 0u);
  EXPECT_EQ(FindInNameIndex<uint32_t>(nullptr, 0, std::string("a"), t, false), 0u);
}

TEST(NameIndex, RoadTypeTwoAboveIsNotAPrefixMatch) {
  // Equal names give the type difference; 2 must not pass for "prefix".
  Streets t{{{"Via Roma", 7}}};
  std::vector<uint32_t> ids = {1};
  EXPECT_EQ(CompareStreetKeys(t(1), StreetKey{"Via Roma", 5}), 2);
  EXPECT_EQ(FindInNameIndex(ids.data(), 1, StreetKey{"Via Roma", 5}, t, false), 0u);
  EXPECT_EQ(FindInNameIndex(ids.data(), 1, StreetKey{"Via Roma", 7}, t, false), 1u);
  EXPECT_EQ(FindInNameIndex(ids.data(), 1, StreetKey{"Via R", 0}, t, false), 1u);
}

TEST(NameIndex, InsertionGoesAfterEqualKeysAndKeepsEveryEntry) {
  Streets t{{{"Via Roma", 5}, {"Via Rovigo", 5}, {"Via Roma", 5}, {"Corso Como", 1}}};
  std::vector<uint32_t> ids;
  for (uint32_t id = 1; id <= 4; ++id) {
    uint32_t n = static_cast<uint32_t>(ids.size());
    uint32_t pos = NameIndexInsertPosition(ids.data(), n, t(id), t);
    ids.push_back(0);  // room for one more
    InsertAt(ids.data(), n, pos, id);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{4, 1, 3, 2}));  // the second Via Roma right after the first
  EXPECT_TRUE(RemoveFromIndex(ids.data(), 4, 1u));
  EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + 3), (std::vector<uint32_t>{4, 3, 2}));
  EXPECT_FALSE(RemoveFromIndex(ids.data(), 3, 9u));
}

TEST(NameIndex, NamePairsCompareNamesThenParents) {
  EXPECT_LT(CompareNamePairs({"Centro", "Bergamo"}, {"Centro", "Milano"}), 0);
  EXPECT_EQ(CompareNamePairs({"Centro", "Citt\xE0"}, {"centro", "citta"}), 0);
  EXPECT_TRUE(IsPrefixMatch(NamePair{"Centro", "Milano"}, NamePair{"Centro", "Mil"}));
  EXPECT_FALSE(IsPrefixMatch(NamePair{"Centro", "Milano"}, NamePair{"Centro", "Bergamo"}));
}

TEST(NameIndex, NameKeysIgnoreTypeWhenEitherIsAny) {
  NameKey town{"Milano", "MI", "", 4};
  NameKey borough{"Milano", "MI", "Brera", 5};
  EXPECT_LT(CompareNameKeys(town, borough), 0);
  NameKey any{"Milano", "MI", "Brera", kAnyNameKeyType};
  EXPECT_EQ(CompareNameKeys(any, borough), 0);
  EXPECT_GT(CompareNameKeys(any, town), 0);  // equal types, then grandparents
}

TEST(NameIndex, SortReportsEachPartitionAndNothingForOneEntry) {
  Names t{{"b", "a", "c"}};
  std::vector<uint32_t> ids = {1, 2, 3};
  std::vector<std::string> texts;
  auto status = [&](const std::string& s) { texts.push_back(s); };
  SortNameIndex<std::string>(ids.data(), 1, t, "Stati", status);
  EXPECT_TRUE(texts.empty());
  SortNameIndex<std::string>(ids.data(), 3, t, "Stati", status);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Stati: 0 - 2");
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 1, 3}));
}

TEST(NameIndex, SortsLargeAdversarialInputsWithoutDeepRecursion) {
  Names t;
  for (int i = 0; i < 20000; ++i) t.names.push_back(i % 2 ? "same" : std::string(1, static_cast<char>('a' + i % 26)));
  std::vector<uint32_t> ids = SortedIds(t);
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_LE(CompareNames(t(ids[i - 1]), t(ids[i])), 0);
}

}  // namespace
}  // namespace tebin
