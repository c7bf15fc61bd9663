// Segment and node matching against condition lists on the sample network:
// a table of condition lists and the main-line segments each selects.
#include "netedit/engine/segment_matching.h"

#include <gtest/gtest.h>

#include "netdb/naming/element_names.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::SampleNetwork;

// The value is text for every attribute, numbers included: a level bound is passed as "2" and a
// node id through std::to_string.
SegmentCondition Cond(uint8_t attribute, uint8_t comparison, std::string value) {
  SegmentCondition c;
  c.attribute = attribute;
  c.comparison = comparison;
  c.value = std::move(value);
  return c;
}

// Gives each road type a text of its own, T0, T1 and so on, so that a condition on "T5" can match
// one type alone. 'T' + std::to_string(i) joins a character to a string; it adds no numbers.
RoadTypeNames TypeNames() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) t.full[i] = 'T' + std::to_string(i);
  return t;
}

// dir_ is declared first and so destroyed last, after db_ has let go of the files in it. names_ is
// declared after db_ and goes before it, since it is built on db_.
class SegmentMatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    // A fatal failure here keeps the test body from running, so no test reaches names_ while it is
    // still null.
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, TypeNames());
  }
  // Indexes i of the main-line segments (net_.segments[i]) the list selects.
  std::vector<int> Selected(const std::vector<SegmentCondition>& conditions, const StopNames* stop = nullptr) {
    CSegmentConditionList list;
    for (const auto& c : conditions) list.Add(c);
    std::vector<int> out;
    // Walks the segments in index order, so the result is ascending and can be compared directly
    // with a literal list. Matching itself needs the network's segment id, not the index.
    for (size_t i = 0; i < net_.segments.size(); ++i) {
      if (SegmentMatches(db_, *names_, net_.segments[i], list, stop)) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  // Unlike Selected(), this takes the network's node id and not an index.
  bool NodeSelected(uint32_t node, const std::vector<SegmentCondition>& conditions) {
    CSegmentConditionList list;
    for (const auto& c : conditions) list.Add(c);
    return NodeMatches(db_, *names_, node, list);
  }

  testing::TempDir dir_;
  SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
};

// The main line: segment i has street i % 8 of the street list, borough
// Brera (town Milano) for i < 4 and town Milano after, level i, way i % 3,
// capacity 2 when i % 4 == 0 (else 3), priority i % 12, a stop sign at the
// end of segment 7.
TEST_F(SegmentMatchingTest, ConditionListsSelectTheExpectedSegments) {
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  struct Case {
    const char* what;
    std::vector<SegmentCondition> conditions;
    std::vector<int> selected;
  };
  // Equal conditions on one attribute are alternatives, while bounds and conditions on different
  // attributes must hold together. Roma or Milano with level > 2 gives 3 to 13, as level is i and
  // no segment lies in Roma; level >= 5 with level <= 7 gives 5 to 7, where alternatives would
  // give all 14. For priority > 10 just segment 11 remains, because i % 12 starts again at 0 for
  // segment 12.
  const Case cases[] = {
      {"empty list", {}, all},
      {"town alternatives and a level bound",
       {Cond(SATTR_TOWN, OP_EQUAL, "Roma"), Cond(SATTR_TOWN, OP_EQUAL, "Milano"), Cond(SATTR_LEVEL, OP_GREATER, "2")},
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"town not present", {Cond(SATTR_TOWN, OP_EQUAL, "Torino")}, {}},
      {"borough", {Cond(SATTR_BOROUGH, OP_EQUAL, "Brera")}, {0, 1, 2, 3}},
      {"borough with its town after a comma", {Cond(SATTR_BOROUGH, OP_EQUAL, "Brera,Milano")}, {0, 1, 2, 3}},
      {"town with its province after a comma", {Cond(SATTR_TOWN, OP_EQUAL, "Milano,Milano")}, all},
      {"street name", {Cond(SATTR_STREET, OP_EQUAL, "Via Roma")}, {0, 1, 8, 9}},
      {"road type text", {Cond(SATTR_STREET_TYPE, OP_EQUAL, "T5")}, {0, 2, 8, 10}},
      {"level range", {Cond(SATTR_LEVEL, OP_NOT_LESS, "5"), Cond(SATTR_LEVEL, OP_NOT_GREATER, "7")}, {5, 6, 7}},
      {"capacity", {Cond(SATTR_CAPACITY, OP_EQUAL, "2")}, {0, 4, 8, 12}},
      {"one-way", {Cond(SATTR_WAY, OP_NOT_EQUAL, "0")}, {1, 2, 4, 5, 7, 8, 10, 11, 13}},
      {"priority", {Cond(SATTR_PRIORITY, OP_GREATER, "10")}, {11}},
      {"stop sign at the end", {Cond(SATTR_END_SIGN, OP_EQUAL, "2")}, {7}},
      {"nation, case counts", {Cond(SATTR_NATION, OP_EQUAL, "italia")}, {}},
      {"nation and province", {Cond(SATTR_NATION, OP_EQUAL, "Italia"), Cond(SATTR_SHIRE, OP_EQUAL, "Milano")}, all},
      {"town level as a real number", {Cond(SATTR_TOWN_LEVEL, OP_EQUAL, "3.0")}, all},
      {"house numbers", {Cond(SATTR_EVEN_LAST, OP_EQUAL, "40")}, {2}},
      {"catalog without a stop", {Cond(SATTR_CATALOG, OP_EQUAL, "")}, all},
      {"node id is 0 for segments", {Cond(SATTR_NODE_ID, OP_GREATER, "0")}, {}},
      {"text order", {Cond(SATTR_STREET, OP_LESS, "Via")}, {4, 5, 7, 12, 13}},
  };
  // EXPECT lets the remaining rows run after a mismatch, and c.what tells which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(Selected(c.conditions), c.selected) << c.what;
  }
}

