// An Env over the real file system that fails one chosen file operation,
// for proving that saves never leave a mixture behind. Operations that
// change the disk are counted: creating or opening a file for writing, a
// write, append, truncate or sync, a rename, a removal and a folder sync. The operation
// numbered `fail_at` (from 1) fails with errno set to `error`; 0 fails none.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "support/forwarding_env.h"

namespace tebin::testing {

class FaultEnv : public ForwardingEnv {
 public:

  void FailAt(int n, int error = EIO) {
    fail_at_ = n;
    error_ = error;
    count_ = 0;
    failed_ = false;
  }
  // Fails every counted operation from `n` on (a disk that stays broken).
  void FailFrom(int n, int error = EIO) {
    FailAt(n, error);
    persistent_ = true;
  }
  void Heal() {
    fail_at_ = 0;
    persistent_ = false;
  }
  int count() const { return count_; }
  // Records the number of the first rename whose target ends with `name`.
  void WatchRenameTo(const std::string& name) {
    watch_name_ = name;
    watch_at_ = 0;
  }
  int watch_at() const { return watch_at_; }
  bool failed() const { return failed_; }

  // True when this counted operation is to fail (errno is then set).
  bool Tick();

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool SyncDir(const std::string& path) override { return !Tick() && base()->SyncDir(path); }

 private:
  int fail_at_ = 0;
  int error_ = EIO;
  int count_ = 0;
  bool failed_ = false;
  bool persistent_ = false;
  std::string watch_name_;
  int watch_at_ = 0;
};

}  // namespace tebin::testing
