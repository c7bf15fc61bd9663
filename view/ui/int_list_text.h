// Comma-separated whole numbers of the view's settings ("1, 30, 40,250,120"),
// read as scanf reads them: a number the text lacks leaves its value as it
// was.
#pragma once

#include <cstdio>
#include <string>

namespace tebin {

inline void ScanInts(const std::string& text, int* out, int count) {
  size_t pos = 0;
  for (int i = 0; i < count && pos <= text.size(); ++i) {
    int v = 0;
    if (std::sscanf(text.c_str() + pos, " %d", &v) == 1) out[i] = v;
    const size_t comma = text.find(',', pos);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
}

}  // namespace tebin
