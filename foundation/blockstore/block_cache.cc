#include "foundation/blockstore/block_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/blockstore/definition.h"
#include "tebin/core/hooks.h"

namespace tebin {

BlockCache::BlockCache(BlockIO* io, bool id_cache, uint32_t block_size, uint16_t max_slots,
                       uint16_t start_buffers, uint32_t block_count, uint8_t fill)
    : io_(io),
      id_cache_(id_cache),
      block_size_(block_size),
      max_slots_(std::clamp<uint16_t>(max_slots, 1, kMaxSlots)),
      fill_(fill),
      memory_(block_size) {
  // Promotion reserve: the last two slots of a cache of more than six.
  promote_limit_ = static_cast<uint16_t>(max_slots_ > 6 ? max_slots_ - 2 : max_slots_);
  try {
    ring_.resize(max_slots_);
    dir_.assign(block_count, max_slots_);
  } catch (const std::bad_alloc&) {
    ok_ = false;
    return;
  }
  start_buffers = std::min(start_buffers, max_slots_);
  for (uint16_t i = 0; i < start_buffers; ++i) {
    ring_[i].buf = NewBuffer(start_buffers - i);
    if (!ring_[i].buf) {
      ok_ = false;
      return;
    }
    ++buffers_;
  }
}

BlockCache::~BlockCache() = default;

char* BlockCache::NewBuffer(uint16_t at_least) {
  // Room for the buffers the cache may still want: no more than the table
  // has blocks, so that a small table under a large budget is not given
  // huge pages it never fills, but the start buffers in one mapping rather
  // than one each.
  const size_t cap = std::min<size_t>(max_slots_, std::max<size_t>(block_count(), buffers_ + at_least));
  // Left as it comes: every use of a buffer starts with a load, which reads
  // or fills the whole block, so the start buffers take memory only as
  // blocks are read into them.
  return memory_.Take(cap - buffers_);
}

void BlockCache::ToFront(uint16_t s) {
  if (s == 0) return;
  const uint16_t n = max_slots_;
  if (s <= n - 1 - s) {
    // Near the front: shift slots 0..s-1 back by one cell each.
    const Slot moved = ring_[CellOf(s)];
    for (uint16_t i = s; i > 0; --i) {
      ring_[CellOf(i)] = ring_[CellOf(i - 1)];
      Track(i);
    }
    ring_[CellOf(0)] = moved;
    Track(0);
    return;
  }
  // Near the end: step the head back, which makes the last slot slot 0 and
  // moves every other slot back by one without touching a cell. For s below
  // the last slot, the slots behind s then go back to their places and s
  // takes the front: n - 1 - s cell moves.
  head_ = static_cast<uint16_t>(head_ == 0 ? n - 1 : head_ - 1);
  if (s == n - 1) return;
  const Slot last = ring_[CellOf(0)];
  ring_[CellOf(0)] = ring_[CellOf(s + 1)];
  Track(0);
  for (uint32_t k = s + 1u; k + 1 < n; ++k) {
    ring_[CellOf(k)] = ring_[CellOf(k + 1)];
    if (k < used_) Track(static_cast<uint16_t>(k));
  }
  ring_[CellOf(n - 1u)] = last;
  if (n - 1 < used_) Track(static_cast<uint16_t>(n - 1));
}

char* BlockCache::FindSlow(uint32_t n, uint16_t cell, uint16_t* cell_out, int* code) {
  if (!io_->MayLoad()) {
    if (cell == max_slots_) {
      *code = kBlockStoreReadFailed;
      return nullptr;
    }
    *cell_out = cell;
    return ring_[cell].buf;
  }
  if (cell != max_slots_) {
    ToFront(SlotOfCell(cell));
    *cell_out = CellOf(0);
    return ring_[*cell_out].buf;
  }
  // The question comes with the cache whole again (the failed load's slot
  // given back): the program runs under it.
  for (;;) {
    char* buf = Load(n, cell_out, code);
    if (buf != nullptr || *code != kBlockStoreReadFailed || !io_->RetryRead(id_cache_, n, InTemp(n))) return buf;
  }
}

int BlockCache::SaveCell(uint16_t cell) {
  for (;;) {
    Slot& slot = ring_[cell];
    if (io_->WriteBlock(id_cache_, slot.block, slot.buf, block_size_) == kBlockStoreOk) {
      slot.dirty = false;
      SetInTemp(slot.block, true);
      return kBlockStoreOk;
    }
    if (!io_->RetryWrite(id_cache_, slot.block)) return kBlockStoreWriteFailed;
  }
}

void BlockCache::Forget(uint32_t n) {
  const uint16_t cell = static_cast<uint16_t>(dir_[n] & kSlotMask);
  if (cell == max_slots_ || ring_[cell].dirty) return;
  Discard(SlotOfCell(cell));
}

int BlockCache::LastCleanSlot() const {
  for (int s = used_ - 1; s >= 0; --s)
    if (!ring_[CellOf(static_cast<uint32_t>(s))].dirty) return s;
  return -1;
}

void BlockCache::Discard(uint16_t s) {
  // Move the slot to the end of the slots in use, then drop it from use.
  const Slot dropped = ring_[CellOf(s)];
  for (uint16_t i = s; i + 1 < used_; ++i) {
    ring_[CellOf(i)] = ring_[CellOf(i + 1)];
    Track(i);
  }
  Slot& end = ring_[CellOf(used_ - 1u)];
  end = dropped;
  end.dirty = false;
  dir_[dropped.block] = static_cast<uint16_t>((dir_[dropped.block] & kInTemp) | max_slots_);
  --used_;
}

char* BlockCache::Load(uint32_t n, uint16_t* cell_out, int* code) {
  uint16_t s = 0;
  bool victim = used_ == max_slots_;
  if (!victim) {
    s = used_;
    Slot& free_slot = ring_[CellOf(s)];
    if (!free_slot.buf) {
      free_slot.buf = NewBuffer();
      if (free_slot.buf) {
        ++buffers_;
      } else if (used_ > 0) {
        victim = true;  // no memory for one more buffer: reuse the last slot in use
      } else {
        *code = kBlockStoreNoMemory;
        return nullptr;
      }
    }
  }
  if (victim) {
    s = static_cast<uint16_t>(used_ - 1);
    if (ring_[CellOf(s)].dirty && SaveCell(CellOf(s)) != kBlockStoreOk) {
      // The change stays in the cache for a later write or the save; a
      // block read as it is on disk makes the room instead.
      const int clean = LastCleanSlot();
      if (clean < 0) {
        io_->NoRoom(id_cache_, ring_[CellOf(s)].block);
        *code = kBlockStoreWriteFailed;
        return nullptr;
      }
      s = static_cast<uint16_t>(clean);
    }
    const uint32_t old = ring_[CellOf(s)].block;
    ToFront(s);
    dir_[old] = static_cast<uint16_t>((dir_[old] & kInTemp) | max_slots_);
    s = 0;
  } else {
    ++used_;
  }
  const uint16_t cell = CellOf(s);
  Slot& slot = ring_[cell];
  slot.block = n;
  slot.dirty = false;
  dir_[n] = static_cast<uint16_t>((dir_[n] & kInTemp) | cell);

  switch (io_->ReadBlock(id_cache_, n, InTemp(n), slot.buf, block_size_)) {
    case BlockIO::ReadResult::kOk:
      break;
    case BlockIO::ReadResult::kMissing:
      // A block that has never been written: zeros for data, no records
      // for ID blocks. Never the buffer's previous block.
      std::memset(slot.buf, fill_, block_size_);
      break;
    case BlockIO::ReadResult::kFailed:
      Discard(s);
      *code = kBlockStoreReadFailed;
      return nullptr;
  }
  *cell_out = cell;
  return slot.buf;
}

bool BlockCache::Grow(uint16_t max_slots) {
  max_slots = std::min(max_slots, kMaxSlots);
  if (max_slots <= max_slots_) return true;
  std::vector<Slot> ring;
  try {
    ring.resize(max_slots);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Slot s goes to cell s: the ring starts over at the front.
  for (uint16_t s = 0; s < max_slots_; ++s) ring[s] = ring_[CellOf(s)];
  const uint16_t not_cached = max_slots_;
  ring_.swap(ring);
  head_ = 0;
  max_slots_ = max_slots;
  promote_limit_ = static_cast<uint16_t>(max_slots_ > 6 ? max_slots_ - 2 : max_slots_);
  for (uint16_t& e : dir_)
    if ((e & kSlotMask) == not_cached) e = static_cast<uint16_t>((e & kInTemp) | max_slots_);
  for (uint16_t s = 0; s < used_; ++s) Track(s);
  return true;
}

int BlockCache::WriteDirty() {
  for (uint16_t s = 0; s < used_; ++s) {
    Slot& slot = ring_[CellOf(s)];
    if (!slot.dirty) continue;
    if (io_->WriteBlock(id_cache_, slot.block, slot.buf, block_size_) != kBlockStoreOk)
      return kBlockStoreWriteFailed;
    slot.dirty = false;
    SetInTemp(slot.block, true);
  }
  return kBlockStoreOk;
}

}  // namespace tebin
