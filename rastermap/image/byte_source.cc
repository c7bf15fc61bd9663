#include "rastermap/image/byte_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tebin/core/env.h"

namespace tebin {

bool ByteSource::ReadAll(std::string* out, uint64_t limit) {
  const uint64_t n = size();
  if (n > limit) return false;
  try {
    out->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReadExact(0, out->data(), out->size());
}

size_t MemorySource::ReadAt(uint64_t offset, void* dst, size_t n) {
  if (offset >= size_) return 0;
  const size_t got = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  std::memcpy(dst, data_ + offset, got);
  return got;
}

FileSource::FileSource(FileHandle* file, uint64_t base, uint64_t length)
    : file_(file), base_(base), size_(0) {
  const int64_t file_size = file->Size();
  if (file_size > 0 && static_cast<uint64_t>(file_size) > base) {
    size_ = std::min<uint64_t>(length, static_cast<uint64_t>(file_size) - base);
  }
}

size_t FileSource::ReadAt(uint64_t offset, void* dst, size_t n) {
  if (offset >= size_) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  size_t total = 0;
  auto* out = static_cast<uint8_t*>(dst);
  while (total < n) {
    size_t got = 0;
    if (!file_->ReadAt(base_ + offset + total, out + total, n - total, &got) || got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace tebin
