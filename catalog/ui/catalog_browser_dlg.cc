#include "catalog/ui/catalog_browser_dlg.h"

#include <QHeaderView>

#include "catalog/engine/catalog_set.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"
#include "catalog/ui/catalog_ui_host.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/ui/dialog_texts.h"

namespace tebin {

CCatalogBrowserDlg::CCatalogBrowserDlg(CCatalogSet* catalogs, CatalogUiHost* host, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs), host_(host), pages_(catalogs, host, &record, &element) {
  RegisterControlClass("pagetab", [](const ControlTemplate&, QWidget* p) -> QWidget* { return new CPageTabCtrl(p); });
  RegisterControlClass("rowlist", [](const ControlTemplate&, QWidget* p) -> QWidget* {
    auto* list = new CRowListCtrl(p);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
  });
  BindCommand(kAddId, [this] { OnAdd(); });
  BindCommand(kModifyId, [this] { OnModify(); });
  BindCommand(kDeleteId, [this] { OnDelete(); });
  BindCommand(kGoToId, [this] { OnGoTo(); });
  pages_.place().SetOnNameChanged([this](const std::string& text) { OnNameTyped(text); });
}

CRowListCtrl* CCatalogBrowserDlg::list() const { return dynamic_cast<CRowListCtrl*>(Item(kListId)); }

bool CCatalogBrowserDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  pages_.Create(this, tab);
  if (CRowListCtrl* rows = list()) {
    rows->setColumnCount(3);
    rows->setHeaderLabels({ToQString(DialogText("Nome")), ToQString(DialogText("Via")), ToQString(DialogText("Luogo"))});
    for (int c = 0; c < 3; ++c) rows->setColumnWidth(c, widths[c]);
    rows->setSortingEnabled(true);
    rows->sortByColumn(0, Qt::AscendingOrder);
    // Sorting makes the header clickable: the rows keep the name order.
    rows->header()->setSectionsClickable(false);
    rows->header()->setSortIndicatorShown(false);
    QObject::connect(rows, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  }
  ShowItem(kMoreId, false);
  UpdateButtons();
  {
    WaitCursor wait;
    CCatalogTable* table = nullptr;
    const int rc = catalogs_->OpenTable(record.Id, &table);
    if (rc != 0) {
      if (host_ != nullptr) host_->ShowDbError(rc);
    } else {
      for (uint32_t id = 1; id <= record.MaxElementId; ++id)
        if (table->Exists(id) != 0) InsertRow(id);
    }
  }
  dde_request = goto_request = 0;
  pages_.place().address_changed = 1;
  pages_.place().allow_missing = allow_missing;
  pages_.Load();
  UpdateCaption();
  return true;
}

std::array<std::string, 3> CCatalogBrowserDlg::FillRowTexts(uint32_t id) {
  CCatalogTable* table = nullptr;
  if (catalogs_->OpenTable(record.Id, &table) != 0) return {};
  std::string street = table->GetStreet(id);
  const uint16_t number = table->GetHouseNumber(id);
  if (number != 0) street += "  " + std::to_string(number);
  return {table->GetName(id), street, table->GetZoneName(id)};
}

void CCatalogBrowserDlg::InsertRow(uint32_t id) {
  CRowListCtrl* rows = list();
  if (rows == nullptr) return;
  const std::array<std::string, 3> texts = FillRowTexts(id);
  auto* item = new QTreeWidgetItem();
  for (int c = 0; c < 3; ++c) item->setText(c, ToQString(texts[c]));
  item->setData(0, Qt::UserRole, static_cast<quint32>(id));
  const bool blocked = rows->blockSignals(true);
  rows->addTopLevelItem(item);
  rows->blockSignals(blocked);
}

uint32_t CCatalogBrowserDlg::SelectedId() const {
  CRowListCtrl* rows = list();
  if (rows == nullptr) return 0;
  const QList<QTreeWidgetItem*> selected = rows->selectedItems();
  return selected.size() == 1 ? selected.front()->data(0, Qt::UserRole).toUInt() : 0;
}

void CCatalogBrowserDlg::UpdateButtons() {
  const bool selected = SelectedId() != 0;
  EnableItem(kModifyId, selected);
  EnableItem(kDeleteId, selected);
  EnableItem(kGoToId, selected);
  EnableItem(kAddId, true);
}

void CCatalogBrowserDlg::UpdateCaption() {
  const int rows = list() != nullptr ? list()->RowCount() : 0;
  setWindowTitle(ToQString(record.Name + " - " + std::to_string(rows) + " " + DialogText("elementi")));
}

void CCatalogBrowserDlg::OnSelectionChanged() {
  UpdateButtons();
  const uint32_t id = SelectedId();
  if (id == 0) return;
  CCatalogTable* table = nullptr;
  if (catalogs_->OpenTable(record.Id, &table) != 0) return;
  table->ReadElement(id, &element);
  pages_.place().address_changed = 0;
  pages_.Load();
}

void CCatalogBrowserDlg::OnAdd() {
  pages_.place().address_changed = 1;
  // The shown element's id is not the new one's: the description waits.
  if (!pages_.Check(false)) return;
  pages_.Store();
  CatalogElement added = element;
  added.HasDescription = 0;
  int rc = catalogs_->AddElement(record.Id, &added);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  WriteNewElementDescription(catalogs_, host_, record.Id, &added, pages_.notes().text());
  if (const CatalogRecord* r = catalogs_->Record(record.Id)) record = *r;
  InsertRow(added.Id);
  UpdateCaption();
}

void CCatalogBrowserDlg::OnModify() {
  const uint32_t id = SelectedId();
  if (id == 0 || !pages_.Check(true)) return;
  pages_.Store();
  element.Id = id;
  const int rc = catalogs_->ModifyElement(record.Id, element);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  CRowListCtrl* rows = list();
  const bool blocked = rows->blockSignals(true);
  for (int i = 0; i < rows->RowCount(); ++i) {
    if (rows->topLevelItem(i)->data(0, Qt::UserRole).toUInt() != id) continue;
    const std::array<std::string, 3> texts = FillRowTexts(id);
    for (int c = 0; c < 3; ++c) rows->topLevelItem(i)->setText(c, ToQString(texts[c]));
  }
  rows->blockSignals(blocked);
}

void CCatalogBrowserDlg::OnDelete() {
  const uint32_t id = SelectedId();
  if (id == 0) return;
  if (ShowMessageBox("Cancellare questo elemento?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const int rc = catalogs_->DeleteElement(record.Id, id);
  if (rc != 0) {
    if (host_ != nullptr) host_->ShowDbError(rc);
    return;
  }
  CRowListCtrl* rows = list();
  const bool blocked = rows->blockSignals(true);
  for (int i = 0; i < rows->RowCount(); ++i)
    if (rows->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == id) delete rows->takeTopLevelItem(i);
  rows->clearSelection();
  rows->blockSignals(blocked);
  UpdateButtons();
  UpdateCaption();
}

void CCatalogBrowserDlg::OnGoTo() {
  if (SelectedId() == 0) return;
  OnOK();
  goto_request = 1;
}

void CCatalogBrowserDlg::OnNameTyped(const std::string& text) {
  CRowListCtrl* rows = list();
  if (rows == nullptr || text.empty()) return;
  const QString typed = ToQString(text);
  for (int i = 0; i < rows->RowCount(); ++i) {
    if (rows->topLevelItem(i)->text(0).startsWith(typed, Qt::CaseInsensitive)) {
      rows->scrollToItem(rows->topLevelItem(i));
      return;
    }
  }
}

void CCatalogBrowserDlg::OnOK() {
  if (CRowListCtrl* rows = list())
    for (int c = 0; c < 3; ++c) widths[c] = rows->columnWidth(c);
  // Only the tick is taken: the fields are checked where they are stored
  // (Aggiungi, Modifica), and Chiudi stores none of them.
  CElementPlacePage& place = pages_.place();
  if (place.built()) place.allow_missing = place.IsButtonChecked(CElementPlacePage::kAllowMissingId) ? 1 : 0;
  allow_missing = place.allow_missing;
  WaitCursor wait;
  EndDialog(IDOK);
}

void CCatalogBrowserDlg::OnPaint(QPainter&) { SetHelpContext(608); }

}  // namespace tebin
