// A flat hash index from non-zero 64-bit keys to 32-bit slot numbers.
//
// Open addressing with linear probing in one array of (key, slot) pairs, so
// a lookup is one multiply and, mostly, one cache line; removal shifts the
// following run back instead of leaving tombstones, so lookups never slow
// down with churn. Used by the pool of open block files, whose lookups sit
// on the path of every block read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tebin {

class KeySlotIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  // The slot of `key`, or kNone. REQUIRES: key != 0.
  uint32_t Find(uint64_t key) const {
    if (cells_.empty()) return kNone;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      const Cell& c = cells_[i];
      if (c.key == key) return c.slot;
      if (c.key == 0) return kNone;
    }
  }
  // Adds or replaces the slot of `key`. REQUIRES: key != 0.
  void Insert(uint64_t key, uint32_t slot);
  // Removes `key` when present.
  void Erase(uint64_t key);
  void Clear();
  size_t size() const { return size_; }

 private:
  struct Cell {
    uint64_t key = 0;  // 0: empty
    uint32_t slot = 0;
  };
  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void Rehash(size_t cells);

  std::vector<Cell> cells_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t size_ = 0;
};

}  // namespace tebin
