// Borrowed views of bytes inside a table's block caches.
//
// Every address the store hands out points into a cache buffer that the next
// record call on the same table may reuse for another block. A view carries
// the table's call counter from the moment it was made; debug builds assert
// on data() when the table has moved on, so a stale view fails loudly in
// tests instead of reading another block's bytes. Copy what must outlive the
// next call (ToString(), or the table's ReadRecordCopy/ReadFieldCopy).
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>

namespace tebin {

template <typename Char>
class BlockBytes {
 public:
  BlockBytes() = default;

  // Null for "none" (an absent field, a failed call).
  explicit operator bool() const { return data_ != nullptr; }
  // REQUIRES: no call that invalidates views has been made on the table since.
  Char* data() const {
    assert(data_ == nullptr || *epoch_source_ == epoch_);
    return data_;
  }
  // Bytes the view covers: a record's size, a field's stored size, or the
  // space given for writing.
  uint32_t size() const { return size_; }
  std::string ToString() const { return data_ ? std::string(data(), size_) : std::string(); }
  // True while the view may still be used.
  bool fresh() const { return data_ != nullptr && *epoch_source_ == epoch_; }

  // A read-only view of the same bytes.
  operator BlockBytes<const char>() const
    requires(!std::is_const_v<Char>)
  {
    return BlockBytes<const char>(data_, size_, epoch_source_);
  }

  // For the store only: a view of `size` bytes at `data`, stamped with the
  // current value of the table's call counter.
  BlockBytes(Char* data, uint32_t size, const uint64_t* epoch_source)
      : data_(data), size_(size), epoch_source_(epoch_source), epoch_(epoch_source ? *epoch_source : 0) {}

 private:
  Char* data_ = nullptr;
  uint32_t size_ = 0;
  const uint64_t* epoch_source_ = nullptr;
  uint64_t epoch_ = 0;
};

using RecordView = BlockBytes<const char>;  // read-only record or field bytes
using WriteSpan = BlockBytes<char>;          // bytes the caller fills in

}  // namespace tebin
