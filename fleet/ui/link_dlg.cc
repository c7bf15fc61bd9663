#include "fleet/ui/link_dlg.h"

#include <QLineEdit>

namespace tebin {

CLinkDlg::CLinkDlg(FleetLinkSettings s, QWidget* parent) : Dialog(kTemplateId, parent), settings(std::move(s)) {}

bool CLinkDlg::OnInitDialog() {
  const bool ok = Dialog::OnInitDialog();
  if (auto* name = ItemAs<QLineEdit>(kName)) name->setReadOnly(name_read_only_);
  return ok;
}

void CLinkDlg::DoDataExchange(DataExchange& dx) {
  dx.Text(kName, settings.service_name, static_cast<int>(kMaxServiceNameChars));
  dx.Text(kPath, settings.program_path, static_cast<int>(kMaxServiceNameChars));
}

void CLinkDlg::OnPaint(QPainter&) {
  if (!first_paint_) return;
  auto hook = std::move(first_paint_);
  first_paint_ = nullptr;
  hook();
}

}  // namespace tebin
