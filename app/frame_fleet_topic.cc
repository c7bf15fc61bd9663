#include "frame_fleet_topic.h"

#include "main_frame.h"

namespace tebin {

FrameFleetTopic::FrameFleetTopic() = default;
FrameFleetTopic::~FrameFleetTopic() = default;

void FrameFleetTopic::Bind(CMainFrame* frame) { frame_ = frame; }

}  // namespace tebin
