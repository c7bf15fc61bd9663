// The zone and street name boxes and the dialog name operations over the
// sample network: rows in name order through the name indexes, typed
// names found with the boxes' comparisons, lists that follow the chosen
// zone or street, and the network check dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>

#include "tests/support/qt_test_app.h"
#include "tests/netdb/names_fixture.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/name_search.h"

namespace tebin {
namespace {

using names_test::SampleNet;

class Host : public NameComboHost {
 public:
  Host(CNetDB* db, ElementNames* names) : db_(db), names_(names) {}
  CNetDB* net() override { return db_; }
  ElementNames* names() override { return names_; }

 private:
  CNetDB* db_;
  ElementNames* names_;
};

// Made before any widget member of the fixture.
struct AppFirst {
  AppFirst() { testing::EnsureTestApplication(); }
};

class NameCombosTest : public ::testing::Test, public AppFirst, public SampleNet {
 protected:
  NameCombosTest() : host_(&db(), &names()) {
    previous_ = SetCurrentNameHost(&host_);
    strings_.Set(63074, "Non esiste una via con tale nome!");
    strings_.Set(63087, "Non esiste una citt\xE0 con tale nome!");
    SetCurrentStringTable(&strings_);
  }
  ~NameCombosTest() override {
    SetCurrentStringTable(nullptr);
    SetCurrentNameHost(previous_);
  }
  static std::vector<std::string> Rows(XComboBox& box) {
    std::vector<std::string> rows;
    for (int i = 0; i < box.GetCount(); ++i) rows.push_back(box.GetItemText(i, nullptr));
    return rows;
  }
  QComboBox* LevelCombo(int position) {
    auto* combo = new QComboBox(&parent_);
    search_.FillLevelCombo(combo, 0x7E);
    combo->setCurrentIndex(position);
    return combo;
  }

