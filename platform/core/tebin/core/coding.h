// Fixed-width little-endian encoding, the one helper every file format uses.
// Writers append to a std::string; readers take (p, limit) and never read past it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tebin {

void PutFixed8(std::string* dst, uint8_t value);
void PutFixed16(std::string* dst, uint16_t value);
void PutFixed32(std::string* dst, uint32_t value);
void PutFixed64(std::string* dst, uint64_t value);
inline void PutInt16(std::string* dst, int16_t v) { PutFixed16(dst, static_cast<uint16_t>(v)); }
inline void PutInt32(std::string* dst, int32_t v) { PutFixed32(dst, static_cast<uint32_t>(v)); }
void PutDouble(std::string* dst, double value);
void PutFloat(std::string* dst, float value);
// Writes exactly `width` bytes: the text cut to fit, the rest zeros.
void PutFixedText(std::string* dst, std::string_view text, size_t width);

inline uint16_t DecodeFixed16(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t DecodeFixed32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline uint64_t DecodeFixed64(const char* p) {
  return static_cast<uint64_t>(DecodeFixed32(p)) | (static_cast<uint64_t>(DecodeFixed32(p + 4)) << 32);
}
inline void EncodeFixed16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
inline void EncodeFixed32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void EncodeFixed64(char* p, uint64_t v) {
  EncodeFixed32(p, static_cast<uint32_t>(v));
  EncodeFixed32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Checked sequential reader over a byte range. Every read reports failure
// instead of running past the end; after the first failure ok() is false and
// every later read fails too, so a decoder can check once at the end.
class ByteReader {
 public:
  ByteReader(const char* p, size_t n) : p_(p), limit_(p + n) {}
  explicit ByteReader(std::string_view data) : ByteReader(data.data(), data.size()) {}

  bool ok() const { return ok_; }
  size_t remaining() const { return ok_ ? static_cast<size_t>(limit_ - p_) : 0; }
  const char* position() const { return p_; }

  bool ReadU8(uint8_t* v);
  bool ReadU16(uint16_t* v);
  bool ReadU32(uint32_t* v);
  bool ReadU64(uint64_t* v);
  bool ReadI16(int16_t* v);
  bool ReadI32(int32_t* v);
  bool ReadDouble(double* v);
  bool ReadFloat(float* v);
  bool ReadBytes(size_t n, std::string* out);
  bool ReadBytes(size_t n, void* out);
  // Reads a fixed-width text field and stops it at the first zero byte.
  bool ReadFixedText(size_t width, std::string* out);
  bool Skip(size_t n);
  // Marks the reader failed, for a decoder that finds a bad value.
  void Fail() { ok_ = false; }

 private:
  bool Take(size_t n, const char** out);

  const char* p_;
  const char* limit_;
  bool ok_ = true;
};

}  // namespace tebin
