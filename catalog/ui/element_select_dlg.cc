#include "catalog/ui/element_select_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_match.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/help.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

CElementSelectDlg::CElementSelectDlg(const CCatalogSet* catalogs, QWidget* parent)
    : Dialog(kTemplateId, parent), catalogs_(catalogs) {
  BindCommand(kAddId, [this] { OnAdd(); });
  BindCommand(kDeleteId, [this] { OnDelete(); });
  BindCommand(kCloseId, [this] { EndDialog(kCloseResult); });
  BindNotify(kAttributeListId, CBN_SELCHANGE, [this] { SetupValueBox(); });
  BindNotify(kConditionListId, LBN_SELCHANGE, [this] { UpdateButtons(); });
}

std::string CElementSelectDlg::CatalogName(uint16_t id) const {
  const CatalogRecord* r = catalogs_ != nullptr ? catalogs_->Record(id) : nullptr;
  return r != nullptr ? r->Name : std::string();
}

bool CElementSelectDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* box = ItemAs<QComboBox>(kCatalogListId)) {
    box->clear();
    if (catalogs_ != nullptr)
      for (const CatalogRecord& r : catalogs_->records())
        if (r.Id != 0) box->addItem(ToQString(r.Name), r.Id);
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  }
  if (auto* box = ItemAs<QComboBox>(kAttributeListId)) {
    box->clear();
    for (size_t i = 0; i < kElementAttributeLabels.size(); ++i)
      box->addItem(ToQString(kElementAttributeLabels[i]), static_cast<int>(i));
    box->setCurrentIndex(0);
  }
  if (auto* box = ItemAs<QComboBox>(kOperatorListId)) {
    box->clear();
    for (const char* op : kConditionOperatorTexts) box->addItem(ToQString(op));
    box->setCurrentIndex(0);
  }
  SetupValueBox();
  if (auto* list = ItemAs<QListWidget>(kConditionListId)) {
    list->clear();
    for (const ElementCondition& c : conditions.conditions())
      list->addItem(ToQString(ElementConditionText(c, CatalogName(c.catalog_id))));
  }
  ShowItem(kCloseId, show_close != 0);
  UpdateButtons();
  return true;
}

void CElementSelectDlg::SetupValueBox() {
  auto* box = ItemAs<QComboBox>(kValueBoxId);
  auto* attributes = ItemAs<QComboBox>(kAttributeListId);
  if (box == nullptr) return;
  box->clear();
  box->setEditText(QString());
  if (attributes == nullptr || attributes->currentIndex() < 0 || !values_) return;
  for (const std::string& name : values_(static_cast<uint8_t>(attributes->currentData().toInt())))
    box->addItem(ToQString(name));
  if (box->count() > 0) box->setCurrentIndex(0);
}

void CElementSelectDlg::OnAdd() {
  auto* catalogs = ItemAs<QComboBox>(kCatalogListId);
  auto* attributes = ItemAs<QComboBox>(kAttributeListId);
  auto* operators = ItemAs<QComboBox>(kOperatorListId);
  if (catalogs == nullptr || attributes == nullptr || operators == nullptr) return;
  if (catalogs->currentIndex() < 0 || attributes->currentIndex() < 0) return;
  ElementCondition c;
  c.catalog_id = static_cast<uint16_t>(catalogs->currentData().toUInt());
  c.attribute = static_cast<uint8_t>(attributes->currentData().toInt());
  c.comparison = static_cast<uint8_t>(std::max(0, operators->currentIndex()));
  c.value = ItemText(kValueBoxId).substr(0, ElementCondition::kMaxValueLength);
  if (conditions.Add(c) < 0) {
    ShowMessageBox("Memoria insufficiente!", MB_OK | MB_ICONSTOP);
    return;
  }
  if (auto* list = ItemAs<QListWidget>(kConditionListId))
    list->addItem(ToQString(ElementConditionText(c, CatalogName(c.catalog_id))));
  UpdateButtons();
}

void CElementSelectDlg::OnDelete() {
  auto* list = ItemAs<QListWidget>(kConditionListId);
  if (list == nullptr) return;
  const int row = list->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= conditions.count()) return;
  delete list->takeItem(row);
  conditions.RemoveAt(static_cast<size_t>(row));
  list->setCurrentRow(-1);
  UpdateButtons();
}

void CElementSelectDlg::UpdateButtons() {
  auto* list = ItemAs<QListWidget>(kConditionListId);
  EnableItem(kDeleteId, list != nullptr && list->currentRow() >= 0 && !list->selectedItems().isEmpty());
  EnableItem(IDOK, conditions.count() > 0);
}

void CElementSelectDlg::OnPaint(QPainter&) { SetHelpContext(708); }

}  // namespace tebin
