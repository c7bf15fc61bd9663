#include "rastermap/image/run_length.h"

#include <algorithm>
#include <cstring>

namespace tebin {

void AppendRunLength(const uint8_t* data, size_t n, std::string* dst) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = data[i];
    size_t run = 1;
    while (run < 127 && i + run < n && data[i + run] == b) ++run;
    if (run >= 2) {
      dst->push_back(static_cast<char>(0x80 + run));
      dst->push_back(static_cast<char>(b));
    } else if (b >= 0x80) {
      dst->push_back(static_cast<char>(0x81));
      dst->push_back(static_cast<char>(b));
    } else {
      dst->push_back(static_cast<char>(b));
    }
    i += run;
  }
}

void RunLengthDecoder::Feed(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n && pos_ < capacity_) {
    if (pending_count_ >= 0) {
      const size_t count = std::min<size_t>(static_cast<size_t>(pending_count_), capacity_ - pos_);
      std::memset(dst_ + pos_, p[i++], count);
      pos_ += count;
      pending_count_ = -1;
      continue;
    }
    const uint8_t c = p[i++];
    if (c >= 0x80) {
      pending_count_ = c - 0x80;
    } else {
      dst_[pos_++] = c;
    }
  }
}

}  // namespace tebin
