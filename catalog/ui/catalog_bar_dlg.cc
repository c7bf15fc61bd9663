#include "catalog/ui/catalog_bar_dlg.h"

#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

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
  const std::string path = host->ImageFolder() + name;
  QImage image(ToQString(path));
  if (image.isNull()) return pixmap;
  // Magenta is the catalog pictures' transparent colour.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
  }
  QPainter painter(&pixmap);
  const QSize size = image.size().scaled(width, height, Qt::KeepAspectRatio);
  painter.drawImage(QRect((width - size.width()) / 2, (height - size.height()) / 2, size.width(), size.height()),
                    image);
  return pixmap;
}

CCatalogBarDlg::CCatalogBarDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host) {
  SetTutorialHints({15});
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
    list->setIconSize(QSize(20, 20));
    list->setSortingEnabled(true);
    for (const CatalogRecord& r : catalogs_->records()) {
      if (r.Id == 0) continue;
      auto* item = new QListWidgetItem(QIcon(CatalogIconPixmap(catalogs_, host_, r.Id, 20, 20)), ToQString(r.Name));
      item->setData(Qt::UserRole, r.Id);
      item->setSizeHint(QSize(0, 22));
      list->addItem(item);
    }
    for (const ElementCondition& c : conditions.conditions())
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toUInt() == c.catalog_id) list->item(i)->setSelected(true);
    QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
  }
  if (!window_rect.isEmpty()) setGeometry(window_rect);
  UpdateOk();
  return true;
}

void CCatalogBarDlg::UpdateOk() {
  auto* list = ItemAs<QListWidget>(kListId);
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

void CCatalogBarDlg::OnPaint(QPainter&) { SetHelpContext(611); }

}  // namespace tebin
