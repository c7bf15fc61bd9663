// A read-only view of a folder: the folder bind-mounted on a fresh one and
// the bind made read-only, as a set reached on a CD-ROM or a read-only
// network share is. Unmounted when the object goes. Mounting needs root;
// where root's mount is refused, why_not() says why.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace tebin::testing {

class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::string& folder) {
    if (::mount(folder.c_str(), view_.path().c_str(), nullptr, MS_BIND, nullptr) != 0) {
      why_not_ = std::string("mount --bind: ") + std::strerror(errno);
      return;
    }
    bound_ = true;
    if (::mount(nullptr, view_.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      why_not_ = std::string("mount -o remount,bind,ro: ") + std::strerror(errno);
      return;
    }
    read_only_ = true;
  }
  ~ReadOnlyMount() {
    // Detached, so a file the program still holds cannot keep it busy.
    if (bound_) ::umount2(view_.path().c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  static bool MayMount() { return ::geteuid() == 0; }
  bool mounted() const { return read_only_; }
  const std::string& why_not() const { return why_not_; }
  // The read-only view of the folder, ending with '/'.
  const std::string& path() const { return view_.path(); }

 private:
  TempDir view_;
  bool bound_ = false;
  bool read_only_ = false;
  std::string why_not_;
};

}  // namespace tebin::testing
