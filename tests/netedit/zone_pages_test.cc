// Zone record pages over the sample network: picked elements show their
// fields, the page reports to its browser, the buttons stay disabled.
#include "netedit/ui/zone_pages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "netdb/naming/element_names.h"
#include "tests/support/network/test_network.h"
#include "tests/support/dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "netdb/names/name_lists.h"
#include "tebin/ui/qt_text.h"
#include "netdb/ui/name_combos.h"
#include "netdb/ui/network_commands.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

RoadTypeNames TypeNames() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) {
    t.full[i] = 'T' + std::to_string(100 + i);
    t.abbreviation[i] = 'A' + std::to_string(i);
  }
  return t;
}

class Host : public NameComboHost {
 public:
  CNetDB* net() override { return db; }
  ElementNames* names() override { return namer; }
  CNetDB* db = nullptr;
  ElementNames* namer = nullptr;
};

class ZonePagesTest : public testing::DialogTest {
 protected:
  ~ZonePagesTest() override {
    page_.reset();
    parent_.reset();
  }
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, TypeNames());
    host_.db = &db_;
    host_.namer = names_.get();
  }
  void OpenPage(int level) {
    page_.reset();
    parent_ = std::make_unique<QWidget>();
    page_ = std::make_unique<CZoneRecordPage>(level, &host_);
    ASSERT_TRUE(page_->CreateIn(parent_.get(), QRect(0, 0, 300, 300)));
  }
  // As the user picks row `index` of the name box.
  void Pick(CZoneRecordPage& page, int index) {
    page.name_box()->SetCurSel(index);
    SendMessage(&page, kNameBoxPicked, 3306, 0);
  }

  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  Host host_;
  std::unique_ptr<QWidget> parent_;
  std::unique_ptr<CZoneRecordPage> page_;
};

TEST_F(ZonePagesTest, TownPageListsTownsInNameOrderAndShowsThePickedOne) {
  OpenPage(2);
  ASSERT_NE(page_->name_box(), nullptr);
  ASSERT_EQ(page_->name_box()->GetCount(), 4);
  // Town rows carry their province, as the town box shows them.
  const char* order[] = {"Bergamo,Bergamo", "Cinisello-Balsamo,Milano", "Milano,Milano", "Sesto San Giovanni,Milano"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page_->name_box()->GetItemText(i, nullptr), order[i]);
  for (int id : {3308, 3310, 3141}) EXPECT_FALSE(page_->Item(id)->isEnabled()) << id;
  EXPECT_FALSE(page_->HasSelection());

  Pick(*page_, 2);
  EXPECT_TRUE(page_->HasSelection());
  EXPECT_EQ(page_->ItemText(res::kCtlTownRecordNameEdit), "Milano");
  EXPECT_EQ(page_->ItemText(res::kCtlIDLabel), std::to_string(net_.town_milano));
  EXPECT_EQ(page_->ShownId(), net_.town_milano);
  EXPECT_EQ(page_->ItemText(res::kCtlPopulatEdit), "1300000");
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::kCtlLevelBox)->currentIndex(), 3);  // "Comune sparso"
  EXPECT_EQ(page_->upper_box()->GetEditText(), "Milano");       // its province
  EXPECT_EQ(page_->kept_core_population, 650000u);
  EXPECT_FALSE(page_->changed());

  Pick(*page_, 0);
  EXPECT_EQ(page_->ItemText(res::kCtlTownRecordNameEdit), "Bergamo");
  EXPECT_EQ(page_->upper_box()->GetEditText(), "Bergamo");
  // Positions outside the index change nothing.
  EXPECT_FALSE(page_->ShowElement(4));
  EXPECT_FALSE(page_->ShowElement(-1));
  EXPECT_EQ(page_->ItemText(res::kCtlTownRecordNameEdit), "Bergamo");
}

