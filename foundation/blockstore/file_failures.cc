#include "foundation/blockstore/file_failures.h"

#include <set>
#include <utility>

#include "tebin/core/hooks.h"
#include "tebin/core/path_text.h"

namespace tebin {

struct BlockFileFailures::State {
  std::set<std::string> given_up[2];  // for reading, for writing
  bool waiting = false;    // a question is queued or on screen
  bool in_call = false;    // ... on screen inside a table's call
  uint64_t failures = 0;
  uint64_t refused = 0;    // loads refused while it was
  FailedFile last_file;    // of the last failed read that named one
  uint64_t last_file_at = 0;  // the count that failure made
  std::function<void()> read_again;
};

BlockFileFailures::BlockFileFailures() : state_(std::make_shared<State>()) {}

BlockFileFailures::~BlockFileFailures() = default;

bool BlockFileFailures::RetryRead(const std::string& path) {
  LoadFailed(path);
  return Ask("ReadError!", path, false);
}

bool BlockFileFailures::RetryWrite(const std::string& path) { return Ask("WriteError!", path, true); }

void BlockFileFailures::LoadFailed(const std::string& path, bool write) {
  State& s = *state_;
  ++s.failures;
  s.last_file = {path, write};
  s.last_file_at = s.failures;
}

bool BlockFileFailures::Ask(const std::string& text, const std::string& path, bool write) {
  State& s = *state_;
  if (s.waiting || s.given_up[write].count(path) != 0) return false;
  struct Question {
    int answer = 0;
    bool late = false;  // the read failed before the answer came
  };
  auto question = std::make_shared<Question>();
  s.waiting = true;
  s.in_call = true;
  const uint64_t refused = s.refused;
  // The answer may come after this owner is gone: the question holds its
  // state only weakly.
  ShowMessageBoxThen(text + "\n" + PathForText(path), MB_RETRYCANCEL | MB_ICONERROR,
                     [weak = std::weak_ptr<State>(state_), path, write, question](int answer) {
                       question->answer = answer;
                       const std::shared_ptr<State> state = weak.lock();
                       if (!state) return;
                       state->waiting = false;
                       if (answer != IDRETRY) state->given_up[write].insert(path);
                       else if (question->late && state->read_again) state->read_again();
                     });
  s.in_call = false;
  if (question->answer == 0) question->late = true;
  else if (s.refused != refused && s.read_again) s.read_again();
  return question->answer == IDRETRY;
}

bool BlockFileFailures::MayLoad() {
  if (!state_->in_call) return true;
  ++state_->failures;
  ++state_->refused;
  return false;
}

uint64_t BlockFileFailures::count() const { return state_->failures; }

BlockFileFailures::FailedFile BlockFileFailures::FileFailedSince(uint64_t count) const {
  return state_->last_file_at > count ? state_->last_file : FailedFile();
}

void BlockFileFailures::SetReadAgain(std::function<void()> run) { state_->read_again = std::move(run); }

}  // namespace tebin
