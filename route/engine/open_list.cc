#include "route/engine/open_list.h"

#include <new>

namespace tebin {

void OpenList::Start(Mode mode, const std::array<uint32_t*, 16>& where, bool wide) {
  mode_ = mode;
  wide_ = wide;
  where_ = where;
  entries_.clear();
  heap_size_ = 0;
}

void OpenList::Release() {
  entries_ = {};
  lines_ = {};
  heap_size_ = 0;
}

// Room for one more heap item, in steps of about 500 like the list.
bool OpenList::GrowHeap() {
  const size_t lines_needed = (heap_size_ + kSlotShift) / kArity + 1;
  if (lines_needed <= lines_.size()) return true;
  try {
    if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.capacity() + 500 / kArity);
    lines_.emplace_back();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool OpenList::Append(uint32_t key, uint64_t value) {
  try {
    // The list grows by 500 entries at a time, as the searches always did.
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + 500);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (mode_ == Mode::kIndexedHeap && !GrowHeap()) return false;
  entries_.push_back(key);
  if (mode_ == Mode::kIndexedHeap) {
    const size_t i = heap_size_++;
    const uint32_t pos = static_cast<uint32_t>(entries_.size() - 1);
    Place(i, Item{Order(value, pos), key, pos});
    SiftUp(i);
  }
  return true;
}

void OpenList::Lower(uint32_t key, uint64_t value) {
  if (mode_ != Mode::kIndexedHeap) return;
  const size_t i = Where(key);
  Item& item = At(i);
  if (value >= ValueOf(item)) return;
  item.order = Order(value, item.pos);
  SiftUp(i);
}

bool OpenList::PopMin(uint64_t unreached, uint32_t* key) {
  if (heap_size_ == 0 || ValueOf(At(0)) >= unreached) return false;
  const Item top = At(0);
  const Item last = At(--heap_size_);
  if (heap_size_ != 0) {
    Place(0, last);
    SiftDown(0);
  }
  *key = top.key;
  // Swap-with-last removal in the list; the moved entry's key gets smaller.
  const uint32_t p = top.pos;
  const size_t end = entries_.size() - 1;
  if (p != end) {
    const uint32_t moved = entries_[end];
    entries_[p] = moved;
    const size_t i = Where(moved);
    Item& item = At(i);
    item.order = Order(ValueOf(item), p);
    item.pos = p;
    SiftUp(i);
  }
  entries_.pop_back();
  return true;
}

void OpenList::RemoveAt(size_t pos) {
  entries_[pos] = entries_.back();
  entries_.pop_back();
}

template <bool kWide>
void OpenList::SiftUpAs(size_t i) {
  const Item item = At(i);
  while (i > 0) {
    const size_t parent = (i - 1) / kArity;
    const Item& above = At(parent);
    if (!Before<kWide>(item, above)) break;
    Place(i, above);
    i = parent;
  }
  Place(i, item);
}

template <bool kWide>
void OpenList::SiftDownAs(size_t i) {
  const Item item = At(i);
  const size_t n = heap_size_;
  for (;;) {
    const size_t first = i * kArity + 1;
    if (first >= n) break;
    // The children of i fill one line; the smallest of them is picked
    // without branching on the comparisons.
    const Item* c = lines_[i + 1].items;
    size_t best = 0;
    if (first + kArity <= n) {
      const size_t a = Before<kWide>(c[1], c[0]) ? 1 : 0;
      const size_t b = Before<kWide>(c[3], c[2]) ? 3 : 2;
      best = Before<kWide>(c[b], c[a]) ? b : a;
    } else {
      for (size_t k = 1; first + k < n; ++k) best = Before<kWide>(c[k], c[best]) ? k : best;
    }
    if (!Before<kWide>(c[best], item)) break;
    Place(i, c[best]);
    i = first + best;
  }
  Place(i, item);
}

}  // namespace tebin
