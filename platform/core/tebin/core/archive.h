// The serialised forms the stored files share:
// element counts (u16, or 0xFFFF then u32) and length-prefixed strings
// (u8, or 0xFF then u16, or 0xFFFF then u32), all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tebin/core/coding.h"

namespace tebin {

class ArchiveWriter {
 public:
  void WriteU8(uint8_t v) { PutFixed8(&buffer_, v); }
  void WriteU16(uint16_t v) { PutFixed16(&buffer_, v); }
  void WriteU32(uint32_t v) { PutFixed32(&buffer_, v); }
  void WriteI16(int16_t v) { PutInt16(&buffer_, v); }
  void WriteI32(int32_t v) { PutInt32(&buffer_, v); }
  void WriteDouble(double v) { PutDouble(&buffer_, v); }
  void WriteBytes(std::string_view bytes) { buffer_.append(bytes); }
  void WriteCount(uint32_t count);
  void WriteString(std::string_view text);

  const std::string& data() const { return buffer_; }
  std::string Release() { return std::move(buffer_); }

 private:
  std::string buffer_;
};

// Reads what ArchiveWriter writes. Every read is checked against the end of
// the data; after one failure ok() stays false.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view data) : in_(data) {}

  bool ok() const { return in_.ok(); }
  size_t remaining() const { return in_.remaining(); }
  ByteReader& bytes() { return in_; }

  bool ReadU8(uint8_t* v) { return in_.ReadU8(v); }
  bool ReadU16(uint16_t* v) { return in_.ReadU16(v); }
  bool ReadU32(uint32_t* v) { return in_.ReadU32(v); }
  bool ReadI16(int16_t* v) { return in_.ReadI16(v); }
  bool ReadI32(int32_t* v) { return in_.ReadI32(v); }
  bool ReadDouble(double* v) { return in_.ReadDouble(v); }
  // A count, refused when above `max_count` (the caller's sanity bound).
  bool ReadCount(uint32_t* count, uint32_t max_count = 0xFFFFFFFFu);
  // A string, refused when longer than the data left.
  bool ReadString(std::string* text);

 private:
  ByteReader in_;
};

}  // namespace tebin
