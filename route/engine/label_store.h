// CLabelStore: one 32-bit label per node of a network, kept in fixed-size
// pages of which a bounded number stays in memory; the others are swapped to
// page files in the network's temporary folder. A whole label state can be
// saved under a name (a label set) and brought back later, which the circuit
// calculation does once per stop.
//
// Labels are indexed by node id: size the store with SetSize(highest node
// id + 1) so that every id is inside the range (an index past the range
// still works: it widens the range by 101 elements).
//
// Errors: file and memory failures never leave the store. GetAt then returns
// the fill value and GetPtrForWrite the address of a scratch label, and the
// store keeps the first failure in result() as a route result code (3 no
// memory, 15 file error) until Reset, LoadSet or FreeAll; a search checks
// result() and returns it. SaveSet and LoadSet report through their result.
//
// Only one thread uses a store. The store owns its page buffers; page and
// set files stay on disk when it is destroyed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "route/engine/scratch_env.h"

namespace tebin {

class CLabelStore {
 public:
  static constexpr uint16_t kNotInMemory = 0x7FFF;  // page-table slot bits of a page not in memory
  static constexpr uint16_t kHasFile = 0x8000;      // page-table bit: the page has a page file
  static constexpr uint32_t kDirty = 0x80000000u;   // directory word bit
  // Slot numbers must stay below the not-in-memory marker.
  static constexpr uint32_t kMaxPagesKept = kNotInMemory;
  static constexpr uint32_t kDefaultFill = 0x0FFFFFFF;  // 2^28 - 1: unreached
  // Result codes, the route object's own.
  static constexpr int kOk = 0;
  static constexpr int kNoMemory = 3;
  static constexpr int kFileError = 15;

  // `env` null means Env::Default(); it must outlive the store.
  explicit CLabelStore(Env* env = nullptr);
  ~CLabelStore();
  CLabelStore(const CLabelStore&) = delete;
  CLabelStore& operator=(const CLabelStore&) = delete;

  // Sets the page files' folder and prefix, the page size, the pages kept
  // (memory_budget / (4 x elements_per_page), at least 1 and at most
  // kMaxPagesKept), the reserve (2 when 7 or more pages are kept, else 0)
  // and, when given, the fill value. `first_budget` is passed through by the
  // route object and not used. A page size of 0 counts as 1. Changing the
  // page size drops the pages and the range.
  void Configure(const std::string& folder, const std::string& prefix, uint32_t elements_per_page,
                 uint32_t first_budget, uint32_t memory_budget, std::optional<uint32_t> fill_value = std::nullopt);
  // Sets the element range; pages added read the fill value. False when the
  // page table cannot grow (result() is then 3).
  bool SetSize(uint32_t count);

  // The label of element i, paging it in when needed.
  uint32_t GetAt(uint32_t i) {
    if (i < element_count_) {
      const uint32_t page = PageOf(i);
      if (page < table_.size()) {
        const uint32_t slot = table_[page] & kNotInMemory;
        if (slot < steady_slots_) return directory_[slot].buffer[i - page * elements_per_page_];
      }
    }
    return GetAtSlow(i);
  }
  // The address of the label of element i, valid until the next call on the
  // store; its page becomes dirty.
  uint32_t* GetPtrForWrite(uint32_t i) {
    if (i < element_count_) {
      const uint32_t page = PageOf(i);
      if (page < table_.size()) {
        const uint32_t slot = table_[page] & kNotInMemory;
        if (slot < steady_slots_) {
          Slot& s = directory_[slot];
          s.word |= kDirty;
          return &s.buffer[i - page * elements_per_page_];
        }
      }
    }
    return GetPtrForWriteSlow(i);
  }
  // The page fault behind GetAt and GetPtrForWrite: brings the page of
  // element i into memory and gives its slot and the offset in it. False on
  // a file or memory failure (kept in result()).
  bool LoadPage(uint32_t i, uint32_t* slot, uint32_t* offset);

