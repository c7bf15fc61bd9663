// The street name search of an open network against a plain bisection of
// its index that reads every key from the records: the in-memory name
// prefixes must never change what a search finds, before and after the
// index changes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "netdb/db/name_index.h"
#include "netdb/db/net_db.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

class StreetSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::OpenEmptyNetwork(&db_, dir_.path(), 7), 0); }

  uint32_t Add(const std::string& name, uint8_t type) {
    StreetRecord r;
    r.name = name;
    r.type = type;
    return db_.AddStreet(&r) == DBERR_OK ? r.id : 0;
  }

  // The search as the index alone answers it.
  uint32_t PlainSearch(const std::string& name, int type, bool exact) {
    uint32_t count = 0;
    db_.GetStreetCount(&count);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) ids.push_back(db_.NameIndexEntry(NAME_STREETS, i));
    return FindInNameIndex(ids.data(), count, StreetKey{name, type}, [&](uint32_t id) {
      return StreetKey{db_.streets().GetName(id), db_.streets().GetType(id)};
    }, exact);
  }

  // Every prefix of every name (and a few misses), in both modes and for
  // two road types, found as the plain search finds it.
  void ExpectSearchesAgree(const std::vector<std::string>& names) {
    std::vector<std::string> queries = {"", "a", "Z", "zzzz", "Via", "via ", "VIA-", "Vi'a", "\xDF"};
    for (const std::string& n : names) {
      for (size_t len = 1; len <= n.size(); ++len) queries.push_back(n.substr(0, len));
      queries.push_back(n + "x");
    }
    for (const std::string& q : queries) {
      for (const bool exact : {false, true}) {
        for (const int type : {0, 3}) {
          uint32_t found = 0;
          ASSERT_EQ(db_.SearchStreetIndex(q, type, &found, exact), DBERR_OK);
          ASSERT_EQ(found, PlainSearch(q, type, exact)) << '"' << q << "\" type " << type << (exact ? " exact" : "");
        }
      }
    }
  }

  testing::TempDir dir_;
  CNetDB db_;
};

TEST_F(StreetSearchTest, FindsWhatAPlainBisectionFindsAsTheIndexChanges) {
  // Names that agree on many keys (longer than the keys kept), differ by
  // case, accents, apostrophes, hyphens and two-key letters, and repeat
  // with another road type.
  std::vector<std::string> names = {
      "Via Bacedifogulamenipo 1",  "Via Bacedifogulamenipo 2", "Via Bacedifogulamenipo",  "Via Bacedi",
      "via bacedifogulamenipo 12", "Via Bac\xE9" "difogula",         "Via Bace-difogula",       "Via Bace'difogula",
      "Stra\xDF" "enbahnweg lang", "Strassenbahnweg langer",   "Stra\xDF" "e",            "Piazza",
      "Piazza dell'Indipendenza",  "PIAZZA DELLA REPUBBLICA",  "Vicolo \xC0ngelo Custode", "Vicolo Angelo",
      "Z",                         "Zz",                       "A1",                      "a",
  };
  std::mt19937 random(3);
  const char* const syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni"};
  for (int i = 0; i < 300; ++i) {
    std::string n = "Via ";
    for (int k = 0; k < 3 + static_cast<int>(random() % 6); ++k) n += syllables[random() % 8];
    names.push_back(n);
  }
  std::vector<uint32_t> ids;
  for (size_t i = 0; i < names.size(); ++i) {
    // Every name once with type 5; some again with type 2.
    ids.push_back(Add(names[i], 5));
    if (i % 7 == 0) Add(names[i], 2);
  }
  ExpectSearchesAgree(names);

  // Deletions, renames and additions after the prefixes were made.
  ASSERT_EQ(db_.DeleteStreet(ids[0], false), DBERR_OK);
  ASSERT_EQ(db_.DeleteStreet(ids[16], false), DBERR_OK);
  StreetRecord renamed;
  ASSERT_EQ(db_.GetStreet(ids[2], &renamed), DBERR_OK);
  renamed.name = "Via Bacedifogulamenipo 0";
  ASSERT_EQ(db_.ModifyStreet(renamed), DBERR_OK);
  names.push_back(renamed.name);
  for (const char* n : {"Via Bacedifogulamenipo 3", "Aaa", "Zzz"}) {
    ASSERT_NE(Add(n, 1), 0u) << n;
    names.push_back(n);
  }
  ExpectSearchesAgree(names);

  // A rebuilt index is searched afresh.
  ASSERT_EQ(db_.RebuildNameIndexes(), DBERR_OK);
  ExpectSearchesAgree(names);
}

}  // namespace
}  // namespace tebin
