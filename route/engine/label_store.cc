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
// A set save stages the whole new set (index and every page) in the folder
// "<set>.new/", then moves it in under the commit marker "<set>dat.xar.cmt"
// (the previous set goes to "<set>.old/" until the move is complete). A
// failure rolls the move back at once and one cut short by a crash is rolled
// back by the next save or load of the set, so the index and the pages on
// disk always belong to the same save.
//
// Page table word in memory: bits 0-14 the directory slot of the page, 0x7FFF
// when it is not in memory; bit 15 the page has a page file.
// Directory word: bits 0-30 page number, bit 31 dirty.
#include "route/engine/label_store.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>

#include "foundation/blockstore/definition.h"
#include "foundation/blockstore/file_commit.h"
#include "tebin/core/archive.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/paths.h"

namespace tebin {
namespace {

constexpr uint32_t kPageMask = ~CLabelStore::kDirty;

std::string NumberedName(const std::string& name, uint32_t page) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05u", page);
  return name + digits + ".xar";
}

std::string IndexName(const std::string& set_name) { return set_name + "dat.xar"; }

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

CommitFolders SetFolders(const std::string& folder, const std::string& set_name) {
  return {folder, folder + set_name + ".new/", folder + set_name + ".old/"};
}

std::string SetMarkerName(const std::string& set_name) { return set_name + "dat.xar.cmt"; }

// Removes a scratch folder and every file in it; true when it is gone.
bool DiscardFolder(Env* env, const std::string& dir) {
  if (!env->IsDirectory(dir)) return true;
  std::vector<std::string> names;
  if (!env->ListDir(dir, &names)) return false;
  bool ok = true;
  for (const std::string& file : names) ok = env->RemoveFile(dir + file) && ok;
  return env->RemoveDir(dir) && ok;
}

}  // namespace

CLabelStore::CLabelStore(Env* env) : files_(env ? env : Env::Default()) {}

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
    // Exact for every 32-bit index (Lemire, Kaser and Kurz, 2019).
    page_magic_ = elements_per_page == 1 ? 0 : UINT64_MAX / elements_per_page + 1;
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
  const uint32_t page = PageOf(i);
  *offset_out = i - page * elements_per_page_;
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

std::string CLabelStore::PageFileName(uint32_t page) const { return folder_ + NumberedName(prefix_, page); }

std::string CLabelStore::SetIndexFileName(const std::string& set_name) const { return folder_ + IndexName(set_name); }

std::string CLabelStore::SetPageFileName(const std::string& set_name, uint32_t page) const {
  return folder_ + NumberedName(set_name, page);
}

int CLabelStore::SlotOfPage(uint32_t page) const {
  if (page >= table_.size()) return -1;
  const uint32_t slot = table_[page] & kNotInMemory;
  return slot == kNotInMemory ? -1 : static_cast<int>(slot);
}

bool CLabelStore::WriteFile(const std::string& path, const std::string& bytes) {
  // Private here: a set's files are staged here and get their access when
  // the commit moves them beside the store's own.
  return env_->PutWorkFile(path, [&](FileHandle* file) { return file->WriteAt(0, bytes.data(), bytes.size()); });
}

bool CLabelStore::WritePage(uint32_t page, const std::vector<uint32_t>& buffer) {
  return WritePageTo(PageFileName(page), buffer);
}

bool CLabelStore::WritePageTo(const std::string& path, const std::vector<uint32_t>& buffer) {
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
  return WriteFile(path, io_);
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

bool CLabelStore::StageSet(const std::string& name, const std::string& staging, std::vector<std::string>* names,
                           std::vector<uint32_t>* moved) {
  std::vector<uint16_t> words = table_;
  for (uint32_t page = 0; page < table_.size(); ++page) {
    const std::string file = NumberedName(name, page);
    const std::string staged = staging + file;
    const uint32_t slot = table_[page] & kNotInMemory;
    if (slot != kNotInMemory && (directory_[slot].word & kDirty)) {
      if (!WritePageTo(staged, directory_[slot].buffer)) return false;
    } else if (table_[page] & kHasFile) {
      if (!env_->RenameFile(PageFileName(page), staged)) return false;
      moved->push_back(page);
    } else {
      continue;  // never written: the set reads it as the fill value
    }
    words[page] |= kHasFile;
    names->push_back(file);
  }
  ArchiveWriter index;
  index.WriteCount(static_cast<uint32_t>(words.size()));
  for (uint16_t word : words) index.WriteU16(word);
  names->push_back(IndexName(name));
  return WriteFile(staging + IndexName(name), index.data());
}

void CLabelStore::Unstage(const std::string& name, const std::string& staging, const std::vector<uint32_t>& moved) {
  for (uint32_t page : moved) {
    if (!env_->RenameFile(staging + NumberedName(name, page), PageFileName(page))) Fail(kFileError);
  }
  DiscardFolder(env_, staging);
}

int CLabelStore::SaveSet(const std::string& name) {
  const CommitFolders folders = SetFolders(folder_, name);
  const std::string marker = SetMarkerName(name);
  // A save cut short by a crash is undone before this one starts.
  if (!RecoverCommit(env_, folders, marker, /*keep_staged=*/false)) return 0;
  if (!DiscardFolder(env_, folders.temp) || !env_->CreateDir(folders.temp) || !env_->CreateDir(folders.backup))
    return 0;
  std::vector<std::string> names;
  std::vector<uint32_t> moved;
  if (!StageSet(name, folders.temp, &names, &moved) ||
      CommitFiles(env_, folders, names, marker, nullptr) != kBlockStoreOk) {
    // The old set is in place; the pages go back under the store's names.
    Unstage(name, folders.temp, moved);
    // A marker still there means a rollback to finish later from the backups.
    if (!env_->FileExists(folders.main + marker)) DiscardFolder(env_, folders.backup);
    return 0;
  }
  for (uint32_t k = 0; k < pages_in_memory_; ++k) {
    Slot& s = directory_[k];
    if (!(s.word & kDirty)) continue;
    table_[s.word & kPageMask] |= kHasFile;
    s.word &= kPageMask;
  }
  // The previous set is no longer needed; a leftover only costs disk space.
  DiscardFolder(env_, folders.backup);
  DiscardFolder(env_, folders.temp);
  return 1;
}

int CLabelStore::LoadSet(const std::string& name, uint32_t count) {
  // 1. Pages in memory are dropped unwritten.
  DropPages();
  result_ = kOk;
  // 2. A save of this set cut short by a crash leaves the set it replaced.
  if (!RecoverCommit(env_, SetFolders(folder_, name), SetMarkerName(name), /*keep_staged=*/false)) return 0;
  // 3. The page table from the set index.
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
  // 4. The element range.
  if (count != 0) element_count_ = count;
  // 5. The set's page files go back under the store's names.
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
  const std::string index = IndexName(set_name);
  const std::string marker = SetMarkerName(set_name);
  for (const std::string& file : names) {
    if (file == index || file == marker || IsSetPageFile(file, set_name)) ok = env->RemoveFile(dir + file) && ok;
  }
  const CommitFolders folders = SetFolders(dir, set_name);
  ok = DiscardFolder(env, folders.temp) && ok;
  return DiscardFolder(env, folders.backup) && ok;
}

}  // namespace tebin
