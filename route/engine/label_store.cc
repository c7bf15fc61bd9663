// Files of the label store, all in its folder:
//
// Page file "<prefix>NNNNN.xar" (page number, at least five digits): one page
// as an archived array of 32-bit values:
//   count     u16, or 0xFFFF then u32 when count >= 0xFFFF (= elements per page)
//   elements  count x u32, little-endian
// so a page of 20000 labels is 2 + 4 x 20000 bytes.
//
// Set index "<set>dat.xar": the page table archived the same way:
//   count     u16, or 0xFFFF then u32: number of pages
//   words     count x u16; bit 15 set: the page belongs to the set (it has a
//             set page file); bits 0-14 mean nothing on disk
//
// Set page file "<set>NNNNN.xar": a page file moved out of the store's name.
//
// Page table word in memory: bits 0-14 the directory slot of the page, 0x7FFF
// when it is not in memory; bit 15 the page has a page file.
// Directory word: bits 0-30 page number, bit 31 dirty.
#include "engine/label_store.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>

#include "tebin/core/archive.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

constexpr uint32_t kPageMask = ~CLabelStore::kDirty;

std::string NumberedFile(const std::string& folder, const std::string& name, uint32_t page) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05u", page);
  return folder + name + digits + ".xar";
}

// Size of the archived count that precedes n elements.
size_t CountSize(uint32_t n) { return n < 0xFFFF ? 2 : 6; }

void PutCount(char* p, uint32_t n) {
  if (n < 0xFFFF) {
    EncodeFixed16(p, static_cast<uint16_t>(n));
  } else {
    EncodeFixed16(p, 0xFFFF);
    EncodeFixed32(p + 2, n);
  }
}

// Whether `file` is "<name>" followed by a page number as PageFileName
// writes it and ".xar": five digits, or more without a leading zero.
bool IsSetPageFile(const std::string& file, const std::string& name) {
  constexpr std::string_view kExt = ".xar";
  if (file.size() < name.size() + 5 + kExt.size()) return false;
  if (file.compare(0, name.size(), name) != 0) return false;
  if (file.compare(file.size() - kExt.size(), kExt.size(), kExt) != 0) return false;
  const std::string_view digits(file.data() + name.size(), file.size() - name.size() - kExt.size());
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return digits.size() == 5 || digits[0] != '0';
}

}  // namespace

CLabelStore::CLabelStore(Env* env) : env_(env ? env : Env::Default()) {}

CLabelStore::~CLabelStore() { FreeAll(); }

void CLabelStore::Configure(const std::string& folder, const std::string& prefix, uint32_t elements_per_page,
                            uint32_t first_budget, uint32_t memory_budget, std::optional<uint32_t> fill_value) {
  (void)first_budget;
  folder_ = WithTrailingSlash(folder);
  prefix_ = prefix;
  if (elements_per_page == 0) elements_per_page = 1;
  if (elements_per_page != elements_per_page_) {
    // Page numbers and offsets mean something else now.
    DropPages();
    table_.clear();
    element_count_ = 0;
    elements_per_page_ = elements_per_page;
  }
  const uint64_t kept = memory_budget / (4 * static_cast<uint64_t>(elements_per_page_));
  pages_kept_ = static_cast<uint32_t>(std::clamp<uint64_t>(kept, 1, kMaxPagesKept));
  reserve_ = pages_kept_ >= 7 ? 2 : 0;
  steady_slots_ = pages_kept_ - reserve_;
  if (pages_in_memory_ > pages_kept_) DropPages();
  if (directory_.size() > pages_kept_) directory_.resize(pages_kept_);
  if (fill_value) fill_ = *fill_value;
}

size_t CLabelStore::PagesFor(uint64_t count) const {
  return static_cast<size_t>((count + elements_per_page_ - 1) / elements_per_page_);
}

bool CLabelStore::GrowTable(size_t pages) {
  if (pages <= table_.size()) return true;
  try {
    table_.resize(pages, kNotInMemory);
  } catch (const std::bad_alloc&) {
    return Fail(kNoMemory);
  }
  return true;
}

bool CLabelStore::SetSize(uint32_t count) {
  element_count_ = count;
  size_t pages = PagesFor(count);
  if (pages < table_.size()) {
    // Keep the words of pages still in memory: eviction writes through them.
    for (uint32_t k = 0; k < pages_in_memory_; ++k) {
      pages = std::max<size_t>(pages, (directory_[k].word & kPageMask) + 1);
    }
    table_.resize(pages);
    return true;
  }
  return GrowTable(pages);
}

bool CLabelStore::Fail(int code) {
  if (result_ == kOk) result_ = code;
  return false;
}

