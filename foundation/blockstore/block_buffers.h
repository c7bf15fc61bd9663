// The block buffers of one cache, carved one after another from a few large
// page-aligned mappings instead of one heap allocation each.
//
// A cache miss has the kernel copy a whole block into a buffer that was
// last touched hundreds of loads ago, and every record read looks into a
// buffer picked at random. Heap buffers straddle pages and each costs its
// own TLB entries; buffers packed into one mapping start on page
// boundaries, and a mapping of 2 MiB or more is asked for transparent huge
// pages, so a cache of a few megabytes is reached through a handful of
// them. Address space is taken for as many buffers as the cache may still
// want, and memory as buffers are first written: a page at a time in a
// small mapping, while in a mapping the kernel backs with huge pages the
// first buffer written takes a whole 2 MiB page, which the next buffers
// fill. A cache still grows one buffer at a time.
//
// A buffer whose size is a multiple of the page size starts on a page
// boundary. Under AddressSanitizer each buffer is followed by a poisoned
// gap, so that a read past a block's end is still caught.
//
//   BlockBuffers buffers(block_size);
//   char* buf = buffers.Take(slots_still_wanted);  // nullptr: no memory
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tebin {

class BlockBuffers {
 public:
  explicit BlockBuffers(uint32_t block_size);
  // Unmaps every buffer taken.
  ~BlockBuffers();
  BlockBuffers(const BlockBuffers&) = delete;
  BlockBuffers& operator=(const BlockBuffers&) = delete;

  // A new buffer of block_size bytes, its contents unspecified, valid until
  // this object is destroyed; nullptr when memory runs out. `wanted` (at
  // least 1) is how many buffers, this one included, the cache may still
  // ask for: the room a new mapping is made for.
  char* Take(size_t wanted);

 private:
  struct Mapping {
    char* base = nullptr;
    size_t bytes = 0;
  };
  // Maps room for `count` buffers; false when memory runs out.
  bool Map(size_t count);

  size_t block_size_;
  size_t stride_;          // bytes from one buffer to the next
  char* next_ = nullptr;   // the next buffer of the last mapping
  size_t left_ = 0;        // buffers left in the last mapping
  std::vector<Mapping> mappings_;
};

}  // namespace tebin
