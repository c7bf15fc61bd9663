#include "ui/summary_lists.h"

#include <cmath>

#include <QLocale>

#include "listwnd/column_def.h"
#include "listwnd/xlist_view.h"
#include "ui/report_settings.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {

constexpr size_t kMaxNumberText = 29;

std::string Cut(std::string text) {
  if (text.size() > kMaxNumberText) text.clear();  // a number that does not fit is no number
  return text;
}

std::string ListDefault(int count, const char* value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string(value);
  return text;
}

std::string OrderDefault(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i);
  return text;
}

}  // namespace

std::string FormatLocaleCount(uint32_t value) {
  return Cut(FromQString(QLocale().toString(static_cast<qulonglong>(value))));
}

std::string FormatLocaleNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  return Cut(FromQString(QLocale().toString(value, 'f', 2)));
}

void SummaryListBase::LoadSettings(const IniFile& ini, const char* section) {
  CXListView* view = list_view();
  if (!view) return;
  std::vector<ColumnDef> columns = view->columns();
  const int n = static_cast<int>(columns.size());
  if (n == 0) return;
  std::vector<int32_t> widths(n), visible(n), order(n);
  for (int i = 0; i < n; ++i) {
    widths[i] = columns[i].width;
    visible[i] = columns[i].shown;
    order[i] = view->column_order()[i];
  }
  ParseIntList(ini.GetString(section, prefix_ + "ColWidth", ListDefault(n, "100")), widths.data(), n);
  ParseIntList(ini.GetString(section, prefix_ + "ColVisible", ListDefault(n, "1")), visible.data(), n);
  ParseIntList(ini.GetString(section, prefix_ + "ColOrder", OrderDefault(n)), order.data(), n);
  std::vector<int> display;
  for (int i = 0; i < n; ++i) {
    columns[i].width = std::clamp<int32_t>(widths[i], 0, kMaxColumnWidth);
    columns[i].shown = static_cast<uint8_t>(visible[i] & 0x0F);
    display.push_back(order[i]);
  }
  // The list view applies a layout as a whole (it repairs a bad order).
  IniFile layout;
  layout.SetString("L", "K", FormatColumnLayout(columns, display));
  view->LoadColumnLayout(layout, "L", "K");

  gdi::LogFont font;
  const std::string data = ini.GetString(section, prefix_ + "FontData", "-16,0,0,0,400,0,0,0,0,3,2,1,18");
  const std::string name = ini.GetString(section, prefix_ + "FontName", "Times New Roman");
  if (!data.empty() && !name.empty() && ParseFontData(data, name, &font)) {
    SetListFont(font);
    gdi::LogFont bold = font;
    CreateBoldFont(bold);
    if (list_document()) list_document()->UpdateAllViews(nullptr, kHintListFonts, nullptr);
  }
}

void SummaryListBase::SaveSettings(IniFile* ini, const char* section) const {
  CXListView* view = list_view();
  if (!view) return;
  const std::vector<ColumnDef>& columns = view->columns();
  const int n = static_cast<int>(columns.size());
  std::vector<int32_t> widths(n), visible(n), order(n);
  for (int i = 0; i < n; ++i) {
    widths[i] = columns[i].width;
    visible[i] = columns[i].shown;
    order[i] = i < static_cast<int>(view->column_order().size()) ? view->column_order()[i] : i;
  }
  ini->SetString(section, prefix_ + "ColWidth", FormatIntList(widths.data(), n));
  ini->SetString(section, prefix_ + "ColVisible", FormatIntList(visible.data(), n));
  ini->SetString(section, prefix_ + "ColOrder", FormatIntList(order.data(), n));
  ini->SetString(section, prefix_ + "FontData", FormatFontData(list_font()));
  ini->SetString(section, prefix_ + "FontName", list_font().face_name);
}

int CTPReport::InitColumns(CXListView* view) {
  static const ColumnDef kColumns[] = {
      {"Zona", 100, 1, 0},      {"Citt\xe0", 100, 1, 0}, {"Localit\xe0", 100, 1, 0},
      {"Provincia", 100, 1, 0}, {"Abitanti", 100, 1, kColumnAlignRight}, {"Km", 100, 1, kColumnAlignRight},
  };
  return view->SetColumns(6, kColumns);
}

std::string CTPReport::GetCellText(int row, int column, uint8_t& style) {
  if (row < 0 || static_cast<size_t>(row) >= items_.size()) return {};
  const ReachSummaryRow& item = items_[row];
  style = item.kind;
  switch (column) {
    case 0: return std::to_string(item.band);
    case 1: return item.first;
    case 2: return item.second;
    case 3: return item.third;
    case 4: return FormatLocaleCount(item.inhabitants);
    case 5: return FormatLocaleNumber(item.distance * 0.1);
    default: return {};
  }
}

void CTPReport::SetItems(std::vector<ReachSummaryRow> items) {
  items_ = std::move(items);
  if (list_view()) RefreshRows();
}

int CPMReport::InitColumns(CXListView* view) {
  static const ColumnDef kColumns[] = {{"Informazione", 100, 1, 0}, {"Valore", 100, 1, kColumnAlignRight}};
  return view->SetColumns(2, kColumns);
}

std::string CPMReport::GetCellText(int row, int column, uint8_t& style) {
  if (row < 0 || static_cast<size_t>(row) >= items_.size()) return {};
  const InfoValueItem& item = items_[row];
  style = item.style;
  if (column == 0) return item.caption;
  if (column == 1) return FormatLocaleNumber(item.value);
  return {};
}

void CPMReport::SetItems(std::vector<InfoValueItem> items) {
  items_ = std::move(items);
  if (list_view()) RefreshRows();
}

}  // namespace tebin