void CLabelStore::Renumber(uint32_t first, uint32_t last) {
  for (uint32_t k = first; k <= last; ++k) {
    uint16_t& word = table_[directory_[k].word & kPageMask];
    word = static_cast<uint16_t>((word & kHasFile) | k);
  }
}

void CLabelStore::MoveToFront(uint32_t n) {
  std::rotate(directory_.begin(), directory_.begin() + n, directory_.begin() + n + 1);
  Renumber(0, n);
}

bool CLabelStore::LoadPage(uint32_t i, uint32_t* slot_out, uint32_t* offset_out) {
  if (i >= element_count_) {
    element_count_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{i} + 101, 0xFFFFFFFFu));
    if (!GrowTable(PagesFor(element_count_))) return false;
  }
  const uint32_t page = i / elements_per_page_;
  *offset_out = i % elements_per_page_;
  // A set index shorter than the range leaves pages without a word.
  if (!GrowTable(size_t{page} + 1)) return false;

  uint32_t slot = table_[page] & kNotInMemory;
  if (slot != kNotInMemory) {
    if (slot >= steady_slots_) {
      MoveToFront(slot);
      slot = 0;
    }
    *slot_out = slot;
    return true;
  }

  if (pages_in_memory_ == pages_kept_) {
    // Evict the back slot, writing it first when it changed.
    const uint32_t last = pages_kept_ - 1;
    Slot& back = directory_[last];
    const uint32_t old_page = back.word & kPageMask;
    if (back.word & kDirty) {
      if (!WritePage(old_page, back.buffer)) return Fail(kFileError);
      table_[old_page] |= kHasFile;
      back.word &= kPageMask;
    }
    table_[old_page] = static_cast<uint16_t>((table_[old_page] & kHasFile) | kNotInMemory);
    back.word = page;
    MoveToFront(last);
    slot = 0;
  } else {
    slot = pages_in_memory_;
    try {
      if (directory_.size() <= slot) directory_.emplace_back();
      directory_[slot].buffer.resize(elements_per_page_);
    } catch (const std::bad_alloc&) {
      return Fail(kNoMemory);
    }
    directory_[slot].word = page;
    table_[page] = static_cast<uint16_t>((table_[page] & kHasFile) | slot);
    ++pages_in_memory_;
  }

  std::vector<uint32_t>& buffer = directory_[slot].buffer;
  if (buffer.size() != elements_per_page_) buffer.resize(elements_per_page_);
  if (table_[page] & kHasFile) {
    if (!ReadPage(page, &buffer)) {
      std::fill(buffer.begin(), buffer.end(), fill_);
      return Fail(kFileError);
    }
  } else {
    std::fill(buffer.begin(), buffer.end(), fill_);
  }
  *slot_out = slot;
  return true;
}

uint32_t CLabelStore::GetAtSlow(uint32_t i) {
  uint32_t slot, offset;
  if (!LoadPage(i, &slot, &offset)) return fill_;
  return directory_[slot].buffer[offset];
}

uint32_t* CLabelStore::GetPtrForWriteSlow(uint32_t i) {
  uint32_t slot, offset;
  if (!LoadPage(i, &slot, &offset)) {
    scratch_ = fill_;
    return &scratch_;
  }
  Slot& s = directory_[slot];
  s.word |= kDirty;
  return &s.buffer[offset];
}

void CLabelStore::DropPages() {
  for (uint16_t& word : table_) word = kNotInMemory;
  pages_in_memory_ = 0;
}

void CLabelStore::Reset() {
  DropPages();
  result_ = kOk;
}

void CLabelStore::FreeAll() {
  directory_.clear();
  directory_.shrink_to_fit();
  table_.clear();
  table_.shrink_to_fit();
  element_count_ = 0;
  pages_in_memory_ = 0;
  result_ = kOk;
}

std::string CLabelStore::PageFileName(uint32_t page) const { return NumberedFile(folder_, prefix_, page); }

std::string CLabelStore::SetIndexFileName(const std::string& set_name) const { return folder_ + set_name + "dat.xar"; }

std::string CLabelStore::SetPageFileName(const std::string& set_name, uint32_t page) const {
  return NumberedFile(folder_, set_name, page);
}

int CLabelStore::SlotOfPage(uint32_t page) const {
  if (page >= table_.size()) return -1;
  const uint32_t slot = table_[page] & kNotInMemory;
  return slot == kNotInMemory ? -1 : static_cast<int>(slot);
}

bool CLabelStore::WriteFile(const std::string& path, const std::string& bytes) {
  auto file = env_->Open(path, OpenMode::kCreate);
  if (!file) return false;
  const bool ok = file->WriteAt(0, bytes.data(), bytes.size());
  return file->Close() && ok;
}

