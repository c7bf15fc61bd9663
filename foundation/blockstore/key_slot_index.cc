#include "foundation/blockstore/key_slot_index.h"

#include <bit>

namespace tebin {

void KeySlotIndex::Rehash(size_t cells) {
  std::vector<Cell> old;
  old.swap(cells_);
  cells_.assign(cells, Cell());
  mask_ = cells - 1;
  shift_ = 64u - static_cast<unsigned>(std::countr_zero(cells));
  size_ = 0;
  for (const Cell& c : old)
    if (c.key != 0) Insert(c.key, c.slot);
}

void KeySlotIndex::Insert(uint64_t key, uint32_t slot) {
  // At most half full: probe runs stay short.
  if ((size_ + 1) * 2 > cells_.size()) Rehash(cells_.empty() ? 16 : cells_.size() * 2);
  for (size_t i = Home(key);; i = (i + 1) & mask_) {
    Cell& c = cells_[i];
    if (c.key == key) {
      c.slot = slot;
      return;
    }
    if (c.key == 0) {
      c = Cell{key, slot};
      ++size_;
      return;
    }
  }
}

void KeySlotIndex::Erase(uint64_t key) {
  if (cells_.empty()) return;
  size_t i = Home(key);
  for (;; i = (i + 1) & mask_) {
    if (cells_[i].key == key) break;
    if (cells_[i].key == 0) return;
  }
  // Backward shift: move each later member of the run into the hole when
  // its home does not lie between the hole and its cell.
  size_t hole = i;
  for (size_t j = (hole + 1) & mask_; cells_[j].key != 0; j = (j + 1) & mask_) {
    const size_t home = Home(cells_[j].key);
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    cells_[hole] = cells_[j];
    hole = j;
  }
  cells_[hole] = Cell();
  --size_;
}

void KeySlotIndex::Clear() {
  cells_.clear();
  mask_ = 0;
  shift_ = 64;
  size_ = 0;
}

}  // namespace tebin
