// The program's own dialogs and modes: tutorial, configuration, about,
// promotion, tips, screen capture and the demonstration driver.
#pragma once

#include <memory>

#include "app/frame_topic.h"
#include "app/tutorial.h"
#include "tebin/res/command_ids.h"

namespace tebin {

class CDemoDriver;

// Command ids of the shell.
enum : int {
  kCmdPreferences = res::kCmdPreferences,
  kCmdCollaboration = 32800,
  kCmdAuthors = res::kCmdAuthors,
  kCmdDemoProgram = res::kCmdDemoProgram,
  kCmdPromotion = res::kCmdPromotion,
  // The demonstration driver; no menu entry reaches it.
  kCmdDemoDriver = 33990,
};

class FrameShellTopic final : public FrameTopic {
 public:
  FrameShellTopic();
  ~FrameShellTopic() override;
  void Bind(CMainFrame* frame) override;
  void OnLanguageChanged() override;
  bool OnFrameClosing() override;

  // The tutorial mode and its hints.
  bool tutorial_mode() const { return tutorial_.mode() != 0; }
  // `asker`: the window the hint explains, as for Tutorial::ShowTutorial.
  void ShowTutorial(int message, QWidget* asker = nullptr) { tutorial_.ShowTutorial(message, asker); }
  Tutorial& tutorial() { return tutorial_; }

  // The notices of the first paint: the start-up tips when `tips` and the
  // profile asks for them, then the promotion notice when the profile asks.
  // They stay open beside the main window, one after the other.
  void ShowStartupNotices(bool tips);
  CDemoDriver* demo_driver() const { return demo_.get(); }

  // The commands, also for tests.
  void RunConfiguration();
  void RunAbout();
  void StartDemoProgram();

 private:
  void ShowPromotionNotice();

  CMainFrame* frame_ = nullptr;
  Tutorial tutorial_;
  std::unique_ptr<CDemoDriver> demo_;
};

}  // namespace tebin
