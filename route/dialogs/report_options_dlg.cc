#include "dialogs/report_options_dlg.h"

namespace tebin {

bool CReportOptionsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  EnableItem(3590, export_mode != 0);
  return true;
}

void CReportOptionsDlg::DoDataExchange(DataExchange& dx) {
  dx.Int(3590, max_chars, 50, 1000);
  int type = print_type;
  dx.Radio(3728, type);
  if (dx.saving() && !dx.failed()) print_type = type >= 0 ? type : 0;
  dx.Text(3867, separator, 1);
}

}  // namespace tebin
