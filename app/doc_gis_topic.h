// The thematic map of the set: the "Geo" commands, the project and its
// polygons, the analyses drawn in the pass's thematic phases and polygon
// editing with the mouse.
#pragma once

#include "dispatch/tool_dispatcher.h"
#include "doc_topic.h"

namespace tebin {

class CDocData;

class DocGisTopic final : public DocTopic {
 public:
  explicit DocGisTopic(CDocData* data);
  ~DocGisTopic() override;

  // The polygon layer of tool modes 19 and 20, or null while none is open.
  LayerMouseTarget* polygon_layer() { return nullptr; }
  // The edit state a tool command sets (selecting, adding, moving...).
  void SetPolygonEditState(int state) {}

 private:
  CDocData* data_;
};

}  // namespace tebin
