// One column of a list window, and the saving of the user's column layout
// (order, widths, shown flags) in a settings file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tebin {

class IniFile;

// A column definition: the input of CXListView::SetColumns and the view's
// own copy, which keeps the user's width and shown changes.
struct ColumnDef {
  std::string caption;  // heading text, cp1252
  int32_t width = 0;    // screen pixels
  uint8_t shown : 4 = 1;      // check state in the column dialog; non-zero: shown
  uint8_t alignment : 4 = 0;  // kColumnAlignRight: texts right-aligned; else left
};

constexpr uint8_t kColumnAlignRight = 2;

// The user's layout of a table: the column indexes in header order (every
// column once, hidden ones included) with the definitions.
//
// Settings value, one entry per column in header order:
//   "<index>:<width>:<shown>,<index>:<width>:<shown>,..."   e.g. "0:80:1,2:120:1,1:60:0"
std::string FormatColumnLayout(const std::vector<ColumnDef>& columns, const std::vector<int>& order);
// Applies a settings value to `columns` and `order` (order is rebuilt as a
// full permutation). Entries naming no column, repeating one or holding no
// numbers are skipped; columns the value does not name keep their
// definition and follow in definition order. Widths are clamped to
// 0..kMaxColumnWidth. False (nothing changed) when no entry was usable.
bool ParseColumnLayout(std::string_view value, std::vector<ColumnDef>* columns, std::vector<int>* order);

constexpr int32_t kMaxColumnWidth = 10000;

// Through an INI file: one key of one section.
void SaveColumnLayout(IniFile* ini, std::string_view section, std::string_view key,
                      const std::vector<ColumnDef>& columns, const std::vector<int>& order);
bool LoadColumnLayout(const IniFile& ini, std::string_view section, std::string_view key,
                      std::vector<ColumnDef>* columns, std::vector<int>* order);

}  // namespace tebin
