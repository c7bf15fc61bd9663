// The table of colour substitutions the user builds by picking pairs of
// palette indexes: each source index and the index that replaces it. It
// starts as the identity, so colours the user did not pair keep their own.
#pragma once

#include <array>
#include <cstdint>

namespace tebin {

class ColorSubstitution {
 public:
  ColorSubstitution();

  // A pick: the first of a pair is the source, the second its substitute.
  // Returns true when the pick completed a pair.
  bool Pick(int index);

  int pending_source() const { return pending_; }
  int pair_count() const { return pairs_; }
  int last_picked() const { return last_; }
  const std::array<uint8_t, 256>& table() const { return table_; }

  // Where the swatch of pair `n` goes in a group frame `frame_height`
  // pixels high: columns of rows 30 pixels apart, 70 pixels wide, 10 in.
  static void SwatchPosition(int n, int frame_height, int* x, int* y);

 private:
  std::array<uint8_t, 256> table_;
  int pending_ = -1;
  int pairs_ = 0;
  int last_ = -1;
};

}  // namespace tebin
