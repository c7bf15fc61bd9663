// One cache of whole blocks (the data cache or the ID cache of a table) with
// its block directory and replacement rule.
//
// Slots stand in recency order, slot 0 the most recently brought to the
// front. A hit on a block below the promotion limit (slot count minus a
// reserve of 2 when the cache has more than 6 slots) changes nothing; a hit
// in the last reserve slots moves the block to the front. A miss fills the
// first free slot at the end, or when every slot is in use takes the last
// slot in use as the victim (writing it first when dirty) and moves it to
// the front. Only the blocks in the last two slots are ever reordered, so
// hits on the rest of the cache cost one directory load and one compare.
//
// The recency order is a ring over the slot array: slot s (the position in
// the order) lives in ring cell (head + s) mod slot count, and the directory
// names the cell. Bringing the last slot to the front is then one step of
// the head, and the second-to-last one step plus a swap, instead of a shift
// of every slot before it. Which blocks stay cached, and in which slot, is
// exactly the rule above.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/blockstore/block_buffers.h"

namespace tebin {

// How a cache reads and writes its blocks. Implemented by the table.
class BlockIO {
 public:
  enum class ReadResult { kOk, kMissing, kFailed };
  virtual ~BlockIO() = default;
  // Reads block n whole into buf; `in_temp` names the folder.
  virtual ReadResult ReadBlock(bool id_cache, uint32_t n, bool in_temp, char* buf, uint32_t size) = 0;
  // Writes block n whole into the temporary folder; returns 0 or 3.
  virtual int WriteBlock(bool id_cache, uint32_t n, const char* buf, uint32_t size) = 0;
  // Block n could not be read: true to try again now.
  virtual bool RetryRead(bool id_cache, uint32_t n, bool in_temp) = 0;
  // Changed block n could not be written to make room: true to try again
  // now.
  virtual bool RetryWrite(bool id_cache, uint32_t n) = 0;
  // A load failed for want of room: every block that could make it is
  // changed and could not be written (block n the last tried).
  virtual void NoRoom(bool id_cache, uint32_t n) = 0;
  // False while no cache may change (a load fails then, and a hit stays in
  // its slot).
  virtual bool MayLoad() = 0;
};

class BlockCache {
 public:
  static constexpr uint16_t kMaxSlots = 0x7FFF;
  static constexpr uint16_t kInTemp = 0x8000;  // directory bit 15
  static constexpr uint16_t kSlotMask = 0x7FFF;

  // `fill` is the byte a block without a file holds (0 data, 0xFF ID).
  BlockCache(BlockIO* io, bool id_cache, uint32_t block_size, uint16_t max_slots, uint16_t start_buffers,
             uint32_t block_count, uint8_t fill);
  ~BlockCache();
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // False when the start buffers could not be made.
  bool ok() const { return ok_; }

  // The buffer of block n, loading it when needed; nullptr on failure with
  // *code set (1 no memory, 2 read failed and not retried, or no load
  // allowed now, 3 no room: the changed blocks that would make it could not
  // be written). A changed victim that cannot be written stays cached and
  // changed, and a block that is not changed makes the room in its place. *cell gets the ring cell
  // holding the block, the handle for MarkDirty; it stays the block's cell
  // until the block leaves the cache or is moved to the front.
  // REQUIRES: n < block_count().
  char* Find(uint32_t n, uint16_t* cell, int* code) {
    const uint16_t c = static_cast<uint16_t>(dir_[n] & kSlotMask);
    if (c != max_slots_ && SlotOfCell(c) < promote_limit_) {
      *cell = c;
      return ring_[c].buf;
    }
    return FindSlow(n, c, cell, code);
  }

