// The LZW decoder shared by GIF (codes least significant bit first, widened
// when the table reaches the code limit) and TIFF (codes most significant bit
// first, widened one entry early). Internal to the image codecs.
//
// Every string in the table is a copy of output already written: an entry
// is the previous code's string followed by the first byte of the next one,
// and those lie side by side in the output. So the table keeps, per code,
// where its string was written and its length, and a code's string is copied
// from there. A code beyond the next free code is refused, and every entry
// points at output written before it: a damaged stream can neither loop nor
// read or write outside the output.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tebin::lzw {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;  // 4096

enum class Result {
  kEnded,     // the end code came
  kDataEnded, // the input ran out first (or the output filled up)
  kBadCode,   // a code beyond the next free code, or a string code with no
              // previous string
};

// The string table; about 40 KB, so callers keep it on the heap.
struct Table {
  size_t start[kMaxCodes];    // where the code's string was written
  uint16_t length[kMaxCodes];
};

// Copies a string of `len` bytes that lies wholly before `dst`; `room` is
// the space at dst.
inline void CopyString(uint8_t* dst, const uint8_t* src, size_t len, size_t room) {
  if (len <= 16 && room >= 16) {
    // Two loads before two stores; bytes past len are scratch.
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + 8, &b, 8);
  } else {
    std::memcpy(dst, src, len);
  }
}

// Decodes `in` into out[0, capacity) with `literal_bits`-bit literals (the
// clear code is 2^literal_bits, the end code one more). Stops at the end
// code, at the end of the input, at a bad code or when the output is full;
// *produced is the number of bytes written.
template <bool kMsbFirst, bool kEarlyChange>
Result Decode(Table* t, int literal_bits, const uint8_t* in, size_t in_size, uint8_t* out,
              size_t capacity, size_t* produced) {
  const int clear = 1 << literal_bits;
  const int end = clear + 1;
  const int early = kEarlyChange ? 1 : 0;
  int width = literal_bits + 1;
  int next_free = clear + 2;
  int prev = -1;
  size_t prev_pos = 0;  // where the previous code's string was written
  size_t prev_len = 0;
  uint64_t bits = 0;  // the low bit_count bits are unread input
  int bit_count = 0;
  const uint8_t* p = in;
  const uint8_t* const in_end = in + in_size;
  size_t pos = 0;
  Result result = Result::kDataEnded;

  while (pos < capacity) {
    if (bit_count < width) {
      if (in_end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const int take = (63 - bit_count) >> 3;  // whole bytes that fit, 1..7
        if constexpr (kMsbFirst) {
          if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
          bits = (bits << (8 * take)) | (word >> (64 - 8 * take));
        } else {
          if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
          bits |= (word & ((uint64_t{1} << (8 * take)) - 1)) << bit_count;
        }
        p += take;
        bit_count += 8 * take;
      } else {
        while (bit_count <= 56 && p < in_end) {
          if constexpr (kMsbFirst) {
            bits = (bits << 8) | *p++;
          } else {
            bits |= static_cast<uint64_t>(*p++) << bit_count;
          }
          bit_count += 8;
        }
        if (bit_count < width) break;
      }
    }
    int code;
    if constexpr (kMsbFirst) {
      code = static_cast<int>((bits >> (bit_count - width)) & ((1u << width) - 1));
    } else {
      code = static_cast<int>(bits & ((1u << width) - 1));
      bits >>= width;
    }
    bit_count -= width;

    if (code == clear) {
      width = literal_bits + 1;
      next_free = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) {
      result = Result::kEnded;
      break;
    }
    const size_t here = pos;
    size_t len;
    if (code < clear) {
      out[pos++] = static_cast<uint8_t>(code);
      len = 1;
    } else if (prev < 0) {
      result = Result::kBadCode;  // a string code with no string before it
      break;
    } else if (code < next_free) {
      len = t->length[code];
      const size_t room = capacity - pos;
      if (len <= room) {
        CopyString(out + pos, out + t->start[code], len, room);
        pos += len;
      } else {
        std::memcpy(out + pos, out + t->start[code], room);
        pos = capacity;
        break;
      }
    } else if (code == next_free && next_free < kMaxCodes) {
      // The string being defined: the previous one and its first byte.
      len = prev_len + 1;
      const size_t room = capacity - pos;
      if (len <= room) {
        CopyString(out + pos, out + prev_pos, prev_len, room);
        out[pos + prev_len] = out[prev_pos];
        pos += len;
      } else {
        std::memcpy(out + pos, out + prev_pos, room);
        pos = capacity;
        break;
      }
    } else {
      result = Result::kBadCode;
      break;
    }
    if (prev >= 0 && next_free < kMaxCodes) {
      t->start[next_free] = prev_pos;
      t->length[next_free] = static_cast<uint16_t>(prev_len + 1);
      ++next_free;
      if (next_free + early >= (1 << width) && width < kMaxCodeBits) ++width;
    }
    prev = code;
    prev_pos = here;
    prev_len = len;
  }
  *produced = pos;
  return result;
}

}  // namespace tebin::lzw