TEST_F(ZonePagesTest, OtherLevelsShowTheirFields) {
  OpenPage(1);  // localities: Brera, Città Alta, Città Studi
  Pick(*page_, 0);
  EXPECT_EQ(page_->ItemText(res::kCtlLocalityRecordNameEdit), "Brera");
  EXPECT_EQ(page_->upper_box()->GetEditText(), "Milano,Milano");
  EXPECT_FALSE(page_->ItemText(res::kCtlTownRecordLongitudeEdit).empty());

  OpenPage(3);  // provinces: Bergamo, Milano
  Pick(*page_, 1);
  EXPECT_EQ(page_->ItemText(res::kCtlProvinceRecordNameEdit), "Milano");
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::kCtlTypeBox)->count(), 3);  // Regione, Stato, Nazione
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::kCtlTypeBox)->currentIndex(), 0);
  EXPECT_EQ(page_->upper_box()->GetEditText(), "Lombardia");
  QLineEdit* code = page_->ItemAs<QLineEdit>(res::kCtlCodeEdit);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->maxLength(), 3);
  code->clear();
  QTest::keyClicks(code, "mila");
  EXPECT_EQ(code->text().toStdString(), "MIL");

  OpenPage(0);  // streets: the road type list is sorted by name, data = type
  Pick(*page_, 0);
  EXPECT_EQ(page_->ItemText(res::kCtlStreetRecordNameEdit), "Corso Sant'Agostino");
  EXPECT_EQ(page_->ItemAs<QComboBox>(res::kCtlStreetRecordTypeBox)->currentData().toInt(), 2);
}

TEST_F(ZonePagesTest, APickInsideABrowserComputesItsStatistics) {
  const DBData& h = db_.header();
  db_.towns().SetRect(net_.town_milano, GeoRect{h.X1, h.Y1, h.X2, h.Y2});
  CZoneRecordPage page(2, &host_);
  CZoneBrowserDlg browser(2, &page, names_.get(), NetworkZoneSurvey(&db_, names_.get(), NameListScratch{net_.temp}, nullptr));
  ASSERT_TRUE(browser.Create());
  EXPECT_EQ(page.parentWidget(), &browser);
  browser.ItemAs<QCheckBox>(res::kCtlStatistics)->click();
  Pick(page, 2);
  EXPECT_EQ(browser.stats_page().ItemText(res::kCtlSegments), "15");
  browser.DestroyWindow();
}

TEST_F(ZonePagesTest, EveryLevelBuildsItsBrowserAndPage) {
  const char* captions[] = {"Strade", "Localit\xE0", "Citt\xE0", "Province", "Regioni", "Stati", "Nazioni"};
  for (int level = 0; level < 7; ++level) {
    CZoneRecordPage page(level, &host_);
    CZoneBrowserDlg browser(level, &page, names_.get(), {});
    ASSERT_TRUE(browser.Create()) << level;
    EXPECT_EQ(FromQString(browser.windowTitle()), captions[level]);
    ASSERT_NE(page.name_box(), nullptr) << level;
    EXPECT_EQ(page.name_box()->GetCount(), static_cast<int>(LevelLiveCount(db_, level))) << level;
    Pick(page, 0);
    EXPECT_NE(page.ShownId(), 0u) << level;
    browser.DestroyWindow();
  }
}

// The buttons' handlers, reached directly since the program leaves the
// buttons disabled.
TEST_F(ZonePagesTest, ModifyAndDeleteWithNoSelectionDoNothing) {
  for (int level = 0; level < 7; ++level) {
    OpenPage(level);
    const uint32_t count = LevelLiveCount(db_, level);
    EXPECT_FALSE(page_->Modify()) << level;
    EXPECT_FALSE(page_->Delete()) << level;
    EXPECT_TRUE(hooks_.boxes().empty()) << level;
    EXPECT_EQ(LevelLiveCount(db_, level), count) << level;
    EXPECT_FALSE(page_->changed()) << level;
  }
}

