// The stored segment selections as the zone survey reads them: each entry
// of the network's archive loaded once and kept while the survey tests its
// segments and nodes against it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/conditions/condition_list.h"
#include "netedit/engine/selection_archive.h"
#include "netdb/names/zone_survey.h"

namespace tebin {

class CNetDB;
class ElementNames;

class ArchiveSurveySelections final : public SurveySelections {
 public:
  // Every pointer must outlive this object.
  ArchiveSurveySelections(SelectionArchive* archive, CNetDB* db, ElementNames* names)
      : archive_(archive), db_(db), names_(names) {}

  uint32_t Count() override;
  bool Load(uint32_t i, std::string* name) override;
  bool Matches(uint32_t i, int kind, uint32_t id) override;

 private:
  SelectionArchive* archive_;
  CNetDB* db_;
  ElementNames* names_;
  std::map<uint32_t, CSegmentConditionList> loaded_;
};

}  // namespace tebin
