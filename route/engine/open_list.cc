#include "route/engine/open_list.h"

#include <new>

namespace tebin {

void OpenList::Start(Mode mode, const std::array<uint32_t*, 16>& where) {
  mode_ = mode;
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

bool OpenList::Append(uint32_t key, uint32_t value) {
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
    Place(i, Item{Order(value, static_cast<uint32_t>(entries_.size() - 1)), key, 0});
    SiftUp(i);
  }
  return true;
}

void OpenList::Lower(uint32_t key, uint32_t value) {
  if (mode_ != Mode::kIndexedHeap) return;
  const size_t i = Where(key);
  Item& item = At(i);
  if (value >= ValueOf(item)) return;
  item.order = Order(value, static_cast<uint32_t>(item.order));
  SiftUp(i);
}

bool OpenList::PopMin(uint32_t unreached, uint32_t* key) {
  if (heap_size_ == 0 || ValueOf(At(0)) >= unreached) return false;
  const Item top = At(0);
  const Item last = At(--heap_size_);
  if (heap_size_ != 0) {
    Place(0, last);
    SiftDown(0);
  }
  *key = top.key;
  // Swap-with-last removal in the list; the moved entry's key gets smaller.
  const uint32_t p = static_cast<uint32_t>(top.order);
  const size_t end = entries_.size() - 1;
  if (p != end) {
    const uint32_t moved = entries_[end];
    entries_[p] = moved;
    const size_t i = Where(moved);
    Item& item = At(i);
    item.order = Order(ValueOf(item), p);
    SiftUp(i);
  }
  entries_.pop_back();
  return true;
}

void OpenList::RemoveAt(size_t pos) {
  entries_[pos] = entries_.back();
  entries_.pop_back();
}

void OpenList::SiftUp(size_t i) {
  const Item item = At(i);
  while (i > 0) {
    const size_t parent = (i - 1) / kArity;
    const Item& above = At(parent);
    if (item.order >= above.order) break;
    Place(i, above);
    i = parent;
  }
  Place(i, item);
}

void OpenList::SiftDown(size_t i) {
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
      const size_t a = c[1].order < c[0].order ? 1 : 0;
      const size_t b = c[3].order < c[2].order ? 3 : 2;
      best = c[b].order < c[a].order ? b : a;
    } else {
      for (size_t k = 1; first + k < n; ++k) best = c[k].order < c[best].order ? k : best;
    }
    if (c[best].order >= item.order) break;
    Place(i, c[best]);
    i = first + best;
  }
  Place(i, item);
}

}  // namespace tebin
