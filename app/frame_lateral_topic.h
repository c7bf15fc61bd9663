// The lateral bar of the main frame: overview, pad, scale box and the
// itinerary's scroll bar.
#pragma once

#include "frame_topic.h"

namespace tebin {

class FrameLateralTopic final : public FrameTopic {
 public:
  FrameLateralTopic();
  ~FrameLateralTopic() override;
  void Bind(CMainFrame* frame) override;

 private:
  CMainFrame* frame_ = nullptr;
};

}  // namespace tebin