bool CLabelStore::WritePage(uint32_t page, const std::vector<uint32_t>& buffer) {
  const uint32_t n = static_cast<uint32_t>(buffer.size());
  const size_t head = CountSize(n);
  try {
    io_.resize(head + 4 * size_t{n});
  } catch (const std::bad_alloc&) {
    return false;
  }
  PutCount(io_.data(), n);
  char* p = io_.data() + head;
  for (uint32_t v : buffer) {
    EncodeFixed32(p, v);
    p += 4;
  }
  return WriteFile(PageFileName(page), io_);
}

// Decodes what WritePage writes; a file of any other size or count is damage.
bool CLabelStore::ReadPage(uint32_t page, std::vector<uint32_t>* buffer) {
  const uint32_t n = elements_per_page_;
  const size_t head = CountSize(n);
  const size_t expected = head + 4 * size_t{n};
  auto file = env_->Open(PageFileName(page), OpenMode::kRead);
  if (!file || file->Size() != static_cast<int64_t>(expected)) return false;
  try {
    io_.resize(expected);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t got = 0;
  if (!file->ReadAt(0, io_.data(), expected, &got) || got != expected) return false;
  ArchiveReader in(io_);
  uint32_t count = 0;
  if (!in.ReadCount(&count) || count != n) return false;
  const char* p = io_.data() + head;
  for (uint32_t k = 0; k < n; ++k, p += 4) (*buffer)[k] = DecodeFixed32(p);
  return true;
}

int CLabelStore::SaveSet(const std::string& name) {
  // 1. Every dirty page in memory to its page file; the pages stay.
  for (uint32_t k = 0; k < pages_in_memory_; ++k) {
    Slot& s = directory_[k];
    if (!(s.word & kDirty)) continue;
    const uint32_t page = s.word & kPageMask;
    if (!WritePage(page, s.buffer)) return 0;
    table_[page] |= kHasFile;
    s.word &= kPageMask;
  }
  // 2. The set index.
  ArchiveWriter index;
  index.WriteCount(static_cast<uint32_t>(table_.size()));
  for (uint16_t word : table_) index.WriteU16(word);
  if (!WriteFile(SetIndexFileName(name), index.data())) return 0;
  // 3. The page files change to the set's names.
  for (uint32_t page = 0; page < table_.size(); ++page) {
    if (!(table_[page] & kHasFile)) continue;
    const std::string target = SetPageFileName(name, page);
    if (env_->FileExists(target) && !env_->RemoveFile(target)) return 0;
    if (!env_->RenameFile(PageFileName(page), target)) return 0;
  }
  return 1;
}

int CLabelStore::LoadSet(const std::string& name, uint32_t count) {
  // 1. Pages in memory are dropped unwritten.
  DropPages();
  result_ = kOk;
  // 2. The page table from the set index.
  std::string data;
  if (!env_->ReadFileToString(SetIndexFileName(name), &data)) return 0;
  ArchiveReader in(data);
  uint32_t pages = 0;
  if (!in.ReadCount(&pages, static_cast<uint32_t>(std::min<size_t>(in.remaining() / 2, 0xFFFFFFFFu)))) return 0;
  std::vector<uint16_t> table;
  try {
    table.resize(pages);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (uint16_t& word : table) {
    uint16_t stored = 0;
    in.ReadU16(&stored);
    word = static_cast<uint16_t>((stored & kHasFile) | kNotInMemory);
  }
  if (!in.ok()) return 0;
  table_.swap(table);
  // 3. The element range.
  if (count != 0) element_count_ = count;
  // 4. The set's page files go back under the store's names.
  for (uint32_t page = 0; page < table_.size(); ++page) {
    if (!(table_[page] & kHasFile)) continue;
    const std::string own = PageFileName(page);
    if (env_->FileExists(own) && !env_->RemoveFile(own)) return 0;
    if (!env_->RenameFile(SetPageFileName(name, page), own)) return 0;
  }
  return 1;
}

bool CLabelStore::DeleteSetFiles(const std::string& folder, const std::string& set_name, Env* env) {
  if (!env) env = Env::Default();
  const std::string dir = WithTrailingSlash(folder);
  std::vector<std::string> names;
  if (!env->ListDir(dir, &names)) return false;
  bool ok = true;
  const std::string index = set_name + "dat.xar";
  for (const std::string& file : names) {
    if (file == index || IsSetPageFile(file, set_name)) ok = env->RemoveFile(dir + file) && ok;
  }
  return ok;
}

}  // namespace tebin
