// The two summary lists beside the itinerary, without their windows: the
// columns they start with, the text of each cell, and their column settings
// ("<prefix>ColWidth", "<prefix>ColVisible", "<prefix>ColOrder": one
// comma-separated value per column, in definition order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "route/engine/reach_summary.h"
#include "foundation/listwnd/column_def.h"

namespace tebin {

class IniFile;

// One captioned value of the second list.
struct InfoValueItem {
  uint8_t style = 0;
  std::string caption;  // at most 50 characters
  double value = 0;
};

// Number texts in the user's locale, supplied by the window layer: a count
// without decimals, a measure with the locale's decimals.
struct NumberTexts {
  std::function<std::string(uint32_t)> count;
  std::function<std::string(double)> measure;
};

// A locale's number text as a cell shows it: empty when it is longer than a
// cell's number field holds (a number that does not fit is no number).
std::string FitNumberText(std::string text);

// Zone, town, locality, province, inhabitants, km.
std::vector<ColumnDef> ReachSummaryColumns();
// Caption, value.
std::vector<ColumnDef> InfoValueColumns();

// The text of a cell, empty past the last column; `style` gets the row's
// style (the summary row's kind).
std::string ReachSummaryCellText(const ReachSummaryRow& row, int column, const NumberTexts& numbers, uint8_t* style);
std::string InfoValueCellText(const InfoValueItem& item, int column, const NumberTexts& numbers, uint8_t* style);

// Reads the three column keys of `prefix` over `columns` (widths clamped to
// 0..kMaxColumnWidth, shown flags to 4 bits) and `order` (the display order,
// one entry per column). Absent keys give widths of 100, every column shown
// and the definition order; a short value keeps the current entries after it.
void LoadListColumns(const IniFile& ini, const char* section, const std::string& prefix,
                     std::vector<ColumnDef>* columns, std::vector<int>* order);
// Writes the three keys; an order shorter than the columns is completed
// with the definition order.
void SaveListColumns(IniFile* ini, const char* section, const std::string& prefix,
                     const std::vector<ColumnDef>& columns, const std::vector<int>& order);

}  // namespace tebin
