// Points this program's error output elsewhere for a while: at a file, or
// at a pipe a test reads or leaves unread.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace tebin::testing {

// Points this program's error output at `fd`, which it takes, while it
// lives.
class ErrorOutputTo {
 public:
  explicit ErrorOutputTo(int fd) : saved_(::dup(STDERR_FILENO)) {
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~ErrorOutputTo() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  ErrorOutputTo(const ErrorOutputTo&) = delete;
  ErrorOutputTo& operator=(const ErrorOutputTo&) = delete;

 private:
  int saved_;
};

inline int CreatedFile(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }
inline int NullDevice() { return ::open("/dev/null", O_WRONLY); }

}  // namespace tebin::testing
