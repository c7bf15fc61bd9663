#include "foundation/geo/angle_text.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "foundation/geo/geo_point.h"

namespace tebin {
namespace {

// No part of a real angle comes near this; capping keeps the arithmetic below
// inside 64 bits however long the digit run is: 1e12 * 3.6e6 < 9.2e18.
constexpr int64_t kPartCap = 1000000000000;  // 1e12

int64_t ReadDigits(std::string_view text, size_t pos) {
  int64_t n = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (n < kPartCap) n = n * 10 + (text[pos] - '0');
    ++pos;
  }
  return n < kPartCap ? n : kPartCap;
}

}  // namespace

int32_t ParseAngle(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  bool negative = false;
  if (start < text.size() && text[start] == '-') {
    negative = true;
    ++start;
  }

  // parts[0] degrees, then minutes, seconds, thousandths after each dot.
  int64_t parts[4] = {ReadDigits(text, start), 0, 0, 0};
  size_t dot = start;
  for (int i = 1; i < 4; ++i) {
    dot = text.find('.', dot);
    if (dot == std::string_view::npos) break;
    ++dot;
    parts[i] = ReadDigits(text, dot);
  }

  int64_t value = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000 + parts[3];
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool ParseTypedAngle(std::string_view text, int max_degrees, int32_t* value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // degrees, minutes, seconds, thousandths; each part 1 to `widest` digits.
  constexpr int kWidest[4] = {3, 2, 2, 3};
  int64_t parts[4] = {0, 0, 0, 0};
  int count = 0;
  for (;;) {
    if (count == 4) return false;
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0 || n > static_cast<size_t>(kWidest[count])) return false;
    for (size_t i = 0; i < n; ++i) parts[count] = parts[count] * 10 + (text[i] - '0');
    text.remove_prefix(n);
    ++count;
    if (text.empty()) break;
    if (text.front() != '.') return false;
    text.remove_prefix(1);
  }
  if (parts[1] >= 60 || parts[2] >= 60) return false;
  const int64_t units = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000 + parts[3];
  if (units > static_cast<int64_t>(max_degrees) * kGeoUnitsPerDegree) return false;
  *value = static_cast<int32_t>(negative ? -units : units);
  return true;
}

std::string FormatAngle(int32_t value, bool dotted) {
  // In 64 bits, so that the absolute value of INT32_MIN exists.
  const int64_t a = std::llabs(static_cast<int64_t>(value));
  const unsigned degrees = static_cast<unsigned>(a / kGeoUnitsPerDegree);
  const int64_t rest = a % kGeoUnitsPerDegree;
  const unsigned minutes = static_cast<unsigned>(rest / kGeoUnitsPerMinute);
  const int64_t r = rest % kGeoUnitsPerMinute;
  const unsigned seconds = static_cast<unsigned>(r / kGeoUnitsPerSecond);
  const unsigned thousandths = static_cast<unsigned>(r % kGeoUnitsPerSecond);

  const char* format = dotted ? "%s%02u.%02u.%02u.%03u" : "%s%02u\xB0%02u'%02u\"%03u";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, value < 0 ? "-" : "", degrees, minutes, seconds, thousandths);
  return buffer;
}

}  // namespace tebin
