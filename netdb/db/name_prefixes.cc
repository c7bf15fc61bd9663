#include "netdb/db/name_prefixes.h"

#include <new>
#include <utility>

#include "foundation/util/compare_names.h"

namespace tebin {

namespace {

// The byte of a collation key, in the same order (0 stays the end).
uint8_t KeyByte(uint16_t key) { return static_cast<uint8_t>(key < 0x80 ? key : key - 0xFF00); }

}  // namespace

StreetNamePrefixes::Key StreetNamePrefixes::KeyOf(std::string_view name, uint8_t type) {
  Key k;
  k.type = type;
  CollationCursor cursor{name};
  while (k.length < kKeys) {
    const uint16_t key = NextCollationKey(&cursor);
    if (key == 0) {
      k.complete = true;
      return k;
    }
    k.keys[k.length++] = KeyByte(key);
  }
  k.complete = NextCollationKey(&cursor) == 0;
  return k;
}

void StreetNamePrefixes::Clear() {
  built_ = false;
  std::vector<Key>().swap(entries_);
}

bool StreetNamePrefixes::Assign(std::vector<Key> entries) {
  entries_ = std::move(entries);
  built_ = true;
  return true;
}

bool StreetNamePrefixes::Insert(uint32_t position, const Key& key) {
  if (!built_ || position > entries_.size()) return false;
  try {
    entries_.insert(entries_.begin() + position, key);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

void StreetNamePrefixes::Erase(uint32_t position) {
  if (!built_ || position >= entries_.size()) {
    Clear();
    return;
  }
  entries_.erase(entries_.begin() + position);
}

// CompareNames walks both key sequences to the first difference; an end
// (0) sorts before every key. Over the kept keys that gives the answer,
// unless both agree on all of them and the entry's name goes on.
std::optional<EntryOrder> StreetNamePrefixes::OrderOf(uint32_t i, const Key& searched, int searched_type) const {
  const Key& entry = entries_[i];
  for (int k = 0;; ++k) {
    const bool entry_ends = k == entry.length && entry.complete;
    const bool searched_ends = k == searched.length && searched.complete;
    if (entry_ends || searched_ends) {
      if (entry_ends && searched_ends) return EntryOrder{entry.type - searched_type, false};
      // The one that ends is a proper prefix of the other.
      if (searched_ends) return EntryOrder{2, true};
      return EntryOrder{-2, false};
    }
    if (k == entry.length || k == searched.length) return std::nullopt;  // keys beyond those kept
    if (entry.keys[k] != searched.keys[k]) return EntryOrder{entry.keys[k] < searched.keys[k] ? -1 : 1, false};
  }
}

}  // namespace tebin