  Host host_;
  NameComboHost* previous_ = nullptr;
  StringTable strings_;
  testing::RecordingHooks hooks_;
  QWidget parent_;
  NameSearch search_{&host_, NameListScratch{ids().temp}};
};

TEST_F(NameCombosTest, TownBoxListsTownsInNameOrder) {
  CTownCombo towns;
  ASSERT_TRUE(towns.Create(QRect(0, 0, 200, 150), &parent_, 3203));
  EXPECT_EQ(Rows(towns), (std::vector<std::string>{"Bergamo,Bergamo", "Cinisello-Balsamo,Milano", "Milano,Milano",
                                                   "Sesto San Giovanni,Milano"}));
  // A name alone, or begun, finds its row; the parent narrows it.
  EXPECT_EQ(towns.FindItem(-1, "Milano"), 2);
  EXPECT_EQ(towns.FindItem(-1, "cinisello balsamo"), 1);
  EXPECT_EQ(towns.FindItem(-1, "Sesto,Mil"), 3);
  EXPECT_EQ(towns.FindItem(-1, "Milano,Bergamo"), -1);
  EXPECT_EQ(towns.GetItemText(4, nullptr), "");
  EXPECT_EQ(towns.GetItemText(-1, nullptr), "");
}

TEST_F(NameCombosTest, BoroughAndStreetBoxes) {
  CBoroughCombo boroughs;
  ASSERT_TRUE(boroughs.Create(QRect(0, 0, 200, 150), &parent_, 3204));
  EXPECT_EQ(Rows(boroughs), (std::vector<std::string>{"Brera,Milano", "Citt\xE0 Alta,Bergamo", "Citt\xE0 Studi,Milano"}));
  EXPECT_EQ(boroughs.FindItem(-1, "citta studi"), 2);

  CStreetCombo streets;
  ASSERT_TRUE(streets.Create(QRect(0, 0, 200, 150), &parent_, 3205));
  ASSERT_EQ(streets.GetCount(), 8);
  EXPECT_EQ(streets.GetItemText(0, nullptr), "Corso Sant'Agostino,T2.");
  EXPECT_EQ(streets.GetItemText(7, nullptr), "Vico-Lungo,T12.");
  // Typed names: without road type the first of the name, with it the one.
  const int roma = streets.FindItem(-1, "via roma");
  ASSERT_GE(roma, 0);
  EXPECT_EQ(streets.GetItemText(roma, nullptr), "Via Roma,P.za");
  EXPECT_EQ(streets.GetItemText(streets.FindItem(-1, "Via Roma,T7."), nullptr), "Via Roma,T7.");
  EXPECT_EQ(streets.GetItemText(streets.FindItem(-1, "strasse"), nullptr), "Stra\xDF" "e S\xFC" "d,");
  EXPECT_EQ(streets.FindItem(-1, "Via Nowhere"), -1);
}

TEST_F(NameCombosTest, ProvinceBoxUsesItsOwnIdsWhenGiven) {
  CProvinceCombo shires;
  ASSERT_TRUE(shires.Create(QRect(0, 0, 200, 150), &parent_, 3206));
  EXPECT_EQ(Rows(shires), (std::vector<std::string>{"Bergamo", "Milano"}));
  shires.AddWordId(ids().shire_milano);
  shires.AddWordId(ids().shire_bergamo);
  shires.AddWordId(ids().shire_milano);
  shires.SetCount(3);
  EXPECT_EQ(Rows(shires), (std::vector<std::string>{"Milano", "Bergamo", "Milano"}));
  shires.SetCount(5);  // beyond the list: empty rows, never a read past it
  EXPECT_EQ(shires.GetItemText(4, nullptr), "");
}

TEST_F(NameCombosTest, ElementBoxKinds) {
  CElementCombo box;
  ASSERT_TRUE(box.Create(QRect(0, 0, 200, 150), &parent_, 3207));
  box.Kind = kElementNations;
  box.LoadItems();
  EXPECT_EQ(Rows(box), (std::vector<std::string>{"Italia"}));
  box.Kind = kElementNone;
  box.SetCount(2);
  EXPECT_EQ(Rows(box), (std::vector<std::string>{"", ""}));
  box.Kind = kElementStreets;
  box.SetCount(3);
  box.LoadItems();  // kind 0 keeps the owner's count
  EXPECT_EQ(box.GetCount(), 3);
  box.Kind = kElementDWordStreets;
  box.AddDWordId(ids().streets.piazza_citta);
  box.SetCount(1);
  EXPECT_EQ(box.GetItemText(0, nullptr), "Piazza Citt\xE0");
  box.Kind = 42;
  EXPECT_EQ(box.GetItemText(0, nullptr), "");
}

TEST_F(NameCombosTest, MegaRowsAreColouredByKind) {
  ComboColor c = 0;
  EXPECT_TRUE(MegaKindColor(3, &c));
  EXPECT_EQ(c, 0x000080u);
  EXPECT_TRUE(MegaKindColor(4, &c));
  EXPECT_EQ(c, 0xA00000u);
  EXPECT_FALSE(MegaKindColor(0, &c));
  EXPECT_FALSE(MegaKindColor(9, &c));
}

// Mega rows read as addresses: what a typed text finds (0 equal, 2 the row
// begins with it) and where the others lie.
TEST(CompareAddressTexts, TypedAddressesAgainstMegaRows) {
  struct Case {
    const char* row;
    const char* typed;
    int expected;
  };
  const Case cases[] = {
      {"Milano,MI,Com.", "Milano,MI,Com.", 0},
      {"Milano,MI,Com.", "Milano,Com.", 2},        // the level without the parent
      {"Milano,MI,Com.", "Milano,MI", 0},          // a last part naming no level is the parent
      {"Milano,MI,Com.", "Mil", 2},
      {"Milano,MI,Brera,Fra.", "Milano,MI,Brera", 0},
      {"Milano,MI,Via Roma,Str.", "Milano,Com.", 1},  // a town's streets follow the town
      {"Milano,MI,Com.", "Milano,MI,Via Roma,Str.", -1},
      {"Milano,Reg.", "Milano,Com.", -1},         // two levels apart: an order, not a prefix
      {"Bergamo,BG,Com.", "Milano", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareAddressTexts(c.row, c.typed), c.expected) << c.row << " / " << c.typed;
}

TEST_F(NameCombosTest, StreetListFollowsTheZone) {
  CElementCombo zone;
  CStreetCombo street;
  ASSERT_TRUE(zone.Create(QRect(0, 0, 200, 150), &parent_, 3208));
  ASSERT_TRUE(street.Create(QRect(0, 0, 200, 150), &parent_, 3209));
  QComboBox* level = LevelCombo(0);  // boroughs
  ASSERT_EQ(level->count(), 6);
  search_.SetupZoneNameList(level, &zone);
  EXPECT_EQ(zone.Kind, kElementBoroughs);
  EXPECT_EQ(zone.GetCount(), 3);

  PointAddress address;
  zone.SetEditText("brera");
  search_.OnZoneNameEntered(&street, level, &zone, &address);
  EXPECT_EQ(address.zone, MakeZoneRef(ids().borough_brera, ZONE_BOROUGH));
  EXPECT_EQ(zone.GetEditText(), "Brera,Milano");
  EXPECT_EQ(Rows(street), (std::vector<std::string>{"Via Roma,P.za", "Via Roma,T7.", "Via Rovigo,P.za", "Viale Monza,T6."}));

  // An empty zone box lists every street.
  zone.SetEditText("");
  search_.OnZoneNameEntered(&street, level, &zone, &address);
  EXPECT_EQ(address.zone, 1u);
  EXPECT_EQ(street.GetCount(), 8);

  // Half a borough name: false, no message.
  zone.SetEditText("Brera,");
  EXPECT_FALSE(search_.FindZoneByTypedName(level, &zone, &address));
  EXPECT_TRUE(hooks_.boxes().empty());

  // A failed lookup at another level keeps the address's zone whole: the
  // borough's id never stands under the town type.
  address.zone = MakeZoneRef(ids().borough_brera, ZONE_BOROUGH);
  zone.SetEditText("Atlantide");
  EXPECT_FALSE(search_.FindZoneByTypedName(LevelCombo(1), &zone, &address));
  EXPECT_EQ(address.zone, MakeZoneRef(ids().borough_brera, ZONE_BOROUGH));
}

TEST_F(NameCombosTest, ZoneListFollowsTheStreet) {
  CElementCombo zone;
  CStreetCombo street;
  ASSERT_TRUE(zone.Create(QRect(0, 0, 200, 150), &parent_, 3208));
  ASSERT_TRUE(street.Create(QRect(0, 0, 200, 150), &parent_, 3209));
  QComboBox* level = LevelCombo(1);  // towns
  search_.SetupZoneNameList(level, &zone);
  EXPECT_EQ(zone.GetCount(), 4);

  PointAddress address;
  street.SetEditText("via rom");
  search_.OnStreetNameEntered(&street, level, &zone, &address);
  EXPECT_EQ(address.street, ids().streets.via_roma_5);
  EXPECT_EQ(street.GetEditText(), "Via Roma,P.za");
  EXPECT_EQ(Rows(zone), (std::vector<std::string>{"Milano,Milano"}));

  // A street that exists nowhere: the message, the id kept.
  street.SetEditText("Via Nowhere");
  search_.OnStreetNameEntered(&street, level, &zone, &address);
  EXPECT_EQ(address.street, ids().streets.via_roma_5);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Non esiste una via con tale nome!");

  // A town that exists nowhere.
  zone.SetEditText("Atlantide");
  EXPECT_FALSE(search_.FindZoneByTypedName(level, &zone, &address));
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[1].text, "Non esiste una citt\xE0 con tale nome!");
}

TEST_F(NameCombosTest, RoadTypeListInByteOrder) {
  CElementCombo types;
  ASSERT_TRUE(types.Create(QRect(0, 0, 200, 150), &parent_, 3210));
  types.Kind = kElementTexts;
  search_.FillStreetTypeList(&types);
  ASSERT_EQ(types.GetCount(), 44);
  EXPECT_EQ(types.GetItemText(0, nullptr), "Piazza");
  EXPECT_EQ(types.GetItemText(43, nullptr), "Via");
  for (int i = 1; i < 44; ++i) EXPECT_LE(types.GetItemText(i - 1, nullptr), types.GetItemText(i, nullptr));
}

}  // namespace
}  // namespace tebin
