#include "frame_shell_topic.h"

#include "main_frame.h"

namespace tebin {

FrameShellTopic::FrameShellTopic() = default;
FrameShellTopic::~FrameShellTopic() = default;

void FrameShellTopic::Bind(CMainFrame* frame) { frame_ = frame; }

}  // namespace tebin
