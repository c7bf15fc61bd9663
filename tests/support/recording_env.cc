#include "tests/support/recording_env.h"

#include <algorithm>
#include <map>
#include <set>

#include "tebin/core/paths.h"

namespace tebin::testing {
namespace {

class RecordingFile : public FileHandle {
 public:
  RecordingFile(std::unique_ptr<FileHandle> base, RecordingEnv* env, std::string path)
      : base_(std::move(base)), env_(env), path_(std::move(path)) {}
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override { return base_->ReadAt(offset, buf, n, got); }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    env_->Record(RecordingEnv::Op::kWrite, path_);
    return base_->WriteAt(offset, data, n);
  }
  bool Append(const void* data, size_t n) override {
    env_->Record(RecordingEnv::Op::kWrite, path_);
    return base_->Append(data, n);
  }
  bool Truncate(uint64_t size) override {
    env_->Record(RecordingEnv::Op::kWrite, path_);
    return base_->Truncate(size);
  }
  bool Reserve(uint64_t size) override { return base_->Reserve(size); }
  bool Sync() override {
    const bool ok = base_->Sync();
    if (ok) env_->Record(RecordingEnv::Op::kSync, path_);
    return ok;
  }
  int64_t Size() override { return base_->Size(); }
  bool Close() override { return base_->Close(); }
  void TakeAccessOf(const std::string& original) override { base_->TakeAccessOf(original); }

 private:
  std::unique_ptr<FileHandle> base_;
  RecordingEnv* env_;
  std::string path_;
};

// The folder a path lies in, without its trailing slash ("." for a bare name).
std::string FolderKey(const std::string& path) {
  std::string folder = FolderOf(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "." : folder;
}

}  // namespace

std::unique_ptr<FileHandle> RecordingEnv::Open(const std::string& path, OpenMode mode) {
  auto file = base()->Open(path, mode);
  if (!file || ReadsOnly(mode)) return file;
  Record(Op::kOpenForWrite, path);
  return std::make_unique<RecordingFile>(std::move(file), this, path);
}

bool RecordingEnv::RenameFile(const std::string& from, const std::string& to) {
  const bool ok = base()->RenameFile(from, to);
  if (ok) Record(Op::kRename, from, to);
  return ok;
}

bool RecordingEnv::RemoveFile(const std::string& path) {
  const bool ok = base()->RemoveFile(path);
  if (ok) Record(Op::kRemove, path);
  return ok;
}

bool RecordingEnv::SyncDir(const std::string& path) {
  const bool ok = base()->SyncDir(path);
  if (ok) Record(Op::kSyncDir, FolderKey(WithTrailingSlash(path.empty() ? "." : path) + "x"));
  return ok;
}

int RecordingEnv::CountOf(Op op) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [op](const Event& e) { return e.op == op; }));
}

std::vector<std::string> RecordingEnv::RenamesBeforeSync() const {
  std::set<std::string> unsynced;  // files whose last write has no sync after it
  std::vector<std::string> faults;
  for (const Event& e : events_) {
    switch (e.op) {
      case Op::kOpenForWrite:
      case Op::kWrite: unsynced.insert(e.path); break;
      case Op::kSync: unsynced.erase(e.path); break;
      case Op::kRemove: unsynced.erase(e.path); break;
      case Op::kRename:
        if (unsynced.count(e.path)) faults.push_back(e.path + " -> " + e.to);
        // The bytes travel with the name.
        if (unsynced.erase(e.path)) unsynced.insert(e.to);
        else unsynced.erase(e.to);
        break;
      case Op::kSyncDir: break;
    }
  }
  return faults;
}

std::vector<std::string> RecordingEnv::FoldersLeftUnsynced() const {
  std::map<std::string, bool> pending;  // folder -> a rename into it awaits a sync
  for (const Event& e : events_) {
    if (e.op == Op::kRename) pending[FolderKey(e.to)] = true;
    if (e.op == Op::kSyncDir) pending[e.path] = false;
  }
  std::vector<std::string> folders;
  for (const auto& [folder, waiting] : pending)
    if (waiting) folders.push_back(folder);
  return folders;
}

}  // namespace tebin::testing
