// Export text, printed pages and the table's settings.
#include <gtest/gtest.h>

// The engine headers come before Qt's, whose macros clash with their names.
#include "tests/route/ui_report_fixture.h"

#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPdfWriter>

#include "route/ui/itinerary_export.h"
#include "route/ui/report_settings.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::FakeOwner;
using testing::Step;
using testing::Street;
using testing::TempDir;

// Two legs over the streets "Via Garibaldi, 1" and "Corso Città".
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.places[1] = Street("Garibaldi, 1");
    owner_.places[2] = Street("Corso Citt\xe0");
    table_.SetOwner(&owner_);
    ASSERT_TRUE(table_.SetRoute({Step(0, 0, 1), Step(60, 1000, 2), Step(120, 2000, 2), Step(180, 3000, 1)},
                                {0, 2}, 8 * 3600, 0));
    table_.enabled().fill(0);
    for (int c : {kColRow, kColClock, kColStreet, kColKmAbs}) table_.enabled()[c] = 1;
    table_.Layout();
  }
  FakeOwner owner_;
  ItineraryTable table_;
};

TEST_F(ExportTest, WritesTitlesAndLinesWithCrlfAndTrailingSeparators) {
  ExportOptions options;
  options.separator = ",";
  const std::string expected =
      "Riga,Orologio,Nome Via,Km assoluto,\r\n"
      "1.1,08:00:00,Garibaldi, 1,0.000,\r\n"
      "1.2,08:01:00,Corso Citt\xe0,1.000,\r\n"
      "2.1,08:02:00,Corso Citt\xe0,2.000,\r\n"
      "3.1,08:03:00,Garibaldi, 1,3.000,\r\n";
  EXPECT_EQ(BuildItineraryExport(&table_, options), expected);

  TempDir dir;
  const std::string path = dir.path() + "/route.txt";
  ASSERT_TRUE(ExportItinerary(path, &table_, options));
  std::string bytes;
  ASSERT_TRUE(Env::Default()->ReadFileToString(path, &bytes));
  EXPECT_EQ(bytes, expected);
}

TEST_F(ExportTest, LongLinesBreakWhenTheCountReachesTheMaximum) {
  ExportOptions options;
  options.max_line_length = 10;  // "Riga;" 5, "Orologio;" 9 -> 14 >= 10
  options.type = kPrintMainPoints;
  const std::string text = BuildItineraryExport(&table_, options);
  EXPECT_EQ(text.substr(0, 16), "Riga;Orologio;\r\n");
  // The count restarts after the break: "Nome Via;" (9) stays on its line.
  EXPECT_EQ(text.substr(16, 23), "Nome Via;Km assoluto;\r\n");
  // The screen layout is back after the export.
  EXPECT_EQ(table_.lines().size(), 4u);
}

TEST_F(ExportTest, UnwritableTargetReportsFailure) {
  TempDir dir;
  EXPECT_FALSE(ExportItinerary(dir.path() + "/missing/route.txt", &table_, ExportOptions{}));
}

TEST(ItineraryPageGeometry, PagesAcrossAndDownWithoutDivisionByZero) {
  ItineraryPrintMetrics m;
  m.scale_x = m.scale_y = 2;
  m.page_res_x = 1000;
  m.page_res_y = 1000;
  m.font_text_height = 18;
  m.enabled_width = 1200;  // 2400 printed: 3 across
  m.printed_lines = 50;    // line 40; page 960; usable 920 = 23 lines: 3 down
  ItineraryPageGeometry g = ComputeItineraryPages(m);
  EXPECT_EQ(g.line_height, 40);
  EXPECT_EQ(g.pages_across, 3);
  EXPECT_EQ(g.pages_down, 3);
  EXPECT_EQ(g.page_count(), 9);
  // Window contents: the window's lines from its scroll position, cut to
  // whole printed lines.
  m.type = kPrintWindow;
  m.client_width = 300;  // 600 printed: one across
  m.window_lines = 30;   // 1200 high: two down
  m.scroll_y = 45;       // 90 printed -> 80
  g = ComputeItineraryPages(m);
  EXPECT_EQ(g.pages_across, 1);
  EXPECT_EQ(g.pages_down, 2);
  EXPECT_EQ(g.offset_y, 80);
  // Pages across begin with a whole column; one wider than a page is cut.
  m.type = kPrintNormal;
  m.column_widths = {400, 700, 300, 900};  // printed 800, 1400, 600, 1800
  m.enabled_width = 2300;
  g = ComputeItineraryPages(m);
  EXPECT_EQ(g.page_lefts, (std::vector<int>{0, 800, 1800, 2800, 3800}));
  EXPECT_EQ(g.pages_across, 5);
  ItineraryPrintMetrics zero;  // no paper, no font, no lines
  g = ComputeItineraryPages(zero);
  EXPECT_EQ(g.page_count(), 1);
}

