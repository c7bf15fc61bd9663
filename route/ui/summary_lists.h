// The two summary list windows ("Resoconto") beside the itinerary, built on
// the shared list window: CTPReport lists the towns and localities a
// reachability calculation reached; CPMReport holds captioned values (no
// part of the program fills it, but it keeps its columns and settings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/reach_summary.h"
#include "route/report_model/summary_columns.h"
#include "foundation/listwnd/xlist_view.h"
#include "foundation/listwnd/xlist_wnd.h"

namespace tebin {

class IniFile;

// Number texts in the default locale: grouped digits, no decimals for
// counts; the locale's decimals for measures. Non-finite values give "0".
std::string FormatLocaleCount(uint32_t value);
std::string FormatLocaleNumber(double value);
// Both, as the list cells take them.
const NumberTexts& LocaleNumberTexts();

// The keys "<prefix>ColWidth", "<prefix>ColVisible", "<prefix>ColOrder",
// "<prefix>FontData", "<prefix>FontName" of a list window.
class SummaryListBase : public CXListWnd {
 public:
  explicit SummaryListBase(std::string prefix) : prefix_(std::move(prefix)) {}
  void LoadSettings(const IniFile& ini, const char* section);
  void SaveSettings(IniFile* ini, const char* section) const;

 private:
  std::string prefix_;
};

// A summary list of `Item` rows, with the columns and cell texts of the
// report model.
template <typename Item>
class SummaryList : public SummaryListBase {
 public:
  using Columns = std::vector<ColumnDef> (*)();
  using CellText = std::string (*)(const Item&, int, const NumberTexts&, uint8_t*);

  SummaryList(std::string prefix, Columns columns, CellText cell_text)
      : SummaryListBase(std::move(prefix)), columns_(columns), cell_text_(cell_text) {}

  int InitColumns(CXListView* view) override {
    const std::vector<ColumnDef> columns = columns_();
    return view->SetColumns(static_cast<int>(columns.size()), columns.data());
  }
  int GetRowCount() override { return static_cast<int>(items_.size()); }
  std::string GetCellText(int row, int column, uint8_t& style) override {
    if (row < 0 || static_cast<size_t>(row) >= items_.size()) return {};
    return cell_text_(items_[static_cast<size_t>(row)], column, LocaleNumberTexts(), &style);
  }

  // Replaces the rows and refreshes the window, its columns wide enough for
  // their texts.
  void SetItems(std::vector<Item> items) {
    items_ = std::move(items);
    if (!list_view()) return;
    RefreshRows();
    list_view()->WidenColumnsToTexts();
  }
  const std::vector<Item>& items() const { return items_; }

 private:
  Columns columns_;
  CellText cell_text_;
  std::vector<Item> items_;
};

class CTPReport : public SummaryList<ReachSummaryRow> {
 public:
  CTPReport() : SummaryList("TPReport", ReachSummaryColumns, ReachSummaryCellText) {}
};

class CPMReport : public SummaryList<InfoValueItem> {
 public:
  CPMReport() : SummaryList("PMReport", InfoValueColumns, InfoValueCellText) {}
};

}  // namespace tebin
