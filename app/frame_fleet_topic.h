// The fleet of the program: the link to the coordinate supplier, the fleet
// bar, the vehicles' recordings and replay on the frame's timer.
#pragma once

#include "frame_topic.h"

namespace tebin {

class FrameFleetTopic final : public FrameTopic {
 public:
  FrameFleetTopic();
  ~FrameFleetTopic() override;
  void Bind(CMainFrame* frame) override;

 private:
  CMainFrame* frame_ = nullptr;
};

}  // namespace tebin
