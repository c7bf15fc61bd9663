#include "foundation/listwnd/column_def.h"

#include <algorithm>
#include <charconv>

#include "tebin/core/ini_file.h"

namespace tebin {

namespace {

bool ParseInt(std::string_view text, int64_t* out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::string FormatColumnLayout(const std::vector<ColumnDef>& columns, const std::vector<int>& order) {
  std::string out;
  for (int index : order) {
    if (index < 0 || index >= static_cast<int>(columns.size())) continue;
    if (!out.empty()) out += ',';
    const ColumnDef& c = columns[static_cast<size_t>(index)];
    out += std::to_string(index) + ':' + std::to_string(c.width) + ':' + (c.shown ? '1' : '0');
  }
  return out;
}

bool ParseColumnLayout(std::string_view value, std::vector<ColumnDef>* columns, std::vector<int>* order) {
  const int count = static_cast<int>(columns->size());
  std::vector<bool> named(static_cast<size_t>(count), false);
  std::vector<int> new_order;
  std::vector<ColumnDef> updated = *columns;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    std::string_view entry = value.substr(0, comma);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    const size_t c1 = entry.find(':');
    const size_t c2 = c1 == std::string_view::npos ? c1 : entry.find(':', c1 + 1);
    if (c2 == std::string_view::npos) continue;
    int64_t index, width, shown;
    if (!ParseInt(entry.substr(0, c1), &index) || !ParseInt(entry.substr(c1 + 1, c2 - c1 - 1), &width) ||
        !ParseInt(entry.substr(c2 + 1), &shown))
      continue;
    if (index < 0 || index >= count || named[static_cast<size_t>(index)]) continue;
    named[static_cast<size_t>(index)] = true;
    ColumnDef& c = updated[static_cast<size_t>(index)];
    c.width = static_cast<int32_t>(std::clamp<int64_t>(width, 0, kMaxColumnWidth));
    c.shown = shown != 0 ? 1 : 0;
    new_order.push_back(static_cast<int>(index));
  }
  if (new_order.empty()) return false;
  for (int i = 0; i < count; ++i)
    if (!named[static_cast<size_t>(i)]) new_order.push_back(i);
  *columns = std::move(updated);
  *order = std::move(new_order);
  return true;
}

void SaveColumnLayout(IniFile* ini, std::string_view section, std::string_view key,
                      const std::vector<ColumnDef>& columns, const std::vector<int>& order) {
  ini->SetString(section, key, FormatColumnLayout(columns, order));
}

bool LoadColumnLayout(const IniFile& ini, std::string_view section, std::string_view key,
                      std::vector<ColumnDef>* columns, std::vector<int>* order) {
  const auto value = ini.Find(section, key);
  return value && ParseColumnLayout(*value, columns, order);
}

}  // namespace tebin
