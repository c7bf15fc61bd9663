// Street name normalisation: the word rules on their own, then over a
// network, where a refused rewrite puts every street back.
#include <gtest/gtest.h>

#include "netdb/names/maintenance_edits.h"
#include "netdb/names/name_normaliser.h"
#include "tests/netdb/names_fixture.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

constexpr uint8_t kLungoType = 27;

StreetNameNormaliser TestNormaliser() {
  NormaliserLists lists;
  lists.conjunctions = {"del", "della", "e"};
  lists.proper_names = {"Giuseppe", "Vittorio"};
  lists.other_names = {"Emanuele", "Veneto"};
  return StreetNameNormaliser(std::move(lists), kLungoType, "Lungo");
}

TEST(StreetNameNormaliserTest, WordRules) {
  const StreetNameNormaliser normaliser = TestNormaliser();
  struct Case {
    const char* name;
    uint8_t type;
    bool changed;
    const char* want;
    uint8_t want_type;
  } cases[] = {
      {"Roma", 0, false, "Roma", 0},
      {"Lungomare", 0, true, "Mare", kLungoType},
      {"Lungo Po", 0, true, "Po", kLungoType},
      {"Lungo", 0, false, "Lungo", 0},  // too short to hold a name
      {"Giuseppe Garibaldi", 0, true, "Garibaldi Giuseppe", 0},
      {"Giuseppe", 0, false, "Giuseppe", 0},
      // A listed other name keeps the given name in front but marks it.
      {"Vittorio Veneto", 0, true, "Vittorio Veneto", 0},
      {"Corso DELLA Vittoria", 0, true, "Corso della Vittoria", 0},
      {"Della Vittoria", 0, false, "Della Vittoria", 0},  // the first word keeps its case
      {"Gabriele D'Annunzio", 0, true, "Gabriele d'Annunzio", 0},
      {"Orto Dell'Abate", 0, true, "Orto dell'Abate", 0},
      {"Liberta'", 0, true, "Libert\xE0", 0},
      {"Liberta' e Pace", 0, true, "Libert\xE0 e Pace", 0},
      {"Piu' Bella", 0, true, "Pi\xF9 Bella", 0},
      // An elision is not an accent: the words stay written together.
      {"Santa Maria de'Medici", 0, false, "Santa Maria de'Medici", 0},
      {"Monte de' Paschi", 0, false, "Monte de' Paschi", 0},
      {"Quattro  Novembre", 0, true, "Quattro Novembre", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    uint8_t type = c.type;
    EXPECT_EQ(normaliser.Normalise(&name, &type), c.changed);
    EXPECT_EQ(name, c.want);
    EXPECT_EQ(type, c.want_type);
  }
}

TEST(StreetNameNormaliserTest, ListsComeFromTheChosenFolderAndMissingOnesAreNamed) {
  testing::TempDir dir;
  const std::string folder = dir.path();
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(folder + "cong.dat", "del\r\ndella\n\n" + std::string(120, 'x')));
  std::vector<std::string> missing;
  const NormaliserLists lists = LoadNormaliserLists(folder, nullptr, &missing);
  EXPECT_EQ(lists.conjunctions, (std::vector<std::string>{"del", "della", std::string(100, 'x')}));
  EXPECT_TRUE(lists.proper_names.empty());
  EXPECT_EQ(missing, (std::vector<std::string>{"File dei nomi propri non trovato", "File degli altri nomi non trovato"}));
}

class NormaliseStreetNamesTest : public ::testing::Test, public names_test::SampleNet {};

TEST_F(NormaliseStreetNamesTest, RewritesTheStreetTable) {
  testing::NetworkBuilder b(&db());
  const uint32_t lungo = b.Street("Lungomare", 0);
  const uint32_t garibaldi = b.Street("Giuseppe Garibaldi", 0);
  uint32_t changed = 0;
  ASSERT_EQ(NormaliseStreetNames(db(), TestNormaliser(), NullProgress(), &changed), 0);
  EXPECT_GE(changed, 2u);
  EXPECT_EQ(db().streets().GetName(lungo), "Mare");
  EXPECT_EQ(db().streets().GetType(lungo), kLungoType);
  EXPECT_EQ(db().streets().GetName(garibaldi), "Garibaldi Giuseppe");
  uint32_t found = 0;
  ASSERT_EQ(db().SearchStreetIndex("Garibaldi Giuseppe", 0, &found, true), 0);
  EXPECT_EQ(found, garibaldi);
}

TEST_F(NormaliseStreetNamesTest, ARefusedRewritePutsEveryStreetBack) {
  testing::NetworkBuilder b(&db());
  const uint32_t first = b.Street("Liberta'", 3);  // rewritten before the refusal
  const uint32_t clash = b.Street("Lungomare", 0);  // "Mare" exists already
  b.Street("Mare", kLungoType);
  std::vector<std::pair<uint32_t, std::string>> before;
  for (uint32_t id = 1; id <= db().LastId(kStreetKind); ++id) {
    if (db().IsValidStreetId(id)) before.emplace_back(id, db().streets().GetName(id));
  }
  uint32_t failed = 0;
  EXPECT_EQ(NormaliseStreetNames(db(), TestNormaliser(), NullProgress(), nullptr, &failed), DBERR_NAME_USED);
  EXPECT_EQ(failed, clash);
  std::vector<std::pair<uint32_t, std::string>> after;
  for (uint32_t id = 1; id <= db().LastId(kStreetKind); ++id) {
    if (db().IsValidStreetId(id)) after.emplace_back(id, db().streets().GetName(id));
  }
  EXPECT_EQ(after, before);
  uint32_t found = 0;
  ASSERT_EQ(db().SearchStreetIndex("Liberta'", 3, &found, true), 0);
  EXPECT_EQ(found, first);
}

}  // namespace
}  // namespace tebin
