// An Env over the real file system that fails one chosen file operation,
// for proving that saves never leave a mixture behind. Operations that
// change the disk are counted: creating or opening a file for writing, a
// write, append, truncate, reservation or sync, a rename, a removal and a folder sync. The operation
// numbered `fail_at` (from 1) fails with errno set to `error`; 0 fails none.
// Faults can also follow a file: its creation, its opening to read, or its
// writes (a full disk) fail while its path contains a chosen part.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/forwarding_env.h"

namespace tebin::testing {

class FaultEnv : public ForwardingEnv {
 public:
  // `base` (not owned) defaults to the real file system.
  explicit FaultEnv(Env* base = nullptr) : ForwardingEnv(base) {}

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
  // The faults that follow a file, each while the path contains `part`
  // (an empty part fails nothing): creating it (kCreate, kCreateNew), opening it to
  // read, or writing to it (half of each write reaches the disk, then the
  // disk is full).
  void FailCreatesOf(const std::string& part) { fail_creates_of_ = part; }
  void FailReadsOf(const std::string& part) { fail_reads_of_ = part; }
  void FailWritesTo(const std::string& part) { fail_writes_to_ = part; }
  // The next `n` opens for reading of files that exist fail (a read error
  // that a retry may get past).
  void FailNextReads(int n) { reads_to_fail_ = n; }
  // Ends every fault, counted or by path.
  void Heal() {
    fail_at_ = 0;
    persistent_ = false;
    fail_creates_of_.clear();
    fail_reads_of_.clear();
    fail_writes_to_.clear();
    reads_to_fail_ = 0;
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
  bool ReadFails(const std::string& path);

  int fail_at_ = 0;
  int error_ = EIO;
  int count_ = 0;
  bool failed_ = false;
  bool persistent_ = false;
  std::string watch_name_;
  int watch_at_ = 0;
  std::string fail_creates_of_;
  std::string fail_reads_of_;
  std::string fail_writes_to_;
  int reads_to_fail_ = 0;
};

}  // namespace tebin::testing