  // Every label reads the fill value again. Pages in memory are dropped
  // unwritten, their buffers kept for reuse; no file is touched. Clears
  // result().
  void Reset();
  // Replaces the set `name` as a whole: the set index "<name>dat.xar" and a
  // page file "<name>NNNNN.xar" for every dirty page in memory and every
  // page file of the store (moved, not copied). 1 on success; 0 on a file
  // failure, with the previous set untouched and the store's pages back
  // under its own names. After a success the store must be Reset or loaded
  // from a set before it is used again.
  int SaveSet(const std::string& name);
  // Drops the pages in memory, undoes a save of the set that a crash cut
  // short, reads the set index and moves the set's page
  // files back under the store's prefix (so a set loads once). A non-zero
  // `count` becomes the element range. 1 on success, 0 on failure.
  int LoadSet(const std::string& name, uint32_t count);
  // Frees every page buffer and empties the page table; deletes no file.
  void FreeAll();

  // "<folder><prefix>NNNNN.xar" of a page.
  std::string PageFileName(uint32_t page) const;
  std::string SetIndexFileName(const std::string& set_name) const;
  std::string SetPageFileName(const std::string& set_name, uint32_t page) const;
  // Deletes the index, the page files and the leftovers of an unfinished
  // save of the set `set_name` in `folder`;
  // the clean-up of the circuit calculation. False when a file stayed.
  static bool DeleteSetFiles(const std::string& folder, const std::string& set_name, Env* env = nullptr);

  int result() const { return result_; }
  uint32_t elements_per_page() const { return elements_per_page_; }
  uint32_t pages_kept() const { return pages_kept_; }
  uint32_t reserve() const { return reserve_; }
  uint32_t pages_in_memory() const { return pages_in_memory_; }
  uint32_t element_count() const { return element_count_; }
  size_t page_count() const { return table_.size(); }
  uint32_t fill_value() const { return fill_; }
  // Slot of a page in memory (0 is the front), or -1.
  int SlotOfPage(uint32_t page) const;
  bool PageHasFile(uint32_t page) const { return page < table_.size() && (table_[page] & kHasFile) != 0; }

 private:
  struct Slot {
    uint32_t word = 0;  // bits 0-30 page number, bit 31 dirty
    std::vector<uint32_t> buffer;
  };

  // i / elements_per_page_ by a multiplication: every label read divides,
  // and a division takes several times as long.
  uint32_t PageOf(uint32_t i) const {
    return page_magic_ == 0 ? i : static_cast<uint32_t>((static_cast<unsigned __int128>(page_magic_) * i) >> 64);
  }
  uint32_t GetAtSlow(uint32_t i);
  uint32_t* GetPtrForWriteSlow(uint32_t i);
  bool Fail(int code);
  bool GrowTable(size_t pages);
  size_t PagesFor(uint64_t count) const;
  // Moves slot n to the front and renumbers the page-table words of 0..n.
  void MoveToFront(uint32_t n);
  void Renumber(uint32_t first, uint32_t last);
  void DropPages();
  bool WritePage(uint32_t page, const std::vector<uint32_t>& buffer);
  bool ReadPage(uint32_t page, std::vector<uint32_t>* buffer);
  bool WritePageTo(const std::string& path, const std::vector<uint32_t>& buffer);
  bool WriteFile(const std::string& path, const std::string& bytes);
  // Puts the new set into `staging`: the dirty pages written, the store's
  // page files moved there (listed in *moved), the index last. *names gets
  // the file names of the set.
  bool StageSet(const std::string& name, const std::string& staging, std::vector<std::string>* names,
                std::vector<uint32_t>* moved);
  // Takes back a staged set that was not committed.
  void Unstage(const std::string& name, const std::string& staging, const std::vector<uint32_t>& moved);

  ScratchEnv files_;  // pages and sets last one calculation: never synced
  Env* env_ = &files_;
  std::vector<Slot> directory_;
  std::vector<uint16_t> table_;
  uint32_t pages_kept_ = 1;
  uint32_t pages_in_memory_ = 0;
  uint32_t steady_slots_ = 1;  // pages_kept_ - reserve_: slots a touch does not move
  std::string folder_;
  std::string prefix_;
  uint32_t elements_per_page_ = 20000;
  uint64_t page_magic_ = UINT64_MAX / 20000 + 1;  // ceil(2^64 / elements_per_page_); 0 for one element a page
  uint32_t element_count_ = 0;
  uint32_t fill_ = kDefaultFill;
  uint32_t reserve_ = 0;
  int result_ = kOk;
  uint32_t scratch_ = 0;
  std::string io_;  // one buffer for every file transfer
};

}  // namespace tebin
