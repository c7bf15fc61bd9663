// The open list of the route searches: every node reached and not yet
// settled, each once, as (node id << 4) | network index entries.
//
// Selection order (the route engine's own rule, which the results depend
// on): the smallest value wins; among equal values the entry nearest the
// front of the list; the chosen entry is removed by moving the last entry
// into its place. A linear scan gives that order literally. The indexed
// heap gives the same order in O(log n): it is keyed by (value, position in
// the list) and the moved entry's position is updated, and sifted up, on
// every removal. Keys are unique (positions are), so both pick the same
// entry at every step. Values are travel times (32 bits) or weighted costs
// with a fraction (64 bits, FixedCost).
//
// The heap needs, per network index, an array mapping a node id to its
// heap slot; the caller owns those arrays and sizes them to the network.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tebin {

class OpenList {
 public:
  enum class Mode { kIndexedHeap, kLinearScan };

  // Empties the list for a new search. `where` holds one heap-slot array
  // per network index (used in heap mode only; entries may be null for
  // networks the search never reaches). `wide`: values take 64 bits.
  void Start(Mode mode, const std::array<uint32_t*, 16>& where, bool wide = false);
  Mode mode() const { return mode_; }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  uint32_t entry(size_t pos) const { return entries_[pos]; }
  // Heap mode: the key PopMin would give now (the list must not be empty).
  uint32_t TopKey() const { return lines_[0].items[kSlotShift].key; }
  // Heap mode: the keys of the top's children, one of which PopMin gives
  // after the top unless a later value undercuts them. Puts up to kArity
  // keys into `out` and returns how many.
  static constexpr size_t kArity = 4;
  size_t TopChildKeys(uint32_t out[kArity]) const {
    const size_t n = heap_size_ > kArity ? kArity : (heap_size_ == 0 ? 0 : heap_size_ - 1);
    for (size_t k = 0; k < n; ++k) out[k] = lines_[1].items[k].key;
    return n;
  }

  // Appends an entry whose current value is `value`. False when memory
  // runs out (nothing changed).
  bool Append(uint32_t key, uint64_t value);
  // The value of an entry in the list fell to `value` (heap mode; a no-op
  // in linear mode, whose scan reads the labels).
  void Lower(uint32_t key, uint64_t value);
  // Heap mode: removes the first entry in selection order and gives its
  // key; false when the list is empty or every value is `unreached` or
  // more (such entries are never chosen).
  bool PopMin(uint64_t unreached, uint32_t* key);
  // Linear mode: removes the entry at `pos`, moving the last one there.
  void RemoveAt(size_t pos);
  // Frees the storage.
  void Release();

 private:
  // The heap is 4-ary and its items are 16 bytes, kept so that the four
  // children of an item share one cache line: item i lives in slot i + 3.
  static constexpr size_t kSlotShift = kArity - 1;
  // Narrow values are ordered by value << 32 | position: one compare of
  // `order` orders two items. Wide values are ordered by value, then
  // position.
  struct Item {
    uint64_t order;
    uint32_t key;
    uint32_t pos;  // position in the list
  };
  struct alignas(64) Line {
    Item items[kArity];
  };
  template <bool kWide>
  static bool Before(const Item& a, const Item& b) {
    if constexpr (kWide) {
      return (static_cast<unsigned __int128>(a.order) << 32 | a.pos) <
             (static_cast<unsigned __int128>(b.order) << 32 | b.pos);
    } else {
      return a.order < b.order;
    }
  }
  uint64_t Order(uint64_t value, uint32_t pos) const { return wide_ ? value : value << 32 | pos; }
  uint64_t ValueOf(const Item& item) const { return wide_ ? item.order : item.order >> 32; }
  Item& At(size_t i) {
    const size_t slot = i + kSlotShift;
    return lines_[slot / kArity].items[slot % kArity];
  }
  uint32_t& Where(uint32_t key) { return where_[key & 0xF][key >> 4]; }
  bool GrowHeap();
  void SiftUp(size_t i) { wide_ ? SiftUpAs<true>(i) : SiftUpAs<false>(i); }
  void SiftDown(size_t i) { wide_ ? SiftDownAs<true>(i) : SiftDownAs<false>(i); }
  template <bool kWide>
  void SiftUpAs(size_t i);
  template <bool kWide>
  void SiftDownAs(size_t i);
  void Place(size_t i, const Item& item) {
    At(i) = item;
    Where(item.key) = static_cast<uint32_t>(i);
  }

  Mode mode_ = Mode::kIndexedHeap;
  bool wide_ = false;
  std::vector<uint32_t> entries_;
  std::vector<Line> lines_;
  size_t heap_size_ = 0;
  std::array<uint32_t*, 16> where_{};
};

}  // namespace tebin
