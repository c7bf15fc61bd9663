// Disk-paged arrays: large working arrays (a flag per network element, the
// route engine's node labels) kept in fixed-size pages. A bounded number of
// pages stay in memory in recency order; a page pushed out while dirty is
// written to a page file of its own ("<folder><prefix>NNNNN.xar") and read
// back when it is needed again. Any index may be used: the array grows to
// cover it, and an element never written reads as the fill value.
//
// Page files are working files. An array reads only the page files it wrote
// itself in its own life, and never deletes them: the owner of the folder
// decides when a finished operation's files go.
//
// Errors. A page file that cannot be written or read back, or a page buffer
// that cannot be had, fails the access that needed it. The checked calls
// (Get, Put, PtrForWrite) say so in their result; the plain accessors
// (GetAt, GetPtrForWrite and their byte and bit forms) return the fill value
// or a scratch element instead. Either way the first failure is kept in
// status() until ClearError(), so a caller can run a whole pass and check
// once at the end. A dirty page whose file cannot be written stays in memory:
// no value is ever lost to a failed write.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tebin {

class Env;

// "%s%s%05d.xar": folder (ending with '/', or empty), prefix, page number.
std::string PagedArrayFileName(const std::string& folder, const std::string& prefix,
                               uint32_t page);

// The class template behind every paged array. T is an unsigned integer of
// 1, 2, 4 or 8 bytes. Not copyable; one owner, one thread.
template <typename T>
class CPagedArray {
 public:
  // Page-table word: bits 0-14 the slot of a page in memory, kNotLoaded when
  // it is not in memory; bit 15 set once the page has a page file.
  static constexpr uint16_t kNotLoaded = 0x7FFF;
  static constexpr uint16_t kHasFile = 0x8000;
  // Most slots: slot numbers must stay below kNotLoaded.
  static constexpr uint32_t kMaxSlots = 0x7FFF;
  // Most pages the table may cover (a 32 MiB table), so that a wild index
  // with a tiny page length fails instead of exhausting memory.
  static constexpr uint32_t kMaxPages = 1u << 24;

  // `env` must outlive the array; nullptr means Env::Default().
  explicit CPagedArray(Env* env = nullptr);
  virtual ~CPagedArray();
  CPagedArray(const CPagedArray&) = delete;
  CPagedArray& operator=(const CPagedArray&) = delete;

  // Sets the folder (ending with '/'), the prefix and the page length;
  // pages kept = second_budget / (page_length * sizeof(T)), at least 1 and
  // at most kMaxSlots; reserve = 2 when more than 6 pages are kept. The
  // first budget is not consulted. The fill value changes only when given.
  // An array that already holds pages is emptied first (FreeAll).
  // REQUIRES: page_length > 0.
  void Configure(const std::string& folder, const std::string& prefix, uint32_t page_length,
                 uint32_t first_budget, uint32_t second_budget,
                 std::optional<T> fill = std::nullopt);

  // Element i, paging it in when needed; the fill value when that fails.
  T GetAt(uint32_t i);
  // The address of element i with its page marked dirty, valid until the
  // next access to the array. When paging fails, a scratch element that no
  // read will ever see (the failure is in status()).
  T* GetPtrForWrite(uint32_t i);

  // Checked forms: false (and status() set) when the page could not be had.
  bool Get(uint32_t i, T* value);
  bool Put(uint32_t i, T value);
  T* PtrForWrite(uint32_t i);  // nullptr on failure

  // Covers `count` elements: the page table gets ceil(count / page length)
  // words; words added read not in memory and without file. Shrinking drops
  // the pages beyond the new end (from memory unwritten, and their files are
  // forgotten); 0 frees the table. False when the table cannot be had.
  bool SetSize(uint32_t count);
  // Every element reads the fill value again: every page leaves memory
  // unwritten and forgets its file. Buffers stay for reuse.
  void Reset();
  // Frees every buffer, the slots and the page table; covers nothing.
  void FreeAll();
  // Writes every dirty page in memory to its page file; the pages stay in
  // memory, clean. False at the first page that cannot be written.
  bool WriteDirtyPages();

  // First failure since construction or ClearError(); empty when none.
  bool ok() const { return error_.empty(); }
  const std::string& status() const { return error_; }
  void ClearError() { error_.clear(); }

