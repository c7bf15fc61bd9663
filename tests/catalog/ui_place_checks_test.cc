// The place page's address checks over a fake network lookup, and the
// address choice dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <string>

#include "tests/support/next_modal.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/ui/resources.h"
#include "catalog/ui/address_choice_dlg.h"
#include "catalog/ui/element_pages.h"
#include "catalog/ui/place_lookup.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/ui/name_combos.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

// Stands in for the network with two small tables and a few switches. Tests set segment_result,
// choose and is_detailed to pick the path the page takes, and read searched and street_calls to
// see what it asked.
class FakeLookup : public PlaceLookup {
 public:
  bool FindStreet(std::string_view text, uint32_t* id, std::string* full) override {
    ++street_calls;
    // The match is exact, and the output arguments stay untouched when the street is not found.
    auto it = streets.find(std::string(text));
    if (it == streets.end()) return false;
    *id = it->second.first;
    *full = it->second.second;
    return true;
  }
  uint32_t FindZone(std::string_view text, int level, std::string* full) override {
    // The key joins level and text, so "monaco,monaco" at level 2 looks up "2:monaco,monaco" and
    // gives 3. The same text at another level is not found, which returns 0.
    auto it = zones.find(std::to_string(level) + ":" + std::string(text));
    if (it == zones.end()) return 0;
    *full = it->second.second;
    return it->second.first;
  }
  int FindAddressSegment(PointAddress* address, bool) override {
    // The address is copied before the segment is written, so searched holds what the page passed
    // in.
    searched = *address;
    address->segment = 77;
    return segment_result;
  }
  bool ChooseAddress(PointAddress* address, std::string* zone_name) override {
    if (!choose) return false;
    // 78 differs from the 77 given by FindAddressSegment, so a chosen segment can be told from a
    // found one.
    address->segment = 78;
    *zone_name = "Monte-Carlo,Monaco";
    return true;
  }
  // The longitude carries the segment number, so a test can tell from the coordinates which
  // segment was located: 77 gives 7000077.
  bool AddressPosition(const PointAddress& a, int32_t* lon, int32_t* lat) override {
    *lon = 7000000 + static_cast<int32_t>(a.segment);
    *lat = 43000000;
    return true;
  }
  bool ZoneContacts(ZoneRef zone, std::string* post_code, uint16_t* prefix) override {
    // Only towns have a postal code and prefix; other zone types report that there are none.
    if (ZoneRefType(zone) != ZONE_TOWN) return false;
    *post_code = "98000";
    *prefix = 377;
    return true;
  }
  bool detailed() const override { return is_detailed; }
  NameComboHost* name_host() override { return nullptr; }
  NameListScratch name_scratch() const override { return {}; }

  std::map<std::string, std::pair<uint32_t, std::string>> streets{{"Grimaldi,Rue", {5, "Grimaldi,Rue"}}};
  // The keys are in lower case as typed by the tests, and the values have the proper spelling that
  // the page must put in their place.
  std::map<std::string, std::pair<uint32_t, std::string>> zones{{"2:monaco,monaco", {3, "Monaco,Monaco"}},
                                                                {"1:monte-carlo,monaco", {9, "Monte-Carlo,Monaco"}}};
  int segment_result = 1;
  bool choose = true;
  bool is_detailed = true;
  int street_calls = 0;
  PointAddress searched;
};

