// Random access to the bytes of an image, from an open file or from memory,
// so that each decoder is written once for both. Reads are bounded by the
// source's size: a read past the end returns the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tebin {

class FileHandle;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to n bytes at offset into dst; returns how many were copied
  // (fewer at the end of the source or on a read error).
  virtual size_t ReadAt(uint64_t offset, void* dst, size_t n) = 0;
  virtual uint64_t size() const = 0;

  // Exactly n bytes or false.
  bool ReadExact(uint64_t offset, void* dst, size_t n) { return ReadAt(offset, dst, n) == n; }
  // The whole source, or false when it cannot be read or exceeds `limit`.
  bool ReadAll(std::string* out, uint64_t limit);
};

// A view of memory. `data` must remain live while this source is in use.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t n) : data_(data), size_(n) {}
  size_t ReadAt(uint64_t offset, void* dst, size_t n) override;
  uint64_t size() const override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// `length` bytes of an open file from `base` (cut to the file's end).
// `file` must remain live while this source is in use.
class FileSource final : public ByteSource {
 public:
  FileSource(FileHandle* file, uint64_t base, uint64_t length);
  size_t ReadAt(uint64_t offset, void* dst, size_t n) override;
  uint64_t size() const override { return size_; }

 private:
  FileHandle* file_;
  uint64_t base_;
  uint64_t size_;
};

}  // namespace tebin
