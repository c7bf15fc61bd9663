#include "route/dialogs/report_options_dlg.h"
#include "tebin/res/control_ids.h"

namespace tebin {

bool CReportOptionsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  EnableItem(res::kCtlLargestNumberEdit, export_mode != 0);
  return true;
}

void CReportOptionsDlg::DoDataExchange(DataExchange& dx) {
  dx.Int(res::kCtlLargestNumberEdit, max_chars, 50, 1000);
  int type = print_type;
  dx.Radio(res::kCtlNormal, type);
  if (dx.saving() && !dx.failed()) print_type = type >= 0 ? type : 0;
  dx.Text(res::kCtlSeparatorEdit, separator, 1);
}

}  // namespace tebin