  // REQUIRES: `cell` came from Find or AllocateSpace since the block was
  // last moved.
  void MarkDirty(uint16_t cell) { ring_[cell].dirty = true; }
  // Adds one block at the end of the directory (not in the cache, file in
  // the main folder).
  void AddBlock() { dir_.push_back(max_slots_); }
  // Raises the slot count to `max_slots` (at most kMaxSlots); the new slots
  // get their buffers when first used. Blocks stay cached in their recency
  // order, but every cell handle changes. False when memory runs out (the
  // cache is then unchanged).
  bool Grow(uint16_t max_slots);
  uint32_t block_count() const { return static_cast<uint32_t>(dir_.size()); }
  uint32_t block_size() const { return block_size_; }
  uint16_t max_slots() const { return max_slots_; }
  uint16_t used_slots() const { return used_; }
  uint16_t buffers() const { return buffers_; }

  bool InTemp(uint32_t n) const { return (dir_[n] & kInTemp) != 0; }
  void SetInTemp(uint32_t n, bool in_temp) {
    dir_[n] = static_cast<uint16_t>(in_temp ? (dir_[n] | kInTemp) : (dir_[n] & kSlotMask));
  }
  // The slot (place in the recency order) holding block n, or -1 when it is
  // not in the cache.
  int SlotOf(uint32_t n) const {
    const uint16_t c = static_cast<uint16_t>(dir_[n] & kSlotMask);
    return c == max_slots_ ? -1 : SlotOfCell(c);
  }
  // The block in slot s (REQUIRES: s < used_slots()).
  uint32_t BlockInSlot(uint16_t s) const { return ring_[CellOf(s)].block; }
  bool IsDirty(uint16_t s) const { return ring_[CellOf(s)].dirty; }

  // Drops block n from the cache unless it is changed, so that its next
  // use reads its file again.
  void Forget(uint32_t n);

  // Writes every dirty slot into the temporary folder; the first failure
  // gives 3 and leaves the rest dirty.
  int WriteDirty();
  // Bytes of block buffers held.
  uint64_t BufferBytes() const { return static_cast<uint64_t>(buffers_) * block_size_; }

 private:
  struct Slot {
    uint32_t block = 0;
    bool dirty = false;
    char* buf = nullptr;
  };

  uint16_t CellOf(uint32_t slot) const {
    const uint32_t c = head_ + slot;
    return static_cast<uint16_t>(c >= max_slots_ ? c - max_slots_ : c);
  }
  uint16_t SlotOfCell(uint16_t c) const {
    return static_cast<uint16_t>(c >= head_ ? c - head_ : c + max_slots_ - head_);
  }
  // Points the directory entry of the block in slot s (in use) at its cell.
  void Track(uint16_t s) {
    const uint16_t c = CellOf(s);
    uint16_t& e = dir_[ring_[c].block];
    e = static_cast<uint16_t>((e & kInTemp) | c);
  }

  char* FindSlow(uint32_t n, uint16_t cell, uint16_t* cell_out, int* code);
  char* Load(uint32_t n, uint16_t* cell_out, int* code);
  // Moves slot s to the front; the slots before it shift back by one.
  void ToFront(uint16_t s);
  // Writes the dirty block in `cell`, asking the user to retry; 0 or 3.
  int SaveCell(uint16_t cell);
  // The last slot in use whose block is not changed, or -1.
  int LastCleanSlot() const;
  // Takes slot s out of use after a failed load.
  void Discard(uint16_t s);
  // A new buffer; `at_least` buffers, this one included, are about to be
  // taken.
  char* NewBuffer(uint16_t at_least = 1);

  BlockIO* io_;
  bool id_cache_;
  uint32_t block_size_;
  uint16_t max_slots_;
  uint16_t promote_limit_;
  uint16_t head_ = 0;  // cell of slot 0
  uint16_t used_ = 0;
  uint16_t buffers_ = 0;
  uint8_t fill_;
  bool ok_ = true;
  BlockBuffers memory_;  // every slot's buffer
  std::vector<Slot> ring_;
  // Per block: low 15 bits its cell, or max_slots_ when not cached; bit 15
  // its file is in the temporary folder.
  std::vector<uint16_t> dir_;
};

}  // namespace tebin
