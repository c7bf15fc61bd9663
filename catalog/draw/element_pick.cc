#include "catalog/draw/element_pick.h"

#include <cmath>
#include <vector>

#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_match.h"
#include "view/route_draw/overlay_messages.h"

namespace tebin {
namespace {

bool WithinReach(int32_t value, int32_t centre, double reach) {
  return std::abs(static_cast<double>(value) - static_cast<double>(centre)) <= reach;
}

}  // namespace

bool FindElementAt(CatalogDrawHost& host, const GeoRect& visible_area, int32_t lon, int32_t lat, double reach,
                   CatalogElement* element, uint16_t* catalog) {
  CCatalogSet* set = host.catalogs();
  if (set == nullptr || element == nullptr || catalog == nullptr) return false;
  std::vector<uint16_t> collected;
  CollectConditionCatalogs(host.element_conditions(), *set, visible_area, &collected);
  OverlayMessages errors;
  for (const uint16_t id : collected) {
    CCatalogTable* table = nullptr;
    const int rc = set->OpenTable(id, &table);
    if (rc != kCatalogOk || table == nullptr) {
      errors.Note(host.DbErrorText(rc != kCatalogOk ? rc : kCatalogReadError));
      continue;
    }
    const uint32_t last = set->Record(id)->MaxElementId;
    for (uint32_t e = 1; e <= last; ++e) {
      if (!table->Exists(e)) continue;
      const int32_t elon = table->GetLongitude(e);
      const int32_t elat = table->GetLatitude(e);
      if (elon == kNoCoordinate || elat == kNoCoordinate) continue;
      if (WithinReach(elon, lon, reach) && WithinReach(elat, lat, reach) && table->ReadElement(e, element)) {
        *catalog = id;
        errors.Flush();
        return true;
      }
    }
  }
  errors.Flush();
  return false;
}

}  // namespace tebin