  // State, for owners that build on the paging (label sets) and for tests.
  const std::string& folder() const { return folder_; }
  const std::string& prefix() const { return prefix_; }
  uint32_t page_length() const { return page_length_; }
  uint32_t covered_length() const { return covered_length_; }
  T fill_value() const { return fill_; }
  uint16_t pages_kept() const { return pages_kept_; }
  uint16_t pages_in_memory() const { return pages_in_memory_; }
  uint8_t reserve() const { return reserve_; }
  uint32_t page_count() const { return static_cast<uint32_t>(page_table_.size()); }
  uint16_t page_word(uint32_t page) const { return page_table_[page]; }
  // Page number held by slot s (s < pages_in_memory()).
  uint32_t slot_page(uint32_t s) const { return slots_[s].word & kPageMask; }
  bool slot_dirty(uint32_t s) const { return (slots_[s].word & kDirty) != 0; }
  std::string PageFileName(uint32_t page) const;
  Env* env() const { return env_; }

 protected:
  // The page fault behind every access: brings the page of element i into
  // memory and gives its slot and the offset inside it.
  bool LoadPage(uint32_t i, uint32_t* slot, uint32_t* offset);
  std::vector<uint16_t>& mutable_page_table() { return page_table_; }
  void SetError(const std::string& message);

 private:
  static constexpr uint32_t kDirty = 0x80000000u;
  static constexpr uint32_t kPageMask = 0x7FFFFFFFu;

  struct Slot {
    uint32_t word = 0;  // bits 0-30 page number, bit 31 dirty
    std::unique_ptr<T[]> data;
  };

  bool GrowTo(uint64_t count);
  bool ResizeTable(uint64_t pages);
  void MoveToFront(uint32_t s);
  void Renumber(uint32_t first, uint32_t last);
  void DropSlot(uint32_t s);
  bool WritePage(uint32_t s);
  bool ReadPage(uint32_t page, T* data);

  Env* env_;
  std::vector<Slot> slots_;          // replacement order; slot 0 is the front
  std::vector<uint16_t> page_table_;  // one word per page covered
  uint16_t pages_kept_ = 1;
  uint16_t pages_in_memory_ = 0;
  std::string folder_;
  std::string prefix_;
  uint32_t page_length_ = 1;
  uint32_t covered_length_ = 0;
  T fill_ = 0;
  uint8_t reserve_ = 0;
  T scratch_ = 0;
  std::string io_buffer_;  // reused by page reads and writes
  std::string error_;
};

extern template class CPagedArray<uint8_t>;
extern template class CPagedArray<uint16_t>;
extern template class CPagedArray<uint32_t>;
extern template class CPagedArray<uint64_t>;

// Bytes in pages of 10,000.
class CPagedByteArray : public CPagedArray<uint8_t> {
 public:
  static constexpr uint32_t kPageBytes = 10000;

  explicit CPagedByteArray(Env* env = nullptr) : CPagedArray<uint8_t>(env) {}

  // Configure with the page length 10,000 and the fill value unchanged.
  void Setup(const std::string& folder, uint32_t first_budget, uint32_t second_budget,
             const std::string& prefix);

  uint8_t GetByte(uint32_t i) { return GetAt(i); }
  uint8_t* GetBytePtrForWrite(uint32_t i) { return GetPtrForWrite(i); }

  // Sizes the page table in advance for byte_count bytes (plus `extra` when
  // it is not -1). False when the count overflows or the table cannot be had.
  bool SetSize(uint32_t byte_count, int32_t extra = -1);
};

// 32-bit values, page length chosen at Configure.
class CPagedDWordArray : public CPagedArray<uint32_t> {
 public:
  explicit CPagedDWordArray(Env* env = nullptr) : CPagedArray<uint32_t>(env) {}
};

// 64-bit values, page length chosen at Configure.
class CPagedQWordArray : public CPagedArray<uint64_t> {
 public:
  explicit CPagedQWordArray(Env* env = nullptr) : CPagedArray<uint64_t>(env) {}
};

// One bit per index on a byte array: bit i is bit (i mod 8) of byte i / 8.
// Default prefix "blk", empty folder.
class CPagedBitArray : public CPagedByteArray {
 public:
  explicit CPagedBitArray(Env* env = nullptr);

  // Not 0 when bit i is set (the bit's mask ANDed with its byte).
  uint8_t GetBit(uint32_t i);
  // Sets bit i when value is not 0, clears it otherwise. False (status()
  // set) when its page could not be had.
  bool SetBit(uint32_t i, int value);

  // Bytes needed for `bits` bits, rounded up.
  static uint32_t BytesForBits(uint32_t bits) {
    return static_cast<uint32_t>((static_cast<uint64_t>(bits) + 7) / 8);
  }

 private:
  static const uint8_t kMasks[8];
};

}  // namespace tebin
