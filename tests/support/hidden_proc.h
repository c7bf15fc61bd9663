// Hides /proc from the calling thread: a sandbox or container without it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tebin::testing {

// This thread, and only it, sees /proc (or this process's descriptors in
// it) as an empty folder, as in a container or a sandbox without /proc.
// Back to the machine's view when it goes.
class HiddenProc {
 public:
  // `mount_point` "descriptors" hides only this process's /proc/PID/fd.
  explicit HiddenProc(const std::string& mount_point)
      : saved_(::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC)) {
    const std::string point = mount_point == "descriptors" ? "/proc/" + std::to_string(::getpid()) + "/fd"
                                                          : std::string("/proc");
    if (saved_ < 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tebin-test", point.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0) {
      why_not_ = std::strerror(errno);
      return;
    }
    hidden_ = true;
  }
  ~HiddenProc() {
    if (saved_ < 0) return;
    ::setns(saved_, CLONE_NEWNS);
    ::close(saved_);
  }
  HiddenProc(const HiddenProc&) = delete;
  HiddenProc& operator=(const HiddenProc&) = delete;
  bool hidden() const { return hidden_; }
  const std::string& why_not() const { return why_not_; }

 private:
  int saved_;
  bool hidden_ = false;
  std::string why_not_;
};

}  // namespace tebin::testing
