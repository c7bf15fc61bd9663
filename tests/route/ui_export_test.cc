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
  ItineraryPrintMetrics zero;  // no paper, no font, no lines
  g = ComputeItineraryPages(zero);
  EXPECT_EQ(g.page_count(), 1);
}

// Pages across are slices of exactly one page width, laid side by side
// whatever the columns: page n starts c page widths right of the table's
// (or the window's) left, c = (n-1) % across, below b usable heights,
// b = (n-1) / across.
TEST(ItineraryPageGeometry, PagesAcrossAreSlicesOfOnePageWidth) {
  struct Origin {
    int page, x, y;
  };
  const struct {
    const char* name;
    int type;
    double scale_x;
    int width;     // enabled width, or the window's client width for type 1
    int scroll_x;  // type 1
    int across;
    std::vector<Origin> origins;
  } cases[] = {
      {"one page wide", kPrintNormal, 1, 1000, 0, 1, {{1, 0, 0}, {2, 0, 920}, {3, 0, 1840}}},
      {"a pixel wider", kPrintNormal, 1, 1001, 0, 2, {{1, 0, 0}, {2, 1000, 0}, {3, 0, 920}, {6, 1000, 1840}}},
      {"scaled to three pages", kPrintNormal, 2, 1200, 0, 3, {{2, 1000, 0}, {3, 2000, 0}, {4, 0, 920}}},
      {"a column cut at each edge", kPrintNormal, 2, 2300, 0, 5, {{2, 1000, 0}, {5, 4000, 0}, {6, 0, 920}}},
      // The window scrolled by 64 pixels: 100 printed pixels from the view's left.
      {"window contents", kPrintWindow, 2, 700, 64, 2, {{1, 100, 80}, {2, 1100, 80}, {3, 100, 1000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItineraryPrintMetrics m;
    m.type = c.type;
    m.scale_x = c.scale_x;
    m.scale_y = 2;
    m.page_res_x = 1000;
    m.page_res_y = 1000;
    m.font_text_height = 18;  // lines of 40, usable height 920
    m.enabled_width = c.width;
    m.printed_lines = 50;  // 3 down
    m.client_width = c.width;
    m.window_lines = 30;  // from 80: 2 down
    m.scroll_x = c.scroll_x;
    m.scroll_y = 45;
    const ItineraryPageGeometry g = ComputeItineraryPages(m);
    ASSERT_EQ(g.usable_height, 920);
    EXPECT_EQ(g.pages_across, c.across);
    for (const Origin& o : c.origins) {
      SCOPED_TRACE(o.page);
      EXPECT_LE(o.page, g.page_count());
      EXPECT_EQ(g.Origin(o.page).x, o.x);
      EXPECT_EQ(g.Origin(o.page).y, o.y);
    }
  }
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
  // it was. Columns of three fifths of a page cross most pages' edges: they
  // are cut there rather than moved to the next page.
  table_.enabled().fill(1);
  const struct {
    const char* name;
    int fifths_of_a_page;  // every column's width; 0: the default widths
  } cases[] = {{"the default widths", 0}, {"columns of three fifths of a page", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPdfWriter wide(QString::fromStdString(dir.path() + "/wide.pdf"));
    wide.setResolution(96);
    if (c.fifths_of_a_page) table_.widths().fill(wide.width() * c.fifths_of_a_page / 5);
    QFont font("Times New Roman");
    font.setPixelSize(16);
    ASSERT_GT(table_.EnabledWidth(), wide.width());
    const int wide_pages = PrintItinerary(&wide, &table_, kPrintNormal, font);
    EXPECT_EQ(wide.pageLayout().orientation(), QPageLayout::Portrait);
    // At 96 dots per inch the table prints at its screen width: as many
    // pages across as whole or begun page widths.
    const int across = (table_.EnabledWidth() + wide.width() - 1) / wide.width();
    EXPECT_GE(across, 2);
    EXPECT_EQ(wide_pages, across * pages) << "every band of lines on " << across << " pages across";
  }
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
