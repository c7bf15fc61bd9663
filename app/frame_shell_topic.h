// The program's own dialogs and modes: tutorial, configuration, about,
// promotion, tips, screen capture and the demonstration driver.
#pragma once

#include "frame_topic.h"

namespace tebin {

class FrameShellTopic final : public FrameTopic {
 public:
  FrameShellTopic();
  ~FrameShellTopic() override;
  void Bind(CMainFrame* frame) override;

  // The tutorial mode and its hints.
  bool tutorial_mode() const { return false; }
  void ShowTutorial(int message) {}

 private:
  CMainFrame* frame_ = nullptr;
};

}  // namespace tebin
