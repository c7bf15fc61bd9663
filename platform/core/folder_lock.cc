/*
 * Holds an exclusive flock on an open folder descriptor, taken by Lock or Wait through Take and
 * given up by closing fd_, which is -1 while nothing is held.
 */
#include "tebin/core/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tebin {

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Unlock();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::Result FolderLock::Lock(const std::string& folder) { return Take(folder, false); }

FolderLock::Result FolderLock::Wait(const std::string& folder) { return Take(folder, true); }

FolderLock::Result FolderLock::Take(const std::string& folder, bool wait) {
  // The old lock goes first, even if the new one then fails: flock treats two opens of one folder
  // as rivals within one process too, so waiting while still holding it would never end.
  Unlock();
  // Close-on-exec: a program started while the lock is held must not keep
  // it after this one ends.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::kUnavailable;
  int rc;
  do {
    rc = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Read before close, which may overwrite errno.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::kHeld : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kLocked;
}

// Compares device and inode, so a folder put in place of the locked one under the same name does
// not count as guarded.
bool FolderLock::Guards(const std::string& folder) const {
  if (fd_ < 0) return false;
  struct stat held, named;
  return ::fstat(fd_, &held) == 0 && ::stat(folder.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

void FolderLock::Unlock() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tebin
