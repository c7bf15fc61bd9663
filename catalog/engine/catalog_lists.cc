#include "catalog/engine/catalog_lists.h"

#include "catalog/engine/catalog_set.h"

namespace tebin {

std::vector<CatalogListItem> CatalogItems(const CCatalogSet& set) {
  std::vector<CatalogListItem> items;
  for (const CatalogRecord& r : set.records())
    if (r.Id != 0) items.push_back({r.Name, r.Id});
  return items;
}

int ElementItems(CCatalogSet& set, uint16_t catalog, std::vector<CatalogListItem>* items) {
  CCatalogTable* table = nullptr;
  const int rc = set.OpenTable(catalog, &table);
  if (rc != kCatalogOk) return rc;
  const CatalogRecord* record = set.Record(catalog);
  const uint32_t last = record != nullptr ? record->MaxElementId : 0;
  for (uint32_t id = 1; id <= last; ++id)
    if (table->Exists(id) != 0) items->push_back({table->GetName(id), id});
  return kCatalogOk;
}

int ReadCatalogElement(CCatalogSet& set, uint16_t catalog, uint32_t element_id, CatalogElement* element) {
  CCatalogTable* table = nullptr;
  const int rc = set.OpenTable(catalog, &table);
  if (rc != kCatalogOk) return rc;
  // An element that is not there is no success: the caller would show a
  // cleared record as if it were the element.
  return table->ReadElement(element_id, element) ? kCatalogOk : kCatalogReadError;
}

std::string CatalogElementText(CCatalogSet& set, uint16_t catalog, uint32_t element_id) {
  const CatalogRecord* record = set.Record(catalog);
  CatalogElement element;
  if (record == nullptr || ReadCatalogElement(set, catalog, element_id, &element) != kCatalogOk) return {};
  return record->Name + ", " + element.Name;
}

}  // namespace tebin
