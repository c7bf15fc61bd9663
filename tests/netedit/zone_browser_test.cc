// The zone browsers over the sample network, with a stand-in record page
// that reports the element it shows.
#include "netedit/ui/zone_browser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "foundation/ui/shared_controls.h"
#include "netdb/measure/measures.h"
#include "netdb/naming/element_names.h"
#include "tests/support/network/test_network.h"
#include "tests/netedit/sample_network_dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

using testing::TypeNames;

class FakeRecordPage : public ZoneRecordPageLink {
 public:
  bool CreateIn(QWidget*, const QRect& r) override {
    created = true;
    rect = r;
    return true;
  }
  bool HasSelection() const override { return selected; }
  uint32_t ShownId() const override { return id; }
  bool changed() const override { return changed_flag; }

  bool created = false;
  QRect rect;
  bool selected = false;
  uint32_t id = 0;
  bool changed_flag = false;
};

class ZoneBrowserTest : public testing::SampleNetworkDialogTest {
 protected:
  ~ZoneBrowserTest() override {
    if (browser_) browser_->DestroyWindow();
    browser_.reset();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SampleNetworkDialogTest::SetUp());
    // The zone walks are bounded by the zone rectangles, which the sample
    // network leaves empty: give every zone of Milano's chain the whole map.
    const DBData& h = db_.header();
    const GeoRect all{h.X1, h.Y1, h.X2, h.Y2};
    db_.towns().SetRect(net_.town_milano, all);
    db_.boroughs().SetRect(net_.borough_brera, all);
    db_.shires().SetRect(net_.shire_milano, all);
    db_.counties().SetRect(net_.county, all);
    db_.states().SetRect(net_.state, all);
    db_.nations().SetRect(net_.nation, all);
  }
  void Open(int level, uint8_t tab = 0) {
    browser_ = std::make_unique<CZoneBrowserDlg>(level, &page_, names_.get(),
                                                 NetworkZoneSurvey(&db_, names_.get(), NameListScratch{net_.temp}, nullptr));
    browser_->current_tab = tab;
    browser_->show_tutorial = [this](int n) { tutorials_.push_back(n); };
    ASSERT_TRUE(browser_->Create());
  }
  void ClickStatistics() { browser_->ItemAs<QCheckBox>(res::kCtlStatistics)->click(); }
  // As the user picks it: the change is reported on activation.
  void ChooseType(int t) {
    QComboBox* types = browser_->list_page().ItemAs<QComboBox>(res::kCtlTypeBox);
    types->setCurrentIndex(t);
    Q_EMIT types->activated(t);
  }
  std::vector<std::string> Lines(Dialog& page, int id) {
    std::vector<std::string> out;
    QListWidget* list = page.ItemAs<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) out.push_back(FromQString(list->item(i)->text()));
    return out;
  }
  std::string Stat(int id) { return browser_->stats_page().ItemText(id); }
  std::string Total() { return browser_->list_page().ItemText(res::kCtlTotal); }

  FakeRecordPage page_;
  std::vector<int> tutorials_;
  std::unique_ptr<CZoneBrowserDlg> browser_;
};

TEST_F(ZoneBrowserTest, OpensWithTheLevelsTemplateAndTheRememberedTab) {
  Open(2, 1);
  EXPECT_EQ(browser_->windowTitle().toStdString(), "Citt\xC3\xA0");
  EXPECT_TRUE(page_.created);
  EXPECT_FALSE(page_.rect.isEmpty());
  ASSERT_NE(browser_->tabs(), nullptr);
  EXPECT_EQ(browser_->tabs()->count(), 2);
  EXPECT_EQ(browser_->tabs()->current(), 1);
  EXPECT_FALSE(browser_->IsButtonChecked(res::kCtlStatistics));
  // "Strade" then the six zone levels.
  EXPECT_EQ(browser_->list_page().ItemAs<QComboBox>(res::kCtlTypeBox)->count(), 7);
  browser_->grab();
  EXPECT_EQ(HelpContext(), 410u);
  EXPECT_EQ(ZoneBrowserKindOf(0).help_topic, 408u);
  EXPECT_EQ(ZoneBrowserKindOf(1).help_topic, 409u);
  EXPECT_EQ(ZoneBrowserKindOf(99).dialog, 2098);  // clamped
}

