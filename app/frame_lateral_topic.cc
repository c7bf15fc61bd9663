#include "frame_lateral_topic.h"

#include "main_frame.h"

namespace tebin {

FrameLateralTopic::FrameLateralTopic() = default;
FrameLateralTopic::~FrameLateralTopic() = default;

void FrameLateralTopic::Bind(CMainFrame* frame) { frame_ = frame; }

}  // namespace tebin
