// Selection condition lists: a list of conditions, each naming an attribute,
// a comparison and a value, that selects road segments and nodes
// (CSegmentConditionList, named, stored in the selection archive) or catalog
// elements (CElementConditionList). How a condition is tested against an
// element belongs to the matching code of the network and catalog layers.
//
// Comparison codes: 0 "=", 1 "<", 2 ">", 3 "<>", 4 "<=", 5 ">="; equality
// conditions on the same attribute are alternatives to each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tebin {

class ByteReader;
class FileHandle;

// One condition on a segment or node attribute; 63 bytes when stored.
struct SegmentCondition {
  static constexpr size_t kValueBytes = 61;
  static constexpr size_t kMaxValueLength = kValueBytes - 1;
  static constexpr size_t kEncodedSize = 1 + 1 + kValueBytes;  // 63

  uint8_t attribute = 0;
  uint8_t comparison = 0;
  std::string value;  // cp1252; numbers as decimal text; at most 60 bytes

  // Appends the 63-byte record; the value is cut at 60 bytes (or at an
  // embedded zero) and the bytes after its terminator are zeros.
  void EncodeTo(std::string* dst) const;
  // Reads one record. False for a short record or a value with no
  // terminator in its 61 bytes.
  bool DecodeFrom(ByteReader* in);

  bool operator==(const SegmentCondition&) const = default;
};

// A named list of segment conditions, with the index of the stored
// selection it was taken from (kNoStoredSelection when none). Not shared.
class CSegmentConditionList {
 public:
  static constexpr size_t kNameBytes = 31;
  static constexpr size_t kMaxNameLength = kNameBytes - 1;
  static constexpr size_t kHeaderSize = kNameBytes + 4;  // 35
  static constexpr uint8_t kNoStoredSelection = 100;

  CSegmentConditionList() = default;

  // Removes every condition, empties the name, no stored selection.
  void Clear();
  // Appends a copy; its index, or -1 when memory runs out (list unchanged).
  int Add(const SegmentCondition& condition);
  // REQUIRES: index < count().
  void RemoveAt(size_t index);
  // Takes the other list's conditions, name and stored-selection index.
  // False when memory runs out (list unchanged).
  bool CopyFrom(const CSegmentConditionList& other);

  size_t count() const { return conditions_.size(); }
  const SegmentCondition& at(size_t index) const { return conditions_[index]; }
  const std::vector<SegmentCondition>& conditions() const { return conditions_; }

  const std::string& name() const { return name_; }
  // Cut to 30 bytes (and at an embedded zero).
  void SetName(const std::string& name);
  uint8_t stored_selection() const { return stored_selection_; }
  void set_stored_selection(uint8_t index) { stored_selection_ = index; }

  // Appends one condition file record (name, count, conditions).
  void EncodeTo(std::string* dst) const;
  // Decodes one record. Only a whole, sound record replaces the conditions
  // and the name (the stored-selection index is kept); false otherwise, with
  // the list unchanged.
  bool DecodeFrom(ByteReader* in);

  // Writes one record at *position of an open file and advances *position.
  // 1 on success, 0 when a write fails.
  int Write(FileHandle* file, uint64_t* position) const;
  // Reads one record at *position and advances *position past it. 1 on
  // success; 0 when the record is short or damaged, a read fails or memory
  // runs out, and then the list and *position are unchanged.
  int Read(FileHandle* file, uint64_t* position);

 private:
  std::vector<SegmentCondition> conditions_;
  std::string name_;
  uint8_t stored_selection_ = kNoStoredSelection;
};

// One condition on catalog elements; 66 bytes in its fixed layout.
struct ElementCondition {
  static constexpr size_t kValueBytes = 62;
  static constexpr size_t kMaxValueLength = 60;
  static constexpr size_t kEncodedSize = 2 + 1 + 1 + kValueBytes;  // 66

  uint16_t catalog_id = 0;
  uint8_t attribute = 0;
  uint8_t comparison = 0;
  std::string value;  // cp1252, at most 60 bytes

  // Appends the 66-byte layout; bytes after the value's terminator are zeros.
  void EncodeTo(std::string* dst) const;
  bool DecodeFrom(ByteReader* in);

  bool operator==(const ElementCondition&) const = default;
};

// The conditions that select catalog elements.
class CElementConditionList {
 public:
  CElementConditionList() = default;

  // Appends a copy; its index, or -1 when memory runs out (list unchanged).
  int Add(const ElementCondition& condition);
  void Clear() { conditions_.clear(); }
  // REQUIRES: index < count().
  void RemoveAt(size_t index);
  // False when memory runs out (list unchanged).
  bool CopyFrom(const CElementConditionList& other);
  // Holds n conditions: existing ones kept, new ones empty. False when
  // memory runs out (list unchanged).
  bool SetSize(size_t n);

  size_t count() const { return conditions_.size(); }
  const ElementCondition& at(size_t index) const { return conditions_[index]; }
  ElementCondition& at(size_t index) { return conditions_[index]; }
  const std::vector<ElementCondition>& conditions() const { return conditions_; }

 private:
  std::vector<ElementCondition> conditions_;
};

}  // namespace tebin
