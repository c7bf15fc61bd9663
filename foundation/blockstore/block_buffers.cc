/*
 * Hands out equal-sized buffers by stepping a pointer through anonymous mappings. Take advances
 * next_ by one stride and calls Map only once left_ is zero; Map points both at a fresh mapping
 * and records it in mappings_, from which the destructor unmaps everything. Nothing here locks, so
 * calls must not overlap.
 */
#include "foundation/blockstore/block_buffers.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TEBIN_BLOCK_BUFFERS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEBIN_BLOCK_BUFFERS_ASAN 1
#endif
#endif
#ifdef TEBIN_BLOCK_BUFFERS_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace tebin {
namespace {

constexpr size_t kPageSize = 4096;
constexpr size_t kHugePageSize = 2u << 20;
#ifdef TEBIN_BLOCK_BUFFERS_ASAN
constexpr size_t kGuard = 64;  // poisoned bytes behind each buffer
#else
constexpr size_t kGuard = 0;
#endif

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

char* MapBytes(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

// `bytes` (2 MiB or more) starting on a huge
// page boundary: a larger mapping with its ends cut off.
char* MapHugeAligned(size_t bytes) {
  // The extra 2 MiB guarantees a boundary with enough room behind it: with p 4096 bytes past one,
  // head is 2 MiB - 4096 and the tail cut off is 4096.
  char* p = MapBytes(bytes + kHugePageSize);
  if (p == nullptr) return nullptr;
  char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(p), kHugePageSize));
  const size_t head = static_cast<size_t>(aligned - p);
  if (head != 0) ::munmap(p, head);
  if (kHugePageSize - head != 0) ::munmap(aligned + bytes, kHugePageSize - head);
  // Advice only: without huge pages the buffers still work.
  ::madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace

// Where max_align_t aligns to 16, a 1000-byte block gets a stride of 1008; a 4096-byte block keeps
// 4096, or takes 8192 with the guard.
BlockBuffers::BlockBuffers(uint32_t block_size)
    : block_size_(block_size),
      stride_(RoundUp(static_cast<size_t>(block_size) + kGuard,
                      block_size % kPageSize == 0 ? kPageSize : alignof(std::max_align_t))) {}

BlockBuffers::~BlockBuffers() {
  for (const Mapping& m : mappings_) {
    // Poison left behind would trip whatever is mapped at these addresses next.
    ASAN_UNPOISON_MEMORY_REGION(m.base, m.bytes);
    ::munmap(m.base, m.bytes);
  }
}

bool BlockBuffers::Map(size_t count) {
  try {
    // Reserving first means push_back cannot throw below and leak the new mapping.
    mappings_.reserve(mappings_.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t bytes = RoundUp(count * stride_, kPageSize);
  char* base = bytes >= kHugePageSize ? MapHugeAligned(bytes) : nullptr;
  if (base == nullptr) base = MapBytes(bytes);
  if (base == nullptr) return false;
  ASAN_POISON_MEMORY_REGION(base, bytes);
  mappings_.push_back(Mapping{base, bytes});
  next_ = base;
  // Page rounding can yield more than count: one buffer of stride 1008 maps 4096 bytes, room for
  // 4.
  left_ = bytes / stride_;
  return true;
}

char* BlockBuffers::Take(size_t wanted) {
  if (wanted == 0) wanted = 1;
  // Out of address space or memory for the whole room: one buffer may
  // still fit.
  if (left_ == 0 && !Map(wanted) && (wanted == 1 || !Map(1))) return nullptr;
  char* buf = next_;
  next_ += stride_;
  --left_;
  ASAN_UNPOISON_MEMORY_REGION(buf, block_size_);
  return buf;
}

}  // namespace tebin
