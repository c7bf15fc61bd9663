#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <memory>

#include "foundation/listwnd/xl_preview.h"
#include "tests/foundation/listwnd_test_util.h"
#include "tests/support/temp_dir.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/resources.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::ProjectResources;
using testing::ReadFile;
using testing::TempDir;
using testing::TestReport;

int PdfPageCount(const std::string& pdf) {
  int pages = 0;
  const std::string key = "/Type /Page";
  for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
    if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
  return pages;
}

class ListPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(300);
    printer_->setPageLayout(QPageLayout(QPageSize(QSizeF(120, 90), QPageSize::Millimeter), QPageLayout::Portrait,
                                       QMarginsF(5, 5, 5, 5)));
    page_ = printer_->pageLayout().paintRectPixels(printer_->resolution());
    const gdi::DeviceCaps display = gdi::DeviceCaps::Display();
    rx_ = 300.0 / display.logpixels_x;
    ry_ = 300.0 / display.logpixels_y;
  }

  // The paper figures, worked out here from the page and the screen row.
  int RowsPerPage(int screen_row_height) const {
    const int pitch = static_cast<int>(screen_row_height * ry_) + 2 * static_cast<int>(1 * ry_);
    const int printable = page_.height() - pitch;
    return (printable - static_cast<int>(20 * ry_)) / pitch;
  }
  // A screen width that prints as `fraction` of the page width.
  int ScreenWidth(double fraction) const { return static_cast<int>(page_.width() * fraction / rx_); }

  int PrintToPdf(TestReport* report) {
    const std::string path = dir_.File("out" + std::to_string(++prints_) + ".pdf");
    printer_->setOutputFileName(QString::fromStdString(path));
    EXPECT_TRUE(report->list_view()->PrintTo(*printer_, false, true));
    return PdfPageCount(ReadFile(path));
  }

  ProjectResources resources_;
  TempDir dir_;
  std::unique_ptr<QPrinter> printer_;  // made once the application exists
  QRect page_;
  double rx_ = 1, ry_ = 1;
  int prints_ = 0;
};

TEST_F(ListPrintTest, PagesAcrossThenDown) {
  struct Case {
    double pages_long;  // rows, in pages
    int extra_rows;
    double wide;        // each of two columns, in page widths
    int expected;
  } cases[] = {
      {1.5, 0, 0.75, 4},  // twice as wide as the paper, 1.5 pages long
      {1.0, 0, 0.2, 1},
      {1.0, 1, 0.2, 2},
      {3.0, 1, 1.25, 12},
  };
  for (const Case& c : cases) {
    TestReport report;
    report.defs = {{"Sinistra", ScreenWidth(c.wide), 1, 0}, {"Destra", ScreenWidth(c.wide), 1, kColumnAlignRight}};
    ASSERT_TRUE(report.Create("Stampa"));
    const int per_page = RowsPerPage(report.list_view()->row_height());
    ASSERT_GT(per_page, 2);
    report.rows = static_cast<int>(per_page * c.pages_long) + c.extra_rows;
    report.RefreshRows();
    report.ResetCounts();
    EXPECT_EQ(PrintToPdf(&report), c.expected) << c.pages_long << " pages long, " << c.wide;
    ASSERT_TRUE(report.list_view()->print_layout().has_value());
    EXPECT_EQ(report.list_view()->print_layout()->rows_per_page(), per_page);
    EXPECT_FALSE(report.out_of_range);
    EXPECT_EQ(report.max_row, report.rows - 1);
  }
}

TEST_F(ListPrintTest, NoShownColumnPrintsPageNumbersOnly) {
  TestReport report;
  report.defs = {{"A", 100, 0, 0}, {"B", 100, 0, 0}};
  ASSERT_TRUE(report.Create("Stampa"));
  const int per_page = RowsPerPage(report.list_view()->row_height());
  report.rows = per_page * 2;
  report.RefreshRows();
  report.ResetCounts();
  EXPECT_EQ(PrintToPdf(&report), 2);
  EXPECT_EQ(report.requests, 0);
}

TEST_F(ListPrintTest, PreviewShowsThePagesAndItsPrintButtonHandsBack) {
  TestReport report;
  report.defs = {{"A", ScreenWidth(0.75), 1, 0}, {"B", ScreenWidth(0.75), 1, 0}};
  ASSERT_TRUE(report.Create("Anteprima"));
  report.rows = RowsPerPage(report.list_view()->row_height()) * 3 / 2;
  report.RefreshRows();
  CXLPreviewView preview(report.list_view(), printer_.get());
  preview.preview_widget()->updatePreview();
  EXPECT_EQ(preview.preview_widget()->pageCount(), 4);
  preview.PressPrint();
  EXPECT_TRUE(preview.print_requested());
  EXPECT_EQ(preview.result(), QDialog::Accepted);
}

// In the English interface the preview's title and tool bar are English.
TEST_F(ListPrintTest, PreviewSpeaksTheInterfacesLanguage) {
  Resources english(std::string(TEBIN_SOURCE_DIR) + "/res/");
  english.SetLanguage(kLanguageEnglish);
  Resources* previous = SetCurrentResources(&english);
  TestReport report;
  report.defs = {{"A", ScreenWidth(0.5), 1, 0}};
  ASSERT_TRUE(report.Create("Preview"));
  CXLPreviewView preview(report.list_view(), printer_.get());
  QStringList actions;
  for (const QToolBar* bar : preview.findChildren<QToolBar*>())
    for (const QAction* a : bar->actions())
      if (!a->isSeparator()) actions << a->text();
  EXPECT_EQ(preview.windowTitle(), "Print preview");
  EXPECT_EQ(actions, (QStringList{"Print...", "Next page", "Previous page", "Zoom in", "Zoom out", "Close"}));
  SetCurrentResources(previous);
}

}  // namespace
}  // namespace tebin
