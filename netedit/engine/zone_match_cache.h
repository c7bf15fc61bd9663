// Which segments and nodes satisfy the document's zone conditions. Each
// element is tested once, when first asked about, and the answer kept
// until the conditions or the network change (Invalidate), so that a
// drawing pass over a shown zone costs one test per element at most.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/conditions/condition_list.h"
#include "foundation/geo/geo_point.h"

namespace tebin {

class CNetDB;
class ElementNames;

class ZoneMatchCache {
 public:
  // The list and the network are borrowed and must outlive the cache's use;
  // null `db` or `names` matches nothing.
  void Attach(CNetDB* db, ElementNames* names, const CSegmentConditionList* list);
  void Detach() { Attach(nullptr, nullptr, nullptr); }
  // Forgets every answer.
  void Invalidate();

  bool HasConditions() const { return list_ != nullptr && list_->count() > 0; }
  bool SegmentMatches(uint32_t segment);
  bool NodeMatches(uint32_t node);
  // The rectangle of every matching element: both end nodes of a matching
  // segment, the position of a matching node. False when nothing matches.
  bool MatchingArea(GeoRect* area);

 private:
  enum : int8_t { kUnknown = -1, kNo = 0, kYes = 1 };
  bool Answer(std::vector<int8_t>* known, uint32_t id, bool segment);

  CNetDB* db_ = nullptr;
  ElementNames* names_ = nullptr;
  const CSegmentConditionList* list_ = nullptr;
  std::vector<int8_t> segments_;
  std::vector<int8_t> nodes_;
};

}  // namespace tebin
