// The conversation server of the program for client programs: the catalog
// and command topics over the local-socket conversations, and the catalog
// client link.
#pragma once

#include "frame_topic.h"

namespace tebin {

class FrameServerTopic final : public FrameTopic {
 public:
  FrameServerTopic();
  ~FrameServerTopic() override;
  void Bind(CMainFrame* frame) override;

 private:
  CMainFrame* frame_ = nullptr;
};

}  // namespace tebin
