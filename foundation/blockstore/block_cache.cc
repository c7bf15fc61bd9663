#include "blockstore/block_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "blockstore/definition.h"
#include "tebin/core/hooks.h"

namespace tebin {

BlockCache::BlockCache(BlockIO* io, bool id_cache, uint32_t block_size, uint16_t max_slots,
                       uint16_t start_buffers, uint32_t block_count, uint8_t fill)
    : io_(io),
      id_cache_(id_cache),
      block_size_(block_size),
      max_slots_(std::clamp<uint16_t>(max_slots, 1, kMaxSlots)),
      fill_(fill) {
  // Promotion reserve: the last two slots of a cache of more than six.
  promote_limit_ = static_cast<uint16_t>(max_slots_ > 6 ? max_slots_ - 2 : max_slots_);
  try {
    slots_.resize(max_slots_);
    dir_.assign(block_count, max_slots_);
  } catch (const std::bad_alloc&) {
    ok_ = false;
    return;
  }
  start_buffers = std::min(start_buffers, max_slots_);
  for (uint16_t i = 0; i < start_buffers; ++i) {
    slots_[i].buf = NewBuffer();
    if (!slots_[i].buf) {
      ok_ = false;
      return;
    }
    ++buffers_;
  }
}

BlockCache::~BlockCache() {
  for (Slot& s : slots_) delete[] s.buf;
}

char* BlockCache::NewBuffer() {
  char* buf = new (std::nothrow) char[block_size_];
  if (buf) std::memset(buf, fill_, block_size_);
  return buf;
}

void BlockCache::ToFront(uint16_t s) {
  if (s == 0) return;
  Slot moved = slots_[s];
  for (uint16_t i = s; i > 0; --i) {
    slots_[i] = slots_[i - 1];
    dir_[slots_[i].block] = static_cast<uint16_t>((dir_[slots_[i].block] & kInTemp) | i);
  }
  slots_[0] = moved;
  dir_[moved.block] = static_cast<uint16_t>(dir_[moved.block] & kInTemp);
}

char* BlockCache::FindSlow(uint32_t n, uint16_t s, uint16_t* slot, int* code) {
  if (s == max_slots_) return Load(n, slot, code);
  ToFront(s);
  *slot = 0;
  return slots_[0].buf;
}

int BlockCache::SaveSlot(uint16_t s) {
  for (;;) {
    const Slot& slot = slots_[s];
    if (io_->WriteBlock(id_cache_, slot.block, slot.buf, block_size_) == kBlockStoreOk) {
      slots_[s].dirty = false;
      SetInTemp(slot.block, true);
      return kBlockStoreOk;
    }
    if (ShowMessageBox("WriteError!", MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY) return kBlockStoreWriteFailed;
  }
}

void BlockCache::Discard(uint16_t s) {
  // Move the slot to the end of the slots in use, then drop it from use.
  const Slot dropped = slots_[s];
  for (uint16_t i = s; i + 1 < used_; ++i) {
    slots_[i] = slots_[i + 1];
    dir_[slots_[i].block] = static_cast<uint16_t>((dir_[slots_[i].block] & kInTemp) | i);
  }
  slots_[used_ - 1] = dropped;
  slots_[used_ - 1].dirty = false;
  dir_[dropped.block] = static_cast<uint16_t>((dir_[dropped.block] & kInTemp) | max_slots_);
  --used_;
}

char* BlockCache::Load(uint32_t n, uint16_t* slot_out, int* code) {
  uint16_t s;
  bool victim = used_ == max_slots_;
  if (!victim) {
    s = used_;
    if (!slots_[s].buf) {
      slots_[s].buf = NewBuffer();
      if (slots_[s].buf) {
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
    if (slots_[s].dirty) {
      const int rc = SaveSlot(s);
      if (rc != kBlockStoreOk) {
        *code = rc;
        return nullptr;
      }
    }
    const uint32_t old = slots_[s].block;
    ToFront(s);
    dir_[old] = static_cast<uint16_t>((dir_[old] & kInTemp) | max_slots_);
    s = 0;
  } else {
    ++used_;
  }
  Slot& slot = slots_[s];
  slot.block = n;
  slot.dirty = false;
  dir_[n] = static_cast<uint16_t>((dir_[n] & kInTemp) | s);

  for (;;) {
    switch (io_->ReadBlock(id_cache_, n, InTemp(n), slot.buf, block_size_)) {
      case BlockIO::ReadResult::kOk:
        *slot_out = s;
        return slot.buf;
      case BlockIO::ReadResult::kMissing:
        // A block that has never been written: zeros for data, no records
        // for ID blocks. Never the buffer's previous block.
        std::memset(slot.buf, fill_, block_size_);
        *slot_out = s;
        return slot.buf;
      case BlockIO::ReadResult::kFailed:
        if (ShowMessageBox("ReadError!", MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY) continue;
        Discard(s);
        *code = kBlockStoreReadFailed;
        return nullptr;
    }
  }
}

int BlockCache::WriteDirty() {
  for (uint16_t s = 0; s < used_; ++s) {
    if (!slots_[s].dirty) continue;
    const Slot& slot = slots_[s];
    if (io_->WriteBlock(id_cache_, slot.block, slot.buf, block_size_) != kBlockStoreOk)
      return kBlockStoreWriteFailed;
    slots_[s].dirty = false;
    SetInTemp(slot.block, true);
  }
  return kBlockStoreOk;
}

}  // namespace tebin
