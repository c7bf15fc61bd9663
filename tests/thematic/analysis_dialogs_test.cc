#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "foundation/listwnd/color_controls.h"
#include "tests/support/dialog_test.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/resources.h"
#include "thematic/ui/analysis_grid.h"
#include "thematic/ui/analysis_settings_dlg.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

class AnalysisDialogTest : public testing::DialogTest {};

AnalysisGridModel EmptyModel() {
  CGisProject project;
  AnalysisGridModel m;
  m.a = project.GetAnalyses();
  m.names = {"Popolazione", "Altezza"};
  m.Normalize();
  return m;
}

TEST(AnalysisGrid, ChoosingKindAndAttributeAddsAnInputRow) {
  AnalysisGridModel m = EmptyModel();
  ASSERT_EQ(m.RowCount(), 1);
  EXPECT_EQ(m.RowKind(0), 0);
  m.SetRowKind(0, kDotsAnalysis);
  EXPECT_EQ(m.RowCount(), 1);
  EXPECT_EQ(m.RowCellCount(0), 0);
  m.SetCell(0, 0, 2);
  ASSERT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.CellAttribute(0, 0), 2);
  EXPECT_EQ(m.RowKind(1), 0);
  // The cell chooser lists the names, then "Campo 3" to "Campo 22", less
  // the attributes already in the row.
  const auto cells = m.ChooserEntries(0, 1);
  ASSERT_EQ(cells.size(), 1u + 21u);
  EXPECT_EQ(cells[0].first, "< Nessuno >");
  EXPECT_EQ(cells[1].first, "Popolazione");
  EXPECT_EQ(cells[2].first, "Campo 3");
  EXPECT_EQ(cells.back().first, "Campo 22");
  // Header chooser: kinds not yet used.
  const auto kinds = m.ChooserEntries(1, 0);
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[1].first, "Progressivo");
  EXPECT_EQ(kinds[2].first, "Cerchio");
}

