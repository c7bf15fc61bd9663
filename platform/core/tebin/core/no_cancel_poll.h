// Work the user did not start must not read the user's input.
#pragma once

#include <memory>

#include "tebin/core/hooks.h"

namespace tebin {

// For the length of a scope, PollCancel answers false without reading any
// input; everything else goes to the hooks in force. Work the user did not
// start (a timer's repaint, a position that scrolls a view) runs inside one,
// so that it never eats keys typed meanwhile into another window. Scopes
// nest; each restores the hooks it found.
class NoCancelPollScope {
 public:
  NoCancelPollScope();
  ~NoCancelPollScope();
  NoCancelPollScope(const NoCancelPollScope&) = delete;
  NoCancelPollScope& operator=(const NoCancelPollScope&) = delete;

 private:
  class Forward;
  UiHooks* previous_;
  std::unique_ptr<Forward> forward_;
};

}  // namespace tebin
