// A file no save can replace, for as long as the object lives: the file is
// bind-mounted over itself, so a rename over it fails (EBUSY) while it reads
// as before. A missing file is made empty first and removed at the end.
// Mounting needs root; where it is refused, why_not() says why.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace tebin::testing {

class UnreplaceableFile {
 public:
  explicit UnreplaceableFile(std::string path) : path_(std::move(path)) {
    struct stat st;
    if (::lstat(path_.c_str(), &st) != 0) {
      made_ = true;
      WriteFile(path_, "");
    }
    if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      why_not_ = std::string("mount --bind: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~UnreplaceableFile() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (made_) ::unlink(path_.c_str());
  }
  UnreplaceableFile(const UnreplaceableFile&) = delete;
  UnreplaceableFile& operator=(const UnreplaceableFile&) = delete;

  static bool MayMount() { return ::geteuid() == 0; }
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_;
  bool made_ = false;
  bool mounted_ = false;
  std::string why_not_;
};

#define REQUIRE_UNREPLACEABLE(file)                                                          \
  do {                                                                                       \
    if (!::tebin::testing::UnreplaceableFile::MayMount()) GTEST_SKIP() << "mounting needs root"; \
    ASSERT_TRUE((file).mounted()) << "a bind mount was refused: " << (file).why_not();       \
  } while (0)

}  // namespace tebin::testing
