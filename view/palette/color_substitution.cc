#include "view/palette/color_substitution.h"

#include <cstddef>

namespace tebin {

ColorSubstitution::ColorSubstitution() {
  for (int i = 0; i < 256; ++i) table_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}

bool ColorSubstitution::Pick(int index) {
  if (index < 0 || index > 255) return false;
  last_ = index;
  if (pending_ < 0) {
    pending_ = index;
    return false;
  }
  table_[static_cast<size_t>(pending_)] = static_cast<uint8_t>(index);
  pending_ = -1;
  ++pairs_;
  return true;
}

void ColorSubstitution::SwatchPosition(int n, int frame_height, int* x, int* y) {
  int rows = (frame_height - 10) / 30;
  if (rows < 1) rows = 1;
  *x = (n / rows) * 70 + 10;
  *y = (n % rows) * 30 + 10;
}

}  // namespace tebin
