#include "foundation/util/compare_names.h"

#include <array>

namespace tebin {
namespace {

// Keys of single-key characters; 0 marks the characters handled apart
// (the end, skipped signs, two-key letters).
constexpr std::array<uint16_t, 256> MakeKeyTable() {
  std::array<uint16_t, 256> keys{};
  for (int c = 0; c < 256; ++c) {
    keys[c] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(static_cast<uint8_t>(c))));
  }
  for (int c = 'A'; c <= 'Z'; ++c) keys[c] = static_cast<uint16_t>(c - 'A' + 'a');
  auto set = [&keys](int from, int to, char letter) {
    for (int c = from; c <= to; ++c) keys[c] = static_cast<uint16_t>(letter);
  };
  set(0xC0, 0xC6, 'a');
  set(0xE0, 0xE6, 'a');
  set(0xC7, 0xC7, 'c');
  set(0xE7, 0xE7, 'c');
  set(0xD0, 0xD0, 'd');
  set(0xF0, 0xF0, 'd');
  set(0xC8, 0xCB, 'e');
  set(0xE8, 0xEB, 'e');
  set(0xCC, 0xCF, 'i');
  set(0xEC, 0xEF, 'i');
  set(0xD1, 0xD1, 'n');
  set(0xF1, 0xF1, 'n');
  set(0xD2, 0xD6, 'o');
  set(0xD8, 0xD8, 'o');
  set(0xF2, 0xF6, 'o');
  set(0xF8, 0xF8, 'o');
  set(0xD9, 0xDC, 'u');
  set(0xF9, 0xFC, 'u');
  set(0xDD, 0xDD, 'y');
  set(0xFD, 0xFD, 'y');
  set(0xFF, 0xFF, 'y');
  keys['-'] = ' ';
  keys[0] = 0;
  keys['\''] = 0;
  keys['`'] = 0;
  keys[0xDF] = 0;
  keys[0xDE] = 0;
  keys[0xFE] = 0;
  return keys;
}

constexpr std::array<uint16_t, 256> kKeys = MakeKeyTable();

}  // namespace

uint16_t NextCollationKey(CollationCursor* cursor) {
  const std::string_view text = cursor->text;
  for (;;) {
    if (cursor->pos >= text.size()) return 0;
    const auto c = static_cast<uint8_t>(text[cursor->pos]);
    if (c == 0) return 0;
    if (c == '\'' || c == '`') {
      ++cursor->pos;
      continue;
    }
    if (c == 0xDF || c == 0xDE || c == 0xFE) {
      const bool sharp_s = c == 0xDF;
      if (!cursor->pending) {
        cursor->pending = true;
        return sharp_s ? 's' : 't';
      }
      cursor->pending = false;
      ++cursor->pos;
      return sharp_s ? 's' : 'h';
    }
    ++cursor->pos;
    return kKeys[c];
  }
}

int CompareNames(std::string_view a, std::string_view b) {
  CollationCursor ca{a};
  CollationCursor cb{b};
  for (;;) {
    const uint16_t ka = NextCollationKey(&ca);
    const uint16_t kb = NextCollationKey(&cb);
    if (ka < kb) return ka == 0 ? -2 : -1;
    if (ka > kb) return kb == 0 ? 2 : 1;
    if (ka == 0) return 0;
  }
}

}  // namespace tebin
