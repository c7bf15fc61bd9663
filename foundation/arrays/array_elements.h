// One element of a paged or global array in its file form: w = sizeof(T)
// bytes (1, 2, 4 or 8), little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "tebin/core/coding.h"

namespace tebin {

template <typename T>
void PutArrayElement(std::string* dst, T v) {
  if constexpr (sizeof(T) == 1) {
    dst->push_back(static_cast<char>(v));
  } else if constexpr (sizeof(T) == 2) {
    PutFixed16(dst, v);
  } else if constexpr (sizeof(T) == 4) {
    PutFixed32(dst, v);
  } else {
    static_assert(sizeof(T) == 8, "arrays hold 1, 2, 4 or 8 byte elements");
    PutFixed64(dst, v);
  }
}

template <typename T>
T DecodeArrayElement(const char* p) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(static_cast<uint8_t>(*p));
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(DecodeFixed16(p));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(DecodeFixed32(p));
  } else {
    return static_cast<T>(DecodeFixed64(p));
  }
}

}  // namespace tebin
