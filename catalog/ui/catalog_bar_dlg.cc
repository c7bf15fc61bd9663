#include "catalog/ui/catalog_bar_dlg.h"

#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "catalog/engine/catalog_lists.h"
#include "catalog/engine/catalog_set.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "catalog/ui/catalog_ui_host.h"

namespace tebin {

QPixmap CatalogIconPixmap(CCatalogSet* catalogs, CatalogUiHost* host, uint16_t catalog, int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  const CatalogRecord* r = catalogs->Record(catalog);
  const std::string name = r != nullptr && r->Icon != 0 ? catalogs->GetPictureName(r->Icon) : std::string();
  if (name.empty() || host == nullptr) return pixmap;
  QPainter painter(&pixmap);
  host->DrawPicture(&painter, QRect(0, 0, width, height), host->ImageFolder() + name, true);
  return pixmap;
}

CCatalogBarDlg::CCatalogBarDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host) {
  SetTutorialHints({kTutorialHint});
  BindCommand(kCloseId, [this] {
    window_rect = geometry();
    EndDialog(kCloseResult);
  });
  BindNotify(kListId, LBN_SELCHANGE, [this] { UpdateOk(); });
}

bool CCatalogBarDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* list = ItemAs<QListWidget>(kListId)) {
    list->clear();
    // A list of ticks: a click ticks or unticks one catalog and leaves the
    // others as they are.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setIconSize(QSize(20, 20));
    list->setSortingEnabled(true);
    for (const CatalogListItem& c : CatalogItems(*catalogs_)) {
      const auto id = static_cast<uint16_t>(c.id);
      auto* item = new QListWidgetItem(QIcon(CatalogIconPixmap(catalogs_, host_, id, 20, 20)), ToQString(c.text));
      item->setData(Qt::UserRole, id);
      item->setSizeHint(QSize(0, 22));
      // The box follows the selection; a click on it chooses like one on the name.
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
      list->addItem(item);
    }
    for (const ElementCondition& c : conditions.conditions())
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toUInt() == c.catalog_id) list->item(i)->setSelected(true);
    QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
  }
  // The bar is sized by the user (its template only places the controls)
  // and opens where it was left, never so narrow that a button is cut.
  QWidget* last_button = Item(kCloseId);
  const int buttons_width = last_button != nullptr ? last_button->geometry().right() + 3 : 0;
  setMinimumSize(QSize(std::max(120, buttons_width), 100));
  setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  if (!window_rect.isEmpty()) setGeometry(window_rect);
  PlaceList();
  UpdateOk();
  return true;
}

void CCatalogBarDlg::PlaceList() {
  auto* list = ItemAs<QListWidget>(kListId);
  QWidget* ok = Item(IDOK);
  if (list == nullptr || ok == nullptr) return;
  // Below the button row, one pixel wider than the window on both sides.
  const int top = ok->geometry().bottom() + 3;
  list->setGeometry(-1, top, width() + 2, std::max(0, height() - top + 1));
}

void CCatalogBarDlg::resizeEvent(QResizeEvent* event) {
  Dialog::resizeEvent(event);
  PlaceList();
}

void CCatalogBarDlg::UpdateOk() {
  auto* list = ItemAs<QListWidget>(kListId);
  // Each entry's box shows whether it is chosen.
  if (list != nullptr)
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setCheckState(list->item(i)->isSelected() ? Qt::Checked : Qt::Unchecked);
  EnableItem(IDOK, list != nullptr && !list->selectedItems().isEmpty());
}

void CCatalogBarDlg::OnOK() {
  window_rect = geometry();
  conditions.Clear();
  if (auto* list = ItemAs<QListWidget>(kListId)) {
    for (int i = 0; i < list->count(); ++i) {
      if (!list->item(i)->isSelected()) continue;
      ElementCondition c;
      c.catalog_id = static_cast<uint16_t>(list->item(i)->data(Qt::UserRole).toUInt());
      if (conditions.Add(c) < 0) {
        ShowMessageBox("Memoria insufficiente!", MB_OK | MB_ICONSTOP);
        break;
      }
    }
  }
  EndDialog(IDOK);
}

void CCatalogBarDlg::OnPaint(QPainter&) {
  SetHelpContext(611);
}

}  // namespace tebin
