// A file system of the test's own, small enough to fill: a tmpfs mounted
// on a fresh folder, unmounted with its content when the object goes. Only
// a process that may mount (root, or a namespace that allows it) gets one;
// where mounting is refused, why_not() says why. A test skips when it is not
// run by root and fails when root's mount is refused.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace tebin::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(uint64_t size_bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // The mount's error where it was refused.
  const std::string& why_not() const { return why_not_; }
  // The mounted folder, ending with '/'.
  const std::string& path() const { return folder_.path(); }

  // Bytes an unprivileged writer may still write.
  uint64_t free_bytes() const;
  // Fills the file system with a file of its own until at most `bytes` (to
  // the page) stay free.
  bool LeaveFree(uint64_t bytes);
  // Removes what LeaveFree filled the file system with.
  void GiveRoomBack();

 private:
  TempDir folder_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace tebin::testing
