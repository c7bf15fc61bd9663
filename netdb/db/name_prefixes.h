// The first collation keys of every street name of the street name index,
// in index order, with the street's road type, held in memory beside the
// index: a bisection decides a comparison from these bytes alone unless the
// two names agree on every key kept, so a typed prefix search reads at most
// a record or two instead of one per step. The index's files are not
// touched; the copy is made from the street records when first needed and
// kept in step with every insertion and removal.
//
// Each collation key (compare_names.h) fits a byte without changing the
// order: keys below 0x80 keep their value, keys 0xFF80-0xFFFF become
// 0x80-0xFF, and 0 marks the end of a name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tebin {

// What a bisection step needs to know of one index entry against the
// searched key: the sign of their comparison (entry minus searched) and
// whether the entry matches it as a prefix.
struct EntryOrder {
  int c = 0;
  bool prefix_match = false;
};

class StreetNamePrefixes {
 public:
  static constexpr int kKeys = 14;

  // A name in the same form as the entries, with its road type.
  struct Key {
    std::array<uint8_t, kKeys> keys{};
    uint8_t length = 0;     // keys before the end, at most kKeys
    bool complete = false;  // the name ends within the keys kept
    uint8_t type = 0;
  };
  static Key KeyOf(std::string_view name, uint8_t type);

  bool built() const { return built_; }
  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  void Clear();
  // Replaces the copy; false (and nothing built) when memory runs out.
  bool Assign(std::vector<Key> entries);
  // Keeps the copy in step with the index.
  bool Insert(uint32_t position, const Key& key);
  void Erase(uint32_t position);

  // The order of entry `i` against `searched` as CompareStreetKeys and
  // IsPrefixMatch give it, or nothing when the kept keys cannot tell.
  std::optional<EntryOrder> OrderOf(uint32_t i, const Key& searched, int searched_type) const;

 private:
  bool built_ = false;
  std::vector<Key> entries_;
};

}  // namespace tebin
