// Name indexes: arrays of record ids kept in name order. Keys are never
// stored; each comparison builds the key of an entry from its table through
// a key function, so an index costs only its id array.
//
// The algorithms are templates over the id width (u32 or u16) and the key
// type; CNetDB instantiates them for its seven indexes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "foundation/util/compare_names.h"
#include "netdb/db/name_prefixes.h"

namespace tebin {

// ---- Keys and comparisons ---------------------------------------------------

struct StreetKey {
  std::string name;
  int type = 0;  // road type 0-43
};
struct NamePair {
  std::string name;
  std::string parent;  // the borough's town, the town's shire
};
struct NameKey {
  std::string name;
  std::string parent;
  std::string grandparent;
  int type = 0;  // 255: any type
};
constexpr int kAnyNameKeyType = 255;

// CompareNames of the names; when equal, a's road type minus b's.
int CompareStreetKeys(const StreetKey& a, const StreetKey& b);
// CompareNames of the names; when equal, CompareNames of the parents.
int CompareNamePairs(const NamePair& a, const NamePair& b);
// Names; then the types (equal when either is 255); then parents; then
// grandparents.
int CompareNameKeys(const NameKey& a, const NameKey& b);
inline int CompareKeys(const StreetKey& a, const StreetKey& b) { return CompareStreetKeys(a, b); }
inline int CompareKeys(const NamePair& a, const NamePair& b) { return CompareNamePairs(a, b); }
inline int CompareKeys(const std::string& a, const std::string& b) { return CompareNames(a, b); }
inline int CompareKeys(const NameKey& a, const NameKey& b) { return CompareNameKeys(a, b); }

// True when `entry` matches `searched` as a prefix in prefix mode: the
// searched name is a proper prefix of the entry's name (for a NamePair with
// equal names, the searched parent is a proper prefix of the entry's
// parent). For streets only the name decides: two equal names whose road
// types differ by two are not a prefix match.
bool IsPrefixMatch(const StreetKey& entry, const StreetKey& searched);
bool IsPrefixMatch(const NamePair& entry, const NamePair& searched);
bool IsPrefixMatch(const std::string& entry, const std::string& searched);

// ---- Search, insertion, removal, sort ------------------------------------

// Bisection over n entries in index order. `order_at(mid)` gives the
// entry's EntryOrder against the searched key (its prefix_match is read in
// prefix mode only). Exact mode: the first entry met whose key compares
// equal. Prefix mode: the leftmost entry whose key equals or has the
// searched key as a prefix. The entry's position, -1 when none.
template <typename OrderAt>
int64_t BisectNameIndex(uint32_t n, bool exact, OrderAt order_at) {
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(n) - 1;
  int64_t result = -1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    const EntryOrder order = order_at(mid);
    bool match = order.c == 0 || (!exact && order.prefix_match);
    if (match) {
      result = mid;
      if (exact || lo == hi) break;
      hi = mid;
    } else if (order.c > 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return result;
}

// Bisection over ids[0..n), reading each key through `key_of`. The id
// found, 0 when none.
template <typename Id, typename Key, typename KeyOf>
uint32_t FindInNameIndex(const Id* ids, uint32_t n, const Key& searched, KeyOf key_of, bool exact) {
  const int64_t at = BisectNameIndex(n, exact, [&](int64_t mid) {
    const Key entry = key_of(ids[mid]);
    const int c = CompareKeys(entry, searched);
    return EntryOrder{c, !exact && c != 0 && IsPrefixMatch(entry, searched)};
  });
  return at < 0 ? 0 : ids[at];
}

// The position at which a new key goes among ids[0..n): after every entry
// whose key compares at or below it.
template <typename Id, typename Key, typename KeyOf>
uint32_t NameIndexInsertPosition(const Id* ids, uint32_t n, const Key& key, KeyOf key_of) {
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(n) - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    if (CompareKeys(key_of(ids[mid]), key) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return static_cast<uint32_t>(lo);
}

// Inserts `id` at `pos` into ids[0..n), shifting the rest up by one.
// REQUIRES: room for n + 1 entries.
template <typename Id>
void InsertAt(Id* ids, uint32_t n, uint32_t pos, Id id) {
  for (uint32_t i = n; i > pos; --i) ids[i] = ids[i - 1];
  ids[pos] = id;
}

// Removes `id` from ids[0..n) by a linear scan, moving the following
// entries down. The last place keeps its old value. False when absent.
template <typename Id>
bool RemoveFromIndex(Id* ids, uint32_t n, Id id) {
  for (uint32_t p = 0; p < n; ++p) {
    if (ids[p] == id) {
      for (uint32_t i = p + 1; i < n; ++i) ids[i - 1] = ids[i];
      return true;
    }
  }
  return false;
}

// The sort of every index: quicksort with a middle pivot value, Hoare
// partitioning. `status` (may be empty) receives "title: lo - hi" at every
// partition step. Recursion goes into the smaller part only, so a bad
// input cannot exhaust the stack; the partitions, and so the result, are
// those of the plain recursive form.
template <typename Elem, typename Key, typename KeyOf>
class NameIndexSorter {
 public:
  NameIndexSorter(Elem* entries, uint32_t n, KeyOf key_of, std::string title,
                  std::function<void(const std::string&)> status = {})
      : entries_(entries), key_of_(std::move(key_of)), title_(std::move(title)), status_(std::move(status)) {
    if (n >= 2) SortRange(0, n - 1);
  }

  const std::string& title() const { return title_; }
  const std::string& last_text() const { return last_text_; }

  void SortRange(uint32_t lo, uint32_t hi) {
    while (lo < hi) {
      Announce(lo, hi);
      Key pivot = key_of_(entries_[lo + (hi - lo) / 2]);
      int64_t i = lo;
      int64_t j = hi;
      for (;;) {
        while (CompareKeys(key_of_(entries_[i]), pivot) < 0) ++i;
        while (CompareKeys(pivot, key_of_(entries_[j])) < 0) --j;
        if (i > j) break;
        std::swap(entries_[i], entries_[j]);
        ++i;
        --j;
        if (i > j) break;
      }
      // Left part lo..j, right part i..hi.
      bool left = static_cast<int64_t>(lo) < j;
      bool right = i < static_cast<int64_t>(hi);
      if (left && right) {
        if (j - lo < static_cast<int64_t>(hi) - i) {
          SortRange(lo, static_cast<uint32_t>(j));
          lo = static_cast<uint32_t>(i);
        } else {
          SortRange(static_cast<uint32_t>(i), hi);
          hi = static_cast<uint32_t>(j);
        }
      } else if (left) {
        hi = static_cast<uint32_t>(j);
      } else if (right) {
        lo = static_cast<uint32_t>(i);
      } else {
        return;
      }
    }
  }

 private:
  void Announce(uint32_t lo, uint32_t hi) {
    if (!status_) return;
    last_text_ = title_ + ": " + std::to_string(lo) + " - " + std::to_string(hi);
    status_(last_text_);
  }

  Elem* entries_;
  KeyOf key_of_;
  std::string title_;
  std::string last_text_;
  std::function<void(const std::string&)> status_;
};

template <typename Key, typename Elem, typename KeyOf>
void SortNameIndex(Elem* entries, uint32_t n, KeyOf key_of, const std::string& title,
                   std::function<void(const std::string&)> status = {}) {
  NameIndexSorter<Elem, Key, KeyOf> sorter(entries, n, std::move(key_of), title, std::move(status));
}

}  // namespace tebin