// Numbers wider than their stored field are refused with the range message
// before they are narrowed; the record stays as it was.
TEST_F(ZonePagesTest, OutOfRangeNumbersAreRefusedBeforeTheyNarrow) {
  struct Case {
    const char* what;
    int control;
    const char* text;
  };
  const Case cases[] = {
      {"height above 16 bits", 3009, "40000"},
      {"height below 16 bits", 3009, "-40000"},
      {"area code above 16 bits", 3469, "70000"},
      {"population above 32 bits", 3470, "4294967296"},
  };
  for (const Case& c : cases) {
    OpenPage(2);
    Pick(*page_, 2);  // Milano
    TownRecord before;
    ASSERT_EQ(db_.GetTown(net_.town_milano, &before), 0);
    const size_t boxes = hooks_.boxes().size();
    page_->SetItemText(c.control, c.text);
    EXPECT_FALSE(page_->Modify()) << c.what;
    EXPECT_EQ(hooks_.boxes().size(), boxes + 1) << c.what;
    TownRecord after;
    ASSERT_EQ(db_.GetTown(net_.town_milano, &after), 0);
    EXPECT_EQ(after, before) << c.what;
    EXPECT_FALSE(page_->changed()) << c.what;
  }
}

TEST_F(ZonePagesTest, AddModifyAndDeleteALocality) {
  // A container that counts the page's notifications by code.
  Dialog container(0);
  int codes[4] = {};
  container.OnMessage(kRecordPageMessage + 1, [&](WPARAM code, LPARAM) -> LRESULT {
    if (code < 4) ++codes[code];
    return 1;
  });
  CZoneRecordPage page(1, &host_);
  ASSERT_TRUE(page.CreateIn(&container, QRect(0, 0, 300, 300)));
  CZoneRecordPage* page_ = &page;
  Pick(page, 0);  // Brera, in Milano
  page_->SetItemText(res::kCtlLocalityRecordNameEdit, "Navigli");
  page_->SetItemText(res::kCtlPopulatEdit, "1234");
  page_->SetItemText(res::kCtlPostcodeEdit, "201430000");  // nine characters: the first seven are kept
  ASSERT_TRUE(page_->Add());
  EXPECT_EQ(codes[0], 1);
  EXPECT_TRUE(page_->changed());
  const uint32_t id = page_->ShownId();
  BoroughRecord added;
  ASSERT_EQ(db_.GetBorough(id, &added), 0);
  EXPECT_EQ(added.name, "Navigli");
  EXPECT_EQ(added.population, 1234u);
  EXPECT_STREQ(added.zip, "2014300");
  EXPECT_EQ(added.town_id, net_.town_milano);
  ASSERT_GE(page_->name_box()->GetCurSel(), 0);
  EXPECT_EQ(LevelIndexEntry(db_, 1, static_cast<uint32_t>(page_->name_box()->GetCurSel())), id);

  page_->SetItemText(res::kCtlLocalityRecordNameEdit, "Naviglio");
  ASSERT_TRUE(page_->Modify());
  EXPECT_EQ(codes[2], 1);
  ASSERT_EQ(db_.GetBorough(id, &added), 0);
  EXPECT_EQ(added.name, "Naviglio");

  // An empty name is refused by the network with its message.
  page_->SetItemText(res::kCtlLocalityRecordNameEdit, "");
  EXPECT_FALSE(page_->Modify());
  ASSERT_FALSE(hooks_.boxes().empty());
  ASSERT_EQ(db_.GetBorough(id, &added), 0);
  EXPECT_EQ(added.name, "Naviglio");

  const uint32_t count = LevelLiveCount(db_, 1);
  hooks_.QueueAnswer(IDNO);
  EXPECT_FALSE(page_->Delete());
  EXPECT_EQ(LevelLiveCount(db_, 1), count);
  hooks_.QueueAnswer(IDYES);
  ASSERT_TRUE(page_->Delete());
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(LevelLiveCount(db_, 1), count - 1);
  EXPECT_FALSE(db_.IsValidBoroughId(id));
}

// A province renamed to a name in use is refused; no transfer is offered.
TEST_F(ZonePagesTest, AProvinceGivenANameInUseIsRefusedWithoutTransfer) {
  OpenPage(3);
  Pick(*page_, 0);  // Bergamo
  page_->SetItemText(res::kCtlProvinceRecordNameEdit, "Milano");
  EXPECT_FALSE(page_->Modify());
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  const DbErrorMessage m = DbErrorMessageOf(DBERR_NAME_USED);
  EXPECT_EQ(hooks_.boxes()[0].text, LoadResString(m.string_id));
}

}  // namespace
}  // namespace tebin
