// Field descriptors and the byte layout of a record. record_layout.cc draws
// the layout; every function here is pure and checks its bounds.
#pragma once

#include <cstdint>
#include <vector>

namespace tebin {

struct BlockStoreDefinition;

// Where a field lives: the low four bits of FieldDesc::kind.
enum : uint8_t {
  kFieldUnset = 0,     // not in the table's definition
  kFieldFixed = 1,     // in the fixed part, always present
  kFieldOptional = 2,  // in the optional part, with a presence bit
  kFieldWhereMask = 0x0F,
  // High-bit flag: the stored value starts with a u16 length.
  kFieldLengthPrefixed = 0x10,
};

struct FieldDesc {
  uint16_t size = 0;     // declared size; for a length-prefixed field its greatest length
  uint8_t kind = 0;      // kFieldFixed / kFieldOptional | kFieldLengthPrefixed
  uint8_t mask = 0;      // presence bit within its presence byte (optional fields)
  uint8_t byte = 0;      // index of the presence byte (optional fields)
  uint16_t ordinal = 0;  // position in the fixed or the optional list
  uint16_t offset = 0;   // offset inside the fixed part (fixed fields)

  uint8_t where() const { return kind & kFieldWhereMask; }
  bool length_prefixed() const { return (kind & kFieldLengthPrefixed) != 0; }
};

// The table's fields with the two lists and the derived sizes, as set up
// from a definition.
class RecordLayout {
 public:
  // Sets up the descriptors from the definition's lists. Returns false when
  // the lists do not fit the descriptors: a field number out of range or
  // listed twice, a field in neither list, FixPartSize not the sum of the
  // fixed sizes, too few presence bytes, a length-prefixed field that is not
  // last in the optional list, or a fixed part larger than `block_size`.
  bool Setup(std::vector<FieldDesc>* fields, const BlockStoreDefinition& def);
  void Clear();

  const std::vector<FieldDesc>& fields() const { return *fields_; }
  const std::vector<uint16_t>& fixed_list() const { return fixed_; }
  const std::vector<uint16_t>& optional_list() const { return optional_; }
  uint32_t var_part_start() const { return var_part_start_; }
  uint32_t fix_part_size() const { return fix_part_size_; }

  bool IsPresent(const char* record, const FieldDesc& f) const {
    return (static_cast<uint8_t>(record[fix_part_size_ + f.byte]) & f.mask) != 0;
  }
  // Size of a record whose bytes run to at most `limit` bytes; 0 when the
  // record's fields run past `limit` (a damaged record) or `limit` is
  // smaller than the fixed part and presence bytes.
  uint32_t RecordSize(const char* record, uint32_t limit) const;
  // Offset of field n in a record of `record_size` bytes, or -1 when it is
  // an absent optional field or not in the definition. *stored gets the
  // field's stored size (declared size, or 2 + length).
  int64_t FieldOffset(const char* record, uint32_t record_size, uint16_t n, uint32_t* stored) const;
  // Stored size of a present optional field at `at` (2 + length for a
  // length-prefixed one); 0 when it would run past `limit`.
  uint32_t StoredSize(const char* at, const FieldDesc& f, uint32_t limit) const;

 private:
  const std::vector<FieldDesc>* fields_ = nullptr;
  std::vector<uint16_t> fixed_;
  std::vector<uint16_t> optional_;
  uint32_t fix_part_size_ = 0;
  uint32_t var_part_start_ = 0;
};

}  // namespace tebin
