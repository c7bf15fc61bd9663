/*
 * Makes chosen file operations fail by standing between the caller and a base Env. Open wraps the
 * handles it returns in a FaultFile, whose changing operations ask Tick first, as renames and
 * removals on the env do, so one counter numbers them across all open files. Faults by path are
 * decided when a file is opened. A FaultFile keeps a plain pointer to its FaultEnv, which must
 * outlive it.
 */
#include "tests/support/fault_env.h"

namespace tebin::testing {

namespace {

bool PathHas(const std::string& path, const std::string& part) {
  // find gives 0 for an empty part, so without the first test an unset fault would match every
  // path.
  return !part.empty() && path.find(part) != std::string::npos;
}

class FaultFile : public FileHandle {
 public:
  FaultFile(std::unique_ptr<FileHandle> base, FaultEnv* env, bool disk_full)
      : base_(std::move(base)), env_(env), disk_full_(disk_full) {}
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override { return base_->ReadAt(offset, buf, n, got); }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    if (env_->Tick()) return false;
    if (!disk_full_) return base_->WriteAt(offset, data, n);
    // Half the bytes go out, rounded down: of 5 asked, 2 are written; of 1, none. errno is set
    // after this call, which may change it.
    base_->WriteAt(offset, data, n / 2);
    errno = ENOSPC;
    return false;
  }
  bool Append(const void* data, size_t n) override {
    if (env_->Tick()) return false;
    if (!disk_full_) return base_->Append(data, n);
    base_->Append(data, n / 2);
    errno = ENOSPC;
    return false;
  }
  bool Truncate(uint64_t size) override { return !env_->Tick() && base_->Truncate(size); }
  // A full disk has no room to give.
  bool Reserve(uint64_t size) override {
    if (env_->Tick()) return false;
    if (!disk_full_) return base_->Reserve(size);
    errno = ENOSPC;
    return false;
  }
  bool Sync() override { return !env_->Tick() && base_->Sync(); }
  int64_t Size() override { return base_->Size(); }
  bool Close() override { return base_->Close(); }
  void TakeAccessOf(const std::string& original) override { base_->TakeAccessOf(original); }

 private:
  std::unique_ptr<FileHandle> base_;
  FaultEnv* env_;
  bool disk_full_;
};

}  // namespace

bool FaultEnv::Tick() {
  ++count_;
  // With fail_at_ 3 the third operation fails; the fourth and later ones fail too only while
  // persistent_ is set.
  if (fail_at_ != 0 && (count_ == fail_at_ || (persistent_ && count_ > fail_at_))) {
    failed_ = true;
    errno = error_;
    return true;
  }
  return false;
}

std::unique_ptr<FileHandle> FaultEnv::Open(const std::string& path, OpenMode mode) {
  if (!ReadsOnly(mode) && Tick()) return nullptr;
  const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kCreateNew;
  if ((creates && PathHas(path, fail_creates_of_)) || (ReadsOnly(mode) && ReadFails(path))) {
    errno = EIO;
    return nullptr;
  }
  auto file = base()->Open(path, mode);
  if (!file) return nullptr;
  const bool disk_full = !ReadsOnly(mode) && PathHas(path, fail_writes_to_);
  return std::make_unique<FaultFile>(std::move(file), this, disk_full);
}

bool FaultEnv::ReadFails(const std::string& path) {
  if (PathHas(path, fail_reads_of_)) return true;
  // Opening a missing file does not use up one of the reads to fail.
  if (reads_to_fail_ == 0 || !base()->FileExists(path)) return false;
  --reads_to_fail_;
  return true;
}

bool FaultEnv::RenameFile(const std::string& from, const std::string& to) {
  if (!watch_name_.empty() && watch_at_ == 0 && to.size() >= watch_name_.size() &&
      to.compare(to.size() - watch_name_.size(), watch_name_.size(), watch_name_) == 0) {
    // Tick below raises count_ by one, so this is the number the rename gets.
    watch_at_ = count_ + 1;
  }
  return !Tick() && base()->RenameFile(from, to);
}

bool FaultEnv::RemoveFile(const std::string& path) { return !Tick() && base()->RemoveFile(path); }

}  // namespace tebin::testing
