// One bit per id of a table (id k is bit k - 1), paged within a memory
// budget into page files that go with the object.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/arrays/paged_array.h"
#include "tebin/core/paths.h"

namespace tebin {

class ScratchBits {
 public:
  ScratchBits(const std::string& folder, const std::string& prefix, uint32_t budget, uint32_t last_id)
      : last_(last_id) {
    bits_.Configure(folder, prefix, 10000, budget, budget, 0);
    ok_ = bits_.SetSize(CPagedBitArray::BytesForBits(last_id));
  }
  ~ScratchBits() {
    for (uint32_t page = 0; page < bits_.page_count(); ++page) DeleteFileIfExists(bits_.PageFileName(page), bits_.env());
  }
  ScratchBits(const ScratchBits&) = delete;
  ScratchBits& operator=(const ScratchBits&) = delete;

  bool ok() const { return ok_ && bits_.ok(); }
  // True when the bit was clear before; ids outside 1..last are ignored.
  bool Mark(uint32_t id) {
    if (id < 1 || id > last_ || bits_.GetBit(id - 1) != 0) return false;
    ok_ = bits_.SetBit(id - 1, 1) && ok_;
    return true;
  }
  bool Test(uint32_t id) { return id >= 1 && id <= last_ && bits_.GetBit(id - 1) != 0; }

 private:
  CPagedBitArray bits_;
  uint32_t last_;
  bool ok_ = true;
};

}  // namespace tebin
