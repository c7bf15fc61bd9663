/*
 * Passes file operations on to a base environment and remembers in disk_full_ whether one failed
 * for want of disk space or quota. Open wraps each file in a WatchedFile, whose writing, syncing
 * and closing calls report to the same watch through Note. Results pass through unchanged, so
 * callers handle failures as they would without the watch.
 */
#include "tebin/core/disk_full_watch.h"

#include <cerrno>

namespace tebin {
namespace {

class WatchedFile final : public FileHandle {
 public:
  WatchedFile(std::unique_ptr<FileHandle> base, DiskFullWatch* watch) : base_(std::move(base)), watch_(watch) {}
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override { return base_->ReadAt(offset, buf, n, got); }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    return watch_->Note(base_->WriteAt(offset, data, n));
  }
  bool Append(const void* data, size_t n) override { return watch_->Note(base_->Append(data, n)); }
  bool Truncate(uint64_t size) override { return watch_->Note(base_->Truncate(size)); }
  bool Reserve(uint64_t size) override { return watch_->Note(base_->Reserve(size)); }
  bool Sync() override { return watch_->Note(base_->Sync()); }
  int64_t Size() override { return base_->Size(); }
  bool Close() override { return watch_->Note(base_->Close()); }
  void TakeAccessOf(const std::string& original) override { base_->TakeAccessOf(original); }
  int ReadDescriptor() const override { return base_->ReadDescriptor(); }  // reads are not watched

 private:
  std::unique_ptr<FileHandle> base_;
  // Not owned: the watch has to outlive the files it opened.
  DiskFullWatch* watch_;
};

}  // namespace

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

bool DiskFullWatch::Note(bool ok) {
  // errno means something only after a failure, and only until another call changes it, so Note
  // wraps the base call directly. It leaves errno as it is for the caller to read.
  if (!ok && IsDiskFullError(errno)) disk_full_ = true;
  return ok;
}

std::unique_ptr<FileHandle> DiskFullWatch::Open(const std::string& path, OpenMode mode) {
  auto file = base()->Open(path, mode);
  if (!file) {
    // A failed open shows as a null pointer, not a bool, so the failure is reported by hand;
    // creating a file can meet a full disk too.
    Note(false);
    return nullptr;
  }
  return std::make_unique<WatchedFile>(std::move(file), this);
}

bool DiskFullWatch::RenameFile(const std::string& from, const std::string& to) {
  return Note(base()->RenameFile(from, to));
}

bool DiskFullWatch::RemoveFile(const std::string& path) { return Note(base()->RemoveFile(path)); }
bool DiskFullWatch::CreateDir(const std::string& path) { return Note(base()->CreateDir(path)); }
bool DiskFullWatch::SyncDir(const std::string& path) { return Note(base()->SyncDir(path)); }

}  // namespace tebin