// Fixture with a place page over the fake lookup. Type enters an address by key presses, SaveData
// then checks it against lookup_, and StoreElement moves the outcome to element_.
class PlaceChecksTest : public ::testing::Test {
 protected:
  PlaceChecksTest() : app_(testing::EnsureTestApplication()) {
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    element_.Name = "Hotel de Paris";
    // Small nonzero coordinates that differ from anything the lookup returns, so a new position is
    // easy to see.
    element_.Lon = 1;
    element_.Lat = 2;
    page_ = std::make_unique<CElementPlacePage>(&element_);
    // The lookup and the missing-street setting are in place before Create and LoadElement run.
    page_->SetPlaceLookup(&lookup_);
    page_->allow_missing = 0;
    EXPECT_TRUE(page_->Create());
    page_->LoadElement();
  }
  ~PlaceChecksTest() override {
    // The page goes first, while the resources it was created with are still the current ones.
    page_.reset();
    SetCurrentResources(previous_);
  }
  // Types an address; the typing marks it changed.
  void Type(const std::string& street, int level, const std::string& zone) {
    // The index in the zone kind list is also the level under which the zone is looked up.
    page_->ItemAs<QComboBox>(CElementPlacePage::kZoneKindId)->setCurrentIndex(level);
    TypeInto(page_->street_box(), street);
    TypeInto(page_->zone_box(), zone);
  }
  static void TypeInto(XComboBox* box, const std::string& text) {
    box->SetEditText("");
    box->AutoDrop = 0;  // the lists are the network's, which this lookup has not
    // Real key presses are used so that the page's own edit handling runs and marks the address as
    // changed.
    QTest::keyClicks(box->edit(), QString::fromLatin1(text.c_str()));
    // An empty text sends no keys at all, so a Backspace supplies the key press.
    if (text.empty()) QTest::keyClick(box->edit(), Qt::Key_Backspace);
  }
  std::string LastBox() const { return hooks_.boxes().empty() ? std::string() : hooks_.boxes().back().text; }

  QApplication* app_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::RecordingHooks hooks_;
  FakeLookup lookup_;
  CatalogElement element_;
  std::unique_ptr<CElementPlacePage> page_;
};

TEST_F(PlaceChecksTest, AChangedAddressIsCheckedAndLocated) {
  Type("Grimaldi,Rue", 2, "monaco,monaco");
  EXPECT_EQ(page_->address_changed, 1);
  ASSERT_TRUE(page_->SaveData()) << LastBox();
  page_->StoreElement();
  EXPECT_EQ(lookup_.searched.street, 5u);
  // The zone kind of 2 was turned into a town reference with the id 3 from the table.
  EXPECT_EQ(lookup_.searched.zone, MakeZoneRef(3, ZONE_TOWN));
  // The typed lower-case name is replaced by the full name the lookup returned.
  EXPECT_EQ(element_.ZoneName, "Monaco,Monaco");
  // 7000000 plus the found segment 77.
  EXPECT_EQ(element_.Lon, 7000077);
  EXPECT_EQ(element_.Lat, 43000000);
  EXPECT_EQ(element_.PostCode, "98000");
  EXPECT_EQ(element_.PhonePrefix, 377);
  EXPECT_TRUE(hooks_.boxes().empty());

  // A typed postal code stays.
  page_->SetItemText(CElementPlacePage::kPostCodeId, "98001");
  // The address is typed again so that it counts as changed and the check runs once more. The
  // lookup still offers 98000, which must not replace the typed code.
  Type("Grimaldi,Rue", 2, "monaco,monaco");
  ASSERT_TRUE(page_->SaveData());
  page_->StoreElement();
  EXPECT_EQ(element_.PostCode, "98001");
}

TEST_F(PlaceChecksTest, ZoneFailuresTable) {
  struct Case {
    int level;
    const char* zone;
    const char* message;  // "" none
  };
  const Case cases[] = {
      // A town without its parent, or the reverse, names no town of the
      // list: refused, and said (a silent refusal left Aggiungi doing nothing).
      {2, "monaco", "Non esiste una citt\xE0 con tale nome!"},
      {2, ",monaco", "Non esiste una citt\xE0 con tale nome!"},
      {2, "", "Non esiste un'area con tale nome!"},
      {1, "nowhere,monaco", "Non esiste una localit\xE0 con tale nome!"},
      {2, "nowhere,monaco", "Non esiste una citt\xE0 con tale nome!"},
      {3, "nowhere", "Non esiste una provincia con tale nome!"},
      {6, "nowhere", "Non esiste una nazione con tale nome!"},
  };
  for (const Case& c : cases) {
    const size_t before = hooks_.boxes().size();
    // The street is left empty so that only the zone can cause the refusal.
    Type("", c.level, c.zone);
    EXPECT_FALSE(page_->SaveData()) << c.zone;
    // Only a box raised in this round counts; without the size check an earlier message could pass
    // for this one.
    const std::string shown = hooks_.boxes().size() > before ? LastBox() : std::string();
    EXPECT_EQ(shown, c.message) << c.level << " " << c.zone;
  }
}

