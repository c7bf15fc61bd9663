// Name lists of the zone and street boxes and the typed-name lookups, on
// the sample network (accented and hyphenated names included).
#include <gtest/gtest.h>

#include <vector>

#include "netdb/names/name_lists.h"
#include "tests/netdb/names_fixture.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using names_test::SampleNet;

// Checks the name lists in both directions, streets of a zone and zones of a street, then the
// lookups that turn typed text into an id or zone and its canonical spelling. The fixture tests
// each get a newly built sample network, so one that alters the header or the stored streets does
// not affect the next. The two plain tests at the end need no network, since they work on a level
// mask and a table of road type names.
class NameListsTest : public ::testing::Test, public SampleNet {};

// Reads the index slot by slot up to the live count, giving an expected order that does not depend
// on StreetsOfZone.
std::vector<uint32_t> WholeIndex(CNetDB& db, int level) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < LevelLiveCount(db, level); ++i) ids.push_back(LevelIndexEntry(db, level, i));
  return ids;
}

TEST_F(NameListsTest, IndexEntriesAreBounded) {
  EXPECT_EQ(LevelLiveCount(db(), 0), 8u);
  EXPECT_EQ(LevelLiveCount(db(), 2), 4u);
  // With eight live streets the last slot is 7, so slot 8 is the first past the end and gives 0,
  // as do levels out of range.
  EXPECT_EQ(LevelIndexEntry(db(), 0, 8), 0u);
  EXPECT_EQ(LevelIndexEntry(db(), 0, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(LevelIndexEntry(db(), 7, 0), 0u);
  EXPECT_EQ(LevelIndexEntry(db(), -1, 0), 0u);
  EXPECT_EQ(LevelLiveCount(db(), 9), 0u);
}

TEST_F(NameListsTest, StreetsOfZoneInNameOrder) {
  // Brera holds segments 0-3: both Via Roma, Via Rovigo, Viale Monza.
  const auto& s = ids().streets;
  NameList brera = StreetsOfZone(db(), &names(), MakeZoneRef(ids().borough_brera, ZONE_BOROUGH), scratch(),
                                 NullProgress());
  ASSERT_TRUE(brera.ok);
  EXPECT_FALSE(brera.all);
  // The two Via Roma share a name but are separate ids, and both must be listed.
  EXPECT_EQ(brera.ids, (std::vector<uint32_t>{s.via_roma_5, s.via_roma_7, s.via_rovigo, s.viale_monza}));
  EXPECT_EQ(brera.count, 4u);

  // Milano reaches every street: the whole index, first and last by hand.
  NameList milano = StreetsOfZone(db(), &names(), MakeZoneRef(ids().town_milano, ZONE_TOWN), scratch(),
                                  NullProgress());
  EXPECT_EQ(milano.ids, WholeIndex(db(), 0));
  ASSERT_EQ(milano.ids.size(), 8u);
  EXPECT_EQ(milano.ids.front(), s.corso_santagostino);
  EXPECT_EQ(milano.ids.back(), s.vico_lungo);

  // No zone id: every street, by the index.
  NameList all = StreetsOfZone(db(), &names(), ZONE_TOWN, scratch(), NullProgress());
  // The flag tells an unfiltered list from a filtered one, which the count cannot do: Milano also
  // gives eight streets.
  EXPECT_TRUE(all.all);
  EXPECT_EQ(all.count, 8u);
}

TEST_F(NameListsTest, StandardZoneTakesTheStoredTownStreets) {
  // The stored list is used when the header's standard zone name equals the full name of the town
  // asked for.
  db().mutable_header().StandardZoneName = names().GetTownName(ids().town_sesto, true);
  // Vico Lungo is last in the index but first here, so the result shows that the stored order is
  // kept and no sorting or zone walk replaces it. The cast is needed because the accessor is
  // read-only.
  const_cast<std::vector<uint32_t>&>(db().town_streets()) = {ids().streets.vico_lungo, ids().streets.via_roma_5};
  NameList list = StreetsOfZone(db(), &names(), MakeZoneRef(ids().town_sesto, ZONE_TOWN), scratch(), NullProgress());
  EXPECT_EQ(list.ids, (std::vector<uint32_t>{ids().streets.vico_lungo, ids().streets.via_roma_5}));
}

TEST_F(NameListsTest, ZonesOfStreet) {
  // Via Roma (Piazza) runs on segment 0 (Brera) and segment 8 (Milano).
  const uint32_t street = ids().streets.via_roma_5;
  EXPECT_EQ(ZonesOfStreet(db(), 1, street, scratch(), NullProgress()).ids,
            (std::vector<uint32_t>{ids().borough_brera}));
  EXPECT_EQ(ZonesOfStreet(db(), 2, street, scratch(), NullProgress()).ids, (std::vector<uint32_t>{ids().town_milano}));
  EXPECT_EQ(ZonesOfStreet(db(), 3, street, scratch(), NullProgress()).ids,
            (std::vector<uint32_t>{ids().shire_milano}));
  EXPECT_EQ(ZonesOfStreet(db(), 6, street, scratch(), NullProgress()).ids, (std::vector<uint32_t>{ids().nation}));

  // Street 0 means no street, so all three boroughs are listed and the flag is set.
  NameList every = ZonesOfStreet(db(), 1, 0, scratch(), NullProgress());
  EXPECT_TRUE(every.all);
  EXPECT_EQ(every.count, 3u);
  // A level past 6 gives an empty list and must not be mistaken for an unfiltered one.
  NameList none = ZonesOfStreet(db(), 7, street, scratch(), NullProgress());
  EXPECT_FALSE(none.all);
  EXPECT_EQ(none.count, 0u);
}

TEST_F(NameListsTest, TypedStreets) {
  struct Case {
    const char* text;
    TypedName result;
    uint32_t id;
    const char* canonical;
  };
  const auto& s = ids().streets;
  // Matching ignores case, accents and hyphens and accepts a prefix: "via rom" fits both Via Roma
  // and takes the P.za one. Text with nothing before the comma counts as empty and sets the id to
  // 0. Some literals are split because a hex escape would otherwise swallow a following letter
  // such as e or d.
  const Case cases[] = {
      {"", TypedName::kEmpty, 0, ""},
      {",P.za", TypedName::kEmpty, 0, ""},
      {"via rom", TypedName::kFound, s.via_roma_5, "Via Roma,P.za"},
      {"Via Roma,T7.", TypedName::kFound, s.via_roma_7, "Via Roma,T7."},
      {"piazza citta", TypedName::kFound, s.piazza_citta, "Piazza Citt\xE0,T9."},
      {"Strasse", TypedName::kFound, s.strasse, "Stra\xDF" "e S\xFC" "d,"},
      {"Vico Lungo", TypedName::kFound, s.vico_lungo, "Vico-Lungo,T12."},
      {"Via Nowhere", TypedName::kNotFound, 77, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A starting value that is neither 0 nor an expected id shows that a failed lookup leaves the
    // id untouched.
    uint32_t id = 77;
    std::string canonical;
    EXPECT_EQ(FindTypedStreet(db(), names(), c.text, &id, &canonical), c.result);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(canonical, c.canonical);
  }
}

TEST_F(NameListsTest, TypedZones) {
  struct Case {
    int level;
    const char* text;
    TypedName result;
    ZoneRef zone;
    const char* canonical;
  };
  const auto& n = ids();
  // Empty text, or a lone comma, yields the bare level as the zone, meaning no id. A comma with
  // only one side filled is incomplete and, like a name not found, leaves the zone at 99. Both
  // parts may be shortened or unaccented, so "Berg" after the comma is enough for Bergamo.
  const Case cases[] = {
      {1, "", TypedName::kEmpty, 1, ""},
      {1, ",", TypedName::kEmpty, 1, ""},
      {1, "citta studi", TypedName::kFound, MakeZoneRef(n.borough_citta_studi, 1), "Citt\xE0 Studi,Milano"},
      {1, "Citt\xE0 Alta,Berg", TypedName::kFound, MakeZoneRef(n.borough_citta_alta, 1), "Citt\xE0 Alta,Bergamo"},
      {1, "Brera,", TypedName::kIncomplete, 99, ""},
      {1, ",Milano", TypedName::kIncomplete, 99, ""},
      {2, "sesto", TypedName::kFound, MakeZoneRef(n.town_sesto, 2), "Sesto San Giovanni,Milano"},
      {2, "Cinisello Balsamo", TypedName::kFound, MakeZoneRef(n.town_cinisello, 2), "Cinisello-Balsamo,Milano"},
      {3, "berg", TypedName::kFound, MakeZoneRef(n.shire_bergamo, 3), "Bergamo"},
      {4, "Lombardia", TypedName::kFound, MakeZoneRef(n.county, 4), "Lombardia"},
      {6, "Atlantide", TypedName::kNotFound, 99, ""},
      {6, "", TypedName::kEmpty, 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZoneRef zone = 99;
    std::string canonical;
    EXPECT_EQ(FindTypedZone(names(), c.level, c.text, &zone, &canonical), c.result);
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(canonical, c.canonical);
  }
  EXPECT_EQ(ZoneNotFoundMessage(1), 63006u);
  EXPECT_EQ(ZoneNotFoundMessage(6), 63365u);
  // Level 7 has no message, hence 0.
  EXPECT_EQ(ZoneNotFoundMessage(7), 0u);
}

TEST(NameListsPlainTest, LevelComboNames) {
  // Bit n of the mask stands for level n: 0x7E sets bits 1 to 6 and gives six names, 0x60 only
  // bits 5 and 6.
  EXPECT_EQ(LevelComboNames(0x7E, true),
            (std::vector<std::string>{"Localit\xE0", "Citt\xE0", "Provincia", "Regione", "Stato", "Nazione"}));
  EXPECT_EQ(LevelComboNames(0x60, false), (std::vector<std::string>{"Stato", "Nazione"}));
  // 0x81 sets bits 0 and 7. Bit 7 adds "Tutte" only when the second argument is true.
  EXPECT_EQ(LevelComboNames(0x81, false), (std::vector<std::string>{"Nessuna"}));
  EXPECT_EQ(LevelComboNames(0x81, true), (std::vector<std::string>{"Nessuna", "Tutte"}));
}

TEST(NameListsPlainTest, RoadTypesInByteOrder) {
  RoadTypeNames t;
  // Three-digit fillers starting with Z sort after the ASCII names set below and stay in index
  // order among themselves.
  for (int i = 0; i < kRoadTypeCount; ++i) t.full[i] = 'Z' + std::to_string(100 + i);
  t.full[0] = "Via";
  t.full[1] = "Borgo";
  t.full[2] = "Borghetto";
  t.full[3] = "Viale";
  t.full[4] = "Autostrada con pedaggio";
  t.full[5] = "Autostrada";
  t.full[6] = "Vicolo";
  t.full[7] = "Via";  // equal names keep road-type order
  t.full[8] = "\xC0rea";  // accented capitals sort after every ASCII letter
  std::vector<int> order = SortedRoadTypes(t);
  ASSERT_EQ(order.size(), static_cast<size_t>(kRoadTypeCount));
  // A name that is a prefix of another comes first, so type 5 precedes type 4, and "Borghetto"
  // precedes "Borgo" because h is below o.
  EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 4)), (std::vector<int>{5, 4, 2, 1}));
  auto pos = [&order](int type) { return std::find(order.begin(), order.end(), type) - order.begin(); };
  EXPECT_LT(pos(0), pos(7));
  EXPECT_LT(pos(7), pos(3));
  EXPECT_LT(pos(3), pos(6));
  // Bytes must compare as unsigned: 0xC0 is 192, above Z at 90, while a signed comparison would
  // put this name first.
  EXPECT_EQ(order.back(), 8);
}

}  // namespace
}  // namespace tebin
