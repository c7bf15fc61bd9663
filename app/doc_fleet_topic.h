// The fleet, GPS tracks and traffic of the set's views: vehicles and trails
// drawn in the pass, the GPS recorder and player of each view, the traffic
// layer of tool mode 21.
#pragma once

#include "dispatch/tool_dispatcher.h"
#include "doc_topic.h"

namespace tebin {

class CDocData;

class DocFleetTopic final : public DocTopic {
 public:
  explicit DocFleetTopic(CDocData* data);
  ~DocFleetTopic() override;

  // The traffic layer of tool mode 21, or null while none is shown.
  LayerMouseTarget* traffic_layer() { return nullptr; }

 private:
  CDocData* data_;
};

}  // namespace tebin
