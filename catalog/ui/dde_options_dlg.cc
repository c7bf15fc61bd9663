#include "catalog/ui/dde_options_dlg.h"

#include <QListWidget>

#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

CDdeOptionsDlg::CDdeOptionsDlg(QWidget* parent) : Dialog(kTemplateId, parent) {
  BindCommand(kAllId, [this] {
    if (auto* list = ItemAs<QListWidget>(kFieldListId)) list->selectAll();
  });
  BindCommand(kBrowseId, [this] {
    FileDialogRequest request;
    request.filter = "*.EXE|*.exe||";
    request.flags = OFN_FILEMUSTEXIST;
    request.parent = this;
    if (RunFileDialog(request) == IDOK && !request.path.empty()) SetItemPath(kClientId, request.path);
  });
}

bool CDdeOptionsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* list = ItemAs<QListWidget>(kFieldListId)) {
    list->clear();
    for (size_t i = 0; i < kElementLineFields; ++i) {
      list->addItem(ToQString(kElementLineLabels[i]));
      list->item(static_cast<int>(i))->setSelected(flags[i] != 0);
    }
    list->scrollToTop();
  }
  return true;
}

void CDdeOptionsDlg::OnOK() {
  if (auto* list = ItemAs<QListWidget>(kFieldListId))
    for (size_t i = 0; i < kElementLineFields; ++i) flags[i] = list->item(static_cast<int>(i))->isSelected() ? 1 : 0;
  Dialog::OnOK();
}

void CDdeOptionsDlg::OnPaint(QPainter&) { SetHelpContext(3); }

}  // namespace tebin
