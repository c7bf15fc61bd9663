// The two summary list windows ("Resoconto") beside the itinerary, built on
// the shared list window: CTPReport lists the towns and localities a
// reachability calculation reached; CPMReport holds captioned values (no
// part of the program fills it, but it keeps its columns and settings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reach_summary.h"
#include "report_model/summary_columns.h"
#include "listwnd/xlist_wnd.h"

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

class CTPReport : public SummaryListBase {
 public:
  CTPReport() : SummaryListBase("TPReport") {}
  int InitColumns(CXListView* view) override;
  int GetRowCount() override { return static_cast<int>(items_.size()); }
  std::string GetCellText(int row, int column, uint8_t& style) override;

  // Replaces the rows and refreshes the window.
  void SetItems(std::vector<ReachSummaryRow> items);
  const std::vector<ReachSummaryRow>& items() const { return items_; }

 private:
  std::vector<ReachSummaryRow> items_;
};

class CPMReport : public SummaryListBase {
 public:
  CPMReport() : SummaryListBase("PMReport") {}
  int InitColumns(CXListView* view) override;
  int GetRowCount() override { return static_cast<int>(items_.size()); }
  std::string GetCellText(int row, int column, uint8_t& style) override;

  void SetItems(std::vector<InfoValueItem> items);

 private:
  std::vector<InfoValueItem> items_;
};

}  // namespace tebin
