#include "route/dialogs/report_print_dlg.h"

#include "route/dialogs/report_options_dlg.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/common_dialogs.h"

namespace tebin {

CReportPrintDlg::CReportPrintDlg(QPrinter* printer, int32_t* print_type, QWidget* parent)
    : printer_(printer), print_type_(print_type), parent_(parent) {}

int CReportPrintDlg::DoModal() {
  PrintDialogRequest request;
  request.printer = printer_;
  request.min_page = 1;
  request.max_page = 0;  // the page count is known once printing begins
  request.parent = parent_;
  request.extra_button = LoadResString(res::kStrReportPrintOptions);
  request.on_extra_button = [this](QWidget* dialog) { OnOptions(dialog); };
  return RunPrintDialog(request);
}

void CReportPrintDlg::OnOptions(QWidget* dialog) {
  int32_t type = *print_type_;
  if (options_dialog) {
    if (options_dialog(&type, dialog)) *print_type_ = type;
    return;
  }
  CReportOptionsDlg options(dialog ? dialog : parent_);
  options.print_type = type;
  options.export_mode = 0;
  if (options.DoModal() == IDOK) *print_type_ = options.print_type;
}

}  // namespace tebin
