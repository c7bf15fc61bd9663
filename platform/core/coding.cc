/*
 * Appends fixed-width values and raw text to a string, and reads them back from a bounded run of
 * bytes. The reads all go through Take, which checks the length, hands out a pointer and moves on.
 * The first read that runs short clears ok_, and later ones then fail too, so a caller may do a
 * series of reads and test the outcome once. An output is written only when its read succeeds.
 */
#include "tebin/core/coding.h"

#include <bit>

namespace tebin {

void PutFixed8(std::string* dst, uint8_t value) { dst->push_back(static_cast<char>(value)); }

void PutFixed16(std::string* dst, uint16_t value) {
  char buf[2];
  EncodeFixed16(buf, value);
  dst->append(buf, 2);
}

void PutFixed32(std::string* dst, uint32_t value) {
  char buf[4];
  EncodeFixed32(buf, value);
  dst->append(buf, 4);
}

void PutFixed64(std::string* dst, uint64_t value) {
  char buf[8];
  EncodeFixed64(buf, value);
  dst->append(buf, 8);
}

void PutDouble(std::string* dst, double value) { PutFixed64(dst, std::bit_cast<uint64_t>(value)); }
void PutFloat(std::string* dst, float value) { PutFixed32(dst, std::bit_cast<uint32_t>(value)); }

// Appends exactly `width` bytes: longer text is cut, shorter text padded with NULs. With width 8,
// "abc" gives 3 bytes and 5 NULs; text of 8 bytes or more leaves no terminator.
void PutFixedText(std::string* dst, std::string_view text, size_t width) {
  const size_t n = text.size() < width ? text.size() : width;
  dst->append(text.data(), n);
  dst->append(width - n, '\0');
}

bool ByteReader::Take(size_t n, const char** out) {
  // Comparing `n` with the bytes left, rather than forming p_ + n, keeps a huge length from a
  // damaged file from overflowing the pointer. A refused take leaves p_ where it was.
  if (!ok_ || static_cast<size_t>(limit_ - p_) < n) {
    ok_ = false;
    return false;
  }
  *out = p_;
  p_ += n;
  return true;
}

bool ByteReader::ReadU8(uint8_t* v) {
  const char* p;
  if (!Take(1, &p)) return false;
  *v = static_cast<uint8_t>(*p);
  return true;
}

bool ByteReader::ReadU16(uint16_t* v) {
  const char* p;
  if (!Take(2, &p)) return false;
  *v = DecodeFixed16(p);
  return true;
}

bool ByteReader::ReadU32(uint32_t* v) {
  const char* p;
  if (!Take(4, &p)) return false;
  *v = DecodeFixed32(p);
  return true;
}

bool ByteReader::ReadU64(uint64_t* v) {
  const char* p;
  if (!Take(8, &p)) return false;
  *v = DecodeFixed64(p);
  return true;
}

bool ByteReader::ReadI16(int16_t* v) {
  uint16_t u;
  if (!ReadU16(&u)) return false;
  *v = static_cast<int16_t>(u);
  return true;
}

bool ByteReader::ReadI32(int32_t* v) {
  uint32_t u;
  if (!ReadU32(&u)) return false;
  *v = static_cast<int32_t>(u);
  return true;
}

bool ByteReader::ReadDouble(double* v) {
  uint64_t u;
  if (!ReadU64(&u)) return false;
  *v = std::bit_cast<double>(u);
  return true;
}

bool ByteReader::ReadFloat(float* v) {
  uint32_t u;
  if (!ReadU32(&u)) return false;
  *v = std::bit_cast<float>(u);
  return true;
}

bool ByteReader::ReadBytes(size_t n, std::string* out) {
  const char* p;
  if (!Take(n, &p)) return false;
  out->assign(p, n);
  return true;
}

bool ByteReader::ReadBytes(size_t n, void* out) {
  const char* p;
  if (!Take(n, &p)) return false;
  // memcpy must not be given a null pointer even for zero bytes, so an empty read leaves `out`
  // alone.
  if (n) std::memcpy(out, p, n);
  return true;
}

bool ByteReader::ReadFixedText(size_t width, std::string* out) {
  const char* p;
  if (!Take(width, &p)) return false;
  // The text ends at the first NUL or at the full width, but Take has already consumed the whole
  // field, so the next read starts at the next field.
  size_t len = 0;
  while (len < width && p[len] != '\0') ++len;
  out->assign(p, len);
  return true;
}

bool ByteReader::Skip(size_t n) {
  const char* p;
  return Take(n, &p);
}

}  // namespace tebin
