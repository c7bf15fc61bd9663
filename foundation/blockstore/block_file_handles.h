// Open read handles of block files and list files, kept between loads.
//
// Every block lives in a file of its own, and a cache miss used to open,
// read and close that file; the open and close cost several times the read.
// This pool keeps the block files read lately open, so a block read again
// soon costs one positioned read. When full it closes a handle by the clock
// rule: the first, in slot order from where the last search stopped, that
// was not read since the search last passed it. That keeps nearly what
// least-recently-used order keeps, without the list of that order, whose
// relinking on every read cost two more cache misses than the read itself.
// A handle just opened counts as not yet read: its block has just gone into
// a cache and is not read again while it stays there.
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
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/blockstore/block_cache.h"
#include "foundation/blockstore/key_slot_index.h"

namespace tebin {

class Env;
class FileHandle;

class BlockFileHandles {
 public:
  // The process's pool; its capacity is DefaultCapacity().
  static BlockFileHandles* Default();
  // The soft descriptor limit less what the rest of the program may hold
  // open (kReserved), at most kMaxDefault.
  static size_t DefaultCapacity();
  static size_t CapacityFor(uint64_t soft_limit);
  static constexpr size_t kReserved = 768;
  static constexpr size_t kMaxDefault = 65536;

  explicit BlockFileHandles(size_t capacity);
  // Closes every handle, emptying the hints bound to them.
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

  // Keyed reads, for the hot path of block loads: the handle is found by a
  // number instead of its path, and `path()` (returning const std::string&)
  // is called only when the file must be opened. A key names one file for
  // as long as the file is pooled: FileKey of a tag from NewOwner, which no
  // other caller gets, and a number of the owner's choosing.
  static constexpr unsigned kFileBits = 20;
  uint64_t NewOwner();
  static uint64_t FileKey(uint64_t owner, uint32_t file) { return (owner << kFileBits) | file; }
  // `hint`, when given, is where the caller keeps the key's handle for the
  // pool: the pool fills it when the key's handle is pooled and empties it
  // when that handle closes. A read through a filled hint goes straight to
  // the file, by its descriptor where it has one, touching neither the index
  // nor the pool's cells: on a table of many thousand files each of those is
  // a cache miss the read would wait for. A hint stays at its address, and
  // serves one key, until the handle it names closes or ForgetOwner of the
  // key's owner has run; the pool's end empties every hint still filled.
  static constexpr uint32_t kNoSlot = 0xFFFFFFFF;
  struct Hint {
    FileHandle* file = nullptr;  // nullptr: no handle of the key is bound here
    int descriptor = -1;         // the handle's ReadDescriptor()
    uint32_t slot = kNoSlot;
  };
  template <typename PathFn>
  BlockIO::ReadResult ReadWholeKeyed(Env* env, uint64_t key, PathFn&& path, char* buf, uint32_t size,
                                     Hint* hint = nullptr) {
    std::lock_guard<std::mutex> lock(mu_);
    if (hint != nullptr && hint->file != nullptr) {
      if (ReadHintedLocked(*hint, buf, size)) return BlockIO::ReadResult::kOk;
      EraseLocked(hint->slot);  // empties the hint
    }
    uint32_t slot = keys_.Find(key);
    if (!ReadPooledLocked(slot, env, 0, buf, size, nullptr)) {
      const BlockIO::ReadResult r = OpenAndReadLocked(env, key, path(), 0, buf, size, nullptr, &slot);
      if (r != BlockIO::ReadResult::kOk) return r;
    }
    if (hint != nullptr && slot != kNone) BindLocked(slot, hint);
    return BlockIO::ReadResult::kOk;
  }

  // Closes the handle of one path, or of every path that starts with
  // `folder`, or of every key of `owner` (emptying every hint of the
  // owner's), or all of them.
  void Forget(std::string_view path);
  void ForgetUnder(std::string_view folder);
  void ForgetOwner(uint64_t owner);
  void Clear();

  // Shrinks the pool at once when lowered; 0 keeps no handle open.
  void SetCapacity(size_t capacity);
  size_t capacity() const;
  size_t size() const;

 private:
  static constexpr uint32_t kNone = KeySlotIndex::kNone;
  // Entries live in a deque and are reused through a free list. What a
  // pooled read touches (the handle and its read mark) lies apart from them
  // in compact arrays indexed by the same slot: on a table of many thousand
  // files a read then touches two small cells instead of a whole entry.
  struct Entry {
    std::unique_ptr<FileHandle> file;
    std::string path;
    uint64_t path_key = 0;
  };
  struct alignas(32) Hot {
    Env* env = nullptr;
    FileHandle* file = nullptr;  // owned by the entry of the same slot; nullptr: a free slot
    uint64_t key = 0;            // 0: pooled by a path read
    Hint* hint = nullptr;        // the caller's hint bound to this handle
  };

  // Reads through the pooled handle in `slot` (kNone: none); a handle of
  // another Env, or one that fails, is dropped and false returned.
  bool ReadPooledLocked(uint32_t slot, Env* env, uint64_t offset, char* buf, size_t size, int64_t* file_size);
  // *slot_out, when given, gets the slot of the new handle (kNone when it
  // is not kept).
  BlockIO::ReadResult OpenAndReadLocked(Env* env, uint64_t key, const std::string& path, uint64_t offset,
                                        char* buf, size_t size, int64_t* file_size, uint32_t* slot_out = nullptr);
  // Reads the whole `size` bytes through a filled hint; false when they
  // cannot be read.
  bool ReadHintedLocked(const Hint& hint, char* buf, uint32_t size);
  // Fills `hint` with the handle in `slot`, emptying the hint bound to it
  // before.
  void BindLocked(uint32_t slot, Hint* hint);
  static uint64_t PathKey(std::string_view path);
  void EraseLocked(uint32_t slot);
  // Closes the handle the clock chooses. REQUIRES: a handle is pooled.
  void EvictOneLocked();
  void TrimLocked(size_t keep);

  mutable std::mutex mu_;
  size_t capacity_;
  uint64_t next_owner_ = 1;
  std::deque<Entry> entries_;
  std::vector<Hot> hot_;
  std::vector<uint32_t> free_;
  // Per slot: 1 when its handle was read since the clock's hand last
  // passed it. A byte array apart from the handles, so that marking a read
  // touches no cell of another slot.
  std::vector<uint8_t> read_;
  uint32_t hand_ = 0;  // the next slot the clock looks at
  size_t used_ = 0;
  KeySlotIndex keys_;
  // Every pooled handle by the hash of its path (PathKey). One handle per
  // hash: opening a path closes a handle whose path has the same hash, and
  // forgetting a path closes it too (closing a pooled handle is always
  // safe); a read by path checks the path of what it finds.
  KeySlotIndex paths_;
};

}  // namespace tebin
