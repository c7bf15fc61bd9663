#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>

#include "foundation/listwnd/columns_dlg.h"
#include "tests/foundation/listwnd_test_util.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/menus.h"

#include <QPushButton>

// Fontconfig keeps its caches until the process ends.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::ProjectResources;
using testing::TempDir;
using testing::TestReport;

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestApplication(); }

  std::unique_ptr<TestReport> MakeReport(int rows, std::vector<ColumnDef> defs = testing::ThreeColumns()) {
    auto report = std::make_unique<TestReport>();
    report->defs = std::move(defs);
    report->rows = rows;
    EXPECT_TRUE(report->Create("Prova"));
    report->resize(600, 400);
    report->show();
    QApplication::processEvents();
    return report;
  }

  // Paints the view now and returns the number of cell requests it made.
  static int Paint(TestReport* report) {
    report->ResetCounts();
    report->list_view()->grab();
    return report->requests;
  }

  std::vector<std::string> HeaderCaptions(CXListView* view) {
    std::vector<std::string> out;
    QHeaderView* h = view->header();
    for (int v = 0; v < h->count(); ++v)
      out.push_back(h->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString().toStdString());
    return out;
  }

  ProjectResources resources_;
};

TEST_F(ListViewTest, CreateBuildsMenuHeaderAndFonts) {
  auto report = MakeReport(5);
  ASSERT_NE(report->list_menu(), nullptr);
  for (int id : {kCmdListColumns, kCmdListFont, kCmdListPrint, kCmdListPrintPreview, kCmdListExport, kCmdListPrintSetup})
    EXPECT_NE(report->list_menu()->FindCommand(id), nullptr) << id;
  CXListView* view = report->list_view();
  EXPECT_EQ(view->header()->height(), CXListView::kHeaderHeight);
  EXPECT_EQ(view->header()->width(), 260);
  EXPECT_EQ(view->header_width(), 260);
  EXPECT_EQ(ControlId(view->header()), CXListView::kHeaderId);
  EXPECT_EQ(HeaderCaptions(view), (std::vector<std::string>{"Luogo", "Km", "Tempo"}));
  EXPECT_EQ(report->bold_font().weight, std::min(report->list_font().weight + 300, 1000));
  EXPECT_GT(view->row_height(), 0);
  EXPECT_EQ(view->row_count(), 5);
}

TEST_F(ListViewTest, BoldFontCapsTheWeight) {
  TestReport report;
  gdi::LogFont font;
  font.weight = 400;
  report.CreateBoldFont(font);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(report.bold_font().weight, 700);
  font.weight = 800;
  report.CreateBoldFont(font);
  EXPECT_EQ(report.bold_font().weight, 1000);
}

