// What the catalog element tools (14-18) of the tool dispatcher do to the
// catalogs. The dispatcher handles the mouse (the pick radius, the dragged
// box, the confined cursor, the invalidated marker areas) and knows an
// element only by its catalog, id and position; the element dialog, the
// stored records, their labels on the map and the address a moved element
// takes are the document's, behind this interface.
#pragma once

#include <cstdint>

#include "foundation/geo/geo_point.h"

namespace tebin {

struct PickedElement {
  uint16_t catalog = 0;
  uint32_t id = 0;
  GeoPoint position;
};

class ElementTools {
 public:
  virtual ~ElementTools() = default;

  // The first element of the shown catalogs whose position lies within
  // `reach` (GeoPoint units) of `at` on each axis; false when none.
  virtual bool FindElementAt(GeoPoint at, double reach, PickedElement* element) = 0;
  // Tool 14: the element dialog for a new element at `position`; a
  // confirmed element is stored and drawn, a refusal shown.
  virtual void AddElement(GeoPoint position) = 0;
  // Tool 15, once the user agreed: 0 or the catalog's result code.
  virtual int DeleteElement(const PickedElement& element) = 0;
  // Tool 16's drop: the element moves to `to`; with `take_address` it also
  // takes the network's street, zone and codes there. It is drawn again
  // wherever it ends up; a refusal is shown.
  virtual void MoveElement(const PickedElement& element, GeoPoint to, bool take_address) = 0;
  // Tools 17 (`modify`) and 18: the element dialog on the element; a
  // confirmed modification is stored. The element is drawn again.
  virtual void EditElement(const PickedElement& element, bool modify) = 0;
};

}  // namespace tebin
