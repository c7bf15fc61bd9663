// An Env that passes every call to another one (the real file system by
// default). File systems that change a few calls (tests that count, fail or
// record; scratch files that skip syncs) derive from it and override those.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tebin/core/env.h"

namespace tebin {

class ForwardingEnv : public Env {
 public:
  // `base` (not owned) defaults to the real file system.
  explicit ForwardingEnv(Env* base = nullptr) : base_(base ? base : Env::Default()) {}

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override { return base_->Open(path, mode); }
  bool FileExists(const std::string& path) override { return base_->FileExists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  bool IsOwnDirectory(const std::string& path) override { return base_->IsOwnDirectory(path); }
  int64_t FileSize(const std::string& path) override { return base_->FileSize(path); }
  bool RenameFile(const std::string& from, const std::string& to) override { return base_->RenameFile(from, to); }
  bool RemoveFile(const std::string& path) override { return base_->RemoveFile(path); }
  bool CreateDir(const std::string& path) override { return base_->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return base_->RemoveDir(path); }
  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    return base_->ListDir(path, names);
  }
  bool SyncDir(const std::string& path) override { return base_->SyncDir(path); }
  std::string TrustedLinkTarget(const std::string& path) override { return base_->TrustedLinkTarget(path); }
  void RemoveOwnLeftover(const std::string& path) override { base_->RemoveOwnLeftover(path); }

 protected:
  Env* base() const { return base_; }

 private:
  Env* base_;
};

}  // namespace tebin
