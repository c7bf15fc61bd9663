// An Env that passes every call on to another one and notices whether any
// of them failed because the disk (or the user's quota) was full. A save
// asks it afterwards to tell a full disk from any other write error: errno
// itself does not survive the clean-up and progress display that run
// between the failing call and the save's own result.
#pragma once

#include <memory>
#include <string>

#include "tebin/core/forwarding_env.h"

namespace tebin {

// True for the errno values of a full disk or an exhausted quota.
bool IsDiskFullError(int error);

class DiskFullWatch : public ForwardingEnv {
 public:
  // `base` (not owned) defaults to the real file system.
  explicit DiskFullWatch(Env* base = nullptr) : ForwardingEnv(base) {}

  // Forgets what was seen; call before the work to watch.
  void Reset() { disk_full_ = false; }
  // True when a call since the last Reset failed for lack of space.
  bool disk_full() const { return disk_full_; }

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
  bool SyncDir(const std::string& path) override;

  // Returns `ok`; a failure records whether errno names a full disk.
  bool Note(bool ok);

 private:
  bool disk_full_ = false;
};

}  // namespace tebin