TEST_F(PlaceChecksTest, SegmentResultsTable) {
  struct Case {
    int result;
    int answer;  // to the question, when one is asked
    bool choose;
    bool ok;
    const char* message;
  };
  // Result 0 refuses the address, 2 asks whether to take the nearest point and follows the answer,
  // and 3 leaves it to ChooseAddress, whose refusal shows no message.
  const Case cases[] = {
      {0, 0, true, false, "Indirizzo inesistente!"},
      {2, IDNO, true, false, "Prendere il punto pi\xF9 vicino?"},
      {2, IDYES, true, true, "Prendere il punto pi\xF9 vicino?"},
      {3, 0, false, false, ""},
      {3, 0, true, true, ""},
  };
  for (const Case& c : cases) {
    const size_t before = hooks_.boxes().size();
    lookup_.segment_result = c.result;
    lookup_.choose = c.choose;
    // An answer is queued only for rows that raise the question, so none is left over for a later
    // row.
    if (c.answer != 0) hooks_.QueueAnswer(c.answer);
    Type("Grimaldi,Rue", 2, "monaco,monaco");
    EXPECT_EQ(page_->SaveData(), c.ok) << c.result;
    EXPECT_EQ(hooks_.boxes().size() > before ? LastBox() : std::string(), c.message) << c.result;
  }
  // The chosen candidate's zone replaces the zone text.
  EXPECT_EQ(page_->zone_box()->GetEditText(), "Monte-Carlo,Monaco");
}

TEST_F(PlaceChecksTest, AMissingStreetIsAcceptedOnlyWhenAllowed) {
  // "No" refuses it; "Si tutti" accepts it and allows every missing street.
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CYesNoAllDlg::kNoId)->click(); });
  Type("Via Inesistente", 2, "monaco,monaco");
  EXPECT_FALSE(page_->SaveData());
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CYesNoAllDlg::kYesToAllId)->click(); });
  Type("Via Inesistente", 2, "monaco,monaco");
  EXPECT_TRUE(page_->SaveData());
  // The accepted address is searched with street 0, as no street was found.
  EXPECT_EQ(lookup_.searched.street, 0u);
  EXPECT_EQ(page_->IsButtonChecked(CElementPlacePage::kAllowMissingId), 1);
  // No callback is registered for this third address, because the ticked box must already suppress
  // the question.
  Type("Altra Via", 2, "monaco,monaco");
  EXPECT_TRUE(page_->SaveData());  // no question this time
}

TEST_F(PlaceChecksTest, WideAreaNetworksRelocateOnlyOnZoneChanges) {
  lookup_.is_detailed = false;
  // Cleared by hand so that the checks below show only what the following edits do.
  page_->address_changed = 0;
  TypeInto(page_->street_box(), "Grimaldi,Rue");
  page_->SetItemText(CElementPlacePage::kHouseNumberId, "12");
  EXPECT_EQ(page_->address_changed, 0);
  EXPECT_TRUE(page_->SaveData());
  // With the address unchanged, saving must not look the street up at all.
  EXPECT_EQ(lookup_.street_calls, 0);
  TypeInto(page_->zone_box(), "x");
  EXPECT_EQ(page_->address_changed, 1);
}

// This test has no fixture, so it sets up the application and swaps the resources itself.
TEST(AddressChoiceDlgTest, OkNeedsAChoiceAndGivesItsSegment) {
  testing::EnsureTestApplication();
  Resources resources(std::string(TEBIN_SOURCE_DIR) + "/res/");
  Resources* previous = SetCurrentResources(&resources);
  CAddressChoiceDlg dlg({{"Monaco, Monte-Carlo", 11}, {"Monaco, Fontvieille", 12}});
  bool stayed_open = false;
  int rows = 0;
  testing::OnNextModal([&](Dialog* d) {
    auto* list = d->ItemAs<QListWidget>(CAddressChoiceDlg::kListId);
    rows = list->count();
    // Both the selection and the current row are cleared, so that OK is pressed with nothing
    // chosen even if the list opened with a row picked.
    list->clearSelection();
    list->setCurrentRow(-1);
    d->ItemAs<QPushButton>(IDOK)->click();
    stayed_open = d->isVisible();
    // Row 1 is the second entry, whose segment 12 is what the dialog must give back.
    list->setCurrentRow(1);
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(dlg.segment, 12u);
  // The earlier resources are restored before the local object goes out of scope.
  SetCurrentResources(previous);
}

}  // namespace
}  // namespace tebin
