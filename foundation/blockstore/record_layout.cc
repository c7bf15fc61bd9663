// Record layout. A record is a run of bytes inside one data block:
//
//   offset            length        content
//   0                 FixPartSize   fixed fields in tag-11 order, each at the
//                                   sum of the declared sizes before it
//   FixPartSize       VarPartSize   presence bytes: optional ordinal i is
//                                   present when bit (i % 8) of byte (i / 8) is set
//   VarPartStart      rest          present optional fields in ordinal order,
//                                   packed: a plain field takes its declared
//                                   size, a length-prefixed one u16 L + L bytes
//
// VarPartStart = FixPartSize + VarPartSize. A length-prefixed field stands
// last in the optional list, so every other field is found by stepping over
// declared sizes.

#include "foundation/blockstore/record_layout.h"

#include "foundation/blockstore/definition.h"
#include "tebin/core/coding.h"

namespace tebin {

void RecordLayout::Clear() {
  fields_ = nullptr;
  fixed_.clear();
  optional_.clear();
  fix_part_size_ = 0;
  var_part_start_ = 0;
}

bool RecordLayout::Setup(std::vector<FieldDesc>* fields, const BlockStoreDefinition& def) {
  Clear();
  std::vector<uint8_t> seen(fields->size(), 0);
  for (uint16_t n : def.FixFields) {
    if (n >= fields->size() || seen[n]) return false;
    seen[n] = 1;
  }
  for (uint16_t n : def.VarFields) {
    if (n >= fields->size() || seen[n]) return false;
    seen[n] = 1;
  }
  // A field may be in neither list: a table defines more fields than one
  // network class stores (the segment table keeps only its class's times).
  if (def.VarPartSize < (def.VarFields.size() + 7) / 8) return false;

  for (FieldDesc& f : *fields) f.kind &= static_cast<uint8_t>(~kFieldWhereMask);
  uint32_t sum = 0;
  for (size_t i = 0; i < def.FixFields.size(); ++i) {
    FieldDesc& f = (*fields)[def.FixFields[i]];
    if (f.length_prefixed()) return false;
    f.kind |= kFieldFixed;
    f.ordinal = static_cast<uint16_t>(i);
    f.offset = static_cast<uint16_t>(sum);
    sum += f.size;
  }
  if (sum != def.FixPartSize) return false;
  for (size_t i = 0; i < def.VarFields.size(); ++i) {
    FieldDesc& f = (*fields)[def.VarFields[i]];
    if (f.length_prefixed() && i + 1 != def.VarFields.size()) return false;
    f.kind |= kFieldOptional;
    f.ordinal = static_cast<uint16_t>(i);
    f.byte = static_cast<uint8_t>(i / 8);
    f.mask = static_cast<uint8_t>(1u << (i % 8));
  }
  fields_ = fields;
  fixed_ = def.FixFields;
  optional_ = def.VarFields;
  fix_part_size_ = def.FixPartSize;
  var_part_start_ = static_cast<uint32_t>(def.FixPartSize) + def.VarPartSize;
  return true;
}

uint32_t RecordLayout::StoredSize(const char* at, const FieldDesc& f, uint32_t limit) const {
  if (!f.length_prefixed()) return f.size <= limit ? f.size : 0;
  if (limit < 2) return 0;
  const uint32_t n = 2u + DecodeFixed16(at);
  return n <= limit ? n : 0;
}

uint32_t RecordLayout::RecordSize(const char* record, uint32_t limit) const {
  if (limit < var_part_start_) return 0;
  uint32_t pos = var_part_start_;
  const std::vector<FieldDesc>& fields = *fields_;
  for (uint16_t n : optional_) {
    const FieldDesc& f = fields[n];
    if (!IsPresent(record, f)) continue;
    const uint32_t s = StoredSize(record + pos, f, limit - pos);
    if (s == 0 && !(f.size == 0 && !f.length_prefixed())) return 0;
    pos += s;
  }
  return pos;
}

int64_t RecordLayout::FieldOffset(const char* record, uint32_t record_size, uint16_t n, uint32_t* stored) const {
  if (fields_ == nullptr || n >= fields_->size()) return -1;
  const std::vector<FieldDesc>& fields = *fields_;
  const FieldDesc& f = fields[n];
  if (f.where() == kFieldFixed) {
    *stored = f.size;
    return f.offset;
  }
  if (f.where() != kFieldOptional || !IsPresent(record, f)) return -1;
  uint32_t pos = var_part_start_;
  for (uint16_t i = 0; i < f.ordinal; ++i) {
    const FieldDesc& g = fields[optional_[i]];
    if (IsPresent(record, g)) pos += g.size;
  }
  if (pos > record_size) return -1;
  const uint32_t s = StoredSize(record + pos, f, record_size - pos);
  if (s == 0 && f.size != 0) return -1;
  *stored = s;
  return pos;
}

}  // namespace tebin
