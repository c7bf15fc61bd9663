// The catalog element under a click: the first element of the selected
// catalogs (collected within the visible area, in their collected order,
// lower ids first) whose position lies within `reach` of the point on both
// axes. The selection's attribute tests do not apply: every element of a
// collected catalog can be picked.
#pragma once

#include <cstdint>

#include "catalog/draw/catalog_draw_host.h"
#include "foundation/geo/geo_point.h"

namespace tebin {

struct CatalogElement;

// True with the element read from its table and its catalog id. A catalog
// that cannot be opened is passed over; its error is shown once, after
// the search.
bool FindElementAt(CatalogDrawHost& host, const GeoRect& visible_area, int32_t lon, int32_t lat, double reach,
                   CatalogElement* element, uint16_t* catalog);

}  // namespace tebin
