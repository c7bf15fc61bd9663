#include "foundation/util/text_utils.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace tebin {

std::string CutToken(std::string* text, char separator) {
  const size_t at = text->find(separator);
  std::string token;
  if (at == std::string::npos) {
    token.swap(*text);
  } else {
    token = text->substr(0, at);
    text->erase(0, at + 1);
  }
  return token;
}

bool IsVowel(char c) {
  switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 'A': case 'E': case 'I': case 'O': case 'U':
      return true;
    default:
      return false;
  }
}

void RemoveDots(std::string* text) { text->erase(std::remove(text->begin(), text->end(), '.'), text->end()); }

void GroupThousands(std::string* text) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto first = std::find_if(text->begin(), text->end(), is_digit);
  if (first == text->end()) return;
  const size_t begin = static_cast<size_t>(first - text->begin());
  size_t end = begin;
  while (end < text->size() && is_digit((*text)[end])) ++end;
  // Insert from the right so that earlier positions stay valid.
  for (size_t at = end; at > begin + 3; at -= 3) text->insert(at - 3, 1, '.');
}

uint32_t ParseTruncatedULong(std::string_view text) {
  const std::string head(text.substr(0, 11));
  // strtod's leading-part reading in the C locale: the stored texts use '.'.
  std::istringstream in(head);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail() || !(value > 0)) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(std::trunc(value));
}

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  auto value = values.begin();
  size_t from = 0;
  for (size_t at = text.find("%s"); at != std::string_view::npos && value != values.end();
       at = text.find("%s", from)) {
    out.append(text.substr(from, at - from));
    out.append(*value++);
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    // Writing the terminator into out[n] is allowed since C++11.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  va_end(args);
  return out;
}

}  // namespace tebin