TEST_F(ZoneBrowserTest, StatisticsOfATownFollowTheCheckBoxAndThePage) {
  Open(2);
  ClickStatistics();  // nothing selected yet
  EXPECT_EQ(Stat(3568), "");
  EXPECT_EQ(Total(), "");
  ClickStatistics();

  page_.selected = true;
  page_.id = net_.town_milano;
  EXPECT_EQ(browser_->OnRecordPageNotify(3, &page_), 1);
  EXPECT_EQ(tutorials_, std::vector<int>{17});
  EXPECT_EQ(Stat(3568), "");

  ClickStatistics();
  // The 14 segments of the main line and the branch, all inside Milano.
  EXPECT_EQ(Stat(3568), "15");
  uint32_t metres = 0;
  for (uint32_t s : net_.segments) metres += GetNodeDistance(db_, db_.segments().GetNode1(s), db_.segments().GetNode2(s));
  metres += GetNodeDistance(db_, net_.nodes[5], net_.branch_node);
  EXPECT_EQ(Stat(3578), std::to_string(metres));
  std::vector<std::string> streets = Lines(browser_->list_page(), 3807);
  ASSERT_EQ(streets.size(), 8u);
  EXPECT_EQ(streets.front(), "Corso Sant'Agostino,A2");
  EXPECT_EQ(Total(), "8");
  ChooseType(1);
  EXPECT_EQ(Lines(browser_->list_page(), 3807), std::vector<std::string>{"Brera"});
  EXPECT_EQ(Total(), "1");

  // Modified: left as it was; added: cleared, the lists stay for "Tipo".
  browser_->OnRecordPageNotify(2, &page_);
  EXPECT_EQ(Stat(3568), "15");
  browser_->OnRecordPageNotify(0, &page_);
  EXPECT_EQ(Stat(3568), "");
  EXPECT_EQ(Total(), "");
  EXPECT_TRUE(Lines(browser_->list_page(), 3807).empty());
  ChooseType(2);
  EXPECT_EQ(Lines(browser_->list_page(), 3807), std::vector<std::string>{"Milano"});

  // Another page's message is ignored.
  FakeRecordPage other;
  browser_->OnRecordPageNotify(3, &other);
  EXPECT_EQ(Stat(3568), "");
}

TEST_F(ZoneBrowserTest, ANationListsTheStreetsAndTownsItTouchesInNameOrder) {
  Open(6);
  page_.selected = true;
  page_.id = net_.nation;
  ClickStatistics();
  EXPECT_EQ(Stat(3568), "15");
  // Name order (cp1252 collation), each with its road type abbreviation.
  EXPECT_EQ(Lines(browser_->list_page(), 3807),
            (std::vector<std::string>{"Corso Sant'Agostino,A2", "Piazza Citt\xE0,A9", "Stra\xDF" "e S\xFC" "d,A0",
                                      "Via Roma,A5", "Via Roma,A7", "Via Rovigo,A5", "Viale Monza,A6",
                                      "Vico-Lungo,A12"}));
  // Only Milano has segments; the other towns are not touched.
  ChooseType(2);
  EXPECT_EQ(Lines(browser_->list_page(), 3807), std::vector<std::string>{"Milano"});
  ChooseType(6);
  EXPECT_EQ(Lines(browser_->list_page(), 3807), std::vector<std::string>{"Italia"});
  EXPECT_EQ(Total(), "1");
}

TEST_F(ZoneBrowserTest, AnIdNamingNoElementGivesEmptyFigures) {
  Open(0);
  for (uint32_t id : {0u, 999999u, 0xFFFFFFFFu}) {
    browser_->ComputeStatistics(id);
    EXPECT_EQ(Stat(3568), "0") << id;
    EXPECT_EQ(Stat(3578), "0") << id;
    EXPECT_EQ(Total(), "0") << id;
  }
}

}  // namespace
}  // namespace tebin
