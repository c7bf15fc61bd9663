// An Env that forwards to another and records, in order, what a save does
// to the disk: files opened for writing, writes, syncs, renames, removals
// and folder syncs. The checks below tell whether a save would survive a
// power loss at any point: nothing is renamed into place before its bytes
// are synced, and every folder that received a rename is synced after it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/forwarding_env.h"

namespace tebin::testing {

class RecordingEnv : public ForwardingEnv {
 public:
  enum class Op { kOpenForWrite, kWrite, kSync, kRename, kRemove, kSyncDir };
  struct Event {
    Op op;
    std::string path;  // the file (the source of a rename), or the folder
    std::string to;    // the target of a rename
  };

  // `base` (not owned) defaults to the real file system.
  explicit RecordingEnv(Env* base = nullptr) : ForwardingEnv(base) {}

  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }
  int CountOf(Op op) const;

  // One line per rename whose source was written and not synced after its
  // last write.
  std::vector<std::string> RenamesBeforeSync() const;
  // Folders that received a rename with no folder sync after the last one.
  std::vector<std::string> FoldersLeftUnsynced() const;

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
  bool SyncDir(const std::string& path) override;

  void Record(Op op, const std::string& path, const std::string& to = {}) { events_.push_back({op, path, to}); }

 private:
  std::vector<Event> events_;
};

}  // namespace tebin::testing
