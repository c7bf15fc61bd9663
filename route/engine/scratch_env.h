// ScratchEnv: the file system of files that live only while one
// calculation runs, such as the route object's label pages and label sets.
// It forwards every call to another Env but skips the syncs: such files
// are never read after a crash (the network empties its temporary folder
// when it opens), so waiting for them to reach the disk only makes the
// person wait.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tebin/core/env.h"

namespace tebin {

class ScratchEnv final : public Env {
 public:
  // `base` (not owned) must outlive this object.
  explicit ScratchEnv(Env* base) : base_(base) {}

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool FileExists(const std::string& path) override { return base_->FileExists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  int64_t FileSize(const std::string& path) override { return base_->FileSize(path); }
  bool RenameFile(const std::string& from, const std::string& to) override { return base_->RenameFile(from, to); }
  bool RemoveFile(const std::string& path) override { return base_->RemoveFile(path); }
  bool CreateDir(const std::string& path) override { return base_->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return base_->RemoveDir(path); }
  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    return base_->ListDir(path, names);
  }
  bool SyncDir(const std::string&) override { return true; }

 private:
  Env* base_;
};

}  // namespace tebin
