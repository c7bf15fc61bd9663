#include "tests/support/small_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tebin::testing {

SmallFileSystem::SmallFileSystem(uint64_t size_bytes) {
  const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0777";
  if (::mount("tebin-test", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    why_not_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
  }
}

SmallFileSystem::~SmallFileSystem() {
  // Detached, so a file a test left open cannot keep the folder busy.
  if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

uint64_t SmallFileSystem::free_bytes() const {
  struct statvfs fs {};
  if (::statvfs(folder_.path().c_str(), &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool SmallFileSystem::LeaveFree(uint64_t bytes) {
  const uint64_t free = free_bytes();
  if (!mounted_) return false;
  if (free <= bytes) return true;
  const std::string filler = folder_.path() + "filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return false;
  off_t at = ::lseek(fd, 0, SEEK_END);
  const bool ok = at >= 0 && ::posix_fallocate(fd, at, static_cast<off_t>(free - bytes)) == 0;
  ::close(fd);
  return ok;
}

void SmallFileSystem::GiveRoomBack() { ::unlink((folder_.path() + "filler").c_str()); }

}  // namespace tebin::testing
