// Finding places by name: the name boxes, go-to and address search, the
// name lists, zone surveys, network zones and segment selections of the set.
#pragma once

#include "doc_topic.h"

namespace tebin {

class CDocData;

class DocNamesTopic final : public DocTopic {
 public:
  explicit DocNamesTopic(CDocData* data);
  ~DocNamesTopic() override;

 private:
  CDocData* data_;
};

}  // namespace tebin
