// Paging of CPagedArray and its page files.
//
// Page file "<folder><prefix>NNNNN.xar", one per page, written when a dirty
// page leaves memory and read back only by the array that wrote it:
//
//   count     u16          elements in the page, when below 0xFFFF
//             or u16 0xFFFF, then u32 count
//   elements  count * w    the page's elements in index order,
//                          little-endian, w = sizeof(T) (1, 2, 4 or 8)
//
// A byte page of 10,000 elements is therefore 2 + 10,000 = 10,002 bytes, a
// 32-bit page of 20,000 elements 2 + 4 * 20,000 = 80,002 bytes. The reader
// accepts exactly this size and exactly the page length as the count.
#include "foundation/arrays/paged_array.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <new>

#include "foundation/arrays/array_elements.h"
#include "tebin/core/archive.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"

namespace tebin {

namespace {

// Bytes of the count field that leads a page file of `count` elements.
size_t CountFieldSize(uint32_t count) { return count < 0xFFFF ? 2 : 2 + 4; }

}  // namespace

std::string PagedArrayFileName(const std::string& folder, const std::string& prefix,
                               uint32_t page) {
  char number[16];
  std::snprintf(number, sizeof(number), "%05u", page);
  return folder + prefix + number + ".xar";
}

template <typename T>
CPagedArray<T>::CPagedArray(Env* env) : env_(env != nullptr ? env : Env::Default()) {}

template <typename T>
CPagedArray<T>::~CPagedArray() = default;

template <typename T>
void CPagedArray<T>::Configure(const std::string& folder, const std::string& prefix,
                               uint32_t page_length, uint32_t /*first_budget*/,
                               uint32_t second_budget, std::optional<T> fill) {
  assert(page_length > 0);
  if (!slots_.empty() || !page_table_.empty()) FreeAll();
  folder_ = folder;
  prefix_ = prefix;
  page_length_ = page_length > 0 ? page_length : 1;
  const uint64_t page_bytes = static_cast<uint64_t>(page_length_) * sizeof(T);
  // At least one page must fit, whatever the budget; slot numbers stay below
  // the not-in-memory mark.
  const uint64_t kept = std::clamp<uint64_t>(second_budget / page_bytes, 1, kMaxSlots);
  pages_kept_ = static_cast<uint16_t>(kept);
  reserve_ = pages_kept_ > 6 ? 2 : 0;
  if (fill) fill_ = *fill;
}

template <typename T>
std::string CPagedArray<T>::PageFileName(uint32_t page) const {
  return PagedArrayFileName(folder_, prefix_, page);
}

template <typename T>
void CPagedArray<T>::SetError(const std::string& message) {
  if (error_.empty()) error_ = message;
}

template <typename T>
T CPagedArray<T>::GetAt(uint32_t i) {
  uint32_t s, offset;
  if (!LoadPage(i, &s, &offset)) return fill_;
  return slots_[s].data[offset];
}

template <typename T>
T* CPagedArray<T>::GetPtrForWrite(uint32_t i) {
  T* p = PtrForWrite(i);
  if (p != nullptr) return p;
  scratch_ = fill_;
  return &scratch_;
}

template <typename T>
bool CPagedArray<T>::Get(uint32_t i, T* value) {
  uint32_t s, offset;
  if (!LoadPage(i, &s, &offset)) return false;
  *value = slots_[s].data[offset];
  return true;
}

template <typename T>
bool CPagedArray<T>::Put(uint32_t i, T value) {
  T* p = PtrForWrite(i);
  if (p == nullptr) return false;
  *p = value;
  return true;
}

template <typename T>
T* CPagedArray<T>::PtrForWrite(uint32_t i) {
  uint32_t s, offset;
  if (!LoadPage(i, &s, &offset)) return nullptr;
  slots_[s].word |= kDirty;
  return &slots_[s].data[offset];
}

template <typename T>
bool CPagedArray<T>::SetSize(uint32_t count) {
  const uint64_t pages = (static_cast<uint64_t>(count) + page_length_ - 1) / page_length_;
  if (!ResizeTable(pages)) return false;
  covered_length_ = count;
  return true;
}

template <typename T>
void CPagedArray<T>::Reset() {
  pages_in_memory_ = 0;
  std::fill(page_table_.begin(), page_table_.end(), kNotLoaded);
}

template <typename T>
void CPagedArray<T>::FreeAll() {
  std::vector<Slot>().swap(slots_);
  std::vector<uint16_t>().swap(page_table_);
  pages_in_memory_ = 0;
  covered_length_ = 0;
}

template <typename T>
bool CPagedArray<T>::WriteDirtyPages() {
  for (uint32_t s = 0; s < pages_in_memory_; ++s) {
    if ((slots_[s].word & kDirty) != 0 && !WritePage(s)) return false;
  }
  return true;
}

template <typename T>
bool CPagedArray<T>::GrowTo(uint64_t count) {
  const uint64_t pages = (count + page_length_ - 1) / page_length_;
  if (pages > page_table_.size() && !ResizeTable(pages)) return false;
  covered_length_ = static_cast<uint32_t>(std::min<uint64_t>(count, 0xFFFFFFFFu));
  return true;
}

template <typename T>
bool CPagedArray<T>::ResizeTable(uint64_t pages) {
  if (pages > kMaxPages) {
    SetError("paged array " + prefix_ + ": " + std::to_string(pages) +
             " pages are more than the array may cover");
    return false;
  }
  if (pages == 0) {
    pages_in_memory_ = 0;
    std::vector<uint16_t>().swap(page_table_);
    return true;
  }
  // Pages cut off by shrinking leave memory unwritten; a later growth
  // brings them back as never written.
  for (uint32_t s = pages_in_memory_; s-- > 0;) {
    if (slot_page(s) >= pages) DropSlot(s);
  }
  try {
    page_table_.resize(static_cast<size_t>(pages), kNotLoaded);
  } catch (const std::bad_alloc&) {
    SetError("paged array " + prefix_ + ": out of memory for the page table");
    return false;
  }
  return true;
}

template <typename T>
void CPagedArray<T>::Renumber(uint32_t first, uint32_t last) {
  for (uint32_t k = first; k <= last && k < pages_in_memory_; ++k) {
    uint16_t& word = page_table_[slot_page(k)];
    word = static_cast<uint16_t>((word & kHasFile) | k);
  }
}

template <typename T>
void CPagedArray<T>::MoveToFront(uint32_t s) {
  std::rotate(slots_.begin(), slots_.begin() + s, slots_.begin() + s + 1);
  Renumber(0, s);
}

template <typename T>
void CPagedArray<T>::DropSlot(uint32_t s) {
  uint16_t& word = page_table_[slot_page(s)];
  word = static_cast<uint16_t>((word & kHasFile) | kNotLoaded);
  // The slot moves behind the slots in use, keeping its buffer for reuse.
  std::rotate(slots_.begin() + s, slots_.begin() + s + 1, slots_.begin() + pages_in_memory_);
  --pages_in_memory_;
  if (pages_in_memory_ > 0) Renumber(s, pages_in_memory_ - 1u);
}

template <typename T>
bool CPagedArray<T>::LoadPage(uint32_t i, uint32_t* slot, uint32_t* offset) {
  if (i >= covered_length_ && !GrowTo(static_cast<uint64_t>(i) + 101)) return false;
  const uint32_t page = i / page_length_;
  *offset = i % page_length_;

  const uint32_t s = page_table_[page] & kNotLoaded;
  if (s != kNotLoaded) {
    // Hits in the last `reserve` slots go back to the front; others stay.
    if (s + reserve_ < pages_kept_) {
      *slot = s;
    } else {
      MoveToFront(s);
      *slot = 0;
    }
    return true;
  }

  uint32_t target;
  if (pages_in_memory_ == pages_kept_) {
    target = pages_kept_ - 1u;
    // A victim whose page cannot be written stays where it is, dirty.
    if ((slots_[target].word & kDirty) != 0 && !WritePage(target)) return false;
    uint16_t& victim = page_table_[slot_page(target)];
    victim = static_cast<uint16_t>((victim & kHasFile) | kNotLoaded);
    slots_[target].word = page;
    MoveToFront(target);
    target = 0;
  } else {
    target = pages_in_memory_;
    try {
      if (slots_.size() <= target) slots_.emplace_back();
      if (!slots_[target].data) slots_[target].data.reset(new T[page_length_]);
    } catch (const std::bad_alloc&) {
      SetError("paged array " + prefix_ + ": out of memory for a page");
      return false;
    }
    slots_[target].word = page;
    ++pages_in_memory_;
    Renumber(target, target);
  }

  T* data = slots_[target].data.get();
  if ((page_table_[page] & kHasFile) != 0) {
    if (!ReadPage(page, data)) {
      DropSlot(target);
      return false;
    }
  } else {
    std::fill(data, data + page_length_, fill_);
  }
  *slot = target;
  return true;
}

template <typename T>
bool CPagedArray<T>::WritePage(uint32_t s) {
  const uint32_t page = slot_page(s);
  const T* data = slots_[s].data.get();
  io_buffer_.clear();
  if (page_length_ < 0xFFFF) {
    PutFixed16(&io_buffer_, static_cast<uint16_t>(page_length_));
  } else {
    PutFixed16(&io_buffer_, 0xFFFF);
    PutFixed32(&io_buffer_, page_length_);
  }
  if constexpr (sizeof(T) == 1) {
    io_buffer_.append(reinterpret_cast<const char*>(data), page_length_);
  } else {
    for (uint32_t k = 0; k < page_length_; ++k) PutArrayElement<T>(&io_buffer_, data[k]);
  }

  const std::string path = PageFileName(page);
  // A page of this program's own: private, never written through a link.
  const bool written =
      env_->PutWorkFile(path, [&](FileHandle* file) { return file->WriteAt(0, io_buffer_.data(), io_buffer_.size()); });
  if (!written) {
    SetError("cannot write page file " + path);
    return false;
  }
  page_table_[page] |= kHasFile;
  slots_[s].word &= ~kDirty;
  return true;
}

template <typename T>
bool CPagedArray<T>::ReadPage(uint32_t page, T* data) {
  const std::string path = PageFileName(page);
  auto file = env_->Open(path, OpenMode::kRead);
  if (file == nullptr) {
    SetError("cannot open page file " + path);
    return false;
  }
  const uint64_t expected =
      CountFieldSize(page_length_) + static_cast<uint64_t>(page_length_) * sizeof(T);
  if (file->Size() != static_cast<int64_t>(expected)) {
    SetError("page file " + path + " has the wrong size");
    return false;
  }
  io_buffer_.resize(static_cast<size_t>(expected));
  size_t got = 0;
  if (!file->ReadAt(0, io_buffer_.data(), io_buffer_.size(), &got) || got != expected) {
    SetError("cannot read page file " + path);
    return false;
  }
  ArchiveReader in(io_buffer_);
  uint32_t count = 0;
  if (!in.ReadCount(&count) || count != page_length_ || in.remaining() != count * sizeof(T)) {
    SetError("page file " + path + " is damaged");
    return false;
  }
  const char* p = in.bytes().position();
  for (uint32_t k = 0; k < page_length_; ++k) data[k] = DecodeArrayElement<T>(p + k * sizeof(T));
  return true;
}

template class CPagedArray<uint8_t>;
template class CPagedArray<uint16_t>;
template class CPagedArray<uint32_t>;
template class CPagedArray<uint64_t>;

void CPagedByteArray::Setup(const std::string& folder, uint32_t first_budget,
                            uint32_t second_budget, const std::string& prefix) {
  Configure(folder, prefix, kPageBytes, first_budget, second_budget);
}

bool CPagedByteArray::SetSize(uint32_t byte_count, int32_t extra) {
  int64_t total = byte_count;
  if (extra != -1) total += extra;
  if (total < 0 || total > 0xFFFFFFFFll) {
    SetError("paged array " + prefix() + ": size out of range");
    return false;
  }
  return CPagedArray<uint8_t>::SetSize(static_cast<uint32_t>(total));
}

const uint8_t CPagedBitArray::kMasks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

CPagedBitArray::CPagedBitArray(Env* env) : CPagedByteArray(env) {
  Configure("", "blk", kPageBytes, 0, 0);
}

uint8_t CPagedBitArray::GetBit(uint32_t i) { return kMasks[i & 7] & GetByte(i >> 3); }

bool CPagedBitArray::SetBit(uint32_t i, int value) {
  uint8_t* byte = PtrForWrite(i >> 3);
  if (byte == nullptr) return false;
  if (value != 0) {
    *byte |= kMasks[i & 7];
  } else {
    *byte &= static_cast<uint8_t>(~kMasks[i & 7]);
  }
  return true;
}

}  // namespace tebin
