// UI hooks for tests: answers each message box from a queue (or with the
// cautious default) and records every box, status text and progress call.
// Installs itself for its lifetime.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tebin/core/hooks.h"

namespace tebin::testing {

class RecordingHooks : public UiHooks {
 public:
  struct Box {
    std::string text;
    std::string caption;
    uint32_t flags;
    int answer;
  };

  RecordingHooks();
  ~RecordingHooks() override;

  // The next boxes get these answers, in order.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // Runs while each box is up, before it is answered.
  void WhileBoxIsUp(std::function<void()> run) { while_box_ = std::move(run); }
  // Asks for Escape after `polls` calls of PollCancel (0: at once).
  void CancelAfter(int polls) { cancel_after_ = polls; }

  const std::vector<Box>& boxes() const { return boxes_; }
  const std::vector<std::string>& status_texts() const { return status_texts_; }
  // The texts progress displays were started with.
  const std::vector<std::string>& progress_texts() const { return progress_texts_; }
  int wait_depth() const { return wait_depth_; }

  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
  void SetStatusText(const std::string& text) override { status_texts_.push_back(text); }
  std::string StatusText() const override { return status_texts_.empty() ? std::string() : status_texts_.back(); }
  void ShowProgress(int32_t, const std::string& text) override { progress_texts_.push_back(text); }
  void BeginWaitCursor() override { ++wait_depth_; }
  void EndWaitCursor() override { --wait_depth_; }
  bool PollCancel() override;

 private:
  UiHooks* previous_;
  std::deque<int> answers_;
  std::function<void()> while_box_;
  std::vector<Box> boxes_;
  std::vector<std::string> status_texts_;
  std::vector<std::string> progress_texts_;
  int wait_depth_ = 0;
  int cancel_after_ = -1;
};

}  // namespace tebin::testing
