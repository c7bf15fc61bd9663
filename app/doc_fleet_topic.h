// The fleet, GPS tracks and traffic of the set's views: vehicles and trails
// drawn in the pass, the GPS recorder and player of each view, the traffic
// layer of tool mode 21.
#pragma once

#include "dispatch/tool_dispatcher.h"
#include "doc_topic.h"

namespace tebin {

class CDocData;
class CKestrinView;

class DocFleetTopic final : public DocTopic {
 public:
  explicit DocFleetTopic(CDocData* data);
  ~DocFleetTopic() override;

  // The traffic layer of tool mode 21. Nothing makes one: the layer has no
  // source of traffic events in this program.
  LayerMouseTarget* traffic_layer() { return nullptr; }

  // The vehicles of the program's fleet over the pass of a map view.
  void DrawOverlay(const OverlayTarget& target, const GeoRect& rect) override;

 private:
  CKestrinView* ViewOf(const OverlayTarget& target) const;

  CDocData* data_;
};

}  // namespace tebin
