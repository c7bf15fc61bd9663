#include "foundation/listwnd/columns_dlg.h"

#include <QListWidget>

#include "foundation/listwnd/style_dialogs.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

CColumnsDlg::CColumnsDlg(std::vector<ColumnDef>* columns, QWidget* parent)
    : Dialog(kTemplateId, parent), columns_(columns) {}

CColumnsDlg::~CColumnsDlg() { DropDialogFocus(this); }

QListWidget* CColumnsDlg::list() const { return ItemAs<QListWidget>(kListId); }

bool CColumnsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  QListWidget* box = list();
  if (!box) return true;
  box->clear();
  for (size_t i = 0; i < columns_->size(); ++i) {
    const ColumnDef& c = (*columns_)[i];
    auto* item = new QListWidgetItem(ToQString(c.caption));
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(c.shown ? Qt::Checked : Qt::Unchecked);
    box->addItem(item);
  }
  box->scrollToTop();
  return true;
}

void CColumnsDlg::OnOK() {
  if (QListWidget* box = list()) {
    for (int row = 0; row < box->count(); ++row) {
      const QListWidgetItem* item = box->item(row);
      bool ok = false;
      const int index = item->data(Qt::UserRole).toInt(&ok);
      if (ok && index >= 0 && index < static_cast<int>(columns_->size()))
        (*columns_)[static_cast<size_t>(index)].shown = item->checkState() == Qt::Checked ? 1 : 0;
    }
  }
  EndDialog(IDOK);
}

}  // namespace tebin
