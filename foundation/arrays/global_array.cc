// CGlobalArray: the block, its growth through the scratch file, and the
// array files.
//
// Array file (and the scratch file "array.tmp"), no header and no count:
//
//   element 0   w bytes, little-endian   w = 4 (CGlobalDWordArray)
//   element 1   w bytes                      2 (CGlobalWordArray)
//   ...
//
// A file of n elements is w * n bytes; the reader is told n by its caller
// (the network header) and refuses a file that holds fewer.
#include "foundation/arrays/global_array.h"

#include <algorithm>
#include <string>

#include "foundation/arrays/array_elements.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

constexpr char kScratchName[] = "array.tmp";
// Elements moved per file access when spilling and loading.
constexpr uint32_t kChunkElements = 16384;

}  // namespace

template <typename T>
CGlobalArray<T>::CGlobalArray(Env* env) : env_(env != nullptr ? env : Env::Default()) {}

template <typename T>
CGlobalArray<T>::~CGlobalArray() = default;

template <typename T>
typename CGlobalArray<T>::Block CGlobalArray<T>::Allocate(uint32_t length) {
  // calloc hands out zeroed pages without touching them, so a large block
  // costs nothing until it is used.
  return Block(static_cast<T*>(std::calloc(std::max<uint32_t>(length, 1), sizeof(T))));
}

template <typename T>
int CGlobalArray<T>::SetSize(uint32_t n) {
  error_.clear();
  const uint32_t new_length =
      static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(n) + growth_, 0xFFFFFFFFu));
  const std::string scratch = folder_ + kScratchName;
  const bool had_block = block_ != nullptr;
  const uint32_t old_length = length_;

  if (had_block) {
    if (!WriteElements(scratch, old_length)) {
      env_->RemoveFile(scratch);
      error_ = "cannot spill the array to " + scratch;
      return kGlobalArraySpillFailed;
    }
    block_.reset();
    length_ = 0;
  }

  int result = kGlobalArrayOk;
  block_ = Allocate(new_length);
  length_ = new_length;
  if (!block_) {
    result = kGlobalArrayNoMemory;
    error_ = "out of memory for " + std::to_string(new_length) + " elements";
    length_ = 0;
    if (had_block) {
      block_ = Allocate(old_length);
      if (!block_) {
        // Not even the old size comes back: the content survives only in
        // the scratch file, which is kept.
        return result;
      }
      length_ = old_length;
    }
  }

  if (had_block) {
    // A smaller size keeps what fits.
    const uint32_t keep = std::min(old_length, length_);
    uint32_t got = 0;
    if (!ReadElements(scratch, keep, &got) || got != keep) {
      error_ = "cannot read the array back from " + scratch;
      return kGlobalArraySpillFailed;  // scratch kept: it holds the content
    }
    env_->RemoveFile(scratch);
  }
  return result;
}

template <typename T>
bool CGlobalArray<T>::ResolveCount(int64_t count, uint32_t* n) const {
  if (count == kWholeArray) {
    *n = length_;
    return true;
  }
  if (count < 0 || count > static_cast<int64_t>(length_)) {
    error_ = "count " + std::to_string(count) + " beyond the array's length " +
             std::to_string(length_);
    return false;
  }
  *n = static_cast<uint32_t>(count);
  return true;
}

template <typename T>
int CGlobalArray<T>::Load(const std::string& path, int64_t count) {
  error_.clear();
  uint32_t n = 0;
  if (!ResolveCount(count, &n)) return 0;
  const int64_t size = env_->FileSize(path);
  if (size < 0) {
    error_ = "cannot open " + path;
    return 0;
  }
  if (static_cast<uint64_t>(size) < static_cast<uint64_t>(n) * sizeof(T)) {
    error_ = path + " holds " + std::to_string(size / sizeof(T)) + " elements, " +
             std::to_string(n) + " expected";
    return 0;
  }
  uint32_t got = 0;
  if (!ReadElements(path, n, &got) || got != n) {
    if (error_.empty()) error_ = "cannot read " + path;
    return 0;
  }
  return 1;
}

template <typename T>
int CGlobalArray<T>::Save(const std::string& path, int64_t count) const {
  error_.clear();
  uint32_t n = 0;
  if (!ResolveCount(count, &n)) return 0;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(n) * sizeof(T));
  const T* p = block_.get();
  for (uint32_t k = 0; k < n; ++k) PutArrayElement<T>(&bytes, p[k]);
  if (!env_->ReplaceFileContents(path, bytes)) {
    error_ = "cannot write " + path;
    return 0;
  }
  return 1;
}

template <typename T>
bool CGlobalArray<T>::WriteElements(const std::string& path, uint32_t count) const {
  // A spill of this program's own: private, never written through a link.
  return env_->PutWorkFile(path, [&](FileHandle* file) {
    std::string chunk;
    const T* p = block_.get();
    bool ok = true;
    for (uint32_t k = 0; ok && k < count;) {
      const uint32_t n = std::min(kChunkElements, count - k);
      chunk.clear();
      for (uint32_t j = 0; j < n; ++j) PutArrayElement<T>(&chunk, p[k + j]);
      ok = file->Append(chunk.data(), chunk.size());
      k += n;
    }
    return ok;
  });
}

template <typename T>
bool CGlobalArray<T>::ReadElements(const std::string& path, uint32_t count, uint32_t* got) {
  *got = 0;
  auto file = env_->Open(path, OpenMode::kRead);
  if (file == nullptr) return false;
  const int64_t size = file->Size();
  if (size < 0) return false;
  count = static_cast<uint32_t>(std::min<uint64_t>(count, static_cast<uint64_t>(size) / sizeof(T)));
  std::string chunk;
  T* p = block_.get();
  for (uint32_t k = 0; k < count;) {
    const uint32_t n = std::min(kChunkElements, count - k);
    chunk.resize(static_cast<size_t>(n) * sizeof(T));
    size_t read = 0;
    if (!file->ReadAt(static_cast<uint64_t>(k) * sizeof(T), chunk.data(), chunk.size(), &read) ||
        read != chunk.size()) {
      return false;
    }
    for (uint32_t j = 0; j < n; ++j) p[k + j] = DecodeArrayElement<T>(chunk.data() + j * sizeof(T));
    k += n;
    *got = k;
  }
  return true;
}

template class CGlobalArray<uint16_t>;
template class CGlobalArray<uint32_t>;

}  // namespace tebin
