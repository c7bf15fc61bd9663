#include "view/dispatch/object_choice_dlg.h"

#include <QCloseEvent>
#include <QTreeWidget>

#include "tebin/core/hooks.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

CObjectChoiceDlg::CObjectChoiceDlg(QWidget* parent) : Dialog(kTemplate, parent) {
  BindNotify(kList, NM_DBLCLK, [this] {
    if (list() != nullptr && !list()->selectedItems().isEmpty()) CloseWithSelection();
  });
}

QTreeWidget* CObjectChoiceDlg::list() const { return ItemAs<QTreeWidget>(kList); }

bool CObjectChoiceDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (QTreeWidget* view = list()) {
    view->setIconSize(QSize(16, 16));
    for (const Item& item : items) {
      auto* row = new QTreeWidgetItem(view, QStringList{ToQString(item.text)});
      if (item.image < kImageCount) row->setIcon(0, CurrentResources().Icon(kFirstIcon + item.image));
    }
    if (view->topLevelItemCount() > 0) view->setCurrentItem(view->topLevelItem(0));
  }
  move(anchor_x + kAnchorOffset, y());
  return true;
}

void CObjectChoiceDlg::OnOK() {
  choice = -1;
  EndDialog(IDOK);
}

void CObjectChoiceDlg::OnCancel() {
  choice = -1;
  EndDialog(IDCANCEL);
}

void CObjectChoiceDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  CloseWithSelection();
}

void CObjectChoiceDlg::CloseWithSelection() {
  choice = -1;
  if (QTreeWidget* view = list()) {
    const QList<QTreeWidgetItem*> selected = view->selectedItems();
    if (!selected.isEmpty()) choice = view->indexOfTopLevelItem(selected.front());
  }
  EndDialog(IDOK);
}

}  // namespace tebin
