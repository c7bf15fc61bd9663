// Print and export options of the itinerary report (template 2028): the
// print type, and for exports the field separator and the longest line.
// The caller sets the members, runs the dialog and reads them back on IDOK.
#pragma once

#include <cstdint>
#include <string>

#include "tebin/ui/dialog.h"
#include "tebin/res/dialog_ids.h"

namespace tebin {

class CReportOptionsDlg : public Dialog {
 public:
  explicit CReportOptionsDlg(QWidget* parent = nullptr) : Dialog(res::kDlgReportOptions, parent) {}

  int32_t max_chars = 251;  // 50..1000
  int32_t print_type = 0;   // 0 normal, 1 window contents, 2 all details, 3 main points
  std::string separator = ";";
  int32_t export_mode = 0;  // 0: the line length is not asked (print use)

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
};

}  // namespace tebin
