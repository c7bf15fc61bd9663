#include "catalog/ui/catalog_combos.h"

#include <QComboBox>

#include "catalog/engine/catalog_lists.h"
#include "catalog/engine/catalog_set.h"
#include "foundation/ui/xcombo_box.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

void FillCatalogCombo(QComboBox* box, const CCatalogSet* set) {
  if (box == nullptr) return;
  box->clear();
  if (set == nullptr) return;
  for (const CatalogListItem& item : CatalogItems(*set)) box->addItem(ToQString(item.text), item.id);
}

void FillCatalogList(XComboBox* box, const CCatalogSet* set) {
  if (box == nullptr) return;
  box->ResetContent(1);
  if (set != nullptr)
    for (const CatalogListItem& item : CatalogItems(*set)) box->AddItem(item.text.c_str());
  box->SetCount(static_cast<int>(box->items().size()));
}

int FillElementCombo(QComboBox* box, CCatalogSet* set, uint16_t catalog) {
  if (box == nullptr || set == nullptr) return kCatalogNotOpened;
  std::vector<CatalogListItem> items;
  const int rc = ElementItems(*set, catalog, &items);
  if (rc != kCatalogOk) return rc;
  for (const CatalogListItem& item : items) box->addItem(ToQString(item.text), item.id);
  return kCatalogOk;
}

}  // namespace tebin
