// A file system for the route engine tests: forwards to the real one,
// counts the calls, and fails the ones a test picks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tebin/core/env.h"

namespace tebin::testing {

class CountingEnv : public Env {
 public:
  int opens = 0;
  int writes = 0;
  int renames = 0;
  int removes = 0;
  // Returns true for a path whose creation (kCreate, kCreateNew) must fail.
  std::function<bool(const std::string&)> fail_create;
  std::function<bool(const std::string&)> fail_rename;

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    ++opens;
    if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) {
      ++writes;
      if (fail_create && fail_create(path)) return nullptr;
    }
    return base()->Open(path, mode);
  }
  bool FileExists(const std::string& path) override { return base()->FileExists(path); }
  bool IsDirectory(const std::string& path) override { return base()->IsDirectory(path); }
  int64_t FileSize(const std::string& path) override { return base()->FileSize(path); }
  bool RenameFile(const std::string& from, const std::string& to) override {
    ++renames;
    if (fail_rename && fail_rename(to)) return false;
    return base()->RenameFile(from, to);
  }
  bool RemoveFile(const std::string& path) override {
    ++removes;
    return base()->RemoveFile(path);
  }
  bool CreateDir(const std::string& path) override { return base()->CreateDir(path); }
  bool RemoveDir(const std::string& path) override { return base()->RemoveDir(path); }
  bool ListDir(const std::string& path, std::vector<std::string>* names) override {
    return base()->ListDir(path, names);
  }
  int io() const { return opens + renames + removes; }

 private:
  static Env* base() { return Env::Default(); }
};

}  // namespace tebin::testing
