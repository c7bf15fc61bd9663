// What the catalog drawing and the element pick need of the document: the
// catalog set, the element selection conditions and what matching them
// takes, the image folder the picture names are relative to, and the text
// of a catalog result code.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/conditions/condition_list.h"
#include "catalog/engine/element_match.h"

namespace tebin {

class CCatalogSet;

class CatalogDrawHost {
 public:
  virtual ~CatalogDrawHost() = default;
  // Null while the map set has no catalogs.
  virtual CCatalogSet* catalogs() = 0;
  // The document's element selection; empty: nothing is drawn or picked.
  virtual const CElementConditionList& element_conditions() = 0;
  // Zones and road-type names for the attribute tests (set may be left null:
  // the layer fills it in).
  virtual ElementMatchContext match_context() = 0;
  // The map set's image folder, ending with '/'.
  virtual std::string image_folder() = 0;
  // The error text of a catalog result code (the database error box's text).
  virtual std::string DbErrorText(int code) = 0;
};

}  // namespace tebin
