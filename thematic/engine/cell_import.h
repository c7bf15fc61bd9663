// Import of polygon attribute values from a block of spreadsheet cells.
//
// The block comes through CellRange. On this system the spreadsheet is not
// driven live: the user saves the sheet (or the selected block) as a CSV
// file and CsvCellRange serves its cells. Each record (a column or a row of
// the block) starts with a polygon name; the cells after it are the values
// of consecutive attributes from the chosen first attribute on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "thematic/engine/gis_project.h"
#include "tebin/core/hooks.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// The value of one cell, by the types the spreadsheet hands out.
struct CellValue {
  enum Type : int { kEmpty = 0, kNull = 1, kI2 = 2, kI4 = 3, kR4 = 4, kR8 = 5, kText = 8, kUI1 = 17, kOther = 9999 };
  Type type = kEmpty;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // cp1252
};

// Text of a cell: empty, "\"Null\"", "%d" for the integer types, "%f" for
// reals (six decimals), the text itself; anything else gives empty.
std::string VariantToText(const CellValue& value);

// A rectangular block of cells, rows and columns counted from 1.
class CellRange {
 public:
  virtual ~CellRange() = default;
  virtual int32_t GetRowCount() const = 0;
  virtual int32_t GetColumnCount() const = 0;
  // False for a cell outside the range or absent in its row.
  virtual bool GetCell(int32_t row, int32_t column, CellValue* value) const = 0;
  // VariantToText of the cell; empty outside the range.
  std::string GetCellText(int32_t row, int32_t column) const;
};

// A line of the CSV input that did not fit the block.
struct BadRow {
  int32_t line = 0;  // 1-based line of the file
  std::string reason;
};

// Cells of a CSV file saved by the spreadsheet. The separator is ';' when
// the first line holds one (the spreadsheet's Italian setting), else ','.
// Quoted fields may hold separators, doubled quotes and line breaks. A field
// that reads as a whole decimal number (point as decimal mark) is a number,
// as the spreadsheet would report it; quoted fields stay text.
class CsvCellRange : public CellRange {
 public:
  // False with a message when the text is no CSV block (empty, unterminated
  // quote). Rows with a different number of fields than the first are kept
  // and listed in bad_rows(); their missing cells are absent.
  bool Parse(std::string_view text, std::string* error);

  int32_t GetRowCount() const override { return static_cast<int32_t>(rows_.size()); }
  int32_t GetColumnCount() const override { return columns_; }
  bool GetCell(int32_t row, int32_t column, CellValue* value) const override;
  const std::vector<BadRow>& bad_rows() const { return bad_rows_; }

 private:
  std::vector<std::vector<CellValue>> rows_;
  std::vector<int32_t> lines_;
  int32_t columns_ = 0;
  std::vector<BadRow> bad_rows_;
};

struct CellImportResult {
  int32_t imported = 0;
  int32_t not_found = 0;
  bool out_of_memory = false;
  // Records skipped because they cannot name a polygon (empty name).
  std::vector<int32_t> bad_records;  // 1-based record numbers
};

// Writes the block into the project's polygon values. `data_order` 0: the
// columns are the records (names in the first row); 1: the rows. An
// attribute below 1 counts as 1. A first cell reading "Nome" (any case)
// makes the first record a heading. Cells absent from a short CSV row write
// nothing; an empty cell writes an empty value. Marks the project modified.
CellImportResult ImportCells(CGisProject* project, const CellRange& range, int32_t data_order,
                             int32_t first_attribute, ProgressSink& progress);

// Message 63443 filled with the counts, followed by a line naming the bad
// records and rows when there are any.
std::string ImportReport(const CellImportResult& result, const std::vector<BadRow>& bad_rows);

inline constexpr size_t kMaxImportBytes = 64u << 20;

}  // namespace tebin
