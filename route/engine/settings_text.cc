#include "route/engine/settings_text.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tebin::settings_text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Drives the "number, comma, number..." walk shared by both scanners.
template <typename ReadOne>
size_t ScanList(std::string_view text, size_t max, ReadOne read_one) {
  size_t pos = 0;
  size_t count = 0;
  while (count < max) {
    if (count > 0) {
      if (pos >= text.size() || text[pos] != ',') break;
      ++pos;
    }
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (!read_one(text, &pos, count)) break;
    ++count;
  }
  return count;
}

}  // namespace

size_t ScanIntegers(std::string_view text, size_t max, int64_t* out) {
  return ScanList(text, max, [out](std::string_view s, size_t* pos, size_t index) {
    size_t p = *pos;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    // Accumulate as a negative number so that INT64_MIN fits.
    int64_t v = 0;
    bool saturated = false;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      const int digit = s[p++] - '0';
      if (!saturated) {
        if (v < (kMin + digit) / 10) {
          saturated = true;
        } else {
          v = v * 10 - digit;
        }
      }
    }
    int64_t result;
    if (saturated) {
      result = negative ? kMin : std::numeric_limits<int64_t>::max();
    } else if (negative) {
      result = v;
    } else {
      result = v == kMin ? std::numeric_limits<int64_t>::max() : -v;
    }
    out[index] = result;
    *pos = p;
    return true;
  });
}

size_t ScanReals(std::string_view text, size_t max, float* out) {
  return ScanList(text, max, [out](std::string_view s, size_t* pos, size_t index) {
    size_t p = *pos;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p >= s.size()) return false;
    float v = 0;
    const char* first = s.data() + p;
    const char* last = s.data() + s.size();
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (end == first) return false;
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone here; scanf gives infinity or 0.
      bool tiny = false;
      for (const char* c = first; c < end; ++c) {
        if (*c == 'e' || *c == 'E') {
          tiny = c + 1 < end && c[1] == '-';
          break;
        }
      }
      v = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (ec != std::errc()) {
      return false;
    }
    out[index] = negative ? -v : v;
    *pos = static_cast<size_t>(end - s.data());
    return true;
  });
}

std::string NumberedKey(const char* pattern, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

std::string FormatReal(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(buf, end);
}

ListBuilder& ListBuilder::Int(int64_t v) {
  Separator();
  text_ += std::to_string(v);
  return *this;
}

ListBuilder& ListBuilder::Real(float v) {
  Separator();
  text_ += FormatReal(v);
  return *this;
}

ListBuilder& ListBuilder::Text(std::string_view v) {
  Separator();
  text_.append(v);
  return *this;
}

}  // namespace tebin::settings_text
