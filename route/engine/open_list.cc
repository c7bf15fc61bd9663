#include "route/engine/open_list.h"

#include <new>

namespace tebin {

void OpenList::Start(Mode mode, const std::array<uint32_t*, 16>& where) {
  mode_ = mode;
  where_ = where;
  entries_.clear();
  heap_.clear();
}

void OpenList::Release() {
  entries_ = {};
  heap_ = {};
}

bool OpenList::Append(uint32_t key, uint32_t value) {
  try {
    // The list grows by 500 entries at a time, as the searches always did.
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + 500);
    if (mode_ == Mode::kIndexedHeap && heap_.size() == heap_.capacity()) heap_.reserve(heap_.capacity() + 500);
  } catch (const std::bad_alloc&) {
    return false;
  }
  entries_.push_back(key);
  if (mode_ == Mode::kIndexedHeap) {
    heap_.push_back({});
    Place(heap_.size() - 1, Item{value, static_cast<uint32_t>(entries_.size() - 1), key});
    SiftUp(heap_.size() - 1);
  }
  return true;
}

void OpenList::Lower(uint32_t key, uint32_t value) {
  if (mode_ != Mode::kIndexedHeap) return;
  const size_t i = Where(key);
  if (value >= heap_[i].value) return;
  heap_[i].value = value;
  SiftUp(i);
}

bool OpenList::PopMin(uint32_t unreached, uint32_t* key) {
  if (heap_.empty() || heap_[0].value >= unreached) return false;
  const Item top = heap_[0];
  const Item last = heap_.back();
  heap_.pop_back();
  if (!heap_.empty()) {
    Place(0, last);
    SiftDown(0);
  }
  *key = top.key;
  // Swap-with-last removal in the list; the moved entry's key gets smaller.
  const size_t p = top.pos;
  const size_t end = entries_.size() - 1;
  if (p != end) {
    const uint32_t moved = entries_[end];
    entries_[p] = moved;
    const size_t i = Where(moved);
    heap_[i].pos = static_cast<uint32_t>(p);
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
  const Item item = heap_[i];
  while (i > 0) {
    const size_t parent = (i - 1) / kArity;
    if (!Less(item, heap_[parent])) break;
    Place(i, heap_[parent]);
    i = parent;
  }
  Place(i, item);
}

void OpenList::SiftDown(size_t i) {
  const Item item = heap_[i];
  const size_t n = heap_.size();
  for (;;) {
    const size_t first = i * kArity + 1;
    if (first >= n) break;
    size_t best = first;
    const size_t stop = first + kArity < n ? first + kArity : n;
    for (size_t c = first + 1; c < stop; ++c) {
      if (Less(heap_[c], heap_[best])) best = c;
    }
    if (!Less(heap_[best], item)) break;
    Place(i, heap_[best]);
    i = best;
  }
  Place(i, item);
}

}  // namespace tebin
