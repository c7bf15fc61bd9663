#include "route/report_model/summary_columns.h"

#include <algorithm>

#include "route/report_model/int_list.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

constexpr size_t kMaxNumberText = 29;

std::string RepeatedList(int count, const char* value) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(i ? "," : "").append(value);
  return text;
}

std::string IndexList(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(i ? "," : "").append(std::to_string(i));
  return text;
}

}  // namespace

std::string FitNumberText(std::string text) {
  if (text.size() > kMaxNumberText) text.clear();
  return text;
}

std::vector<ColumnDef> ReachSummaryColumns() {
  return {
      {LoadResString(res::kStrZone, "Zona"), 100, 1, 0},
      {LoadResString(res::kStrTown, "Citt\xe0"), 100, 1, 0},
      {LoadResString(res::kStrLocality, "Localit\xe0"), 100, 1, 0},
      {LoadResString(res::kStrProvince, "Provincia"), 100, 1, 0},
      {LoadResString(res::kStrInhabitants, "Abitanti"), 100, 1, kColumnAlignRight},
      {"Km", 100, 1, kColumnAlignRight},
  };
}

std::vector<ColumnDef> InfoValueColumns() {
  return {{LoadResString(res::kStrInformation, "Informazione"), 100, 1, 0},
          {LoadResString(res::kStrValue, "Valore"), 100, 1, kColumnAlignRight}};
}

std::string ReachSummaryCellText(const ReachSummaryRow& row, int column, const NumberTexts& numbers, uint8_t* style) {
  *style = row.kind;
  switch (column) {
    case 0: return std::to_string(row.band);
    case 1: return row.first;
    case 2: return row.second;
    case 3: return row.third;
    case 4: return numbers.count(row.inhabitants);
    case 5: return numbers.measure(row.distance * 0.1);  // hundreds of metres to km
    default: return {};
  }
}

std::string InfoValueCellText(const InfoValueItem& item, int column, const NumberTexts& numbers, uint8_t* style) {
  *style = item.style;
  if (column == 0) return item.caption;
  if (column == 1) return numbers.measure(item.value);
  return {};
}

void LoadListColumns(const IniFile& ini, const char* section, const std::string& prefix,
                     std::vector<ColumnDef>* columns, std::vector<int>* order) {
  const int n = static_cast<int>(columns->size());
  if (n == 0) return;
  order->resize(static_cast<size_t>(n));
  std::vector<int32_t> widths(n), visible(n), display(n);
  for (int i = 0; i < n; ++i) {
    widths[i] = (*columns)[i].width;
    visible[i] = (*columns)[i].shown;
    display[i] = (*order)[i];
  }
  ParseIntList(ini.GetString(section, prefix + "ColWidth", RepeatedList(n, "100")), widths.data(), n);
  ParseIntList(ini.GetString(section, prefix + "ColVisible", RepeatedList(n, "1")), visible.data(), n);
  ParseIntList(ini.GetString(section, prefix + "ColOrder", IndexList(n)), display.data(), n);
  for (int i = 0; i < n; ++i) {
    (*columns)[i].width = std::clamp<int32_t>(widths[i], 0, kMaxColumnWidth);
    (*columns)[i].shown = static_cast<uint8_t>(visible[i] & 0x0F);
    (*order)[i] = display[i];
  }
}

void SaveListColumns(IniFile* ini, const char* section, const std::string& prefix,
                     const std::vector<ColumnDef>& columns, const std::vector<int>& order) {
  const int n = static_cast<int>(columns.size());
  std::vector<int32_t> widths(n), visible(n), display(n);
  for (int i = 0; i < n; ++i) {
    widths[i] = columns[i].width;
    visible[i] = columns[i].shown;
    display[i] = i < static_cast<int>(order.size()) ? order[i] : i;
  }
  ini->SetString(section, prefix + "ColWidth", FormatIntList(widths.data(), n));
  ini->SetString(section, prefix + "ColVisible", FormatIntList(visible.data(), n));
  ini->SetString(section, prefix + "ColOrder", FormatIntList(display.data(), n));
}

}  // namespace tebin
