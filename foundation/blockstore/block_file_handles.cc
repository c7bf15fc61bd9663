#include "foundation/blockstore/block_file_handles.h"

#include <fcntl.h>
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
  // window system), and only the pool's own opens give handles back. What
  // the rest of the program holds does not grow with the limit, so neither
  // does the reserve: under a limit close to a large table's file count,
  // every handle less is a reopen on a share of its block reads.
  if (soft_limit <= kReserved) return 0;
  return static_cast<size_t>(std::min<uint64_t>(kMaxDefault, soft_limit - kReserved));
}

BlockFileHandles::BlockFileHandles(size_t capacity) : capacity_(capacity) {}

BlockFileHandles::~BlockFileHandles() {
  // A caller's hints may outlive the pool: none may name a descriptor closed
  // here, whose number the next open of any file takes.
  for (const Hot& h : hot_)
    if (h.hint != nullptr) *h.hint = Hint();
}

uint64_t BlockFileHandles::PathKey(std::string_view path) {
  const uint64_t h = std::hash<std::string_view>()(path);
  return h != 0 ? h : 1;  // 0 marks an empty cell of the index
}

uint64_t BlockFileHandles::NewOwner() {
  std::lock_guard<std::mutex> lock(mu_);
  return next_owner_++;
}

void BlockFileHandles::EraseLocked(uint32_t slot) {
  Entry& e = entries_[slot];
  if (hot_[slot].hint != nullptr) *hot_[slot].hint = Hint();
  if (hot_[slot].key != 0) keys_.Erase(hot_[slot].key);
  paths_.Erase(e.path_key);
  hot_[slot] = Hot();
  read_[slot] = 0;
  e.file.reset();  // closes the file
  e.path.clear();
  free_.push_back(slot);
  --used_;
}

void BlockFileHandles::EvictOneLocked() {
  // The clock: the hand passes over the handles in slot order, giving each
  // one read since it last passed another round, and closes the first that
  // was not. REQUIRES: used_ > 0, so that a second round at most finds one.
  for (;;) {
    if (hand_ >= hot_.size()) hand_ = 0;
    const uint32_t slot = hand_++;
    if (hot_[slot].file == nullptr) continue;
    if (read_[slot] != 0) {
      read_[slot] = 0;
      continue;
    }
    EraseLocked(slot);
    return;
  }
}

void BlockFileHandles::TrimLocked(size_t keep) {
  while (used_ > keep) EvictOneLocked();
}

bool BlockFileHandles::ReadPooledLocked(uint32_t slot, Env* env, uint64_t offset, char* buf, size_t size,
                                        int64_t* file_size) {
  if (slot == kNone) return false;
  const Hot& h = hot_[slot];
  // A block file is written whole and a list file's parts are bounded by its
  // offsets: a short read is damage.
  size_t got = 0;
  if (h.env == env && (file_size == nullptr || (*file_size = h.file->Size()) >= 0) &&
      h.file->ReadAt(offset, buf, size, &got) && got == size) {
    read_[slot] = 1;
    return true;
  }
  // Another Env's handle, or one that no longer reads: open afresh.
  EraseLocked(slot);
  return false;
}

bool BlockFileHandles::ReadHintedLocked(const Hint& hint, char* buf, uint32_t size) {
  // A block file is written whole: a short read is damage.
  size_t got = 0;
  const bool read = hint.descriptor >= 0 ? ReadAtDescriptor(hint.descriptor, 0, buf, size, &got)
                                         : hint.file->ReadAt(0, buf, size, &got);
  if (!read || got != size) return false;
  read_[hint.slot] = 1;
  return true;
}

void BlockFileHandles::BindLocked(uint32_t slot, Hint* hint) {
  Hot& h = hot_[slot];
  if (h.hint != nullptr && h.hint != hint) *h.hint = Hint();
  h.hint = hint;
  *hint = Hint{h.file, h.file->ReadDescriptor(), slot};
}

BlockIO::ReadResult BlockFileHandles::OpenAndReadLocked(Env* env, uint64_t key, const std::string& path,
                                                        uint64_t offset, char* buf, size_t size,
                                                        int64_t* file_size, uint32_t* slot_out) {
  if (slot_out != nullptr) *slot_out = kNone;
  // A handle of the same path under another key (or none) gives way.
  const uint64_t path_key = PathKey(path);
  if (const uint32_t other = paths_.Find(path_key); other != kNone) EraseLocked(other);
  errno = 0;
  std::unique_ptr<FileHandle> file = env->Open(path, OpenMode::kRead);
  if (!file) {
    const int err = errno;
    if (!env->FileExists(path)) return BlockIO::ReadResult::kMissing;
    // Out of descriptors: the pool gives its own back before the read fails.
    if ((err != EMFILE && err != ENFILE) || used_ == 0) return BlockIO::ReadResult::kFailed;
    TrimLocked(0);
    file = env->Open(path, OpenMode::kRead);
    if (!file) return BlockIO::ReadResult::kFailed;
  }
  // A pooled file is read on every miss of its block, and keeping its
  // access time up to date would cost each read a look at the file's inode.
  // The other status flags that F_SETFL sets are never set on a read-only
  // open; refused (a file of another owner), the reads update it as usual.
  if (const int fd = file->ReadDescriptor(); fd >= 0) ::fcntl(fd, F_SETFL, O_NOATIME);
  if (file_size != nullptr && (*file_size = file->Size()) < 0) return BlockIO::ReadResult::kFailed;
  size_t got = 0;
  if (!file->ReadAt(offset, buf, size, &got) || got != size) return BlockIO::ReadResult::kFailed;
  if (capacity_ == 0) return BlockIO::ReadResult::kOk;
  TrimLocked(capacity_ - 1);
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    hot_.emplace_back();
    read_.push_back(0);
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.path = path;
  e.file = std::move(file);
  hot_[slot].env = env;
  hot_[slot].file = e.file.get();
  hot_[slot].key = key;
  ++used_;
  if (key != 0) keys_.Insert(key, slot);
  e.path_key = path_key;
  paths_.Insert(path_key, slot);
  if (slot_out != nullptr) *slot_out = slot;
  return BlockIO::ReadResult::kOk;
}

BlockIO::ReadResult BlockFileHandles::ReadAt(Env* env, const std::string& path, uint64_t offset, char* buf,
                                             size_t size, int64_t* file_size) {
  std::lock_guard<std::mutex> lock(mu_);
  uint32_t slot = paths_.Find(PathKey(path));
  if (slot != kNone && entries_[slot].path != path) slot = kNone;
  if (ReadPooledLocked(slot, env, offset, buf, size, file_size))
    return BlockIO::ReadResult::kOk;
  return OpenAndReadLocked(env, 0, path, offset, buf, size, file_size);
}

void BlockFileHandles::Forget(std::string_view path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (const uint32_t slot = paths_.Find(PathKey(path)); slot != kNone) EraseLocked(slot);
}

void BlockFileHandles::ForgetUnder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(mu_);
  for (uint32_t slot = 0; slot < hot_.size(); ++slot)
    if (hot_[slot].file != nullptr && std::string_view(entries_[slot].path).substr(0, folder.size()) == folder)
      EraseLocked(slot);
}

void BlockFileHandles::ForgetOwner(uint64_t owner) {
  std::lock_guard<std::mutex> lock(mu_);
  for (uint32_t slot = 0; slot < hot_.size(); ++slot)
    if (hot_[slot].file != nullptr && hot_[slot].key != 0 && hot_[slot].key >> kFileBits == owner) EraseLocked(slot);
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
  return used_;
}

}  // namespace tebin
