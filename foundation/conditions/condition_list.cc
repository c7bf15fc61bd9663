// Condition records and the condition file record of the selection archive.
//
// SegmentCondition, 63 bytes (1 + 1 + 61):
//   0  u8        attribute code
//   1  u8        comparison code
//   2  61 bytes  value, zero-terminated text (at most 60 bytes), zeros after
//
// Condition file record, written one after another at the caller's file
// position (35 + 63 * count bytes):
//   0   31 bytes      list name, zero-terminated (at most 30 bytes), zeros after
//   31  u32           count of conditions, little-endian
//   35  63 * count    the conditions in list order
//
// ElementCondition, 66 bytes (2 + 1 + 1 + 62):
//   0  u16       catalog id, little-endian
//   2  u8        attribute code
//   3  u8        comparison code
//   4  62 bytes  value, zero-terminated text (at most 60 bytes), zeros after
#include "foundation/conditions/condition_list.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

// The text up to its first zero byte and at most max_length bytes.
std::string_view ZeroTerminatedPart(std::string_view text, size_t max_length) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return text.substr(0, std::min(text.size(), max_length));
}

// A width-byte field holding a zero-terminated text; false (and the reader
// failed) when the field has no terminator.
bool ReadTerminatedText(ByteReader* in, size_t width, std::string* out) {
  if (!in->ReadFixedText(width, out)) return false;
  if (out->size() >= width) {
    in->Fail();
    return false;
  }
  return true;
}

}  // namespace

void SegmentCondition::EncodeTo(std::string* dst) const {
  PutFixed8(dst, attribute);
  PutFixed8(dst, comparison);
  PutFixedText(dst, ZeroTerminatedPart(value, kMaxValueLength), kValueBytes);
}

bool SegmentCondition::DecodeFrom(ByteReader* in) {
  SegmentCondition c;
  if (!in->ReadU8(&c.attribute) || !in->ReadU8(&c.comparison) ||
      !ReadTerminatedText(in, kValueBytes, &c.value)) {
    return false;
  }
  *this = std::move(c);
  return true;
}

void CSegmentConditionList::Clear() {
  conditions_.clear();
  name_.clear();
  stored_selection_ = kNoStoredSelection;
}

int CSegmentConditionList::Add(const SegmentCondition& condition) {
  try {
    conditions_.push_back(condition);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(conditions_.size() - 1);
}

void CSegmentConditionList::RemoveAt(size_t index) {
  if (index < conditions_.size()) conditions_.erase(conditions_.begin() + index);
}

bool CSegmentConditionList::CopyFrom(const CSegmentConditionList& other) {
  if (this == &other) return true;
  try {
    std::vector<SegmentCondition> copy = other.conditions_;
    conditions_.swap(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  name_ = other.name_;
  stored_selection_ = other.stored_selection_;
  return true;
}

void CSegmentConditionList::SetName(const std::string& name) {
  name_ = std::string(ZeroTerminatedPart(name, kMaxNameLength));
}

void CSegmentConditionList::EncodeTo(std::string* dst) const {
  PutFixedText(dst, ZeroTerminatedPart(name_, kMaxNameLength), kNameBytes);
  PutFixed32(dst, static_cast<uint32_t>(conditions_.size()));
  for (const SegmentCondition& c : conditions_) c.EncodeTo(dst);
}

bool CSegmentConditionList::DecodeFrom(ByteReader* in) {
  std::string name;
  uint32_t count = 0;
  if (!ReadTerminatedText(in, kNameBytes, &name) || !in->ReadU32(&count)) return false;
  // The count must fit the bytes at hand before anything is allocated.
  if (count > in->remaining() / SegmentCondition::kEncodedSize) {
    in->Fail();
    return false;
  }
  std::vector<SegmentCondition> read;
  try {
    read.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (SegmentCondition& c : read) {
    if (!c.DecodeFrom(in)) return false;
  }
  conditions_.swap(read);
  name_ = std::move(name);
  return true;
}

int CSegmentConditionList::Write(FileHandle* file, uint64_t* position) const {
  std::string record;
  try {
    record.reserve(kHeaderSize + conditions_.size() * SegmentCondition::kEncodedSize);
    EncodeTo(&record);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!file->WriteAt(*position, record.data(), record.size())) return 0;
  *position += record.size();
  return 1;
}

int CSegmentConditionList::Read(FileHandle* file, uint64_t* position) {
  char header[kHeaderSize];
  size_t got = 0;
  if (!file->ReadAt(*position, header, sizeof(header), &got) || got != sizeof(header)) return 0;
  const uint32_t count = DecodeFixed32(header + kNameBytes);
  const int64_t size = file->Size();
  const uint64_t body = static_cast<uint64_t>(count) * SegmentCondition::kEncodedSize;
  if (size < 0 || *position + kHeaderSize + body > static_cast<uint64_t>(size)) return 0;

  std::string record;
  try {
    record.resize(static_cast<size_t>(kHeaderSize + body));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!file->ReadAt(*position, record.data(), record.size(), &got) || got != record.size()) {
    return 0;
  }
  ByteReader in(record);
  if (!DecodeFrom(&in)) return 0;
  *position += record.size();
  return 1;
}

void ElementCondition::EncodeTo(std::string* dst) const {
  PutFixed16(dst, catalog_id);
  PutFixed8(dst, attribute);
  PutFixed8(dst, comparison);
  PutFixedText(dst, ZeroTerminatedPart(value, kMaxValueLength), kValueBytes);
}

bool ElementCondition::DecodeFrom(ByteReader* in) {
  ElementCondition c;
  if (!in->ReadU16(&c.catalog_id) || !in->ReadU8(&c.attribute) || !in->ReadU8(&c.comparison) ||
      !ReadTerminatedText(in, kValueBytes, &c.value)) {
    return false;
  }
  *this = std::move(c);
  return true;
}

int CElementConditionList::Add(const ElementCondition& condition) {
  try {
    conditions_.push_back(condition);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(conditions_.size() - 1);
}

void CElementConditionList::RemoveAt(size_t index) {
  if (index < conditions_.size()) conditions_.erase(conditions_.begin() + index);
}

bool CElementConditionList::CopyFrom(const CElementConditionList& other) {
  if (this == &other) return true;
  try {
    std::vector<ElementCondition> copy = other.conditions_;
    conditions_.swap(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CElementConditionList::SetSize(size_t n) {
  try {
    conditions_.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace tebin
