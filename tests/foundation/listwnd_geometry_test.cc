#include <gtest/gtest.h>

#include "foundation/listwnd/column_def.h"
#include "foundation/listwnd/list_geometry.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/messages.h"

namespace tebin {
namespace {

TEST(ListGeometryTest, ScrollMaximaFollowTheFormulas) {
  EXPECT_EQ(HorizontalScrollMax(16, 500, 300), 216);
  EXPECT_EQ(HorizontalScrollMax(16, 200, 300), 0);
  // 20 rows of pitch 18 = 360; 360 - 200 + 20 + 16 = 196 -> 198 (11 pitches).
  EXPECT_EQ(VerticalScrollMax(18, 20, 200, 20, 16), 198);
  EXPECT_EQ(VerticalScrollMax(18, 0, 200, 20, 16), 0);
  // A huge table stays within int and on a whole pitch.
  const int big = VerticalScrollMax(1000, 2000000000, 500, 20, 16);
  EXPECT_GT(big, 0);
  EXPECT_EQ(big % 1000, 0);
}

TEST(ListGeometryTest, VisibleRowsStopAtTheTableEnd) {
  const RowSpan a = VisibleRows(0, 18, 180, 1000000);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.count, 11);
  const RowSpan b = VisibleRows(18 * 500000 + 7, 18, 180, 1000000);
  EXPECT_EQ(b.first, 500000);
  EXPECT_EQ(b.count, 11);
  const RowSpan c = VisibleRows(18 * 995, 18, 180, 1000);
  EXPECT_EQ(c.first, 995);
  EXPECT_EQ(c.count, 5);
  EXPECT_EQ(VisibleRows(18 * 2000, 18, 180, 1000).count, 0);
}

TEST(ListGeometryTest, ScrollCodes) {
  struct Case {
    bool vertical;
    int code, thumb, expected;
  } cases[] = {
      {false, SB_LINELEFT, 0, 920},   {false, SB_LINERIGHT, 0, 1080},  {false, SB_PAGELEFT, 0, 600},
      {false, SB_PAGERIGHT, 0, 1400}, {false, SB_LEFT, 0, 600},        {false, SB_RIGHT, 0, 1400},
      {false, SB_THUMBTRACK, 37, 37}, {false, SB_ENDSCROLL, 0, 1000},  {true, SB_LINEUP, 0, 982},
      {true, SB_LINEDOWN, 0, 1018},   {true, SB_TOP, 0, 982},          {true, SB_BOTTOM, 0, 1018},
      {true, SB_PAGEUP, 0, 838},      {true, SB_PAGEDOWN, 0, 1162},    {true, SB_THUMBPOSITION, 40, 36},
      {true, SB_ENDSCROLL, 0, 1000},
  };
  for (const Case& c : cases) {
    const int got = c.vertical ? VerticalScrollTarget(c.code, c.thumb, 1000, 18, 170)
                               : HorizontalScrollTarget(c.code, c.thumb, 1000, 500);
    EXPECT_EQ(got, c.expected) << "vertical " << c.vertical << " code " << c.code;
  }
}

PrintMetrics Metrics(std::vector<int> widths, int rows) {
  PrintMetrics m;
  m.page_width = 1000;
  m.page_height = 1000;
  m.row_height = 16;  // pitch 18
  m.widths = std::move(widths);
  m.row_count = rows;
  return m;
}

TEST(ListGeometryTest, TwiceAsWideAndOneAndAHalfPagesLongIsFourPages) {
  // Printable 1000 - 18 = 982; rows height per page (982 - 20) / 18 * 18 = 954 (53 rows).
  const PrintLayout layout(Metrics({1000, 1000}, 80));
  EXPECT_EQ(layout.rows_height_per_page(), 954);
  EXPECT_EQ(layout.rows_per_page(), 53);
  EXPECT_EQ(layout.pages_across(), 2);
  EXPECT_EQ(layout.pages_down(), 2);
  ASSERT_EQ(layout.page_count(), 4);
  // Across first: 1 and 2 hold the first rows, 3 and 4 the rest.
  EXPECT_EQ(layout.PageRow(2), 1);
  EXPECT_EQ(layout.PageColumn(2), 2);
  EXPECT_EQ(layout.PageRow(3), 2);
  EXPECT_EQ(layout.PageColumn(3), 1);
  EXPECT_EQ(layout.RowsRect(4).left, 1000);
  EXPECT_EQ(layout.RowsRect(4).top, 954);
  EXPECT_EQ(layout.PageRectOf(4).top, 954 - 20);
  EXPECT_EQ(layout.RowsOnPage(3).first, 53);
  EXPECT_EQ(layout.RowsOnPage(3).count, 27);
}

TEST(ListGeometryTest, PrinterResolutionScalesEveryLength) {
  PrintMetrics m = Metrics({100, 150}, 10);
  m.printer_dpi_x = 300;  // 3.125 x
  m.printer_dpi_y = 600;  // 6.25 x
  const PrintLayout layout(m);
  EXPECT_EQ(layout.row_height(), 100);
  EXPECT_EQ(layout.v_margin(), 6);
  EXPECT_EQ(layout.row_pitch(), 112);
  EXPECT_EQ(layout.h_margin(), 6);
  EXPECT_EQ(layout.header_height(), 125);
  EXPECT_EQ(layout.column_left(1), 312);
  EXPECT_EQ(layout.total_width(), 781);
}

TEST(ListGeometryTest, DegenerateTablesNeverDivideByZero) {
  // No shown column: zero wide, one page across.
  const PrintLayout empty(Metrics({}, 100));
  EXPECT_EQ(empty.total_width(), 0);
  EXPECT_EQ(empty.pages_across(), 1);
  EXPECT_EQ(empty.pages_down(), 2);
  // No rows: one page of headings.
  EXPECT_EQ(PrintLayout(Metrics({100}, 0)).page_count(), 1);
  // Paper shorter than the header: still one row per page.
  PrintMetrics tiny = Metrics({100}, 5);
  tiny.page_height = 10;
  tiny.page_width = 0;
  const PrintLayout small(tiny);
  EXPECT_EQ(small.rows_per_page(), 1);
  EXPECT_EQ(small.pages_down(), 5);
  // No font height.
  PrintMetrics flat = Metrics({100}, 5);
  flat.row_height = 0;
  flat.v_margin = 0;
  EXPECT_GE(PrintLayout(flat).row_pitch(), 1);
}

TEST(ColumnLayoutTest, RoundTripsThroughAnIniFile) {
  std::vector<ColumnDef> columns = {{"A", 50, 1, 0}, {"B", 60, 1, 2}, {"C", 70, 1, 0}};
  std::vector<int> order = {2, 0, 1};
  columns[1].shown = 0;
  columns[2].width = 133;
  IniFile ini;
  ini.Parse("[Altro]\r\nx=1\r\n");
  SaveColumnLayout(&ini, "Itinerario", "Colonne", columns, order);
  EXPECT_EQ(ini.GetString("Itinerario", "Colonne"), "2:133:1,0:50:1,1:60:0");

  IniFile reread;
  reread.Parse(ini.Render());
  std::vector<ColumnDef> fresh = {{"A", 10, 1, 0}, {"B", 10, 1, 2}, {"C", 10, 1, 0}};
  std::vector<int> fresh_order = {0, 1, 2};
  ASSERT_TRUE(LoadColumnLayout(reread, "Itinerario", "Colonne", &fresh, &fresh_order));
  EXPECT_EQ(fresh_order, order);
  EXPECT_EQ(fresh[0].width, 50);
  EXPECT_EQ(fresh[1].width, 60);
  EXPECT_EQ(fresh[1].shown, 0);
  EXPECT_EQ(fresh[1].alignment, 2);
  EXPECT_EQ(fresh[2].width, 133);
  EXPECT_EQ(reread.GetString("Altro", "x"), "1");
}

TEST(ColumnLayoutTest, BadValuesChangeOnlyWhatIsValid) {
  struct Case {
    const char* value;
    bool applied;
    std::vector<int> order;
    std::vector<int> widths;
  } cases[] = {
      {"", false, {0, 1, 2}, {10, 20, 30}},
      {"junk", false, {0, 1, 2}, {10, 20, 30}},
      {"9:50:1,-1:50:1", false, {0, 1, 2}, {10, 20, 30}},
      {"2:99:1", true, {2, 0, 1}, {10, 20, 99}},
      {"1:5:1,1:7:1,x:1:1,0:99999:1", true, {1, 0, 2}, {10000, 5, 30}},
      {"0:-4:1, 2 : 8 : 0", true, {0, 2, 1}, {0, 20, 8}},
  };
  for (const Case& c : cases) {
    std::vector<ColumnDef> columns = {{"A", 10, 1, 0}, {"B", 20, 1, 0}, {"C", 30, 1, 0}};
    std::vector<int> order = {0, 1, 2};
    EXPECT_EQ(ParseColumnLayout(c.value, &columns, &order), c.applied) << c.value;
    EXPECT_EQ(order, c.order) << c.value;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(columns[i].width, c.widths[i]) << c.value << " column " << i;
  }
}

}  // namespace
}  // namespace tebin
