// The process's umask for a scope: a test of the modes the program asks for
// is only real when the umask lets the bits under test through.
#pragma once

#include <sys/stat.h>

namespace tebin::testing {

class ProcessUmask {
 public:
  explicit ProcessUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ProcessUmask() { ::umask(previous_); }
  ProcessUmask(const ProcessUmask&) = delete;
  ProcessUmask& operator=(const ProcessUmask&) = delete;

 private:
  mode_t previous_;
};

}  // namespace tebin::testing