TEST_F(SegmentMatchingTest, SegmentIdAndStopNamesAreCompared) {
  EXPECT_EQ(Selected({Cond(SATTR_SEGMENT_ID, OP_EQUAL, std::to_string(net_.segments[6]))}), std::vector<int>{6});
  const StopNames stop{"Alberghi", "Hotel Centrale"};
  // The stop's names are the same for each segment tested, so the catalog condition holds for all
  // of them and the level bound does the narrowing, to levels 0 and 1.
  EXPECT_EQ(Selected({Cond(SATTR_CATALOG, OP_EQUAL, "Alberghi"), Cond(SATTR_LEVEL, OP_LESS, "2")}, &stop),
            (std::vector<int>{0, 1}));
  // Equality needs the whole text: "Hotel" is just the beginning of "Hotel Centrale" and selects
  // nothing.
  EXPECT_EQ(Selected({Cond(SATTR_ELEMENT, OP_EQUAL, "Hotel")}, &stop), std::vector<int>{});
}

TEST_F(SegmentMatchingTest, NodesTakeTheirOwnZoneAndPosition) {
  EXPECT_TRUE(NodeSelected(net_.branch_node, {Cond(SATTR_TOWN, OP_EQUAL, "Milano")}));
  EXPECT_TRUE(NodeSelected(net_.branch_node, {Cond(SATTR_NATION, OP_EQUAL, "Italia")}));
  EXPECT_FALSE(NodeSelected(net_.nodes[0], {Cond(SATTR_TOWN, OP_EQUAL, "Milano")}));
  // For a node the start longitude is its own position, compared as a whole number.
  EXPECT_TRUE(NodeSelected(net_.nodes[0], {Cond(SATTR_START_LON, OP_EQUAL, "33020000")}));
  EXPECT_TRUE(NodeSelected(net_.nodes[3], {Cond(SATTR_NODE_ID, OP_EQUAL, std::to_string(net_.nodes[3]))}));
  EXPECT_FALSE(NodeSelected(net_.nodes[3], {Cond(SATTR_LEVEL, OP_GREATER, "0")}));
}

// The main line's levels start at 0, so level >= 0 excludes none of its segments. The false result
// therefore comes from the id 999999, while an empty list asks nothing of the segment and still
// matches.
TEST_F(SegmentMatchingTest, InvalidSegmentMatchesOnlyTheEmptyList) {
  CSegmentConditionList list;
  EXPECT_TRUE(SegmentMatches(db_, *names_, 999999, list));
  list.Add(Cond(SATTR_LEVEL, OP_NOT_LESS, "0"));
  EXPECT_FALSE(SegmentMatches(db_, *names_, 999999, list));
}

}  // namespace
}  // namespace tebin
