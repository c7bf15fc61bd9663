// One tile block of a vector drawing, its head read as the drawing reader
// reads it.
#include <string>

#include "tebin/core/coding.h"
#include "rastermap/vector/vec_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  const std::string block(reinterpret_cast<const char*>(data), size);
  tebin::VecTile tile;
  tile.count = static_cast<int32_t>(tebin::DecodeFixed32(block.data() + 4));
  // The drawing reader refuses origins beyond 2^30; so does this.
  const auto origin = [&](size_t at) {
    const int32_t v = static_cast<int32_t>(tebin::DecodeFixed32(block.data() + at));
    return v > (1 << 30) || v < -(1 << 30) ? 0 : v;
  };
  tile.origin_x = origin(12);
  tile.origin_y = origin(16);
  if (tile.count < 0) return 0;
  std::string why;
  tebin::DecodeVecTile(block, &tile, &why);
  return 0;
}
