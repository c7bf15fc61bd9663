#include "route/report_model/int_list.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tebin {

int ParseIntList(const std::string& text, int32_t* values, int count) {
  const char* p = text.c_str();
  int n = 0;
  while (n < count) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) break;
    values[n++] = static_cast<int32_t>(v);
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ',') break;
    ++p;
  }
  return n;
}

std::string FormatIntList(const int32_t* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

bool IsPermutation(const int32_t* values, int count) {
  std::vector<bool> seen(static_cast<size_t>(count > 0 ? count : 0), false);
  for (int i = 0; i < count; ++i) {
    const int32_t v = values[i];
    if (v < 0 || v >= count || seen[static_cast<size_t>(v)]) return false;
    seen[static_cast<size_t>(v)] = true;
  }
  return true;
}

}  // namespace tebin
