#include "view/styles/road_style_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "tests/support/dialog_test.h"
#include "tests/support/temp_dir.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

class RoadStyleDlgTest : public testing::DialogTest {
 protected:
  RoadStyleDlgTest() {
    testing::WriteFile(dir_.File("set.ktr"), "[SCALES]\r\nscale1=16.000\r\nscale2=1.000.000\r\n");
  }

  std::unique_ptr<CRoadStyleDlg> Open() {
    auto dlg = std::make_unique<CRoadStyleDlg>(&table_, dir_.path(), dir_.File("set.ktr"));
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }

  testing::TempDir dir_;
  RoadStyleTable table_;
};

TEST_F(RoadStyleDlgTest, ZoomBoxesListTheSetScalesAndShowTheCurrentValues) {
  auto dlg = Open();
  auto* combo = dlg->ItemAs<QComboBox>(CRoadStyleDlg::kFirstColumnCombo + 5);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1).toStdString(), "1.000.000");
  EXPECT_EQ(dlg->ItemText(CRoadStyleDlg::kFirstColumnCombo + 5), "1000000");
  EXPECT_EQ(dlg->ItemText(CRoadStyleDlg::kSignsCombo), "128000");
}

TEST_F(RoadStyleDlgTest, ConfirmTakesTypedZoomsWithThousandsDots) {
  auto dlg = Open();
  dlg->SetItemText(CRoadStyleDlg::kFirstColumnCombo + 5, "2.000.000");
  dlg->SetItemText(CRoadStyleDlg::kArrowsCombo, "64.000");
  dlg->SetItemText(CRoadStyleDlg::kNodesCombo, "not a zoom");
  Click(*dlg, CRoadStyleDlg::kConfirm);
  EXPECT_EQ(dlg->result_code(), IDOK);
  EXPECT_EQ(table_.limit(5), 2000000);
  EXPECT_EQ(table_.arrows_threshold(), 64000);
  EXPECT_EQ(table_.nodes_threshold(), 128000);
}

TEST_F(RoadStyleDlgTest, DeleteOnConfirmEmptiesTheSelectedCellAndSaveWritesIt) {
  auto dlg = Open();
  const int cell = 7 * 6 + 2;  // level 7, zoom column 3
  QTest::mouseClick(dlg->Item(CRoadStyleDlg::kFirstCell + cell), Qt::LeftButton);
  EXPECT_EQ(dlg->selected_cell(), cell);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(dlg->Item(CRoadStyleDlg::kConfirm), &release);
  EXPECT_EQ(table_.cell(7, 2), (RoadStyleCell{0, -1}));
  // The emptied cell shows no line, only white and the red selection frame.
  const QImage& image = dlg->cell_image(cell);
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 255, 255));

  Click(*dlg, CRoadStyleDlg::kSave);
  RoadStyleTable saved;
  ASSERT_TRUE(saved.Load(dir_.path()));
  EXPECT_EQ(saved.cell(7, 2), (RoadStyleCell{0, -1}));
  EXPECT_EQ(testing::ReadFile(dir_.File("dispparm.dat")).size(), 648u);
}

TEST_F(RoadStyleDlgTest, CancelBringsBackTheCellsButNotWhatWasSaved) {
  auto dlg = Open();
  dlg->SelectCell(0);
  dlg->ClearSelectedCell();
  Click(*dlg, CRoadStyleDlg::kSave);
  dlg->SelectCell(5);
  dlg->ClearSelectedCell();
  Click(*dlg, IDCANCEL);
  EXPECT_EQ(table_.cells(), RoadStyleTable().cells());
  RoadStyleTable saved;
  ASSERT_TRUE(saved.Load(dir_.path()));
  EXPECT_EQ(saved.cell(0, 0), (RoadStyleCell{0, -1}));
  EXPECT_EQ(saved.cell(0, 5), RoadStyleTable().cell(0, 5));
}

TEST_F(RoadStyleDlgTest, CellsShowTheirPenAcrossTheMiddleHalf) {
  auto dlg = Open();
  const QImage& image = dlg->cell_image(0);  // level 0: blue
  ASSERT_FALSE(image.isNull());
  const int y = image.height() / 2;
  EXPECT_EQ(image.pixel(image.width() / 2, y), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(image.width() / 8, y), qRgb(255, 255, 255));
}

TEST_F(RoadStyleDlgTest, SaveFailureIsReported) {
  auto dlg = std::make_unique<CRoadStyleDlg>(&table_, dir_.File("missing/folder/"), dir_.File("set.ktr"));
  ASSERT_TRUE(dlg->Create());
  Click(*dlg, CRoadStyleDlg::kSave);
  EXPECT_EQ(BoxesWith(LoadResString(res::kStrWriteError)), 1);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

TEST_F(RoadStyleDlgTest, AWindowSmallerThanItsDesignScrollsItsContents) {
  auto dlg = Open();
  const QSize design = dlg->size();
  auto* area = dlg->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  dlg->resize(design / 2);
  QApplication::processEvents();
  ASSERT_EQ(dlg->size(), design / 2);
  QScrollBar* h = area->horizontalScrollBar();
  QScrollBar* v = area->verticalScrollBar();
  EXPECT_EQ((std::vector<int>{h->singleStep(), h->pageStep(), v->singleStep(), v->pageStep()}),
            (std::vector<int>{40, 70, 20, 40}));
  // Scrolled to its end, the last control is in the window.
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  QWidget* confirm = dlg->Item(CRoadStyleDlg::kConfirm);
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(dlg->rect().contains(QRect(confirm->mapTo(dlg.get(), QPoint(0, 0)), confirm->size())));
  // At its design size nothing scrolls.
  dlg->resize(design);
  QApplication::processEvents();
  EXPECT_EQ(h->maximum(), 0);
  EXPECT_EQ(v->maximum(), 0);
}

}  // namespace
}  // namespace tebin
