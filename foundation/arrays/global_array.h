// Global-memory arrays: flat arrays of fixed-size numbers that the network
// database loads from and saves to files whole (deletion lists, name
// indexes). The owner reads and writes the elements directly through data()
// and stays below length().
//
// Growing never holds the old and the new block at once: the content is
// spilled to the scratch file "array.tmp" in the array's folder, the block is
// freed, a larger one is taken and the content is read back.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace tebin {

class Env;

// Result codes of SetSize.
enum GlobalArrayResult : int {
  kGlobalArrayOk = 0,
  kGlobalArrayNoMemory = 1,  // the array keeps its old length and content
  kGlobalArraySpillFailed = 3,
};

template <typename T>
class CGlobalArray {
 public:
  static constexpr uint16_t kDefaultGrowth = 100;
  // Count argument of Load and Save meaning the whole length.
  static constexpr int64_t kWholeArray = -1;

  // `env` must outlive the array; nullptr means Env::Default().
  explicit CGlobalArray(Env* env = nullptr);
  ~CGlobalArray();
  CGlobalArray(const CGlobalArray&) = delete;
  CGlobalArray& operator=(const CGlobalArray&) = delete;

  T* data() { return block_.get(); }
  const T* data() const { return block_.get(); }
  uint32_t length() const { return length_; }
  T& operator[](uint32_t i) { return block_.get()[i]; }
  const T& operator[](uint32_t i) const { return block_.get()[i]; }

  // The folder of the scratch file, ending with '/' (empty: current folder).
  void set_folder(const std::string& folder) { folder_ = folder; }
  const std::string& folder() const { return folder_; }
  // Spare elements added beyond the size asked for at every growth.
  void set_growth(uint16_t step) { growth_ = step; }
  uint16_t growth() const { return growth_; }

  // Makes the array hold n + growth() elements (at most 0xFFFFFFFF), keeping
  // the existing elements and zero-filling the rest. Returns kGlobalArrayOk,
  // kGlobalArrayNoMemory (old length and content kept) or
  // kGlobalArraySpillFailed (the content could not be spilled: the array is
  // unchanged; or, rarely, not read back: see status()).
  int SetSize(uint32_t n);

  // Reads `count` elements (kWholeArray: the whole length) from the start of
  // the file into the array from index 0. 1 on success; 0 when the file
  // cannot be opened or read, holds fewer than `count` elements, or `count`
  // exceeds the length. A file shorter than asked leaves the array untouched.
  int Load(const std::string& path, int64_t count = kWholeArray);
  // Creates or replaces the file (through a temporary file) with `count`
  // elements from index 0. 1 on success, 0 on failure (the old file is kept).
  int Save(const std::string& path, int64_t count = kWholeArray) const;

  // The reason of the last failure; empty when none.
  const std::string& status() const { return error_; }

 private:
  struct FreeBlock {
    void operator()(T* p) const { std::free(p); }
  };
  using Block = std::unique_ptr<T, FreeBlock>;

  static Block Allocate(uint32_t length);
  bool ResolveCount(int64_t count, uint32_t* n) const;
  bool WriteElements(const std::string& path, uint32_t count) const;
  bool ReadElements(const std::string& path, uint32_t count, uint32_t* got);

  Env* env_;
  Block block_;
  uint32_t length_ = 0;
  std::string folder_;
  uint16_t growth_ = kDefaultGrowth;
  mutable std::string error_;
};

extern template class CGlobalArray<uint16_t>;
extern template class CGlobalArray<uint32_t>;

// 32-bit elements; files of 4 bytes per element.
class CGlobalDWordArray : public CGlobalArray<uint32_t> {
 public:
  using CGlobalArray<uint32_t>::CGlobalArray;
};

// 16-bit elements; files of 2 bytes per element.
class CGlobalWordArray : public CGlobalArray<uint16_t> {
 public:
  using CGlobalArray<uint16_t>::CGlobalArray;
};

}  // namespace tebin
