// An advisory lock on a folder that marks it as in use by one holder, for
// as long as the holder keeps it. The kernel lets the lock go when its
// descriptor closes, however the process ends (SIGKILL too), so no stale
// lock outlives its program and no lock file is left behind; and it belongs
// to the folder, so it survives the renames that replace the files inside.
//
// Two locks of one folder exclude each other in one process as across
// processes: each is its own open of the folder. A holder that hands the
// folder on to other code of its process therefore moves its lock there.
#pragma once

#include <string>

namespace tebin {

class FolderLock {
 public:
  enum class Result {
    kLocked,       // this object holds the folder now
    kHeld,         // another holder has it
    kUnavailable,  // the folder cannot be opened: nothing is guarded
  };

  FolderLock() = default;
  ~FolderLock() { Unlock(); }
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder` without waiting, letting go of any lock held
  // before.
  Result Lock(const std::string& folder);
  // Takes the lock of `folder`, waiting while another holder has it.
  Result Wait(const std::string& folder);
  void Unlock();
  bool locked() const { return fd_ >= 0; }
  // True while this object holds the folder that `folder` names now: not
  // when the folder it locked has been moved away and another put in its
  // place.
  bool Guards(const std::string& folder) const;

 private:
  Result Take(const std::string& folder, bool wait);

  int fd_ = -1;
};

}  // namespace tebin
