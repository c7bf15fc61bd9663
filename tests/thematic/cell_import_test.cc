#include "thematic/engine/cell_import.h"

#include <gtest/gtest.h>

#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

class CellImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddNamed("Roma", {});
    AddNamed("Milano", {"1", "2"});
    AddNamed("roma", {"x"});  // same name: only the first receives values
  }
  void AddNamed(const std::string& name, std::vector<std::string> values) {
    project_.AddPolygon({{0, 0}, {1, 0}, {1, 1}}, name);
    project_.Polygons.back().Values = std::move(values);
  }
  CsvCellRange Parse(const std::string& csv) {
    CsvCellRange range;
    std::string error;
    EXPECT_TRUE(range.Parse(csv, &error)) << error;
    return range;
  }

  testing::RecordingHooks hooks_;
  CGisProject project_;
};

TEST(CellText, FollowsTheCellType) {
  auto make = [](CellValue::Type type, int64_t integer, double real, std::string text) {
    CellValue v;
    v.type = type;
    v.integer = integer;
    v.real = real;
    v.text = std::move(text);
    return v;
  };
  struct Case {
    CellValue value;
    const char* text;
  } cases[] = {
      {make(CellValue::kEmpty, 0, 0, ""), ""},
      {make(CellValue::kNull, 0, 0, ""), "\"Null\""},
      {make(CellValue::kI2, -7, 0, ""), "-7"},
      {make(CellValue::kI4, 123456, 0, ""), "123456"},
      {make(CellValue::kR8, 0, 1234, ""), "1234.000000"},
      {make(CellValue::kR8, 0, 12.5, ""), "12.500000"},
      {make(CellValue::kText, 0, 0, "abc"), "abc"},
      {make(CellValue::kUI1, 200, 0, ""), "200"},
      {make(CellValue::kOther, 5, 0, "x"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(VariantToText(c.value), c.text) << c.text;
}

TEST(CsvCells, ParsesSeparatorsQuotesAndNumbers) {
  CsvCellRange range;
  std::string error;
  ASSERT_TRUE(range.Parse("Nome;Pop\r\n\"Reggio; Emilia\";12.5\n\"Say \"\"hi\"\"\";\"12\"\n\n", &error)) << error;
  EXPECT_EQ(range.GetRowCount(), 3);
  EXPECT_EQ(range.GetColumnCount(), 2);
  EXPECT_EQ(range.GetCellText(2, 1), "Reggio; Emilia");
  EXPECT_EQ(range.GetCellText(2, 2), "12.500000");
  EXPECT_EQ(range.GetCellText(3, 1), "Say \"hi\"");
  EXPECT_EQ(range.GetCellText(3, 2), "12");  // quoted: text
  EXPECT_EQ(range.GetCellText(4, 1), "");    // outside: nothing read
  EXPECT_EQ(range.GetCellText(0, 0), "");
  EXPECT_TRUE(range.bad_rows().empty());
}

TEST(CsvCells, RefusesBrokenInputAndListsRaggedRows) {
  CsvCellRange range;
  std::string error;
  EXPECT_FALSE(range.Parse("", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(range.Parse("a,b\n\"open,c\n", &error));
  EXPECT_NE(error.find("2"), std::string::npos) << error;
  ASSERT_TRUE(range.Parse("a,b,c\nd\ne,f,g,h\n", &error));
  ASSERT_EQ(range.bad_rows().size(), 2u);
  EXPECT_EQ(range.bad_rows()[0].line, 2);
  EXPECT_EQ(range.bad_rows()[1].line, 3);
  EXPECT_EQ(range.GetColumnCount(), 4);
  CellValue v;
  EXPECT_FALSE(range.GetCell(2, 2, &v));  // absent, not empty
}

TEST_F(CellImportTest, RowsAsRecordsWithHeadingAndFirstAttribute) {
  // Names in the first column; "NOME" heading skipped; values to attributes 3..5.
  CsvCellRange range = Parse("NOME,a,b,c\nMilano,10,,x\nTorino,1,2,3\nROMA,7,8,9\n");
  const CellImportResult r = ImportCells(&project_, range, 1, 3, NullProgress());
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.not_found, 1);
  EXPECT_EQ(project_.Polygons[1].Values,
            (std::vector<std::string>{"1", "2", "10.000000", "", "x"}));
  EXPECT_EQ(project_.Polygons[0].Values,
            (std::vector<std::string>{"", "", "7.000000", "8.000000", "9.000000"}));
  EXPECT_EQ(project_.Polygons[2].Values, (std::vector<std::string>{"x"}));
  EXPECT_EQ(project_.IsModified, 1);
}

TEST_F(CellImportTest, ColumnsAsRecordsAndBadRecords) {
  // Names in the first row; an unnamed column is a bad record, never the
  // first polygon without a name.
  AddNamed("", {"keep"});
  CsvCellRange range = Parse("Milano,,Roma\n5,6,7\n");
  const CellImportResult r = ImportCells(&project_, range, 0, 1, NullProgress());
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.not_found, 0);
  EXPECT_EQ(r.bad_records, (std::vector<int32_t>{2}));
  EXPECT_EQ(project_.Polygons[1].Values, (std::vector<std::string>{"5.000000", "2"}));
  EXPECT_EQ(project_.Polygons[0].Values, (std::vector<std::string>{"7.000000"}));
  EXPECT_EQ(project_.Polygons[3].Values, (std::vector<std::string>{"keep"}));
  const std::string report = ImportReport(r, range.bad_rows());
  EXPECT_NE(report.find("Record importati: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("Nomi non trovati: 0"), std::string::npos) << report;
  EXPECT_NE(report.find("record 2"), std::string::npos) << report;
}

TEST_F(CellImportTest, ShortRowsWriteNothingForTheirMissingCells) {
  CsvCellRange range = Parse("Milano,9,9\nRoma\n");
  ASSERT_EQ(range.bad_rows().size(), 1u);
  const CellImportResult r = ImportCells(&project_, range, 1, 0 /* taken as 1 */, NullProgress());
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(project_.Polygons[1].Values, (std::vector<std::string>{"9.000000", "9.000000"}));
  EXPECT_TRUE(project_.Polygons[0].Values.empty());
  EXPECT_NE(ImportReport(r, range.bad_rows()).find("riga 2"), std::string::npos);
}

}  // namespace
}  // namespace tebin