TEST_F(ListViewTest, MillionRowsPaintOnlyTheVisibleRows) {
  auto report = MakeReport(1000000);
  CXListView* view = report->list_view();
  const int pitch = view->row_pitch();
  const int visible = view->RowsArea().height() / pitch + 1;
  const int columns = 3;

  int asked = Paint(report.get());
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, visible * columns);
  EXPECT_EQ(report->min_row, 0);
  EXPECT_LT(report->max_row, visible);

  // The thumb goes to a whole row; the paint starts there.
  view->SendMessage(WM_VSCROLL, ScrollWParam(SB_THUMBPOSITION, 500000 * pitch + pitch / 2), 0);
  EXPECT_EQ(view->scroll_y(), 500000 * pitch);
  asked = Paint(report.get());
  EXPECT_LE(asked, visible * columns);
  EXPECT_EQ(report->min_row, 500000);
  EXPECT_LT(report->max_row, 500000 + visible);

  // A page down moves by the rows area in whole rows.
  view->SendMessage(WM_VSCROLL, ScrollWParam(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(view->scroll_y(), 500000 * pitch + view->RowsArea().height() / pitch * pitch);

  // The end of the table: the last row is painted and nothing beyond it.
  int minimum = 0, maximum = 0;
  view->GetScrollRange(SB_VERT, &minimum, &maximum);
  view->SendMessage(WM_VSCROLL, ScrollWParam(SB_THUMBTRACK, maximum), 0);
  asked = Paint(report.get());
  EXPECT_EQ(report->max_row, 999999);
  EXPECT_LE(asked, visible * columns);
  EXPECT_FALSE(report->out_of_range);
}

TEST_F(ListViewTest, HorizontalScrollMovesTheHeader) {
  auto report = MakeReport(10, {{"A", 400, 1, 0}, {"B", 400, 1, 0}});
  CXListView* view = report->list_view();
  view->SendMessage(WM_HSCROLL, ScrollWParam(SB_LINERIGHT, 0), 0);
  EXPECT_EQ(view->scroll_x(), 80);
  EXPECT_EQ(view->header()->x(), -80);
  view->SendMessage(WM_HSCROLL, ScrollWParam(SB_LINELEFT, 0), 0);
  view->SendMessage(WM_HSCROLL, ScrollWParam(SB_LINELEFT, 0), 0);
  EXPECT_EQ(view->scroll_x(), 0);
}

TEST_F(ListViewTest, WheelScrollsThreeRowsANotch) {
  auto report = MakeReport(1000);
  CXListView* view = report->list_view();
  view->SendMessage(WM_MOUSEWHEEL, MakeWParam(0, -120), MakeLParam(10, 40));
  EXPECT_EQ(view->scroll_y(), 3 * view->row_pitch());
  view->SendMessage(WM_MOUSEWHEEL, MakeWParam(0, 240), MakeLParam(10, 40));
  EXPECT_EQ(view->scroll_y(), 0);
}

TEST_F(ListViewTest, CellRequestsStayInsideTheTableBeforeTheFirstRefresh) {
  // A report of 3 rows: the view must not ask for rows 3..29 before the
  // owner's first refresh, nor after the rows shrink without one.
  auto report = MakeReport(3);
  Paint(report.get());
  EXPECT_FALSE(report->out_of_range);
  EXPECT_EQ(report->max_row, 2);
  report->rows = 1;
  Paint(report.get());
  EXPECT_FALSE(report->out_of_range);
  EXPECT_EQ(report->max_row, 0);
  report->rows = 50;
  report->RefreshRows();
  EXPECT_EQ(report->list_view()->row_count(), 50);
  Paint(report.get());
  EXPECT_GT(report->max_row, 2);
}

TEST_F(ListViewTest, DraggedWidthIsKeptAcrossHiding) {
  auto report = MakeReport(5);
  CXListView* view = report->list_view();
  view->header()->resizeSection(1, 150);  // what a drag of the divider does
  EXPECT_EQ(view->columns()[1].width, 150);
  EXPECT_EQ(view->header_width(), 350);
  EXPECT_EQ(view->header()->width(), 350);
  report->close();  // hides only
  EXPECT_FALSE(report->isVisible());
  report->show();
  QApplication::processEvents();
  EXPECT_EQ(view->columns()[1].width, 150);
  EXPECT_EQ(view->header()->sectionSize(1), 150);
}

TEST_F(ListViewTest, ClosingHidesAndKeepsScrollPosition) {
  auto report = MakeReport(1000);
  CXListView* view = report->list_view();
  view->SendMessage(WM_VSCROLL, ScrollWParam(SB_LINEDOWN, 0), 0);
  const int y = view->scroll_y();
  EXPECT_GT(y, 0);
  EXPECT_FALSE(report->close());
  EXPECT_FALSE(report->isVisible());
  report->show();
  QApplication::processEvents();
  EXPECT_EQ(view->scroll_y(), y);
  EXPECT_EQ(report->list_view(), view);
}

TEST_F(ListViewTest, DraggedColumnOrderIsFoldedIntoTheDefinitions) {
  auto report = MakeReport(5);
  CXListView* view = report->list_view();
  view->header()->moveSection(0, 2);  // what a drag of a heading does
  EXPECT_EQ(view->HeaderColumns(), (std::vector<int>{1, 2, 0}));
  QApplication::processEvents();  // the header is rebuilt in the new order
  EXPECT_EQ(HeaderCaptions(view), (std::vector<std::string>{"Km", "Tempo", "Luogo"}));
  EXPECT_EQ(view->header()->logicalIndex(0), 0);
}

TEST_F(ListViewTest, ColumnLayoutRoundTripsThroughTheSettings) {
  TempDir dir;
  const std::string path = dir.File("tebin.ini");
  {
    auto report = MakeReport(5);
    CXListView* view = report->list_view();
    view->MoveHeaderColumn(2, 0);
    view->header()->resizeSection(1, 97);  // "Luogo", now second
    view->SetColumnShown(1, false);
    IniFile ini(path);
    view->SaveColumnLayout(&ini, "Itinerario", "Colonne");
    ASSERT_TRUE(ini.Save());
  }
  auto report = MakeReport(5);
  CXListView* view = report->list_view();
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  ASSERT_TRUE(view->LoadColumnLayout(ini, "Itinerario", "Colonne"));
  EXPECT_EQ(view->column_order(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(view->HeaderColumns(), (std::vector<int>{2, 0}));
  EXPECT_EQ(view->columns()[0].width, 97);
  EXPECT_EQ(view->columns()[1].shown, 0);
  EXPECT_EQ(HeaderCaptions(view), (std::vector<std::string>{"Tempo", "Luogo"}));
  EXPECT_EQ(view->header()->width(), 80 + 97);
}

TEST_F(ListViewTest, AllColumnsHiddenDrawsNothing) {
  auto report = MakeReport(5);
  for (int c = 0; c < 3; ++c) report->list_view()->SetColumnShown(c, false);
  EXPECT_EQ(report->list_view()->header()->count(), 0);
  EXPECT_EQ(report->list_view()->header()->width(), 0);
  EXPECT_EQ(Paint(report.get()), 0);
}

TEST_F(ListViewTest, ColumnDialogWritesCheckStatesOnConfirm) {
  std::vector<ColumnDef> columns = {{"Zeta", 10, 1, 0}, {"Alfa", 10, 0, 0}, {"Emme", 10, 1, 0}};
  {
    CColumnsDlg dialog(&columns);
    ASSERT_TRUE(dialog.Create());
    QListWidget* list = dialog.list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Alfa");  // sorted
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->data(Qt::UserRole).toInt(), 0);
    list->item(0)->setCheckState(Qt::Checked);  // Alfa
    list->item(2)->setCheckState(Qt::Unchecked);  // Zeta
    qobject_cast<QPushButton*>(dialog.Item(IDCANCEL))->click();
    EXPECT_EQ(columns[0].shown, 1);
    EXPECT_EQ(columns[1].shown, 0);
  }
  CColumnsDlg dialog(&columns);
  ASSERT_TRUE(dialog.Create());
  dialog.list()->item(0)->setCheckState(Qt::Checked);
  dialog.list()->item(2)->setCheckState(Qt::Unchecked);
  qobject_cast<QPushButton*>(dialog.Item(IDOK))->click();
  EXPECT_EQ(dialog.result_code(), IDOK);
  EXPECT_EQ(columns[0].shown, 0);
  EXPECT_EQ(columns[1].shown, 1);
  EXPECT_EQ(columns[2].shown, 1);
}

struct FontAnswer : CommonDialogHooks {
  int Font(QFont& font, QWidget*) override {
    font = QFont("DejaVu Sans");
    font.setPixelSize(30);
    font.setWeight(QFont::Normal);
    return IDOK;
  }
};

TEST_F(ListViewTest, FontCommandRebuildsBoldFontAndRowHeight) {
  auto report = MakeReport(5);
  const int before = report->list_view()->row_height();
  FontAnswer answer;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  EXPECT_TRUE(report->SendCommand(kCmdListFont));
  SetCommonDialogHooks(previous);
  EXPECT_EQ(report->list_font().height, -30);
  EXPECT_EQ(report->bold_font().weight, report->list_font().weight + 300);
  EXPECT_GT(report->list_view()->row_height(), before);
}

}  // namespace
}  // namespace tebin
