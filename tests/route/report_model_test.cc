// The report windows' settings lists, summary columns and table geometry,
// without a window.
#include <gtest/gtest.h>

#include <array>

#include "route/report_model/int_list.h"
#include "route/report_model/report_geometry.h"
#include "route/report_model/summary_columns.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

TEST(IntList, ReadsUpToTheFirstTextThatIsNoNumber) {
  struct Case {
    const char* text;
    int read;
    std::array<int32_t, 4> values;  // what the four slots hold after, from {9,9,9,9}
  } cases[] = {
      {"1,2,3,4", 4, {1, 2, 3, 4}},
      {" 1 , -2 ,3", 3, {1, -2, 3, 9}},
      {"1,2,3,4,5", 4, {1, 2, 3, 4}},
      {"7", 1, {7, 9, 9, 9}},
      {"", 0, {9, 9, 9, 9}},
      {"1,x,3", 1, {1, 9, 9, 9}},
      {"1;2", 1, {1, 9, 9, 9}},
      {"2147483647,2147483648", 1, {2147483647, 9, 9, 9}},
      {"-2147483648", 1, {INT32_MIN, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<int32_t, 4> values = {9, 9, 9, 9};
    EXPECT_EQ(ParseIntList(c.text, values.data(), 4), c.read);
    EXPECT_EQ(values, c.values);
  }
}

TEST(IntList, FormatsWhatItReads) {
  const int32_t values[] = {0, -16, 700, 2147483647};
  const std::string text = FormatIntList(values, 4);
  EXPECT_EQ(text, "0,-16,700,2147483647");
  int32_t back[4] = {};
  ASSERT_EQ(ParseIntList(text, back, 4), 4);
  EXPECT_TRUE(std::equal(back, back + 4, values));
}

TEST(IntList, APermutationNamesEveryIndexOnce) {
  const int32_t good[] = {2, 0, 1};
  const int32_t repeated[] = {0, 0, 1};
  const int32_t outside[] = {0, 1, 3};
  const int32_t negative[] = {0, -1, 1};
  EXPECT_TRUE(IsPermutation(good, 3));
  EXPECT_FALSE(IsPermutation(repeated, 3));
  EXPECT_FALSE(IsPermutation(outside, 3));
  EXPECT_FALSE(IsPermutation(negative, 3));
  EXPECT_TRUE(IsPermutation(nullptr, 0));
}

NumberTexts FakeNumbers() {
  return {[](uint32_t v) { return 'n' + std::to_string(v); }, [](double v) { return 'm' + std::to_string(v); }};
}

TEST(SummaryColumns, ReachSummaryCellsFollowTheColumns) {
  ASSERT_EQ(ReachSummaryColumns().size(), 6u);
  EXPECT_EQ(ReachSummaryColumns()[4].alignment, kColumnAlignRight);
  ReachSummaryRow row;
  row.band = 3;
  row.kind = 1;
  row.first = "Vaduz";
  row.second = "Ebenholz";
  row.third = "FL";
  row.inhabitants = 5400;
  row.distance = 25;  // hundreds of metres
  const std::string expected[] = {"3", "Vaduz", "Ebenholz", "FL", "n5400", "m2.500000", ""};
  for (int column = 0; column < 7; ++column) {
    uint8_t style = 0;
    EXPECT_EQ(ReachSummaryCellText(row, column, FakeNumbers(), &style), expected[column]) << column;
    EXPECT_EQ(style, 1);
  }
}

TEST(SummaryColumns, InfoValueCellsAreCaptionAndMeasure) {
  ASSERT_EQ(InfoValueColumns().size(), 2u);
  const InfoValueItem item{2, "Lunghezza", 1.5};
  uint8_t style = 0;
  EXPECT_EQ(InfoValueCellText(item, 0, FakeNumbers(), &style), "Lunghezza");
  EXPECT_EQ(style, 2);
  EXPECT_EQ(InfoValueCellText(item, 1, FakeNumbers(), &style), "m1.500000");
  EXPECT_EQ(InfoValueCellText(item, 2, FakeNumbers(), &style), "");
}

TEST(SummaryColumns, ANumberTooLongForTheCellShowsNothing) {
  EXPECT_EQ(FitNumberText("1.234,50"), "1.234,50");
  EXPECT_EQ(FitNumberText(std::string(29, '9')), std::string(29, '9'));
  EXPECT_EQ(FitNumberText(std::string(30, '9')), "");
}

TEST(SummaryColumns, AbsentKeysGiveTheDefaultLayout) {
  IniFile ini;
  std::vector<ColumnDef> columns = ReachSummaryColumns();
  columns[0].width = 55;
  columns[1].shown = 0;
  std::vector<int> order = {5, 4, 3, 2, 1, 0};
  LoadListColumns(ini, "Report", "TPReport", &columns, &order);
  for (const ColumnDef& c : columns) {
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.shown, 1);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(SummaryColumns, StoredValuesAreClampedAndShortListsKeepTheRest) {
  IniFile ini;
  ini.SetString("Report", "PMReportColWidth", "-5,20000");
  ini.SetString("Report", "PMReportColVisible", "17");
  ini.SetString("Report", "PMReportColOrder", "1");
  std::vector<ColumnDef> columns = InfoValueColumns();
  std::vector<int> order = {0, 1};
  LoadListColumns(ini, "Report", "PMReport", &columns, &order);
  EXPECT_EQ(columns[0].width, 0);
  EXPECT_EQ(columns[1].width, kMaxColumnWidth);
  EXPECT_EQ(columns[0].shown, 1);  // 17 & 0x0F
  EXPECT_EQ(columns[1].shown, 1);  // kept
  EXPECT_EQ(order, (std::vector<int>{1, 1}));  // the list view repairs the order
}

TEST(SummaryColumns, SavedColumnsLoadBack) {
  std::vector<ColumnDef> columns = ReachSummaryColumns();
  columns[2].width = 240;
  columns[3].shown = 0;
  const std::vector<int> order = {1, 0, 2, 3, 5, 4};
  IniFile ini;
  SaveListColumns(&ini, "Report", "TPReport", columns, order);
  EXPECT_EQ(ini.GetString("Report", "TPReportColWidth", ""), "100,100,240,100,100,100");
  EXPECT_EQ(ini.GetString("Report", "TPReportColVisible", ""), "1,1,1,0,1,1");

  std::vector<ColumnDef> back = ReachSummaryColumns();
  std::vector<int> back_order(6, 0);
  LoadListColumns(ini, "Report", "TPReport", &back, &back_order);
  EXPECT_EQ(back_order, order);
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(back[i].width, columns[i].width) << i;
    EXPECT_EQ(back[i].shown, columns[i].shown) << i;
  }
}

// Columns 2 (width 50) and 0 (width 30) shown, in that order, from x = 14.
class ColumnStripTest : public ::testing::Test {
 protected:
  std::array<int32_t, 3> widths_ = {30, 999, 50};
  ColumnStrip strip_{{2, 0}, widths_, 14};
};

TEST_F(ColumnStripTest, FindsTheColumnAndTheBorderUnderX) {
  struct Case {
    int x, column, border;
  } cases[] = {
      {14, -1, -1},  // an edge belongs to no cell
      {15, 2, -1},  {54, 2, -1}, {55, 2, 2},  {64, -1, 2},  {73, 0, 2},
      {74, 0, -1},  {85, 0, 0},  {94, -1, 0}, {103, -1, 0}, {104, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strip_.ColumnAt(c.x), c.column) << c.x;
    EXPECT_EQ(strip_.BorderAt(c.x), c.border) << c.x;
  }
  EXPECT_EQ(strip_.RightEdge(2), 64);
  EXPECT_EQ(strip_.RightEdge(0), 94);
  EXPECT_EQ(strip_.RightEdge(1), 94);  // not shown: past the last column
}

TEST(ReportGeometry, ADraggedBorderNeverLeavesAnEmptyColumn) {
  EXPECT_EQ(DraggedColumnWidth(80, 100, 130), 110);
  EXPECT_EQ(DraggedColumnWidth(80, 100, 40), 20);
  EXPECT_EQ(DraggedColumnWidth(80, 100, 20), 10);
  EXPECT_EQ(DraggedColumnWidth(80, 100, -500), 10);
}

TEST(ReportGeometry, AMovedColumnTakesTheTargetsPlace) {
  std::array<uint8_t, 5> order = {0, 1, 2, 3, 4};
  EXPECT_TRUE(MoveColumn(order, 1, 3));
  EXPECT_EQ(order, (std::array<uint8_t, 5>{0, 2, 3, 1, 4}));
  EXPECT_TRUE(MoveColumn(order, 4, 0));
  EXPECT_EQ(order, (std::array<uint8_t, 5>{4, 0, 2, 3, 1}));
  EXPECT_FALSE(MoveColumn(order, 2, 2));
  EXPECT_FALSE(MoveColumn(order, 2, -1));
  EXPECT_FALSE(MoveColumn(order, 7, 2));
  EXPECT_EQ(order, (std::array<uint8_t, 5>{4, 0, 2, 3, 1}));
}

TEST(ReportGeometry, ScrollRangesEndAtTheTablesEdges) {
  EXPECT_EQ(HorizontalScrollRange(500, 600), 0);
  EXPECT_EQ(HorizontalScrollRange(600, 600), 40);
  // 10 lines of 18 pixels under an 18-pixel header: 198 pixels.
  EXPECT_EQ(VerticalScrollRange(10, 18, 198), 0);
  EXPECT_EQ(VerticalScrollRange(10, 18, 197), 18);  // whole lines only
  EXPECT_EQ(VerticalScrollRange(10, 18, 100), 108);
  EXPECT_EQ(VerticalScrollRange(0, 0, 10), 0);
  EXPECT_EQ(LineAtY(18, 0, 18, 18), 0);
  EXPECT_EQ(LineAtY(36, 0, 18, 18), 1);
  EXPECT_EQ(LineAtY(20, 36, 18, 18), 2);
}

}  // namespace
}  // namespace tebin