TEST(AnalysisGrid, AllKindsInUseLeaveNoInputRowAndNessunoRemovesARow) {
  AnalysisGridModel m = EmptyModel();
  for (int kind : {1, 2, 3}) {
    const int row = m.RowCount() - 1;
    m.SetRowKind(row, kind);
    m.SetCell(row, 0, kind);
  }
  ASSERT_EQ(m.RowCount(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m.ChooserEntries(r, 0).size(), 1u);
  EXPECT_EQ(m.a.progressive_layer.Attribute, 1);
  EXPECT_EQ(m.a.progressive_layer.Colors, m.a.progressive_defaults.Colors);
  m.SetRowKind(1, 0);  // "< Nessuno >" on the dots row
  ASSERT_EQ(m.RowCount(), 3);
  EXPECT_TRUE(m.a.dots_layers.empty());
  EXPECT_EQ(m.RowKind(2), 0);
  // Clearing the only cell of a row: the row waits at the bottom and confirming drops it.
  m.SetCell(0, 0, 0);
  EXPECT_FALSE(m.a.progressive_layer.IsUsed());
  m.RemoveEmptyRows();
  EXPECT_EQ(m.a.kinds, (std::vector<int32_t>{kCirclesAnalysis}));
}

TEST(AnalysisGrid, ConfirmedDefaultsReachTheLayerInUse) {
  AnalysisGridModel m = EmptyModel();
  m.SetRowKind(0, kDotsAnalysis);
  m.SetCell(0, 0, 2);
  DotsAnalysis d;
  d.Value = 77;
  d.Width = 9;
  d.Color = MakeRgb(1, 2, 3);
  d.Attribute = 5;
  m.ApplyDotsDefault(d);
  EXPECT_EQ(m.a.dots_layers[0].Attribute, 2);
  EXPECT_EQ(m.a.dots_layers[0].Value, 77);
  EXPECT_EQ(m.a.dots_layers[0].Width, 9);
  EXPECT_EQ(m.a.dots_defaults, d);
}

TEST(AnalysisGrid, StepColoursTruncateTowardZero) {
  EXPECT_EQ(StepColours(MakeRgb(255, 255, 0), MakeRgb(255, 0, 0), 4),
            (std::vector<ColorRef>{MakeRgb(255, 255, 0), MakeRgb(255, 170, 0), MakeRgb(255, 85, 0),
                                   MakeRgb(255, 0, 0)}));
  EXPECT_EQ(StepColours(MakeRgb(0, 0, 0), MakeRgb(0, 0, 255), 3).back(), MakeRgb(0, 0, 254));
  EXPECT_TRUE(StepColours(0, 0, 1).empty());
}

TEST_F(AnalysisDialogTest, AnalysisDialogDropsRowsWithoutCellsAndCancelKeepsProject) {
  CGisProject project;
  const CGisProject::Analyses before = project.GetAnalyses();
  {
    CGisAnalysisDlg dlg;
    dlg.model.a = project.GetAnalyses();
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(GetWindowText(&dlg), "Analisi");
    ASSERT_NE(dlg.grid(), nullptr);
    EXPECT_EQ(dlg.Item(res::kCtlGisAnalysisPlace), dlg.grid());
    dlg.grid()->resize(300, 200);
    // Header click opens the chooser; choosing "Puntini" (data 2).
    QTest::mouseClick(dlg.grid(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(dlg.grid()->chooser()->isVisible());
    dlg.grid()->Choose(2);
    EXPECT_FALSE(dlg.grid()->chooser()->isVisible());
    EXPECT_EQ(dlg.model.RowKind(0), kDotsAnalysis);
    Click(dlg, IDCANCEL);
  }
  EXPECT_EQ(project.GetAnalyses().kinds, before.kinds);
  CGisAnalysisDlg dlg;
  dlg.model.a = project.GetAnalyses();
  ASSERT_TRUE(dlg.Create());
  dlg.model.SetRowKind(0, kCirclesAnalysis);
  Click(dlg, IDOK);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_TRUE(dlg.model.a.kinds.empty());
}

// A right click on a row opens the settings of its kind; on the empty row
// under it, none.
TEST_F(AnalysisDialogTest, ARightClickOnARowOpensTheSettingsOfItsKind) {
  CGisAnalysisDlg dlg;
  dlg.model.a = CGisProject().GetAnalyses();
  ASSERT_TRUE(dlg.Create());
  dlg.model.SetRowKind(0, kDotsAnalysis);
  dlg.model.SetCell(0, 0, 2);
  ASSERT_EQ(dlg.model.RowCount(), 2);
  CAnalysisGrid* grid = dlg.grid();
  grid->resize(300, 200);
  int opened = 0;
  grid->run_settings = [&](Dialog& settings) {
    auto* dots = dynamic_cast<CDotsDlg*>(&settings);
    EXPECT_NE(dots, nullptr);
    if (dots) dots->analysis.Value = 77;
    ++opened;
    return IDOK;
  };
  const int h = grid->row_height();
  QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(grid->header_width() + 10, h / 2));
  QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(10, h + h / 2));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dlg.model.a.dots_defaults.Value, 77);
  Click(dlg, IDCANCEL);
}

TEST_F(AnalysisDialogTest, ProgressiveDialogValidatesAndRecomputes) {
  CProgressiveDlg dlg;
  dlg.analysis.StartValue = 0;
  dlg.analysis.EndValue = 100;
  dlg.analysis.Steps = 2;
  dlg.analysis.Colors = {MakeRgb(255, 255, 0), MakeRgb(255, 0, 0)};
  dlg.analysis.Attribute = 4;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(GetWindowText(&dlg), "Progressivo");
  auto* list = dynamic_cast<CColorListBox*>(dlg.Item(res::kCtlGisProgressiveColours));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->colors().size(), 2u);
  dlg.SetItemText(res::kCtlGisProgressiveNumberStepsEdit, "4");
  EXPECT_EQ(list->colors(), StepColours(MakeRgb(255, 255, 0), MakeRgb(255, 0, 0), 4));
  dlg.SetItemText(res::kCtlGisProgressiveStartValueEdit, "1000");
  dlg.SetItemText(res::kCtlEndValueEdit, "1000");
  Click(dlg, IDOK);
  EXPECT_NE(dlg.result_code(), IDOK);
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Il valore iniziale dev'essere minore del valore finale!");
  dlg.SetItemText(res::kCtlEndValueEdit, "2000.5");
  dlg.SetItemText(res::kCtlGisProgressiveNumberStepsEdit, "501");
  Click(dlg, IDOK);
  EXPECT_NE(dlg.result_code(), IDOK);
  dlg.SetItemText(res::kCtlGisProgressiveNumberStepsEdit, "4");
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.analysis.EndValue, 2000.5);
  EXPECT_EQ(dlg.analysis.Steps, 4);
  EXPECT_EQ(dlg.analysis.Colors.size(), 4u);
  EXPECT_EQ(dlg.analysis.Attribute, 4);
}

