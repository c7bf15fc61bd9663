#include "netedit/engine/archive_survey.h"

#include "netedit/engine/segment_matching.h"
#include "netdb/enumerate/net_enumerator.h"

namespace tebin {

uint32_t ArchiveSurveySelections::Count() { return archive_->CountSelections(nullptr, nullptr); }

bool ArchiveSurveySelections::Load(uint32_t i, std::string* name) {
  if (i >= SelectionArchive::kMaxSelections) return false;
  CSegmentConditionList list;
  if (!archive_->LoadSelection(static_cast<uint8_t>(i), &list)) return false;
  *name = list.name();
  loaded_[i] = std::move(list);
  return true;
}

bool ArchiveSurveySelections::Matches(uint32_t i, int kind, uint32_t id) {
  const auto it = loaded_.find(i);
  if (db_ == nullptr || names_ == nullptr || it == loaded_.end()) return false;
  return kind == ENUM_NODE ? NodeMatches(*db_, *names_, id, it->second) : SegmentMatches(*db_, *names_, id, it->second);
}

}  // namespace tebin
