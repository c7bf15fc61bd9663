#include "frame_server_topic.h"

#include "main_frame.h"

namespace tebin {

FrameServerTopic::FrameServerTopic() = default;
FrameServerTopic::~FrameServerTopic() = default;

void FrameServerTopic::Bind(CMainFrame* frame) { frame_ = frame; }

}  // namespace tebin
