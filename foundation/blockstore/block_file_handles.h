// Open read handles of block files and list files, kept between loads.
//
// Every block lives in a file of its own, and a cache miss used to open,
// read and close that file; the open and close cost several times the read.
// This pool keeps the most recently read block files open (least recently
// used out first), so a block read again soon costs one positioned read.
//
// One pool serves the whole process (Default()), so that every table
// together stays within one bound below the process's descriptor limit; a
// program raises that limit at start (descriptor_limit.h) so that the pool
// can hold a large table's files.
// A handle reads the file it was opened on even after that path is renamed
// over or deleted, so whoever changes a block file while handles may be
// open forgets its path first: the block store does so for every write,
// copy, commit, rollback and close (block_store.cc, block_store_save.cc).
// Files of an open table are changed only through its store.
//
// Thread-safe (one mutex); the program calls it from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "blockstore/block_cache.h"

namespace tebin {

class Env;
class FileHandle;

class BlockFileHandles {
 public:
  // The process's pool; its capacity is DefaultCapacity().
  static BlockFileHandles* Default();
  // The soft descriptor limit less what the rest of the program may hold
  // open (kReserved, or an eighth of a larger limit), at most kMaxDefault.
  static size_t DefaultCapacity();
  static size_t CapacityFor(uint64_t soft_limit);
  static constexpr size_t kReserved = 768;
  static constexpr size_t kMaxDefault = 65536;

  explicit BlockFileHandles(size_t capacity);
  ~BlockFileHandles();
  BlockFileHandles(const BlockFileHandles&) = delete;
  BlockFileHandles& operator=(const BlockFileHandles&) = delete;

  // Reads the first `size` bytes of `path` into buf through `env`: kOk,
  // kMissing when the file does not exist, kFailed when it exists but cannot
  // be opened or holds fewer than `size` bytes. A handle that fails to read
  // is dropped and the file opened afresh once before the read counts as
  // failed; an open that fails for want of descriptors (EMFILE, ENFILE)
  // first gives back every pooled handle and tries once more.
  BlockIO::ReadResult ReadWhole(Env* env, const std::string& path, char* buf, uint32_t size) {
    return ReadAt(env, path, 0, buf, size, nullptr);
  }
  // The same for `size` bytes at `offset` (list files are read in parts);
  // *file_size, when given, receives the file's size first.
  BlockIO::ReadResult ReadAt(Env* env, const std::string& path, uint64_t offset, char* buf, size_t size,
                             int64_t* file_size);

  // Closes the handle of one path, or of every path that starts with
  // `folder`, or all of them.
  void Forget(std::string_view path);
  void ForgetUnder(std::string_view folder);
  void Clear();

  // Shrinks the pool at once when lowered; 0 keeps no handle open.
  void SetCapacity(size_t capacity);
  size_t capacity() const;
  size_t size() const;

 private:
  struct Entry {
    std::string path;
    Env* env;
    std::unique_ptr<FileHandle> file;
  };
  using List = std::list<Entry>;

  void EraseLocked(List::iterator it);
  void TrimLocked(size_t keep);

  mutable std::mutex mu_;
  size_t capacity_;
  List lru_;  // front: most recently used
  // Keys view the path strings of the entries in lru_ (list nodes never move).
  std::unordered_map<std::string_view, List::iterator> index_;
};

}  // namespace tebin
