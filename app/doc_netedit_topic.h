// Network information and editing reached from the map: the zone browsers,
// the segment viewer and editor, selections by conditions, the maintenance
// panel.
#pragma once

#include <vector>

#include "dispatch/segment_pick.h"
#include "doc_topic.h"

namespace tebin {

class CDocData;

class DocNetEditTopic final : public DocTopic {
 public:
  explicit DocNetEditTopic(CDocData* data);
  ~DocNetEditTopic() override;

  // The segment data viewer of the read-segment tool; true when edited.
  bool RunSegmentDataDialog(std::vector<SegmentInfo>* list);

 private:
  CDocData* data_;
};

}  // namespace tebin