TEST_F(ExportTest, PrintsToPdfOnAsManyPagesAsTheGeometrySays) {
  testing::EnsureTestApplication();
  std::vector<RouteStep> rows;
  for (uint32_t i = 0; i < 300; ++i) rows.push_back(Step(i * 10, i * 100, 1 + i % 2));
  ASSERT_TRUE(table_.SetRoute(rows, {0}, 0, 0));
  table_.SetExpanded(0, true);
  TempDir dir;
  const QString file = QString::fromStdString(dir.path() + "/route.pdf");
  int pages = 0;
  {
    QPdfWriter pdf(file);
    pdf.setResolution(96);
    QFont font("Times New Roman");
    font.setPixelSize(16);
    pages = PrintItinerary(&pdf, &table_, kPrintNormal, font);
  }
  EXPECT_GT(pages, 1);
  std::string bytes;
  ASSERT_TRUE(Env::Default()->ReadFileToString(file.toStdString(), &bytes));
  size_t alt = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1)) {
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++alt;
  }
  EXPECT_EQ(static_cast<int>(alt), pages);
  // All 300 rows: about 300 lines of ~20 pixels on pages of ~1100.
  EXPECT_GE(pages, 5);

  // Every column: wider than the page, the table goes on over pages across
  // at its own size, each band of lines as high as before, on the paper as
  // it was.
  table_.enabled().fill(1);
  QPdfWriter wide(QString::fromStdString(dir.path() + "/wide.pdf"));
  wide.setResolution(96);
  QFont font("Times New Roman");
  font.setPixelSize(16);
  ASSERT_GT(table_.EnabledWidth(), wide.width());
  const int wide_pages = PrintItinerary(&wide, &table_, kPrintNormal, font);
  EXPECT_EQ(wide.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_GE(wide_pages, 2 * pages);
  EXPECT_EQ(wide_pages % pages, 0) << "every band of lines on as many pages across";
}

TEST(ReportSettings, RoundTripKeepsOtherKeysAndRefusesBadOrder) {
  TempDir dir;
  const std::string path = dir.path() + "/map.ini";
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, "[DB_SETTINGS]\r\nOther=1\r\n[X]\r\nY=2\r\n"));
  ItineraryTable table;
  gdi::LogFont font;
  {
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_TRUE(LoadItinerarySettings(ini, "DB_SETTINGS", &table, &font));  // defaults
    EXPECT_EQ(font.face_name, "Times New Roman");
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.height, -16);
    table.widths()[3] = 77;
    std::swap(table.order()[0], table.order()[5]);
    font.face_name = "Arial";
    SaveItinerarySettings(&ini, "DB_SETTINGS", table, font);
    ASSERT_TRUE(ini.Save());
  }
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("DB_SETTINGS", "Other", ""), "1");
  EXPECT_EQ(ini.GetString("X", "Y", ""), "2");
  EXPECT_EQ(ini.GetString("DB_SETTINGS", "ReportFontData", ""), "-16,0,0,0,700,0,0,0,0,3,2,1,18");
  ItineraryTable loaded;
  gdi::LogFont loaded_font;
  ASSERT_TRUE(LoadItinerarySettings(ini, "DB_SETTINGS", &loaded, &loaded_font));
  EXPECT_EQ(loaded.widths(), table.widths());
  EXPECT_EQ(loaded.order(), table.order());
  EXPECT_EQ(loaded_font, font);

  // A repeated column in the order is refused; a short width list keeps the rest.
  ini.SetString("DB_SETTINGS", "ReportColOrder", "1,1,2");
  ini.SetString("DB_SETTINGS", "ReportColWidth", "5,6");
  ItineraryTable again;
  LoadItinerarySettings(ini, "DB_SETTINGS", &again, &loaded_font);
  EXPECT_EQ(again.order()[0], 0);
  EXPECT_EQ(again.widths()[0], 5);
  EXPECT_EQ(again.widths()[2], 94);
}

}  // namespace
}  // namespace tebin
