#include "tests/support/recording_hooks.h"

namespace tebin::testing {

RecordingHooks::RecordingHooks() : previous_(SetUiHooks(this)) {}
RecordingHooks::~RecordingHooks() { SetUiHooks(previous_); }

int RecordingHooks::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  int answer = DefaultAnswer(flags);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (while_box_) while_box_();
  boxes_.push_back({text, caption, flags, answer});
  return answer;
}

bool RecordingHooks::PollCancel() {
  if (cancel_after_ < 0) return false;
  if (cancel_after_ == 0) return true;
  --cancel_after_;
  return false;
}

}  // namespace tebin::testing
