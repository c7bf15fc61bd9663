#include "blockstore/block_file_handles.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

#include "tebin/core/env.h"

namespace tebin {

BlockFileHandles* BlockFileHandles::Default() {
  static BlockFileHandles* pool = new BlockFileHandles(DefaultCapacity());  // lives for the program
  return pool;
}

size_t BlockFileHandles::DefaultCapacity() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return CapacityFor(1024);  // the usual default
  return CapacityFor(lim.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(lim.rlim_cur));
}

size_t BlockFileHandles::CapacityFor(uint64_t soft_limit) {
  // Descriptors the pool takes are missing elsewhere (a save, a socket, the
  // window system), and only the pool's own opens give handles back.
  const uint64_t reserved = std::max<uint64_t>(kReserved, soft_limit / 8);
  if (soft_limit <= reserved) return 0;
  return static_cast<size_t>(std::min<uint64_t>(kMaxDefault, soft_limit - reserved));
}

BlockFileHandles::BlockFileHandles(size_t capacity) : capacity_(capacity) {}

BlockFileHandles::~BlockFileHandles() = default;

void BlockFileHandles::EraseLocked(List::iterator it) {
  index_.erase(std::string_view(it->path));
  lru_.erase(it);  // closes the file
}

void BlockFileHandles::TrimLocked(size_t keep) {
  while (lru_.size() > keep) EraseLocked(std::prev(lru_.end()));
}

BlockIO::ReadResult BlockFileHandles::ReadAt(Env* env, const std::string& path, uint64_t offset, char* buf,
                                             size_t size, int64_t* file_size) {
  std::lock_guard<std::mutex> lock(mu_);
  // A block file is written whole and a list file's parts are bounded by its
  // offsets: a short read is damage.
  auto read = [&](FileHandle* file) {
    if (file_size != nullptr && (*file_size = file->Size()) < 0) return false;
    size_t got = 0;
    return file->ReadAt(offset, buf, size, &got) && got == size;
  };
  if (auto hit = index_.find(std::string_view(path)); hit != index_.end()) {
    const List::iterator it = hit->second;
    if (it->env == env && read(it->file.get())) {
      lru_.splice(lru_.begin(), lru_, it);
      return BlockIO::ReadResult::kOk;
    }
    // Another Env's handle, or one that no longer reads: open afresh.
    EraseLocked(it);
  }
  errno = 0;
  std::unique_ptr<FileHandle> file = env->Open(path, OpenMode::kRead);
  if (!file) {
    const int err = errno;
    if (!env->FileExists(path)) return BlockIO::ReadResult::kMissing;
    // Out of descriptors: the pool gives its own back before the read fails.
    if ((err != EMFILE && err != ENFILE) || lru_.empty()) return BlockIO::ReadResult::kFailed;
    TrimLocked(0);
    file = env->Open(path, OpenMode::kRead);
    if (!file) return BlockIO::ReadResult::kFailed;
  }
  if (!read(file.get())) return BlockIO::ReadResult::kFailed;
  if (capacity_ == 0) return BlockIO::ReadResult::kOk;
  TrimLocked(capacity_ - 1);
  lru_.push_front(Entry{path, env, std::move(file)});
  index_.emplace(std::string_view(lru_.front().path), lru_.begin());
  return BlockIO::ReadResult::kOk;
}

void BlockFileHandles::Forget(std::string_view path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto it = index_.find(path); it != index_.end()) EraseLocked(it->second);
}

void BlockFileHandles::ForgetUnder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = lru_.begin(); it != lru_.end();) {
    const auto next = std::next(it);
    if (std::string_view(it->path).substr(0, folder.size()) == folder) EraseLocked(it);
    it = next;
  }
}

void BlockFileHandles::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  TrimLocked(0);
}

void BlockFileHandles::SetCapacity(size_t capacity) {
  std::lock_guard<std::mutex> lock(mu_);
  capacity_ = capacity;
  TrimLocked(capacity_);
}

size_t BlockFileHandles::capacity() const {
  std::lock_guard<std::mutex> lock(mu_);
  return capacity_;
}

size_t BlockFileHandles::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lru_.size();
}

}  // namespace tebin
