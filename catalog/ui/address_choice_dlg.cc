#include "catalog/ui/address_choice_dlg.h"

#include <QListWidget>

#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

bool CAddressChoiceDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* list = ItemAs<QListWidget>(kListId)) {
    list->clear();
    for (const auto& [text, id] : candidates_) {
      auto* item = new QListWidgetItem(ToQString(text), list);
      item->setData(Qt::UserRole, id);
    }
  }
  return true;
}

void CAddressChoiceDlg::OnOK() {
  auto* list = ItemAs<QListWidget>(kListId);
  QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
  if (item == nullptr || !item->isSelected()) return;
  segment = item->data(Qt::UserRole).toUInt();
  EndDialog(IDOK);
}

void CAddressChoiceDlg::OnPaint(QPainter&) { SetHelpContext(3); }

}  // namespace tebin
