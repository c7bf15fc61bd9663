// The catalog lists that dialogs of several subsystems show: the live
// catalogs, the elements of one catalog, one element and its "catalog,
// element" text. Every dialog that lists catalogs or elements takes them
// from here rather than walking the records itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/engine/catalog_table.h"

namespace tebin {

class CCatalogSet;

// A list entry: its text and the id it stands for.
struct CatalogListItem {
  std::string text;
  uint32_t id = 0;
};

// The names of the live catalogs in id order.
std::vector<CatalogListItem> CatalogItems(const CCatalogSet& set);

// The names of the catalog's elements in id order, appended to *items. The
// table's result code when it cannot be opened (*items unchanged), else 0.
int ElementItems(CCatalogSet& set, uint16_t catalog, std::vector<CatalogListItem>* items);

// Opens the catalog's table and reads the element: the opening's result
// code, or 0 with the element read (5 when it has no record).
int ReadCatalogElement(CCatalogSet& set, uint16_t catalog, uint32_t element_id, CatalogElement* element);

// "catalog, element" of a stop or a row; "" when either is unknown.
std::string CatalogElementText(CCatalogSet& set, uint16_t catalog, uint32_t element_id);

}  // namespace tebin
