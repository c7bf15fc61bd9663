// The maintenance panel on the sample network.
#include "netedit/ui/maintenance_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "netdb/naming/element_names.h"
#include "netdb/names/maintenance.h"
#include "tests/support/network/test_network.h"
#include "tests/support/dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

class MaintenancePanelTest : public testing::DialogTest {
 protected:
  ~MaintenancePanelTest() override { frame_.reset(); }
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, RoadTypeNames());
    MaintenanceServices services;
    for (int i = 0; i < 9; ++i) doc_values_[static_cast<size_t>(i)] = 10u + static_cast<uint32_t>(i);
    services.get_value = [this](int entry) { return doc_values_[static_cast<size_t>(entry)]; };
    services.set_value = [this](int entry, uint32_t v) { doc_values_[static_cast<size_t>(entry)] = v; };
    services.set_search_radius = [this](uint32_t v) { search_radius_ = v; };
    services.invert_circle = [this](int kind, QPoint, int radius) { circles_.push_back({kind, radius}); };
    services.mark_modified = [this] { ++modified_; };
    services.export_folder = export_dir_.path() + "/";
    frame_ = std::make_unique<CTrapFrame>(&db_, names_.get(), std::move(services));
    frame_->show();
  }
  CTrapDoor& sheet() { return frame_->sheet(); }
  void RunOperation(int row) {
    CTrapPage1& page = sheet().operations();
    page.ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)->setCurrentRow(row);
    page.ItemAs<QPushButton>(res::kCtlRun)->click();
  }

  testing::TempDir dir_, export_dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  std::array<uint32_t, 9> doc_values_{};
  uint32_t search_radius_ = 0;
  std::vector<std::pair<int, int>> circles_;
  int modified_ = 0;
  std::unique_ptr<CTrapFrame> frame_;
};

TEST_F(MaintenancePanelTest, OperationsRunOnTheNetwork) {
  ASSERT_NE(sheet().indicator(), nullptr);
  EXPECT_EQ(frame_->windowTitle(), "Trap Door");
  ASSERT_EQ(sheet().operations().ItemAs<QListWidget>(res::kCtlMaintenanceOperationsList)->count(), 6);

  RunOperation(CTrapPage1::kLevelCounts);
  EXPECT_NE(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel).find("Livello  70"), std::string::npos);

  RunOperation(CTrapPage1::kTotalLength);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel).rfind("Lunghezza totale: ", 0), 0u);

  RunOperation(CTrapPage1::kExportText);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel), "File scritti: 6");
  EXPECT_FALSE(testing::ReadFile(export_dir_.path() + "/segments.txt").empty());

  RunOperation(CTrapPage1::kRecomputeRects);
  EXPECT_EQ(sheet().operations().ItemText(res::kCtlMaintenanceOperationsLabel), "Rettangoli e centri ricalcolati.");
  EXPECT_EQ(modified_, 2);  // the total length and the rectangles
}

TEST_F(MaintenancePanelTest, TotalLengthGoesIntoTheSavedHeaderInKilometres) {
  db_.mutable_header().TotalLength = 12345;
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  RunOperation(CTrapPage1::kTotalLength);
  const uint64_t metres = TotalSegmentLength(db_, NullProgress());
  EXPECT_EQ(db_.header().TotalLength, metres / 1000);
  EXPECT_NE(db_.ModifiedFlags() & SAVE_HEADER, 0u);
  ASSERT_EQ(db_.Save(SAVE_ALL), 0);
  DBData saved;
  ASSERT_EQ(db_.ReadHeader({}, &saved), 0);
  EXPECT_EQ(saved.TotalLength, metres / 1000);
}

TEST_F(MaintenancePanelTest, ValuesFollowSlidersAndReachTheDocument) {
  ASSERT_TRUE(sheet().SetActivePage(1));
  CTrapPage2& page = sheet().values();
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "10");  // entry 0 from the document

  page.SetItemText(res::kCtlCurrentValueEdit, "123456");  // more than five digits
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX10000Slider)->value(), 9);
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX1000Slider)->value(), 3);
  EXPECT_EQ(page.ItemAs<QSlider>(res::kCtlX1Slider)->value(), 6);
  EXPECT_EQ(doc_values_[0], 123456u);
  EXPECT_EQ(search_radius_, 123456u);
  ASSERT_FALSE(circles_.empty());
  EXPECT_EQ(circles_.back(), std::make_pair(0, 100000));

  page.SelectEntry(1);
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "11");
  page.ItemAs<QSlider>(res::kCtlX10Slider)->setValue(4);
  page.ItemAs<QSlider>(res::kCtlX10Slider)->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(page.ItemText(res::kCtlCurrentValueEdit), "41");
  EXPECT_EQ(doc_values_[1], 41u);
  EXPECT_EQ(circles_.back(), std::make_pair(1, 41));

  page.SelectEntry(6);  // a label colour keeps its low eight bits
  page.SetItemText(res::kCtlCurrentValueEdit, "300");
  EXPECT_EQ(doc_values_[6], 300u & 0xFF);
  EXPECT_EQ(search_radius_, 123456u);
}

TEST_F(MaintenancePanelTest, DbInfoWritesTheHeaderInMemory) {
  ASSERT_TRUE(sheet().SetActivePage(2));
  CTrapPage3& page = sheet().db_info();
  EXPECT_EQ(page.ItemText(res::kCtlMaintenanceDbInfoNameEdit), db_.header().Nome);
  page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Rete di prova");
  page.ItemAs<QComboBox>(res::kCtlMonthBox)->setCurrentIndex(0);  // "Gennaio"
  page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
  EXPECT_EQ(db_.header().Nome, "Rete di prova");
  EXPECT_EQ(db_.header().Mese, 1);
  EXPECT_EQ(modified_, 1);

  // A bad value leaves the header as it was.
  page.SetItemText(res::kCtlScaleEdit, "300");
  page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Altro nome");
  page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
  EXPECT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(db_.header().Nome, "Rete di prova");
  EXPECT_EQ(modified_, 1);
}

// Header values that would give the node grid no cells, or other rows and
// columns than the lists it holds, are refused and nothing is written.
TEST_F(MaintenancePanelTest, DbInfoRefusesHeaderValuesThatBreakTheGrid) {
  ASSERT_TRUE(sheet().SetActivePage(2));
  CTrapPage3& page = sheet().db_info();
  const DBData before = db_.header();
  struct Case {
    const char* what;
    int control;
    std::string value;
  };
  const Case cases[] = {
      {"zero cell width", 3012, "0"},
      {"zero cell height", 3009, "0"},
      {"west past east", 3003, std::to_string(int64_t{before.X2} + 1)},
      {"south above north", 3007, std::to_string(int64_t{before.Y1} + 1)},
      {"other columns", 3012, "1"},
  };
  size_t boxes = 0;
  for (const Case& c : cases) {
    page.LoadHeader();
    page.SetItemText(res::kCtlMaintenanceDbInfoNameEdit, "Nome nuovo");
    page.SetItemText(c.control, c.value);
    page.ItemAs<QPushButton>(res::kCtlMaintenanceDbInfoEdit)->click();
    EXPECT_EQ(hooks_.boxes().size(), ++boxes) << c.what;
    EXPECT_EQ(db_.header().Nome, before.Nome) << c.what;
    EXPECT_EQ(db_.header().Larghezza, before.Larghezza) << c.what;
    EXPECT_EQ(db_.header().X1, before.X1) << c.what;
    EXPECT_EQ(modified_, 0) << c.what;
  }
}

}  // namespace
}  // namespace tebin
