// The byte-run code of the RM and PM bitmap files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tebin {

// Run-length code of RM and PM files: a byte c >= 0x80 repeats the next
// byte c - 0x80 times; a byte below 0x80 stands for itself. The encoder
// writes a run of 2..127 equal bytes as 0x80 + n and the byte, a single byte
// >= 0x80 as 0x81 and the byte, a single smaller byte as itself, and never
// 0x80. Runs continue across row ends.
void AppendRunLength(const uint8_t* data, size_t n, std::string* dst);

// Decodes a run-length stream given in pieces of any size into a fixed
// buffer; a count byte that ends one piece takes its value from the next.
class RunLengthDecoder {
 public:
  // `dst` must remain live while this decoder is in use.
  RunLengthDecoder(uint8_t* dst, size_t capacity) : dst_(dst), capacity_(capacity) {}
  // Runs that would pass the end of the buffer are cut there.
  void Feed(const uint8_t* p, size_t n);
  bool full() const { return pos_ == capacity_; }
  size_t produced() const { return pos_; }

 private:
  uint8_t* dst_;
  size_t capacity_;
  size_t pos_ = 0;
  int pending_count_ = -1;  // a count byte waiting for its value byte
};

}  // namespace tebin
