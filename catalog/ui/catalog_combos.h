// The catalog lists put into combo boxes, as every catalog dialog and the
// route stop editor show them (item data: the catalog or element id).
#pragma once

#include <cstdint>

class QComboBox;

namespace tebin {

class CCatalogSet;
class XComboBox;

// Empties the box and adds the live catalogs in id order.
void FillCatalogCombo(QComboBox* box, const CCatalogSet* set);
// Empties the owner-built box (its edit text too) and lists the live
// catalogs' names in id order; the rows point at the set's records, so the
// box is refilled after the catalogs change.
void FillCatalogList(XComboBox* box, const CCatalogSet* set);
// Adds the catalog's elements in id order without emptying the box. The
// table's result code when it cannot be opened (the box as it was), else 0.
int FillElementCombo(QComboBox* box, CCatalogSet* set, uint16_t catalog);

}  // namespace tebin
