// Shared pieces of the list-window tests: a report whose cells are
// generated and whose cell requests are counted. The application and the
// project's resources come from tests/support.
#pragma once

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/listwnd/xlist_view.h"
#include "foundation/listwnd/xlist_wnd.h"
#include "tests/support/dialog_test.h"
#include "tests/support/qt_test_app.h"
#include "tebin/ui/resources.h"

namespace tebin::testing {

class TestReport : public CXListWnd {
 public:
  std::vector<ColumnDef> defs;
  int rows = 0;
  std::function<std::string(int, int)> text;  // default "r<row>c<column>"
  std::set<int> bold_rows;

  int requests = 0;
  int min_row = INT_MAX;
  int max_row = -1;
  bool out_of_range = false;

  void ResetCounts() {
    requests = 0;
    min_row = INT_MAX;
    max_row = -1;
  }

  int InitColumns(CXListView* view) override {
    return view->SetColumns(static_cast<int>(defs.size()), defs.data());
  }
  int GetRowCount() override { return rows; }
  std::string GetCellText(int row, int column, uint8_t& style) override {
    ++requests;
    if (row < 0 || row >= rows || column < 0 || column >= static_cast<int>(defs.size())) {
      out_of_range = true;
      return {};
    }
    min_row = std::min(min_row, row);
    max_row = std::max(max_row, row);
    style = bold_rows.count(row) ? 1 : 0;
    if (text) return text(row, column);
    return 'r' + std::to_string(row) + 'c' + std::to_string(column);
  }
};

inline std::vector<ColumnDef> ThreeColumns() {
  return {{"Luogo", 120, 1, 0}, {"Km", 60, 1, kColumnAlignRight}, {"Tempo", 80, 1, 0}};
}

}  // namespace tebin::testing