// Yellow to red in as many steps as the dialog takes: every count gives a
// progression, one way only (an integer step of 255 / 499 gave 500
// yellows); where a whole step fits it is kept, ending short of red.
TEST_F(AnalysisDialogTest, EveryCountOfStepsGoesFromTheFirstColourToTheLast) {
  CProgressiveDlg dlg;
  dlg.analysis.EndValue = 100;
  dlg.analysis.Steps = 2;
  dlg.analysis.Colors = {MakeRgb(255, 255, 0), MakeRgb(255, 0, 0)};
  ASSERT_TRUE(dlg.Create());
  auto* list = dynamic_cast<CColorListBox*>(dlg.Item(res::kCtlGisProgressiveColours));
  ASSERT_NE(list, nullptr);
  auto* steps = qobject_cast<QLineEdit*>(dlg.Item(res::kCtlGisProgressiveNumberStepsEdit));
  ASSERT_NE(steps, nullptr);
  const struct {
    int count;
    int last_green;
  } cases[] = {{2, 0}, {3, 1}, {255, 1}, {256, 0}, {257, 0}, {499, 0}, {500, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    steps->selectAll();
    QTest::keyClicks(steps, QString::number(c.count));
    const std::vector<ColorRef> colours = list->colors();
    ASSERT_EQ(colours.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(colours.front(), MakeRgb(255, 255, 0));
    EXPECT_EQ(colours.back(), MakeRgb(255, c.last_green, 0));
    size_t distinct = 1;
    for (size_t i = 1; i < colours.size(); ++i) {
      EXPECT_EQ(RedOf(colours[i]), 255);
      EXPECT_EQ(BlueOf(colours[i]), 0);
      ASSERT_LE(GreenOf(colours[i]), GreenOf(colours[i - 1])) << "step " << i;
      distinct += colours[i] != colours[i - 1];
    }
    EXPECT_EQ(distinct, std::min<size_t>(c.count, 256));
  }
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.analysis.Steps, 500);
  EXPECT_EQ(dlg.analysis.Colors.back(), MakeRgb(255, 0, 0));
}

TEST_F(AnalysisDialogTest, DotsAndCirclesDialogsTakeValuesBackOnConfirmOnly) {
  CDotsDlg dots;
  dots.analysis.Value = 10;
  dots.analysis.Width = 4;
  ASSERT_TRUE(dots.Create());
  dots.SetItemText(res::kCtlGisDotsValueDotEdit, "abc");
  Click(dots, IDOK);
  EXPECT_NE(dots.result_code(), IDOK);
  dots.SetItemText(res::kCtlGisDotsValueDotEdit, "2.5");
  dots.SetItemText(res::kCtlGisDotsDotDiameterEdit, "7");
  Click(dots, IDOK);
  ASSERT_EQ(dots.result_code(), IDOK);
  EXPECT_EQ(dots.analysis.Value, 2.5);
  EXPECT_EQ(dots.analysis.Width, 7);

  CGisProject project;
  const CirclesAnalysis before = project.CirclesDefaults;
  CCirclesDlg circles;
  circles.analysis = project.CirclesDefaults;
  ASSERT_TRUE(circles.Create());
  EXPECT_NE(dynamic_cast<CColorButton*>(circles.Item(res::kCtlCircleBackgroundColour)), nullptr);
  circles.SetItemText(res::kCtlGisDotsValueDotEdit, "99");
  Click(circles, IDCANCEL);
  EXPECT_EQ(circles.result_code(), IDCANCEL);
  EXPECT_EQ(project.CirclesDefaults, before);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

TEST_F(AnalysisDialogTest, ProgressiveRecordShortOfColoursGetsOnePerStep) {
  CProgressiveDlg dlg;
  dlg.analysis.EndValue = 10;
  dlg.analysis.Steps = 3;
  dlg.analysis.Colors = {MakeRgb(0, 0, 0)};  // damaged: fewer colours than steps
  ASSERT_TRUE(dlg.Create());
  Click(dlg, IDOK);
  ASSERT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.analysis.Colors.size(), 3u);
}

}  // namespace
}  // namespace tebin
